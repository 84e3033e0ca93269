/*
 * Builds the attachment register dialog in code: a bar of fixed height along the bottom holds
 * three buttons aligned to the right, each with a small icon painted at run time. The glyph helper
 * paints one drawing twice, in the given colour for the enabled state and in gray for the disabled
 * one. The global FCadImagemDocs is cleared by the destructor only while it still points at the
 * dialog being destroyed. Only "&Sair" is connected to a slot, and Esc is routed to "Ca&ncela" so
 * that the key does not close the dialog.
 */
#include "UCadImagemDocs.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

// Set by AbreCadImagemDocs::mostraModal before exec and reset by FormDestroy, so it is null
// whenever no dialog exists.
TFCadImagemDocs* FCadImagemDocs = nullptr;

namespace {

// The colour of the focus border in the button style sheet; kPassagem is the hover background.
const QColor kRealce(106, 141, 244);
const QColor kPassagem(255, 199, 60);

using Desenho = std::function<void(QPainter&, const QColor&)>;

// A glyph in its two states, enabled and disabled, as the buttons show it.
QIcon glyph(const QColor& cor, const Desenho& desenha) {
    QIcon icone;
    // QIcon picks the pixmap by mode, so a disabled button shows the gray copy without a separate
    // image.
    for (const auto& [modo, tinta] :
         {std::pair{QIcon::Normal, cor}, std::pair{QIcon::Disabled, QColor(Qt::gray)}}) {
        QPixmap imagem(16, 16);
        // The transparent fill lets only the strokes show over the button face.
        imagem.fill(Qt::transparent);
        QPainter pintor(&imagem);
        pintor.setRenderHint(QPainter::Antialiasing);
        desenha(pintor, tinta);
        // The painter is ended before addPixmap, so the stored image holds the finished strokes.
        pintor.end();
        icone.addPixmap(imagem, modo);
    }
    return icone;
}

void marca(QPainter& p, const QColor& cor) {
    p.setPen(QPen(cor, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A check mark through three points of the 16-pixel box; round caps and joins keep the
    // 2.5-wide stroke from showing sharp corners.
    p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
}

void cruz(QPainter& p, const QColor& cor) {
    p.setPen(QPen(cor, 2.5, Qt::SolidLine, Qt::RoundCap));
    // The two diagonals (4,4)-(12,12) and (12,4)-(4,12) form a cross centred at (8,8).
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void porta(QPainter& p, const QColor& cor) {
    p.setPen(QPen(cor, 1.5));
    p.drawRect(QRectF(2.5, 1.5, 7, 13));
    QPainterPath seta;
    seta.moveTo(7, 8);
    seta.lineTo(14, 8);
    // The second moveTo starts the arrowhead apart from the shaft, so one path draws both without
    // a joining line; the head's two strokes meet at the shaft's tip (14,8).
    seta.moveTo(11.5, 5.5);
    seta.lineTo(14, 8);
    seta.lineTo(11.5, 10.5);
    p.setPen(QPen(cor, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(seta);
}

QPushButton* botao(const char* nome, const QString& titulo, const QIcon& icone, QWidget* pai) {
    auto* b = new QPushButton(icone, titulo, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setFixedSize(100, 31);
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(11);
    fonte.setBold(true);
    b->setFont(fonte);
    // WA_Hover makes the button receive hover events, which the ":hover" rule below needs.
    b->setAttribute(Qt::WA_Hover);
    b->setStyleSheet(QStringLiteral("QPushButton { color: black; }"
                                    "QPushButton:hover { background-color: %1; }"
                                    "QPushButton:focus { border: 1px solid %2; }")
                         .arg(kPassagem.name(), kRealce.name()));
    return b;
}

} // namespace

TFCadImagemDocs::TFCadImagemDocs(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FCadImagemDocs"));
    setWindowTitle(QStringLiteral("Cadastro de Imagens e Documentos"));
    // The close box only: no minimise, maximise or help.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(11);
    setFont(fonte);
    QPalette paleta = palette();
    // The window background takes the Button colour, so the dialog matches the button face;
    // autofill makes it paint that colour.
    paleta.setColor(QPalette::Window, paleta.color(QPalette::Button));
    setPalette(paleta);
    setAutoFillBackground(true);
    resize(462, 150);

    RzPanel2 = new QFrame(this);
    RzPanel2->setObjectName(QStringLiteral("RzPanel2"));
    // 39 pixels hold a 31-pixel button, the layout's 2 + 2 margins and the frame's 2 pixels on
    // each side: 31 + 4 + 4 = 39.
    RzPanel2->setFixedHeight(39);
    // A bumped inner border, two pixels wide, and no outer one.
    RzPanel2->setFrameStyle(QFrame::Box | QFrame::Raised);
    RzPanel2->setLineWidth(1);
    RzPanel2->setMidLineWidth(0);

    BtnConfirma =
        botao("BtnConfirma", QStringLiteral("&Confirma"), glyph(QColor(0, 128, 0), marca), RzPanel2);
    BtnCancela = botao("BtnCancela", QStringLiteral("Ca&ncela"), glyph(QColor(192, 0, 0), cruz), RzPanel2);
    BtnSair = botao("BtnSair", QStringLiteral("&Sair"), glyph(QColor(0, 64, 160), porta), RzPanel2);

    // Aligned to the right with their margins (left, top, right, bottom):
    // 1, 2, 1, 2 each, but 10 on the right of "Ca&ncela".
    auto* linha = new QHBoxLayout(RzPanel2);
    linha->setContentsMargins(0, 2, 0, 2); // inside the border
    linha->setSpacing(0);
    linha->addStretch();
    // Each button gets 1 pixel before it and its own right margin after it, so the gap between
    // Confirma and Cancela is 1 + 1 = 2 pixels and between Cancela and Sair 10 + 1 = 11.
    const std::pair<QPushButton*, int> margens[] = {{BtnConfirma, 1}, {BtnCancela, 10}, {BtnSair, 1}};
    for (const auto& [b, direita] : margens) {
        linha->addSpacing(1);
        linha->addWidget(b);
        linha->addSpacing(direita);
    }

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    // The stretch above the panel keeps the bar at the bottom edge at any dialog height.
    coluna->addStretch();
    coluna->addWidget(RzPanel2);

    setTabOrder(BtnConfirma, BtnCancela);
    setTabOrder(BtnCancela, BtnSair);
    for (auto* b : {BtnConfirma, BtnCancela, BtnSair}) {
        // Without autoDefault, a focused button does not become the dialog's default, so Enter
        // presses none of them.
        b->setAutoDefault(false);
    }

    // Confirma and Cancela emit clicked with nothing connected.
    connect(BtnSair, &QPushButton::clicked, this, &TFCadImagemDocs::BtnSairClick);
}

TFCadImagemDocs::~TFCadImagemDocs() {
    // Clearing the global here means it never points at a deleted dialog.
    FormDestroy();
}

void TFCadImagemDocs::BtnSairClick() {
    close();
}

void TFCadImagemDocs::FormDestroy() {
    // The check leaves the global alone when it already points at another dialog.
    if (FCadImagemDocs == this) {
        FCadImagemDocs = nullptr;
    }
}

void TFCadImagemDocs::keyPressEvent(QKeyEvent* event) {
    // Esc is "Ca&ncela"'s, which does nothing; it must not close the form.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // click() emits clicked as a mouse press would, which does nothing; accepting the event
        // keeps QDialog's own Esc handling, which rejects and closes, from running.
        BtnCancela->click();
        event->accept();
        return;
    }
    // Other keys, including Esc with modifiers, get QDialog's usual handling.
    QDialog::keyPressEvent(event);
}
