/*
 * Tests the wait form shown during long database work. Coverage includes the placement arithmetic,
 * the fixed layout, the percentage label tied to the bar, the window mask, dragging by its labels,
 * the countdown thread that ticks its time label, and the EsperaAguarde wrapper that shows and
 * frees the form. The global frmaguarde is shared state: a new Tfrmaguarde takes it, and
 * destroying a form clears it only if no newer form holds it. Tests therefore check the global
 * after each deletion. The helpers find widgets by object name and send synthetic mouse events.
 */
#include "database/aguarde/BarraProgresso.h"
#include "database/aguarde/EsperaAguarde.h"
#include "database/aguarde/PosicionaForm.h"
#include "database/aguarde/aguarde.h"
#include "database/funcoes.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSemaphore>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A missing child records a non-fatal failure and returns nullptr, so the caller's next use of the
// pointer is where a test would stop.
template <typename T>
T* componente(QWidget* form, const char* nome) {
    T* achado = form->findChild<T*>(QString::fromLatin1(nome));
    EXPECT_NE(achado, nullptr) << nome;
    return achado;
}

QLabel* rotulo(QWidget* form, const char* nome) {
    return componente<QLabel>(form, nome);
}

// Sends a press at de and then a move to ate, both in the target's local coordinates, with global
// positions mapped through the widget; no release follows. The press always names the left button
// as its cause, while botoes sets which buttons count as held during the move. Passing
// Qt::NoButton therefore makes the move look like a hover.
void arrasta(QWidget* alvo, QPoint de, QPoint ate, Qt::MouseButtons botoes) {
    const QPointF global = alvo->mapToGlobal(QPointF(de));
    QMouseEvent aperta(QEvent::MouseButtonPress, QPointF(de), global, Qt::LeftButton, botoes, Qt::NoModifier);
    QApplication::sendEvent(alvo, &aperta);
    const QPointF destino = alvo->mapToGlobal(QPointF(ate));
    QMouseEvent move(QEvent::MouseMove, QPointF(ate), destino, Qt::NoButton, botoes, Qt::NoModifier);
    QApplication::sendEvent(alvo, &move);
}

} // namespace

// PosicaoForm takes the work area, the form size, the current position and two codes, and returns
// the new top-left. Worked example: codes 3,3 on area 0,0,1920,1040 with a 440x96 form give
// 1920-440=1480 and 1040-96=944. With the area starting at y=40, the y becomes 40+1040-96=984.
TEST(PosicaoForm, PlacesTheFormInsideTheWorkAreaByItsCodes) {
    struct Caso {
        const char* nome;
        QRect area;
        QSize form;
        quint8 horizontal, vertical;
        QPoint esperado;
    };
    const QPoint atual(10, 20);
    const QSize espera(440, 96);
    // Centring takes (width-440)/2 truncated toward zero: 1479/2 gives 739, and 301-440=-139 gives
    // -69. Vertically, (1040-96)/2 gives 472 whatever the area's offset. Code 1 gives 0 even when
    // the area starts at 100,40. Codes 0, 4 and 255 keep the current 10,20 on that axis.
    const Caso casos[] = {
        {"bottom right", {0, 0, 1920, 1040}, espera, 3, 3, {1480, 944}},
        {"bottom right of an area below a top task bar", {0, 40, 1920, 1040}, espera, 3, 3, {1480, 984}},
        {"centred: half of 1479 toward zero", {0, 0, 1919, 1040}, espera, 2, 0, {739, 20}},
        {"centred ignores the area's offset", {100, 40, 1919, 1040}, espera, 2, 2, {739, 472}},
        {"centred, form wider than the area", {0, 0, 301, 600}, espera, 2, 4, {-69, 20}},
        {"top left", {100, 40, 1920, 1040}, espera, 1, 1, {0, 0}},
        {"codes 0 and 4 leave the edges", {0, 0, 1920, 1040}, espera, 0, 4, atual},
        {"code 4 and 255", {0, 0, 1920, 1040}, espera, 4, 255, atual},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(PosicaoForm(c.area, c.form, atual, c.horizontal, c.vertical), c.esperado) << c.nome;
    }
}

// The same bottom-right case against the real screen. The expectation is computed from whatever
// available geometry the test machine reports.
TEST(PosicionaForm, UsesTheScreensWorkArea) {
    QWidget form(nullptr, Qt::Window | Qt::FramelessWindowHint);
    form.setFixedSize(440, 96);
    PosicionaForm(&form, 3, 3);
    const QRect area = form.screen()->availableGeometry();
    EXPECT_EQ(form.pos(), QPoint(area.x() + area.width() - 440, area.y() + area.height() - 96));
}

// Constructing the form makes it the global frmaguarde. The size, flags, geometries, fonts and
// colours below are fixed values the layout must keep exactly.
TEST(Tfrmaguarde, ShowsTheLayoutAndThePercentageOfItsBar) {
    auto* form = new Tfrmaguarde();
    EXPECT_EQ(frmaguarde, form);
    EXPECT_EQ(form->size(), QSize(440, 96));
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Aguarde..."));
    auto* pb = componente<BarraProgresso>(form, "PB");
    EXPECT_EQ(pb->geometry(), QRect(3, 91, 434, 2));
    QLabel* mens = rotulo(form, "LMens");
    EXPECT_EQ(mens->geometry(), QRect(54, 29, 386, 21));
    EXPECT_EQ(mens->text(), QStringLiteral("Gerando Arquivos"));
    EXPECT_EQ(mens->font().pixelSize(), 16);
    EXPECT_TRUE(mens->font().bold());
    EXPECT_EQ(mens->palette().color(QPalette::WindowText), QColor(Qt::red));
    for (const char* nome : {"LMens1", "LMTempo", "LTempo", "LMens2"}) {
        EXPECT_TRUE(rotulo(form, nome)->isHidden()) << nome;
    }
    EXPECT_EQ(rotulo(form, "Image1")->pixmap().size(), QSize(440, 98));

    // With the bar hidden the percentage stays hidden and empty, until the
    // bar's first change.
    pb->hide();
    form->show();
    QLabel* per = rotulo(form, "LPer");
    EXPECT_TRUE(per->isHidden());
    EXPECT_TRUE(per->text().isEmpty());
    pb->setPercent(37);
    EXPECT_FALSE(per->isHidden());
    EXPECT_EQ(per->text(), QStringLiteral("37 %"));
    // The right edge must stay at 402+34-1=435, the label's left plus width minus one, whatever
    // width the text needs.
    EXPECT_EQ(per->geometry().right(), 402 + 34 - 1); // right-aligned labels grow to the left

    // The button-face colour lets the desktop through: the rounded corners
    // of the picture are cut out, its inside is not.
    EXPECT_FALSE(form->mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(form->mask().contains(QPoint(439, 0)));
    EXPECT_TRUE(form->mask().contains(QPoint(220, 48)));
    EXPECT_TRUE(form->mask().contains(QPoint(5, 5)));

    // The screenshot folder is created first because saving a PNG does not create missing folders.
    // The picture is taken with the bar shown at 62 percent.
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(CARGA_SCREENSHOT_DIR)));
    const QString arquivo = QStringLiteral(CARGA_SCREENSHOT_DIR "/Tfrmaguarde.png");
    mens->setText(QStringLiteral("Verificando Banco de Anexos..."));
    pb->show();
    pb->setPercent(62);
    EXPECT_TRUE(form->grab().save(arquivo, "PNG")) << arquivo.toStdString();
    // Deleting the only form clears the global.
    delete form;
    EXPECT_EQ(frmaguarde, nullptr);
}

// If the bar is left visible, the percentage label shows on the first show even though its text is
// still empty.
TEST(Tfrmaguarde, ShownWithItsBarTheEmptyPercentageIsVisible) {
    Tfrmaguarde form;
    form.show();
    EXPECT_FALSE(rotulo(&form, "LPer")->isHidden());
    EXPECT_TRUE(rotulo(&form, "LPer")->text().isEmpty());
}

// close() frees the form through a deferred delete, so qWaitFor must process events until the
// QPointer goes null. Only then does the global read null.
TEST(Tfrmaguarde, ClosingFreesItAndClearsTheGlobal) {
    QPointer<Tfrmaguarde> form = new Tfrmaguarde();
    form->show();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }, 5000));
    EXPECT_EQ(frmaguarde, nullptr);

    // Destroying an older form leaves the name of a newer one.
    auto* antigo = new Tfrmaguarde();
    // The older form is destroyed after the newer one was built. The global must keep naming the
    // newer form instead of being cleared.
    Tfrmaguarde novo;
    delete antigo;
    EXPECT_EQ(frmaguarde, &novo);
}

// Each drag moves the form by the mouse's offset. From 100,100, a move of +30,+40 on LMens gives
// 130,140, and -10,-10 on Image1 gives 120,130. The hover over LCab leaves it where it is.
TEST(Tfrmaguarde, TheHeadingTheMessageAndThePictureDragTheForm) {
    Tfrmaguarde form;
    form.move(100, 100);
    form.show();
    arrasta(rotulo(&form, "LMens"), {10, 5}, {40, 45}, Qt::LeftButton);
    EXPECT_EQ(form.pos(), QPoint(130, 140));
    arrasta(rotulo(&form, "Image1"), {200, 80}, {190, 70}, Qt::LeftButton);
    EXPECT_EQ(form.pos(), QPoint(120, 130));
    arrasta(rotulo(&form, "LCab"), {2, 2}, {52, 2}, Qt::NoButton); // no button held
    EXPECT_EQ(form.pos(), QPoint(120, 130));
}

// The wait function blocks on the semaphore, and it runs after each decrement. The first tick from
// 3 to 2 therefore happens without a release, and each release allows exactly one more tick. The
// third release, given after zero, lets the counter end and delete itself. The label passed to
// RunThread stays empty, while the form's LTempo is the one counted down.
TEST(TContador, CountsTheTimeLabelDownOnItsOwnThreadAndFreesItself) {
    Tfrmaguarde form;
    QLabel* tempo = rotulo(&form, "LTempo");
    tempo->setText(QStringLiteral("00:00:03"));
    QSemaphore passo;
    QLabel outro;
    QPointer<TContador> contador =
        form.RunThread(QThread::LowPriority, &outro, [&passo] { passo.acquire(); });
    for (const char* texto : {"00:00:02", "00:00:01", "00:00:00"}) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return tempo->text() == QLatin1String(texto); }, 5000)) << texto;
        ASSERT_FALSE(contador.isNull()) << "it ends only after the wait that follows zero";
        passo.release();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return contador.isNull(); }, 5000));
    EXPECT_EQ(tempo->text(), QStringLiteral("00:00:00"));
    EXPECT_TRUE(outro.text().isEmpty());
}

// Each case starts a counter with a wait that returns at once. The counter must end and free
// itself, leaving the label's text as the case gives: "00:00:00" stays, "0:00:02" ends as
// "00:00:00", and "hoje" stays unchanged.
TEST(TContador, EndsWithoutTouchingALabelThatHoldsNoTimeOrIsGone) {
    struct Caso {
        const char* inicio;
        const char* fim;
    };
    const Caso casos[] = {{"00:00:00", "00:00:00"}, {"0:00:02", "00:00:00"}, {"hoje", "hoje"}};
    for (const Caso& c : casos) {
        QLabel rotuloTempo(QString::fromLatin1(c.inicio));
        QPointer<TContador> contador = new TContador(&rotuloTempo, [] {});
        contador->start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return contador.isNull(); }, 5000)) << c.inicio;
        EXPECT_EQ(rotuloTempo.text(), QString::fromLatin1(c.fim)) << c.inicio;
    }

    // Here the label is deleted while the counter is blocked in its wait after the first tick,
    // 00:10:00 to 00:09:59. Once released, the counter must still end and free itself.
    QSemaphore passo;
    auto* rotuloTempo = new QLabel(QStringLiteral("00:10:00"));
    QPointer<TContador> contador = new TContador(rotuloTempo, [&passo] { passo.acquire(); });
    contador->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return rotuloTempo->text() == QStringLiteral("00:09:59"); }, 5000));
    delete rotuloTempo;
    passo.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return contador.isNull(); }, 5000));
}

// mostra shows the message with the bar and percentage hidden, at the bottom right of the form's
// screen work area. libera deletes the form, so the global is null straight after.
TEST(EsperaAguarde, ShowsTheMessageAtTheBottomRightWithoutTheBarAndFreesTheForm) {
    EsperaAguarde espera;
    espera.mostra(QStringLiteral("Verificando Banco de Anexos..."));
    ASSERT_NE(frmaguarde, nullptr);
    EXPECT_TRUE(frmaguarde->isVisible());
    EXPECT_EQ(rotulo(frmaguarde, "LMens")->text(), QStringLiteral("Verificando Banco de Anexos..."));
    EXPECT_TRUE(componente<BarraProgresso>(frmaguarde, "PB")->isHidden());
    EXPECT_TRUE(rotulo(frmaguarde, "LPer")->isHidden());
    const QRect area = frmaguarde->screen()->availableGeometry();
    EXPECT_EQ(frmaguarde->pos(), QPoint(area.x() + area.width() - 440, area.y() + area.height() - 96));
    espera.libera();
    EXPECT_EQ(frmaguarde, nullptr);

    // Closed by the operator first: nothing left to free.
    espera.mostra(QStringLiteral("x"));
    frmaguarde->close();
    EXPECT_TRUE(QTest::qWaitFor([] { return frmaguarde == nullptr; }, 5000));
    espera.libera();
}
