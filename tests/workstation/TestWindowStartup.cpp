// The window's start-up against the product's main database on the test
// server: the company, the settings file, the source-folder modes, the
// failures of the first connect, and the settings written on close.

#include "JanelaDeTeste.h"
#include "fixtures/ProductEnvironment.h"

#include "database/OperatorContext.h"
#include "database/funcoes.h"
#include "platform/ProgramFolder.h"
#include "platform/TempFolder.h"
#include "platform/VersionText.h"
#include "platform/firebird/FbError.h"
#include "workstation/AbreConsulta.h"
#include "workstation/ValoresPrin.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using testsupport::controle;

using fixtures::ProductEnvironment;
using platform::fb::Value;

namespace {

// The bare title, as the window has it at construction. Only a completed start-up appends " vrs.:
// " and the version, so a failed start leaves exactly this text.
const QString kTitulo = QStringLiteral("Importar Imagens e Documentos para o Banco de Dados de Arquivos");

// Only the main database is set up; the archive database is left out.
ProductEnvironment::Options semArquivo() {
    ProductEnvironment::Options opcoes;
    opcoes.archiveDatabase = false;
    return opcoes;
}

// The folder and the file name are joined without a separator, so the program folder's text must
// already end in one.
QString caminhoIni() {
    return platform::programFolder() + QStringLiteral("CargaAnexos.ini");
}

// Truncate replaces any earlier content. An ASSERT in a void helper returns only from the helper,
// so the calling test carries on after a failed open.
void escreveIni(const QByteArray& conteudo) {
    QFile arquivo(caminhoIni());
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write(conteudo);
}

// A missing or unreadable file reads as empty, so the comparisons fail cleanly instead of stopping
// the test.
QByteArray leIni() {
    QFile arquivo(caminhoIni());
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

// The folder edit, its label and its browse button are expected to appear and disappear together.
// The edit's state stands for all three.
bool pastaVisivel(const TFPrin& janela) {
    const bool visivel = controle<QLineEdit>(janela, "PathOrigem")->isVisible();
    EXPECT_EQ(controle<QLabel>(janela, "Label2")->isVisible(), visivel);
    EXPECT_EQ(controle<QToolButton>(janela, "btnOrigem")->isVisible(), visivel);
    return visivel;
}

// qrPrin and qrArq are optional row sets held by the program. Clearing them before and after each
// test keeps one test's rows from reaching another.
class Abertura : public ::testing::Test {
protected:
    Abertura() { limpaValores(); }
    ~Abertura() override { limpaValores(); }

    static void limpaValores() {
        qrPrin.reset();
        qrArq.reset();
    }
};

} // namespace

TEST_F(Abertura, ReadsTheCompanyThenTheSettingsAndWritesThemBackOnClose) {
    ProductEnvironment env(semArquivo());
    escreveIni("[KVR]\r\n");
    TFPrin janela(env.tdm, env.dmArq, QString());
    const OperatorContext& contexto = janela.contexto();
    // Building the window alone must not connect; all database work happens on show.
    ASSERT_FALSE(env.tdm.Conexao.connected()) << "nothing connects before the window is shown";

    janela.show();

    EXPECT_TRUE(env.dialogs.shown().empty()) << env.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(env.tdm.Conexao.connected());
    // This start-up opens only the main connection; the archive connection stays closed.
    EXPECT_FALSE(env.dmArq.ConARQ.connected());
    EXPECT_EQ(contexto.vEmpresa, QStringLiteral("1"));
    EXPECT_EQ(contexto.vArquivoLog, platform::programFolder() + QStringLiteral("LOG_ERROS_IMP_ARQ.XML"));
    EXPECT_EQ(contexto.vDirTemp, platform::systemTempFolder());
    EXPECT_EQ(controle<QLineEdit>(janela, "edtExtIMG")->text(), ExtIMGPadrao);
    EXPECT_EQ(controle<QLineEdit>(janela, "edtExtDOC")->text(), ExtDOCPadrao);
    EXPECT_EQ(controle<QComboBox>(janela, "ComboOrigem")->currentIndex(), 0);
    EXPECT_FALSE(pastaVisivel(janela));
    EXPECT_EQ(janela.textoStatus(1), QStringLiteral("Origem: "));
    EXPECT_EQ(janela.windowTitle(), kTitulo + QStringLiteral(" vrs.: ") + platform::versionText());
    EXPECT_FALSE(
        controle<QTabWidget>(janela, "PG")
            ->isTabVisible(
                controle<QTabWidget>(janela, "PG")->indexOf(controle<QWidget>(janela, "tbCorrecao"))));
    // The correction tab stays hidden, and the results tab is the current one.
    EXPECT_EQ(controle<QTabWidget>(janela, "PG")->currentWidget(), controle<QWidget>(janela, "tbMemo"));

    controle<QLineEdit>(janela, "edtExtIMG")->setText(QStringLiteral("JPG,Bmp"));
    janela.close();
    // On close the four keys are written in a fixed order with CRLF endings. EXTIMG holds the
    // lower-cased "jpg,bmp" typed before close, and PATHORIGEM stays empty in mode 0 here.
    EXPECT_EQ(leIni(), QByteArray("[KVR]\r\nCOMBOORIGEM=0\r\nPATHORIGEM=\r\nEXTIMG=jpg,bmp\r\nEXTDOC=") +
                           ExtDOCPadrao.toLatin1() + QByteArray("\r\n"));
}

// The saved mode 1 and its folder win over the company's V06_PGR. EXTDOC "PDF" is read back
// lower-cased.
TEST_F(Abertura, ChosenModeKeepsTheSavedFolderUntilTheOperatorChoosesTheModeAgain) {
    ProductEnvironment env(semArquivo());
    env.main().execute(
        QStringLiteral("UPDATE GR_PARAMETROS SET V06_PGR = '/dados/anexos/' WHERE COD_EMP_PGR = 1"));
    escreveIni("[KVR]\r\nCOMBOORIGEM=1\r\nPATHORIGEM=/srv/anexos/\r\nEXTIMG=jpg\r\nEXTDOC=PDF\r\n");
    TFPrin janela(env.tdm, env.dmArq, QString());
    janela.show();

    EXPECT_TRUE(pastaVisivel(janela));
    EXPECT_EQ(controle<QComboBox>(janela, "ComboOrigem")->currentIndex(), 1);
    EXPECT_EQ(controle<QLineEdit>(janela, "PathOrigem")->text(), QStringLiteral("/srv/anexos/"));
    EXPECT_EQ(janela.textoStatus(1), QStringLiteral("Origem: /srv/anexos/"));
    EXPECT_EQ(controle<QLineEdit>(janela, "edtExtDOC")->text(), QStringLiteral("pdf"));

    // Key Up moves from index 1 to 0, the system-defined mode. That hides the folder controls and
    // loads the company's folder.
    QTest::keyClick(controle<QComboBox>(janela, "ComboOrigem"), Qt::Key_Up);
    EXPECT_FALSE(pastaVisivel(janela));
    EXPECT_EQ(controle<QLineEdit>(janela, "PathOrigem")->text(), QStringLiteral("/dados/anexos/"));
    EXPECT_EQ(janela.textoStatus(1), QStringLiteral("Origem: /dados/anexos/"));

    // Choosing mode 1 again does not bring back the saved /srv/anexos/. The path becomes the
    // program folder, and that is what close writes.
    QTest::keyClick(controle<QComboBox>(janela, "ComboOrigem"), Qt::Key_Down);
    EXPECT_TRUE(pastaVisivel(janela));
    EXPECT_EQ(controle<QLineEdit>(janela, "PathOrigem")->text(), platform::programFolder());
    EXPECT_EQ(janela.textoStatus(1), QStringLiteral("Origem: ") + platform::programFolder());

    janela.close();
    EXPECT_EQ(leIni(), QByteArray("[KVR]\r\nCOMBOORIGEM=1\r\nPATHORIGEM=") +
                           platform::programFolder().toUtf8() +
                           QByteArray("\r\nEXTIMG=jpg\r\nEXTDOC=pdf\r\n"));
    EXPECT_TRUE(env.dialogs.shown().empty());
}

TEST_F(Abertura, AModeOutOfRangeShowsNoItemActsAsSystemDefinedAndIsWrittenAsItStands) {
    ProductEnvironment env(semArquivo());
    env.main().execute(
        QStringLiteral("UPDATE GR_PARAMETROS SET V06_PGR = '/dados/anexos/' WHERE COD_EMP_PGR = 1"));
    escreveIni("[KVR]\r\nCOMBOORIGEM=5\r\nPATHORIGEM=/srv/anexos/\r\n");
    TFPrin janela(env.tdm, env.dmArq, QString());
    janela.show();
    // Index 5 matches no item, so the combo shows none (-1). The folder is still taken from the
    // company, as in the system-defined mode.
    EXPECT_EQ(controle<QComboBox>(janela, "ComboOrigem")->currentIndex(), -1);
    EXPECT_FALSE(pastaVisivel(janela));
    EXPECT_EQ(controle<QLineEdit>(janela, "PathOrigem")->text(), QStringLiteral("/dados/anexos/"));
    janela.close();
    // Close writes the combo's -1, not the 5 that was read, together with the company folder.
    EXPECT_TRUE(leIni().startsWith("[KVR]\r\nCOMBOORIGEM=-1\r\nPATHORIGEM=/dados/anexos/\r\n"))
        << leIni().toStdString();
}

TEST_F(Abertura, SystemDefinedModeTakesTheCompanyFoldersWithoutLeadingBlanks) {
    struct Caso {
        const char* nome;
        bool comParametros;
        Value v06;
        Value v08;
        bool comConfiguracao;
        Value pastaDigital;
        QString pathOrigem;
        QString dirTemp; // empty: the system's temporary folder
        QString esperadaDigital;
    };
    const Caso casos[] = {
        {"leading blanks go, trailing ones stay; a null temporary folder keeps the system's", true,
         QStringLiteral("  /dados/anexos/ "), nullptr, true, QStringLiteral(" /dados/processos/"),
         QStringLiteral("/dados/anexos/ "), QString(), QStringLiteral("/dados/processos/")},
        {"the company's temporary folder; a null process folder is empty", true,
         QStringLiteral("\\\\srv\\anexos\\"), QStringLiteral(" C:\\TEMP\\"), true, nullptr,
         QStringLiteral("\\\\srv\\anexos\\"), QStringLiteral("C:\\TEMP\\"), QString()},
        {"no rows for the company", false, nullptr, nullptr, false, nullptr, QString(), QString(), QString()},
    };
    ProductEnvironment env(semArquivo());
    escreveIni("[KVR]\r\n");
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // One environment serves every case, so both tables are emptied first and no rows from the
        // previous case survive.
        env.main().execute(QStringLiteral("DELETE FROM GR_PARAMETROS"));
        env.main().execute(QStringLiteral("DELETE FROM JU_CONFIGURACOES"));
        if (caso.comParametros) {
            // A Value built from nullptr stands for the null column in the cases that describe
            // one.
            env.main().execute(
                QStringLiteral("INSERT INTO GR_PARAMETROS (COD_EMP_PGR, V06_PGR, V08_PGR) VALUES (1, ?, ?)"),
                {caso.v06, caso.v08});
        }
        if (caso.comConfiguracao) {
            env.main().execute(
                QStringLiteral("INSERT INTO JU_CONFIGURACOES (COD_EMP_CNF, PASTADIGITAL_CNF) VALUES (1, ?)"),
                {caso.pastaDigital});
        }
        // A new window per case, so each start-up reads the rows just written.
        TFPrin janela(env.tdm, env.dmArq, QString());
        janela.show();

        EXPECT_EQ(controle<QLineEdit>(janela, "PathOrigem")->text(), caso.pathOrigem);
        EXPECT_EQ(janela.contexto().vDirTemp,
                  caso.dirTemp.isEmpty() ? platform::systemTempFolder() : caso.dirTemp);
        EXPECT_EQ(janela.contexto().vPastaDigital, caso.esperadaDigital);
        EXPECT_EQ(janela.textoStatus(1), QStringLiteral("Origem: ") + caso.pathOrigem);
        // Even with no company rows at all, start-up shows no error box.
        EXPECT_TRUE(env.dialogs.shown().empty());
    }
}

namespace {

// The show stopped at its first step on the main database: the error box,
// then the window as it was created, still open.
void confereAberturaInterrompida(ProductEnvironment& env, const QString& erro) {
    // Written before the show. The final comparison proves that closing after a failed start
    // leaves this content untouched.
    const QByteArray configuracao = "[KVR]\r\nCOMBOORIGEM=1\r\nPATHORIGEM=/srv/anexos/\r\nEXTIMG=bmp\r\n";
    escreveIni(configuracao);
    // The answer is queued for the single error box the failed start raises.
    env.dialogs.answerNext(platform::DialogButton::Ok);
    TFPrin janela(env.tdm, env.dmArq, QString());
    janela.show();

    ASSERT_EQ(env.dialogs.shown().size(), 1U);
    EXPECT_EQ(env.dialogs.shown()[0].kind, platform::DialogKind::ErrorBox);
    EXPECT_EQ(env.dialogs.shown()[0].text, erro);
    EXPECT_TRUE(janela.isVisible());
    // The title, the "Destino: " status and the visible folder controls are the window as built.
    // Nothing from the settings file or the company was applied.
    EXPECT_EQ(janela.windowTitle(), kTitulo);
    EXPECT_EQ(janela.textoStatus(1), QStringLiteral("Destino: "));
    EXPECT_TRUE(pastaVisivel(janela));
    EXPECT_TRUE(controle<QLineEdit>(janela, "PathOrigem")->text().isEmpty());
    EXPECT_TRUE(controle<QLineEdit>(janela, "edtExtIMG")->text().isEmpty());
    EXPECT_TRUE(janela.contexto().vEmpresa.isEmpty());
    EXPECT_TRUE(janela.contexto().vDirTemp.isEmpty());

    janela.close();
    // The file must still hold exactly the settings written before the show.
    EXPECT_EQ(leIni(), configuracao) << "a failed start must not wipe the settings";
    // Closing adds no second box.
    EXPECT_EQ(env.dialogs.shown().size(), 1U);
}

} // namespace

TEST_F(Abertura, AnUnreachableServerStopsTheShowAndLeavesTheSettingsFileAlone) {
    ProductEnvironment::Options opcoes;
    opcoes.mainDatabase = false;
    opcoes.archiveDatabase = false;
    opcoes.port = testsupport::freePort();
    ProductEnvironment env(opcoes);
    // The expected text comes from testsupport::erroDaConexao on the same tdm, so the client
    // library's message is not written into the test.
    const QString erro = testsupport::erroDaConexao(env.tdm);
    ASSERT_FALSE(erro.isEmpty());
    confereAberturaInterrompida(env, erro);
}

TEST_F(Abertura, AReportsFolderThatCannotBeCreatedStopsTheShowWithTheResolversText) {
    ProductEnvironment::Options opcoes;
    opcoes.mainDatabase = false;
    opcoes.archiveDatabase = false;
    ProductEnvironment env(opcoes);
    // The replace only works if the default kvr.ini holds exactly "Diretorio_Servidor=" followed
    // by the root. Otherwise the folder stays creatable and the ASSERT on the message fails.
    const QString servidor = QStringLiteral("Diretorio_Servidor=") + env.root();
    env.writeKvrIni(env.defaultKvrIni().replace(servidor, servidor + QStringLiteral("falta/mais/")));
    QString erro;
    try {
        // PegaCaminho("RPT") is called directly to capture the resolver's own message for the
        // folder that cannot be created. The window must show that same text.
        PegaCaminho(QStringLiteral("RPT"));
    } catch (const ErroDiretorio& e) {
        erro = e.mensagem();
    }
    ASSERT_TRUE(erro.startsWith(QStringLiteral("Não é possível criar o diretório: "))) << erro.toStdString();
    confereAberturaInterrompida(env, erro);
}

TEST_F(Abertura, AnEmptyCompanyTableStopsTheShowAtTheParameterQuery) {
    ProductEnvironment env(semArquivo());
    // With no company there is no code to append, so start-up runs the parameter query with
    // nothing after "=".
    env.main().execute(QStringLiteral("DELETE FROM GR_CAD_EMPRESA"));
    QString erro;
    try {
        // The same SQL, spacing included, is run directly here to capture the exact FbError text
        // the window should show.
        env.tdm.Conexao.select(QStringLiteral("SELECT   * FROM   GR_PARAMETROS WHERE   COD_EMP_PGR = "));
    } catch (const platform::fb::FbError& e) {
        erro = e.message();
    }
    ASSERT_FALSE(erro.isEmpty());
    escreveIni("[KVR]\r\nEXTIMG=bmp\r\n");
    env.dialogs.answerNext(platform::DialogButton::Ok);
    TFPrin janela(env.tdm, env.dmArq, QString());
    janela.show();

    ASSERT_EQ(env.dialogs.shown().size(), 1U);
    EXPECT_EQ(env.dialogs.shown()[0].kind, platform::DialogKind::ErrorBox);
    EXPECT_EQ(env.dialogs.shown()[0].text, erro);
    EXPECT_TRUE(janela.contexto().vEmpresa.isEmpty());
    // Unlike confereAberturaInterrompida, the settings file was already read when the parameter
    // query failed, so EXTIMG shows "bmp". The company, the versioned title and the folder status
    // are still missing.
    EXPECT_EQ(controle<QLineEdit>(janela, "edtExtIMG")->text(), QStringLiteral("bmp"));
    EXPECT_EQ(janela.windowTitle(), kTitulo);
    EXPECT_EQ(janela.textoStatus(1), QStringLiteral("Destino: "));
    EXPECT_TRUE(janela.isVisible());
}

TEST_F(Abertura, ASettingsFileThatCannotBeWrittenIsReportedAndTheWindowStillCloses) {
    ProductEnvironment env(semArquivo());
    // A directory now occupies the settings file's path, so writing the file on close has to fail.
    ASSERT_TRUE(QDir().mkpath(caminhoIni()));
    TFPrin janela(env.tdm, env.dmArq, QString());
    janela.show();
    // The answer is queued before close because the error box appears while closing.
    env.dialogs.answerNext(platform::DialogButton::Ok);
    janela.close();
    ASSERT_EQ(env.dialogs.shown().size(), 1U);
    EXPECT_EQ(env.dialogs.shown()[0].kind, platform::DialogKind::ErrorBox);
    EXPECT_TRUE(
        env.dialogs.shown()[0].text.startsWith(QStringLiteral("Não foi possível gravar em ") + caminhoIni()))
        << env.dialogs.shown()[0].text.toStdString();
    // The failed write still lets the window close.
    EXPECT_FALSE(janela.isVisible());
}

TEST_F(Abertura, AbreConsultaOpensOnTheMainDatabaseForZeroAndOnTheArchiveOtherwise) {
    ProductEnvironment env;
    // The window installs the data modules the query reads.
    const TFPrin janela(env.tdm, env.dmArq, QString());
    struct Caso {
        int banco;
        const char* tabela;
        bool responde;
    };
    // The default environment has both databases. GR_CAD_EMPRESA answers only on the main one and
    // FT_IMAGENS only on the archive, so banco 0 uses the main database and 1 and 2 the archive.
    const Caso casos[] = {
        {0, "GR_CAD_EMPRESA", true}, {0, "FT_IMAGENS", false},     {1, "FT_IMAGENS", true},
        {2, "FT_IMAGENS", true},     {1, "GR_CAD_EMPRESA", false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::to_string(caso.banco) + caso.tabela);
        auto& destino = caso.banco == 0 ? qrPrin : qrArq;
        auto& outro = caso.banco == 0 ? qrArq : qrPrin;
        // The target starts as an empty row set, so a failed query has to clear it. The other one
        // is reset, so any write to the wrong global shows up.
        destino = platform::fb::RowSet();
        outro.reset();
        const QString sql = QStringLiteral("select count(*) as N from ") + QString::fromLatin1(caso.tabela);
        if (caso.responde) {
            const auto& linhas = AbreConsulta(caso.banco, sql);
            ASSERT_TRUE(destino.has_value());
            // The same address shows that AbreConsulta returns a reference to the global's rows,
            // not a copy.
            EXPECT_EQ(&linhas, &*destino);
            ASSERT_EQ(linhas.size(), 1);
        } else {
            // A failing query throws FbError and leaves its target empty.
            EXPECT_THROW(AbreConsulta(caso.banco, sql), platform::fb::FbError);
            EXPECT_FALSE(destino.has_value()) << "no rows of an earlier query left behind";
        }
        EXPECT_FALSE(outro.has_value());
    }
}

TEST_F(Abertura, ScreenshotsOfTheWindowAfterStartUp) {
    ProductEnvironment env(semArquivo());
    escreveIni("[KVR]\r\nCOMBOORIGEM=1\r\nPATHORIGEM=\\\\servidor\\kvr\\anexos\\\r\n");
    TFPrin janela(env.tdm, env.dmArq, QStringLiteral("joao"));
    janela.show();
    ASSERT_TRUE(env.dialogs.shown().empty());
    // The pictures go to the folder given by CARGA_SCREENSHOT_DIR, which is created if missing.
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(CARGA_SCREENSHOT_DIR)));
    auto fotografa = [&janela](const char* nome) {
        const QPixmap imagem = janela.grab();
        // Each grab must match the window's fixed 834x561 size.
        EXPECT_EQ(imagem.size(), QSize(834, 561));
        const QString arquivo = QStringLiteral(CARGA_SCREENSHOT_DIR "/") + QString::fromLatin1(nome);
        EXPECT_TRUE(imagem.save(arquivo, "PNG")) << arquivo.toStdString();
    };
    controle<QTextEdit>(janela, "MemoReg")
        ->setHtml(QStringLiteral("<p>Data de Inicio: 01/02/2024 10:00:00</p><p style=\"color:green\">"
                                 "Registro Importado com Sucesso</p>"));
    fotografa("TFPrin-resultados.png");
    janela.MostraCarregando(true);
    fotografa("TFPrin-carregando.png");
    janela.MostraCarregando(false);
    // The correction tab is hidden after start-up, so it is made visible just for its picture.
    controle<QTabWidget>(janela, "PG")
        ->setTabVisible(controle<QTabWidget>(janela, "PG")->indexOf(controle<QWidget>(janela, "tbCorrecao")),
                        true);
    controle<QTabWidget>(janela, "PG")->setCurrentWidget(controle<QWidget>(janela, "tbCorrecao"));
    fotografa("TFPrin-correcoes.png");
    controle<QTabWidget>(janela, "PG")->setCurrentWidget(controle<QWidget>(janela, "tbManutencao"));
    fotografa("TFPrin-manutencao.png");
    controle<QPushButton>(janela, "btnExtensoes")->click();
    fotografa("TFPrin-extensoes.png");
}

TEST_F(Abertura, KeyPreviewSeesAPressOnceWhileItClimbsFromTheFocusedControl) {
    ProductEnvironment env(semArquivo());
    // Mode 1 shows PathOrigem, so the edit can take focus.
    escreveIni("[KVR]\r\nCOMBOORIGEM=1\r\n");
    TFPrin janela(env.tdm, env.dmArq, QString());
    janela.show();
    // Activating the window lets setFocus actually move focus. The ASSERT confirms it before the
    // key press.
    QApplication::setActiveWindow(&janela);
    controle<QLineEdit>(janela, "PathOrigem")->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), controle<QLineEdit>(janela, "PathOrigem"));
    // The edit has no use for Ctrl+F6, so the press climbs through the top
    // panel and the central widget to the window.
    testsupport::teclaNaJanela(janela, Qt::Key_F6, Qt::ControlModifier);
    // One handling opens the history and switches the tab. If the press were seen twice, the
    // second would hide the history again.
    EXPECT_FALSE(controle<QPlainTextEdit>(janela, "MemoHisto")->isHidden());
    EXPECT_EQ(controle<QTabWidget>(janela, "PG")->currentWidget(), controle<QWidget>(janela, "tbManutencao"));
}
