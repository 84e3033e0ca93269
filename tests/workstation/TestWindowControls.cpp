// The window's own controls and keys, without a database: nothing here
// shows the window, so FormShow never connects.

#include "JanelaDeTeste.h"
#include "support/RecordingDialogs.h"
#include "support/TempDir.h"

#include "database/OperatorContext.h"
#include "database/UDM.h"
#include "database/UDMArquivos.h"
#include "platform/ProgramFolder.h"
#include "workstation/AnimacaoCarregando.h"
#include "workstation/ProgressoPartes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using testsupport::controle;

namespace {

// Each test gets new recording dialogs, a Tdm built on them, a TDMArq and a temporary directory
// that serves as the program folder. Nothing here calls show(), so no test connects to a database.
class JanelaSemBanco : public ::testing::Test {
protected:
    // The constructor body runs only after every member is built, so pasta.path() already names an
    // existing directory when it becomes the program folder.
    JanelaSemBanco() : tdm(dialogos) { platform::setProgramFolder(pasta.path()); }
    // This runs before the members are destroyed, so the program folder is reset before the
    // temporary directory is removed.
    ~JanelaSemBanco() override { platform::resetProgramFolder(); }

    // Declared ahead of tdm because members are built in declaration order and tdm's initializer
    // hands it this object. Moving it below tdm would pass an unbuilt object.
    testsupport::RecordingDialogs dialogos;
    Tdm tdm;
    TDMArq dmArq;
    testsupport::TempDir pasta;
};

} // namespace

TEST_F(JanelaSemBanco, OperatorIsTheCommandLinesOrMaster) {
    struct Caso {
        QString operador;
        QString usuario;
    };
    const Caso casos[] = {
        {QString(), QStringLiteral("MASTER")},
        {QStringLiteral("joao"), QStringLiteral("joao")},
    };
    // Whoever held the archive module before the window gets it back.
    const OperatorContext antes{QStringLiteral("antes"), {}, {}, {}, {}};
    // Binding to an earlier context lets the end of the test check that destroying the window
    // hands the archive module back to "antes".
    dmArq.bind(tdm, antes);
    for (const auto& caso : casos) {
        // A new window is built and destroyed in each pass. The second pass therefore checks that
        // a window installs the program-wide pointers again after the first one cleared them.
        TFPrin janela(tdm, dmArq, caso.operador);
        EXPECT_EQ(janela.contexto().vUsuario, caso.usuario) << caso.operador.toStdString();
        EXPECT_EQ(janela.textoStatus(0), QStringLiteral("Usuário: ") + caso.usuario);
        EXPECT_EQ(janela.textoStatus(1), QStringLiteral("Destino: "));
        // FPrin, dm and DMArq are the program-wide instances. The window points them at itself and
        // its own data modules for as long as it exists.
        EXPECT_EQ(FPrin, &janela);
        // The window installs its data modules as the program's instances
        // and binds the archive module to its operator.
        EXPECT_EQ(dm, &tdm);
        EXPECT_EQ(DMArq, &dmArq);
        EXPECT_EQ(dmArq.binding().contexto, &janela.contexto());
        EXPECT_EQ(dmArq.binding().dados, &tdm);
    }
    // These checks run after the last window is gone. The globals are null again, the binding is
    // back on "antes", and the connection was never opened because nothing showed a window.
    EXPECT_EQ(FPrin, nullptr);
    EXPECT_EQ(dm, nullptr);
    EXPECT_EQ(DMArq, nullptr);
    EXPECT_EQ(dmArq.binding().contexto, &antes);
    EXPECT_FALSE(tdm.Conexao.connected());
}

// Freshly built, the window has a fixed 834x561 size, no minimize or maximize button, and all of
// its floating or optional parts hidden.
TEST_F(JanelaSemBanco, StartsWithTheFloatingPartsHiddenAndImportEnabled) {
    TFPrin janela(tdm, dmArq, QString());
    EXPECT_EQ(janela.size(), QSize(834, 561));
    EXPECT_EQ(janela.windowTitle(),
              QStringLiteral("Importar Imagens e Documentos para o Banco de Dados de Arquivos"));
    EXPECT_FALSE(janela.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(janela.windowFlags() & Qt::WindowMaximizeButtonHint);
    // The casts give every element of the braced list the same type, QWidget*. Without them the
    // mix of QFrame*, QPlainTextEdit* and QPushButton* could not deduce one std::initializer_list
    // type.
    for (QWidget* oculto : {static_cast<QWidget*>(controle<QFrame>(janela, "PanelEXT")),
                            static_cast<QWidget*>(controle<QPlainTextEdit>(janela, "MemoHisto")),
                            static_cast<QWidget*>(controle<QFrame>(janela, "PCarregando")),
                            static_cast<QWidget*>(controle<QPushButton>(janela, "btnEncriptar")),
                            static_cast<QWidget*>(controle<QPushButton>(janela, "btnDecrip"))}) {
        EXPECT_TRUE(oculto->isHidden()) << oculto->objectName().toStdString();
    }
    // Timer1 stays stopped at construction even though its 100 ms interval is already set.
    // MostraCarregando(true) starts it, as BusyPanelRunsItsTimerOnlyWhileShown shows.
    EXPECT_FALSE(controle<QTimer>(janela, "Timer1")->isActive());
    EXPECT_EQ(controle<QTimer>(janela, "Timer1")->interval(), 100);
    EXPECT_TRUE(controle<QPushButton>(janela, "BtnConfirma")->isEnabled());
    EXPECT_FALSE(controle<QPushButton>(janela, "btnErros")->isHidden());
    EXPECT_EQ(controle<QComboBox>(janela, "ComboOrigem")->currentIndex(), 0);
    EXPECT_TRUE(controle<QLineEdit>(janela, "PathOrigem")->isReadOnly());
    EXPECT_TRUE(controle<QTextEdit>(janela, "MemoReg")->isReadOnly());
    // QFontInfo describes the font that was actually matched, not the one requested, so this check
    // needs a monospace font to be available.
    EXPECT_TRUE(QFontInfo(controle<QTextEdit>(janela, "MemoReg")->font()).fixedPitch());
    EXPECT_EQ(controle<QComboBox>(janela, "ComboImpre")->currentData().toString(), QStringLiteral("TODOS"));
}

// Tests and the import's view of the window reach every control by its
// name, so none of the window's own widgets may be left unnamed. The parts
// Qt builds inside a composite control (the scroll bars of a text box, the
// header of a grid, the popup of a combo box) are that control's business:
// an unnamed widget counts only when the nearest named widget around it is
// one of the window's containers, where our controls are placed.
TEST_F(JanelaSemBanco, EveryControlOfTheWindowHasItsName) {
    TFPrin janela(tdm, dmArq, QString());
    // Qt gives its internal helper widgets names that start with "qt_", such as a scroll area's
    // viewport, so those names do not count as naming an owner.
    auto nomeado = [](const QWidget* w) {
        return !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"));
    };
    // These are the class names of the places where the window's own controls sit: plain QWidget
    // tab pages, frames, the status bar and the window itself.
    const QStringList recipientes = {QStringLiteral("QWidget"), QStringLiteral("QFrame"),
                                     QStringLiteral("QStatusBar"), QStringLiteral("TFPrin")};
    QStringList semNome;
    for (QWidget* widget : janela.findChildren<QWidget*>()) {
        // Only an empty name is a miss. A widget named "qt_…" is itself skipped, even though
        // nomeado rejects it as an owner.
        if (!widget->objectName().isEmpty()) {
            continue;
        }
        QWidget* dono = widget->parentWidget();
        // Climb past unnamed and "qt_" ancestors to the nearest one that really carries a name.
        while (dono != nullptr && !nomeado(dono)) {
            dono = dono->parentWidget();
        }
        // Example: the viewport inside MemoReg finds MemoReg, a QTextEdit, so it is skipped. An
        // unnamed QLabel in PanelEXT finds a QFrame and is reported as "QLabel in PanelEXT". A
        // widget with no named ancestor at all is also reported, with an empty owner.
        if (dono == nullptr || recipientes.contains(QLatin1String(dono->metaObject()->className()))) {
            semNome.append(QStringLiteral("%1 in %2")
                               .arg(QLatin1String(widget->metaObject()->className()),
                                    dono ? dono->objectName() : QString()));
        }
    }
    EXPECT_TRUE(semNome.isEmpty()) << semNome.join(QStringLiteral("; ")).toStdString();
}

TEST_F(JanelaSemBanco, CtrlF6TogglesTheSqlHistoryOnTheMaintenanceTabOnlyWithCtrlAlone) {
    struct Caso {
        Qt::KeyboardModifiers estado;
        bool age;
    };
    // Only a bare Ctrl acts. Adding Shift or Alt, or pressing F6 without Ctrl, leaves both the tab
    // and the history as they were.
    const Caso casos[] = {
        {Qt::ControlModifier, true},
        {Qt::ControlModifier | Qt::ShiftModifier, false},
        {Qt::ControlModifier | Qt::AltModifier, false},
        {Qt::ShiftModifier, false},
        {Qt::NoModifier, false},
    };
    for (const auto& caso : casos) {
        // A new window per case, so a toggle left over from an earlier case cannot show up as this
        // case's effect.
        TFPrin janela(tdm, dmArq, QString());
        controle<QTabWidget>(janela, "PG")->setCurrentWidget(controle<QWidget>(janela, "tbMemo"));
        testsupport::teclaNaJanela(janela, Qt::Key_F6, caso.estado);
        EXPECT_EQ(controle<QTabWidget>(janela, "PG")->currentWidget() ==
                      controle<QWidget>(janela, "tbManutencao"),
                  caso.age)
            << caso.estado.toInt();
        EXPECT_EQ(!controle<QPlainTextEdit>(janela, "MemoHisto")->isHidden(), caso.age)
            << caso.estado.toInt();
        // Cases that do not act have nothing more to check.
        if (!caso.age) {
            continue;
        }
        // The history sits at a fixed place on the maintenance tab.
        EXPECT_EQ(controle<QPlainTextEdit>(janela, "MemoHisto")->geometry(), QRect(17, 85, 753, 265));
        // The second press hides it, and the tab stays "Manutenção".
        controle<QTabWidget>(janela, "PG")->setCurrentWidget(controle<QWidget>(janela, "tbMemo"));
        // The tab is moved back to tbMemo first, so switching tabs is checked again while the
        // history is hidden.
        testsupport::teclaNaJanela(janela, Qt::Key_F6, caso.estado);
        EXPECT_EQ(controle<QTabWidget>(janela, "PG")->currentWidget(),
                  controle<QWidget>(janela, "tbManutencao"));
        EXPECT_TRUE(controle<QPlainTextEdit>(janela, "MemoHisto")->isHidden());
    }
}

// QTextCursor::selectedText returns paragraph breaks as U+2029, not '\n', which is why the
// expected text is joined with QChar::ParagraphSeparator.
TEST_F(JanelaSemBanco, CtrlAInTheSqlHistorySelectsAllWhateverElseIsHeld) {
    TFPrin janela(tdm, dmArq, QString());
    controle<QPlainTextEdit>(janela, "MemoHisto")
        ->setPlainText(QStringLiteral("select 1\nfrom RDB$DATABASE"));
    // Ctrl+Shift+A is no select-all of the edit itself: only the handler
    // selects here.
    QTest::keyClick(controle<QPlainTextEdit>(janela, "MemoHisto"), Qt::Key_A,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(controle<QPlainTextEdit>(janela, "MemoHisto")->textCursor().selectedText(),
              QStringLiteral("select 1") + QChar(QChar::ParagraphSeparator) +
                  QStringLiteral("from RDB$DATABASE"));

    // Moving to the end drops the earlier selection. Shift+A without Ctrl is then ordinary typing
    // and must leave nothing selected.
    controle<QPlainTextEdit>(janela, "MemoHisto")->moveCursor(QTextCursor::End);
    QTest::keyClick(controle<QPlainTextEdit>(janela, "MemoHisto"), Qt::Key_A, Qt::ShiftModifier);
    EXPECT_TRUE(controle<QPlainTextEdit>(janela, "MemoHisto")->textCursor().selectedText().isEmpty());
}

TEST_F(JanelaSemBanco, ExtensionsButtonTogglesThePanelAndFecharHidesIt) {
    TFPrin janela(tdm, dmArq, QString());
    // Each click on btnExtensoes flips the panel: the first shows it, the second hides it.
    controle<QPushButton>(janela, "btnExtensoes")->click();
    EXPECT_FALSE(controle<QFrame>(janela, "PanelEXT")->isHidden());
    controle<QPushButton>(janela, "btnExtensoes")->click();
    EXPECT_TRUE(controle<QFrame>(janela, "PanelEXT")->isHidden());
    controle<QPushButton>(janela, "btnExtensoes")->click();
    // The panel is shown again here so that btnVoltar has an open panel to hide.
    controle<QPushButton>(janela, "btnVoltar")->click();
    EXPECT_TRUE(controle<QFrame>(janela, "PanelEXT")->isHidden());
}

TEST_F(JanelaSemBanco, EscClosesTheExtensionPanelWhenInViewElseTheWindow) {
    TFPrin janela(tdm, dmArq, QString());
    // The fechamentos.vezes counter records how many times the window was closed.
    testsupport::ContaFechamentos fechamentos(janela);
    controle<QTabWidget>(janela, "PG")->setCurrentWidget(controle<QWidget>(janela, "tbManutencao"));
    controle<QPushButton>(janela, "btnExtensoes")->click();

    // From an edit of the panel, which has no use for Esc itself.
    QTest::keyClick(controle<QLineEdit>(janela, "edtExtDOC"), Qt::Key_Escape);
    // The first bare Esc only hides the panel and leaves the window open.
    EXPECT_TRUE(controle<QFrame>(janela, "PanelEXT")->isHidden());
    EXPECT_EQ(fechamentos.vezes, 0);

    // Shift+Esc with the panel hidden does not close the window, so only a bare Esc counts.
    QTest::keyClick(controle<QLineEdit>(janela, "edtExtDOC"), Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(fechamentos.vezes, 0);

    // With the panel already hidden, a bare Esc closes the window exactly once.
    QTest::keyClick(controle<QLineEdit>(janela, "edtExtDOC"), Qt::Key_Escape);
    EXPECT_EQ(fechamentos.vezes, 1);
}

TEST_F(JanelaSemBanco, ExtensionListsKeepLowerCase) {
    TFPrin janela(tdm, dmArq, QString());
    // Both a programmatic setText and typed keys come out in lower case, so the conversion covers
    // both ways text reaches the edits.
    controle<QLineEdit>(janela, "edtExtIMG")->setText(QStringLiteral("JPG,Png,TIFF"));
    EXPECT_EQ(controle<QLineEdit>(janela, "edtExtIMG")->text(), QStringLiteral("jpg,png,tiff"));
    controle<QLineEdit>(janela, "edtExtDOC")->clear();
    QTest::keyClicks(controle<QLineEdit>(janela, "edtExtDOC"), QStringLiteral("PDF,Doc"));
    EXPECT_EQ(controle<QLineEdit>(janela, "edtExtDOC")->text(), QStringLiteral("pdf,doc"));
}

TEST_F(JanelaSemBanco, BackOnTheResultsTabImportIsEnabledAgain) {
    TFPrin janela(tdm, dmArq, QString());
    // The button is disabled by hand to stand in for a state where import is off. Going to the
    // maintenance tab does not re-enable it; only returning to tbMemo does.
    controle<QPushButton>(janela, "BtnConfirma")->setEnabled(false);
    controle<QTabWidget>(janela, "PG")->setCurrentWidget(controle<QWidget>(janela, "tbManutencao"));
    EXPECT_FALSE(controle<QPushButton>(janela, "BtnConfirma")->isEnabled());
    controle<QTabWidget>(janela, "PG")->setCurrentWidget(controle<QWidget>(janela, "tbMemo"));
    EXPECT_TRUE(controle<QPushButton>(janela, "BtnConfirma")->isEnabled());
}

TEST_F(JanelaSemBanco, BusyPanelRunsItsTimerOnlyWhileShown) {
    TFPrin janela(tdm, dmArq, QString());
    // Showing the busy panel places it at a fixed spot and starts Timer1. Hiding it stops the
    // timer again.
    janela.MostraCarregando(true);
    EXPECT_FALSE(controle<QFrame>(janela, "PCarregando")->isHidden());
    EXPECT_TRUE(controle<QTimer>(janela, "Timer1")->isActive());
    EXPECT_EQ(controle<QFrame>(janela, "PCarregando")->geometry(), QRect(324, 242, 185, 77));
    const int quadro = controle<AnimacaoCarregando>(janela, "RxGIFAnimator1")->quadro();
    // Timer1Timer is called directly rather than waiting on the timer, so the test does not depend
    // on timing to see the animator's frame change.
    janela.Timer1Timer();
    EXPECT_NE(controle<AnimacaoCarregando>(janela, "RxGIFAnimator1")->quadro(), quadro);
    janela.MostraCarregando(false);
    EXPECT_TRUE(controle<QFrame>(janela, "PCarregando")->isHidden());
    EXPECT_FALSE(controle<QTimer>(janela, "Timer1")->isActive());
}

TEST(ProgressoPartes, CountsPartsAndStaysStillWithoutAny) {
    ProgressoPartes barra;
    // Zero parts out of zero is the empty case. The bar must keep a positive maximum and stay at
    // 0.
    barra.setTotalParts(0);
    barra.setPartsComplete(0);
    // A maximum of 0 would make Qt draw a busy indicator.
    EXPECT_GT(barra.maximum(), 0);
    EXPECT_EQ(barra.value(), 0);
    barra.setTotalParts(20);
    barra.setPartsComplete(5);
    EXPECT_EQ(barra.maximum(), 20);
    EXPECT_EQ(barra.value(), 5);
    // Completed parts beyond the total are clamped: 25 of 20 shows 20.
    barra.setPartsComplete(25);
    EXPECT_EQ(barra.value(), 20);
}

TEST_F(JanelaSemBanco, MaintenanceToolsHaveTheirCaptionsAndTheHiddenButtonsTheirPlaces) {
    TFPrin janela(tdm, dmArq, QString());
    struct Caso {
        const char* nome;
        QString texto;
        // lugar doubles as the hidden flag. A button with a fixed place must be hidden, and one
        // without must be shown.
        std::optional<QRect> lugar; // only the hidden buttons stand at fixed places
    };
    const Caso casos[] = {
        {"btnCompacta", QStringLiteral("Compactar Anexos"), std::nullopt},
        {"btnEncriptar", QStringLiteral("Encrip"), QRect(770, 6, 52, 33)},
        {"btnDecrip", QStringLiteral("Decrip"), QRect(770, 42, 52, 33)},
    };
    for (const auto& caso : casos) {
        auto* botao = controle<QPushButton>(janela, caso.nome);
        EXPECT_EQ(botao->text(), caso.texto);
        EXPECT_EQ(botao->isHidden(), caso.lugar.has_value()) << caso.nome;
        if (caso.lugar) {
            EXPECT_EQ(botao->geometry(), *caso.lugar) << caso.nome;
        }
    }
    auto* rotulo = controle<QLabel>(janela, "Label11");
    EXPECT_EQ(
        rotulo->text(),
        QStringLiteral("Para Imagens: O sistema irá compressar as imagem do tipo JPG, BMP, PNG para diminuir "
                       "seu tamanho,  sem perder a qualidade da imagem.  Resultado de compressão é de no "
                       "maximo 90% do tamanho original do arquivo.\nPara os Documentos: todos os anexos "
                       "serão compactados (zip) antes de anexar."));
    EXPECT_TRUE(rotulo->font().bold());
    // The label's text colour is pure green (0, 128, 0) in the WindowText role.
    EXPECT_EQ(rotulo->palette().color(QPalette::WindowText), QColor(0x00, 0x80, 0x00));
    // Called only for its lookup of ProgressoComp as a ProgressoPartes; the returned pointer is
    // not used.
    controle<ProgressoPartes>(janela, "ProgressoComp");
}
