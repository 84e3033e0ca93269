/*
 * Builds the wait form by hand: a frameless, always-on-top window of fixed size whose labels lie
 * over a background picture, with every pixel of the button-face colour cut away by a window mask.
 * The constructor makes the form the global frmaguarde, and the destructor clears that global only
 * while it still names this form. A change on the bar updates the percentage label, refits the
 * labels and repaints at once. The heading and the message pass their mouse presses and moves to
 * the form so it can be dragged by them. RunThread starts a count-down on the global form's time
 * label.
 */
#include "aguarde.h"

#include "BarraProgresso.h"
#include "FundoAguarde.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QWindow>

// Set by each constructor, so the newest form holds the name; cleared by FormDestroy only for
// itself.
Tfrmaguarde* frmaguarde = nullptr;

namespace {

QFont fonte(const QString& familia, int pixels, bool negrito) {
    QFont f(familia);
    f.setPixelSize(pixels);
    f.setBold(negrito);
    return f;
}

QLabel* rotulo(QWidget* pai, const char* nome, const QRect& lugar, const QString& texto, const QColor& cor,
               Qt::Alignment alinhamento, bool visivel) {
    auto* r = new QLabel(texto, pai);
    r->setObjectName(QString::fromLatin1(nome));
    r->setGeometry(lugar);
    r->setFont(fonte(QStringLiteral("Tahoma"), 11, true));
    QPalette paleta = r->palette();
    paleta.setColor(QPalette::WindowText, cor);
    r->setPalette(paleta);
    // Top alignment is always added, so the text sits at the label's top edge whatever its height.
    r->setAlignment(alinhamento | Qt::AlignTop);
    r->setVisible(visivel);
    return r;
}

// The colour that lets the desktop show through.
QColor corTransparente() {
    // The application palette's button colour; the form's window colour and the picture's corners
    // both use it, which is what lets createMaskFromColor find them.
    return QApplication::palette().color(QPalette::Button);
}

} // namespace

Tfrmaguarde::Tfrmaguarde(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmaguarde"));
    setWindowTitle(QStringLiteral("Aguarde..."));
    setFixedSize(440, 96);
    setFont(fonte(QStringLiteral("MS Sans Serif"), 11, false));
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, corTransparente());
    setPalette(paleta);
    // Auto-fill paints the transparent colour behind the picture, so any area the picture leaves
    // uncovered is masked away too.
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 440, 96);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(FundoAguarde(corTransparente()));

    const QColor branco = Qt::white;
    LCab = rotulo(this, "LCab", {60, 7, 57, 13}, QStringLiteral("Aguarde..."), branco, Qt::AlignLeft, true);
    LPer = rotulo(this, "LPer", {402, 76, 34, 13}, QStringLiteral("100%"), branco, Qt::AlignRight, true);
    PB = new BarraProgresso(this);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setGeometry(3, 91, 434, 2);
    PB->setBarColor(QColor(0x00, 0xff, 0x00));
    LMens1 = rotulo(this, "LMens1", {54, 56, 9, 13}, QStringLiteral("..."), branco, Qt::AlignLeft, false);
    LMTempo = rotulo(this, "LMTempo", {238, 76, 97, 13}, QStringLiteral("Tempo Estimado:"), branco,
                     Qt::AlignRight, false);
    LTempo =
        rotulo(this, "LTempo", {346, 76, 48, 13}, QStringLiteral("00:00:00"), branco, Qt::AlignRight, false);
    LMens2 = rotulo(this, "LMens2", {5, 75, 12, 13}, QStringLiteral("...."), branco, Qt::AlignLeft, false);
    LMens = rotulo(this, "LMens", {54, 29, 386, 21}, QStringLiteral("Gerando Arquivos"), Qt::red,
                   Qt::AlignHCenter, true);
    // Only the message gets the larger font, and ajustaRotulos leaves it at its set width,
    // centred.
    LMens->setFont(fonte(QStringLiteral("Tahoma"), 16, true));

    // The heading and the message move the form as its own surface does.
    LCab->installEventFilter(this);
    LMens->installEventFilter(this);
    connect(PB, &BarraProgresso::Change, this, &Tfrmaguarde::PBChange);

    // Labels take their text's width before the first show; later text changes refit them through
    // event().
    ajustaRotulos();
    frmaguarde = this;
    FormCreate();
}

Tfrmaguarde::~Tfrmaguarde() {
    FormDestroy();
}

void Tfrmaguarde::FormCreate() {
    ImagemPadrao = false;
}

void Tfrmaguarde::FormDestroy() {
    // Another wait form created since keeps its name.
    if (frmaguarde == this) {
        frmaguarde = nullptr;
    }
}

void Tfrmaguarde::FormShow() {
    LPer->setText(QString());
    // The percentage shows only when the bar does, and stays empty until the first Change.
    LPer->setVisible(!PB->isHidden());
}

void Tfrmaguarde::PBChange(int Percent) {
    if (LPer->isHidden()) {
        LPer->show();
    }
    // A Change of 40 shows "40 %"; the label then widens leftwards from its fixed right edge.
    LPer->setText(QString::number(Percent) + QStringLiteral(" %"));
    ajustaRotulos();
    // Its user keeps working on this thread: the new value must show now.
    if (frmaguarde != nullptr) {
        // Acts on the global form, which may be a newer form than the one whose bar changed.
        frmaguarde->atualizaMascara();
        frmaguarde->repaint();
    }
}

void Tfrmaguarde::FormMouseMove(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton) || frmaguarde == nullptr) {
        return;
    }
    // Gives up any mouse grab so the window system can take over the drag.
    releaseMouse();
    QWindow* janela = frmaguarde->windowHandle();
    if (janela == nullptr || !janela->startSystemMove()) {
        // Where the window system cannot move it, the form follows the mouse.
        frmaguarde->move(e->globalPosition().toPoint() - m_pegada);
    }
}

void Tfrmaguarde::FormClose() {
    // Closing then frees the form, and the destructor clears frmaguarde; a QPointer to it, as in
    // EsperaAguarde, then reads null.
    setAttribute(Qt::WA_DeleteOnClose);
}

TContador* Tfrmaguarde::RunThread(QThread::Priority Priority, QLabel* /*lbl*/, TContador::Espera espera) {
    // The global form comes first, so the count-down may run on a form other than this one; lbl is
    // not read.
    Tfrmaguarde* alvo = frmaguarde != nullptr ? frmaguarde : this;
    // The thread frees itself when it finishes, so the returned pointer must not be used after
    // that.
    auto* contador = new TContador(alvo->LTempo, std::move(espera));
    contador->start(Priority);
    return contador;
}

void Tfrmaguarde::IniciaTempo(const QString& /*vModulo*/, const QString& /*vAplicacao*/) {}

bool Tfrmaguarde::event(QEvent* e) {
    // A label whose text changed asks for a new size: labels fit their text.
    if (e->type() == QEvent::LayoutRequest) {
        ajustaRotulos();
    }
    return QWidget::event(e);
}

void Tfrmaguarde::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Only a show the program asks for, not a spontaneous one from the window system, resets the
    // percentage, re-centres and rebuilds the mask.
    if (e->spontaneous()) {
        return;
    }
    FormShow();
    if (Position == Posicao::poMainFormCenter) {
        for (QWidget* janela : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMainWindow*>(janela) != nullptr && janela->isVisible()) {
                // Centres the form on the frame of the first visible main window found.
                move(janela->frameGeometry().center() - rect().center());
                break;
            }
        }
    }
    // Taken last, after moving and the labels' first layout, from the pixels as rendered now.
    atualizaMascara();
}

void Tfrmaguarde::closeEvent(QCloseEvent* e) {
    FormClose();
    QWidget::closeEvent(e);
}

void Tfrmaguarde::mousePressEvent(QMouseEvent* e) {
    // Offset of the press from the frame's top-left: pressing at (500, 300) on a form at (450,
    // 280) keeps (50, 20), so a later move to (600, 400) puts the form at (550, 380).
    m_pegada = e->globalPosition().toPoint() - frameGeometry().topLeft();
    QWidget::mousePressEvent(e);
}

void Tfrmaguarde::mouseMoveEvent(QMouseEvent* e) {
    FormMouseMove(e);
}

bool Tfrmaguarde::eventFilter(QObject* watched, QEvent* e) {
    // Presses and moves on the heading and the message go to the form's own handlers and stop
    // there; the global positions they use keep the offset right though the event came from a
    // label.
    if (watched == LCab || watched == LMens) {
        if (e->type() == QEvent::MouseButtonPress) {
            mousePressEvent(static_cast<QMouseEvent*>(e));
            return true;
        }
        if (e->type() == QEvent::MouseMove) {
            FormMouseMove(static_cast<QMouseEvent*>(e));
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void Tfrmaguarde::ajustaRotulos() {
    // Every label but the message fits its text, growing away from the side
    // it is aligned to.
    for (QLabel* r : {LCab, LPer, LMens1, LMTempo, LTempo, LMens2}) {
        const int largura = r->sizeHint().width();
        // Right-aligned labels keep their right edge: LPer at x 402, width 34 has right edge 435,
        // and if its text needs 40 pixels it moves to x 396.
        const int esquerda = r->alignment() & Qt::AlignRight ? r->geometry().right() + 1 - largura : r->x();
        r->setGeometry(esquerda, r->y(), largura, r->height());
    }
}

void Tfrmaguarde::atualizaMascara() {
    // Renders the background and children ignoring the current mask, so pixels hidden before are
    // measured again.
    QImage imagem(size(), QImage::Format_RGB32);
    render(&imagem, QPoint(), QRegion(),
           QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
    // The pixels of that colour become 1 bits, which a bitmap mask hides.
    const QImage mascara = imagem.createMaskFromColor(corTransparente().rgb(), Qt::MaskInColor);
    setMask(QBitmap::fromImage(mascara));
}
