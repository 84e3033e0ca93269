// The window's own controls and keys, without a database: nothing here
// shows the window, so FormShow never connects.

#include "JanelaDeTeste.h"
#include "support/RecordingDialogs.h"
#include "support/TempDir.h"

#include "database/OperatorContext.h"
#include "database/UDM.h"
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

namespace {

class JanelaSemBanco : public ::testing::Test {
protected:
    JanelaSemBanco() : tdm(dialogos) {
        dm = &tdm;
        platform::setProgramFolder(pasta.path());
    }
    ~JanelaSemBanco() override {
        dm = nullptr;
        vUsuario.clear();
        platform::resetProgramFolder();
    }

    testsupport::RecordingDialogs dialogos;
    Tdm tdm;
    testsupport::TempDir pasta;
};

} // namespace

TEST_F(JanelaSemBanco, OperatorIsTheFirstArgumentOrMaster) {
    struct Caso {
        QStringList argumentos;
        QString usuario;
    };
    const Caso casos[] = {
        {{QStringLiteral("CargaAnexos")}, QStringLiteral("MASTER")},
        {{QStringLiteral("CargaAnexos"), QString()}, QStringLiteral("MASTER")},
        {{QStringLiteral("CargaAnexos"), QStringLiteral("joao")}, QStringLiteral("joao")},
        {{QStringLiteral("CargaAnexos"), QStringLiteral("joao"), QStringLiteral("maria")},
         QStringLiteral("joao")},
    };
    for (const auto& caso : casos) {
        vUsuario = QStringLiteral("anterior");
        TFPrin janela(caso.argumentos);
        EXPECT_EQ(vUsuario, caso.usuario) << caso.argumentos.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(janela.textoStatus(0), QStringLiteral("Usuário: ") + caso.usuario);
        EXPECT_EQ(janela.textoStatus(1), QStringLiteral("Destino: "));
        EXPECT_EQ(FPrin, &janela);
    }
    EXPECT_EQ(FPrin, nullptr);
    EXPECT_FALSE(tdm.Conexao.connected());
}

TEST_F(JanelaSemBanco, StartsWithTheFloatingPartsHiddenAndImportEnabled) {
    TFPrin janela({QStringLiteral("CargaAnexos")});
    EXPECT_EQ(janela.size(), QSize(834, 561));
    EXPECT_EQ(janela.windowTitle(),
              QStringLiteral("Importar Imagens e Documentos para o Banco de Dados de Arquivos"));
    EXPECT_FALSE(janela.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(janela.windowFlags() & Qt::WindowMaximizeButtonHint);
    for (QWidget* oculto :
         {static_cast<QWidget*>(janela.PanelEXT), static_cast<QWidget*>(janela.MemoHisto),
          static_cast<QWidget*>(janela.PCarregando), static_cast<QWidget*>(janela.btnEncriptar),
          static_cast<QWidget*>(janela.btnDecrip)}) {
        EXPECT_TRUE(oculto->isHidden()) << oculto->objectName().toStdString();
    }
    EXPECT_FALSE(janela.Timer1->isActive());
    EXPECT_EQ(janela.Timer1->interval(), 100);
    EXPECT_TRUE(janela.BtnConfirma->isEnabled());
    EXPECT_FALSE(janela.btnErros->isHidden());
    EXPECT_EQ(janela.ComboOrigem->currentIndex(), 0);
    EXPECT_TRUE(janela.PathOrigem->isReadOnly());
    EXPECT_TRUE(janela.MemoReg->isReadOnly());
    EXPECT_TRUE(QFontInfo(janela.MemoReg->font()).fixedPitch());
    EXPECT_EQ(janela.ComboImpre->currentData().toString(), QStringLiteral("TODOS"));
    // Tests and the other units find the controls by their names.
    EXPECT_EQ(janela.findChild<QPushButton*>(QStringLiteral("BtnConfirma")), janela.BtnConfirma);
    EXPECT_EQ(janela.findChild<QLineEdit*>(QStringLiteral("PathOrigem")), janela.PathOrigem);
}

TEST_F(JanelaSemBanco, CtrlF6TogglesTheSqlHistoryOnTheMaintenanceTabOnlyWithCtrlAlone) {
    struct Caso {
        Qt::KeyboardModifiers estado;
        bool age;
    };
    const Caso casos[] = {
        {Qt::ControlModifier, true},
        {Qt::ControlModifier | Qt::ShiftModifier, false},
        {Qt::ControlModifier | Qt::AltModifier, false},
        {Qt::ShiftModifier, false},
        {Qt::NoModifier, false},
    };
    for (const auto& caso : casos) {
        TFPrin janela({QStringLiteral("CargaAnexos")});
        janela.PG->setCurrentWidget(janela.tbMemo);
        testsupport::teclaNaJanela(janela, Qt::Key_F6, caso.estado);
        EXPECT_EQ(janela.PG->currentWidget() == janela.tbManutencao, caso.age) << caso.estado.toInt();
        EXPECT_EQ(!janela.MemoHisto->isHidden(), caso.age) << caso.estado.toInt();
        if (!caso.age) {
            continue;
        }
        EXPECT_EQ(janela.MemoHisto->geometry(), QRect(17, 85, 753, 265));
        // The second press hides it, and the tab stays "Manutenção".
        janela.PG->setCurrentWidget(janela.tbMemo);
        testsupport::teclaNaJanela(janela, Qt::Key_F6, caso.estado);
        EXPECT_EQ(janela.PG->currentWidget(), janela.tbManutencao);
        EXPECT_TRUE(janela.MemoHisto->isHidden());
    }
}

TEST_F(JanelaSemBanco, CtrlAInTheSqlHistorySelectsAllWhateverElseIsHeld) {
    TFPrin janela({QStringLiteral("CargaAnexos")});
    janela.MemoHisto->setPlainText(QStringLiteral("select 1\nfrom RDB$DATABASE"));
    // Ctrl+Shift+A is no select-all of the edit itself: only the handler
    // selects here.
    QTest::keyClick(janela.MemoHisto, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(janela.MemoHisto->textCursor().selectedText(), QStringLiteral("select 1") +
                                                                 QChar(QChar::ParagraphSeparator) +
                                                                 QStringLiteral("from RDB$DATABASE"));

    janela.MemoHisto->moveCursor(QTextCursor::End);
    QTest::keyClick(janela.MemoHisto, Qt::Key_A, Qt::ShiftModifier);
    EXPECT_TRUE(janela.MemoHisto->textCursor().selectedText().isEmpty());
}

TEST_F(JanelaSemBanco, ExtensionsButtonTogglesThePanelAndFecharHidesIt) {
    TFPrin janela({QStringLiteral("CargaAnexos")});
    janela.btnExtensoes->click();
    EXPECT_FALSE(janela.PanelEXT->isHidden());
    janela.btnExtensoes->click();
    EXPECT_TRUE(janela.PanelEXT->isHidden());
    janela.btnExtensoes->click();
    janela.btnVoltar->click();
    EXPECT_TRUE(janela.PanelEXT->isHidden());
}

TEST_F(JanelaSemBanco, EscClosesTheExtensionPanelWhenInViewElseTheWindow) {
    TFPrin janela({QStringLiteral("CargaAnexos")});
    testsupport::ContaFechamentos fechamentos(janela);
    janela.PG->setCurrentWidget(janela.tbManutencao);
    janela.btnExtensoes->click();

    // From an edit of the panel, which has no use for Esc itself.
    QTest::keyClick(janela.edtExtDOC, Qt::Key_Escape);
    EXPECT_TRUE(janela.PanelEXT->isHidden());
    EXPECT_EQ(fechamentos.vezes, 0);

    QTest::keyClick(janela.edtExtDOC, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(fechamentos.vezes, 0);

    QTest::keyClick(janela.edtExtDOC, Qt::Key_Escape);
    EXPECT_EQ(fechamentos.vezes, 1);
}

TEST_F(JanelaSemBanco, ExtensionListsKeepLowerCase) {
    TFPrin janela({QStringLiteral("CargaAnexos")});
    janela.edtExtIMG->setText(QStringLiteral("JPG,Png,TIFF"));
    EXPECT_EQ(janela.edtExtIMG->text(), QStringLiteral("jpg,png,tiff"));
    janela.edtExtDOC->clear();
    QTest::keyClicks(janela.edtExtDOC, QStringLiteral("PDF,Doc"));
    EXPECT_EQ(janela.edtExtDOC->text(), QStringLiteral("pdf,doc"));
}

TEST_F(JanelaSemBanco, BackOnTheResultsTabImportIsEnabledAgain) {
    TFPrin janela({QStringLiteral("CargaAnexos")});
    janela.BtnConfirma->setEnabled(false);
    janela.PG->setCurrentWidget(janela.tbManutencao);
    EXPECT_FALSE(janela.BtnConfirma->isEnabled());
    janela.PG->setCurrentWidget(janela.tbMemo);
    EXPECT_TRUE(janela.BtnConfirma->isEnabled());
}

TEST_F(JanelaSemBanco, BusyPanelRunsItsTimerOnlyWhileShown) {
    TFPrin janela({QStringLiteral("CargaAnexos")});
    janela.MostraCarregando(true);
    EXPECT_FALSE(janela.PCarregando->isHidden());
    EXPECT_TRUE(janela.Timer1->isActive());
    EXPECT_EQ(janela.PCarregando->geometry(), QRect(324, 242, 185, 77));
    const int quadro = janela.RxGIFAnimator1->quadro();
    janela.Timer1Timer();
    EXPECT_NE(janela.RxGIFAnimator1->quadro(), quadro);
    janela.MostraCarregando(false);
    EXPECT_TRUE(janela.PCarregando->isHidden());
    EXPECT_FALSE(janela.Timer1->isActive());
}

TEST(ProgressoPartes, CountsPartsAndStaysStillWithoutAny) {
    ProgressoPartes barra;
    barra.setTotalParts(0);
    barra.setPartsComplete(0);
    // A maximum of 0 would make Qt draw a busy indicator.
    EXPECT_GT(barra.maximum(), 0);
    EXPECT_EQ(barra.value(), 0);
    barra.setTotalParts(20);
    barra.setPartsComplete(5);
    EXPECT_EQ(barra.maximum(), 20);
    EXPECT_EQ(barra.value(), 5);
    barra.setPartsComplete(25);
    EXPECT_EQ(barra.value(), 20);
}

TEST_F(JanelaSemBanco, MaintenanceToolsHaveTheirCaptionsAndTheHiddenButtonsTheirPlaces) {
    TFPrin janela({QStringLiteral("CargaAnexos")});
    struct Caso {
        const char* nome;
        QString texto;
        std::optional<QRect> lugar; // only the hidden buttons stand at fixed places
    };
    const Caso casos[] = {
        {"btnCompacta", QStringLiteral("Compactar Anexos"), std::nullopt},
        {"btnEncriptar", QStringLiteral("Encrip"), QRect(770, 6, 52, 33)},
        {"btnDecrip", QStringLiteral("Decrip"), QRect(770, 42, 52, 33)},
    };
    for (const auto& caso : casos) {
        auto* botao = janela.findChild<QPushButton*>(QLatin1String(caso.nome));
        ASSERT_NE(botao, nullptr) << caso.nome;
        EXPECT_EQ(botao->text(), caso.texto);
        EXPECT_EQ(botao->isHidden(), caso.lugar.has_value()) << caso.nome;
        if (caso.lugar) {
            EXPECT_EQ(botao->geometry(), *caso.lugar) << caso.nome;
        }
    }
    auto* rotulo = janela.findChild<QLabel*>(QStringLiteral("Label11"));
    ASSERT_NE(rotulo, nullptr);
    EXPECT_EQ(
        rotulo->text(),
        QStringLiteral("Para Imagens: O sistema irá compressar as imagem do tipo JPG, BMP, PNG para diminuir "
                       "seu tamanho,  sem perder a qualidade da imagem.  Resultado de compressão é de no "
                       "maximo 90% do tamanho original do arquivo.\nPara os Documentos: todos os anexos "
                       "serão compactados (zip) antes de anexar."));
    EXPECT_TRUE(rotulo->font().bold());
    EXPECT_EQ(rotulo->palette().color(QPalette::WindowText), QColor(0x00, 0x80, 0x00));
    EXPECT_NE(janela.findChild<ProgressoPartes*>(QStringLiteral("ProgressoComp")), nullptr);
}
