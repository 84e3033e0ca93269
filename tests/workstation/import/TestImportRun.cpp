/*
 * These tests drive a complete import through RunFixture by calling BtnConfirmaClick, the confirm
 * action, and then read back what the run left behind. They check the recorded view lines, the
 * screen fake's counters and flags, the dialogs shown, the saved log file and the rows in the main
 * and archive databases. One test runs an empty database, and another shows how the resolve box
 * changes warnings. A table-driven test covers the pre-checks that abort before anything is reset.
 * Two tests cover runs that stop on a failure: one when the server stops and then restarts, one
 * when a source's table is missing. Each scenario builds its own RunFixture, so state never
 * carries over between cases.
 */
#include "ImportFixture.h"

#include "database/UDM.h"
#include "database/UDMArquivos.h"
#include "fixtures/ProductEnvironment.h"
#include "platform/datasets/MemoryTable.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using fixtures::ProductEnvironment;
using importtest::FakeScreen;
using importtest::RecordingView;
using importtest::RunFixture;
using platform::DialogButton;
using platform::DialogKind;

namespace {

// The separator line of 54 '=' characters written just before the outcome line. Tests find the
// outcome and the summary by their position relative to this line.
const QString kRule = QString(54, QLatin1Char('='));
// The sentence shared by every pre-check message that points to the configuration screen. The \r
// characters are the message's line breaks, and each case appends its own closing sentence after
// this text.
const QString kConfigure =
    QStringLiteral("\r\rPara configurá-lo acesse o Módulo Principal, menu Parâmetros, opção "
                   "4.2 - Gerais \r");

// Right-aligns a count in a 10-character field after its label, as the summary prints it. For
// example, count 20 has two digits, so it gets 8 spaces and then "20", and count 0 gets 9 spaces
// and then "0".
QString summaryLine(const QString& label, int count) {
    return label + QString(10 - QString::number(count).size(), QLatin1Char(' ')) + QString::number(count);
}

} // namespace

// A second company row is inserted with the flag 'N' beside whatever the fixture already holds.
// The run then goes through all 20 sources with nothing to import.
TEST(ImportRun, AnEmptyDatabaseGivesTwentyEmptySourcesAndACleanRun) {
    RunFixture f;
    f.env.main().execute(
        QStringLiteral("INSERT INTO GR_CAD_EMPRESA (COD_EMP, ABRE_ANEXO_EMP) VALUES (2, 'N')"));
    f.run.BtnConfirmaClick();

    // The header is a start date, then a blank line, then a second blank line that comes before
    // the first table title.
    const QStringList texts = f.view.texts();
    ASSERT_GE(texts.size(), 4);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Data de Inicio: ")));
    EXPECT_EQ(texts[1], QStringLiteral(" "));
    EXPECT_EQ(texts[2], QStringLiteral(" ")); // the first title also gets its blank line
    // One title per source, in catalogue order, so the count of 20 equals the size of the source
    // catalogue.
    const QStringList titles = f.view.startingWith("########> TABELA ");
    ASSERT_EQ(titles.size(), 20);
    EXPECT_EQ(titles.first(), QStringLiteral("########> TABELA AG_CADSS"));
    EXPECT_EQ(titles.last(), QStringLiteral("########> TABELA OU_DIVERSO"));
    // Every source with no pending rows is followed directly by the "all OK" line, never by row
    // details.
    for (const QString& title : titles) {
        EXPECT_EQ(texts.at(texts.indexOf(title) + 1),
                  QStringLiteral("==> TUDO OK! Sem anexos para Importar."));
    }
    // The rule must not be the first line, because the check below reads the blank line at index
    // rule - 1.
    const qsizetype rule = texts.indexOf(kRule);
    ASSERT_GT(rule, 0);
    EXPECT_EQ(texts.mid(rule - 1, 4),
              (QStringList{QStringLiteral(" "), kRule, QStringLiteral("Importação Finalizada sem Erros!"),
                           QStringLiteral(" ")}));
    // The summary starts right after the outcome line and the blank line that follows it, which is
    // why the offset is rule + 3.
    const QStringList summary = texts.mid(rule + 3);
    // 20 tables analysed splits as 20 with no records plus 0 with records, and all three record
    // counters stay at zero.
    EXPECT_EQ(summary.mid(0, 9),
              (QStringList{
                  QStringLiteral("########### RESUMO DA IMPORTAÇÃO DOS ANEXOS ########### "),
                  summaryLine(QStringLiteral("Total de Tabelas Analisadas......: "), 20),
                  summaryLine(QStringLiteral("Tabelas SEM Registros p/ Importar: "), 20),
                  summaryLine(QStringLiteral("Tabelas COM Registros p/ Analisar: "), 0),
                  QStringLiteral("---------------- Analisar Lista Abaixo ---------------- "),
                  summaryLine(QStringLiteral("Registro Importado com Sucesso...: "), 0),
                  summaryLine(QStringLiteral("Registro com Advertência.........: "), 0),
                  summaryLine(QStringLiteral("Registro com Erro................: "), 0),
                  QStringLiteral(" "),
              }));
    // The end date closes the output and is the only line that the last check requires to be bold.
    EXPECT_TRUE(summary.last().startsWith(QStringLiteral("Data de Finalização: ")));
    EXPECT_TRUE(f.view.lines.back().bold);
    EXPECT_EQ(f.screen.tabelas, 20);
    EXPECT_TRUE(f.screen.importarHabilitado);
    EXPECT_FALSE(f.screen.corrigirVisivel);
    // The screen history holds one entry per analysed source.
    EXPECT_EQ(f.screen.historico.size(), 20);

    // Ordered by COD_EMP, the first row reads 'S' while the inserted company 2 keeps 'N'. So the
    // run does not set the flag on every company.
    const auto flags =
        f.env.main().select(QStringLiteral("SELECT COD_EMP, ABRE_ANEXO_EMP FROM GR_CAD_EMPRESA ORDER BY 1"));
    EXPECT_EQ(flags[0][1].toString(), QStringLiteral("S"));
    EXPECT_EQ(flags[1][1].toString(), QStringLiteral("N"));
    // The log file is written even when nothing was imported. No dialog appears, and the archive
    // connection is closed when the run ends.
    EXPECT_TRUE(QFile::exists(f.env.contexto.vArquivoLog));
    EXPECT_TRUE(f.env.dialogs.shown().empty());
    EXPECT_FALSE(f.env.dmArq.ConARQ.connected());
}

// An .mp3 attachment with its file present produces one warning in both passes. Only the ticked
// pass counts the run as having no errors and keeps the correction button hidden. Neither pass
// puts the warning into cdsLog.
TEST(ImportRun, WarningsAreExcusedOnlyWhenTheResolveBoxIsTicked) {
    for (const bool ticked : {true, false}) {
        RunFixture f;
        f.resolve = ticked;
        f.serviceRequest(10, QStringLiteral("musica.mp3"));
        f.file(QStringLiteral("musica.mp3"));
        f.run.BtnConfirmaClick();
        const QString outcome = ticked ? QStringLiteral("Importação Finalizada sem Erros!")
                                       : QStringLiteral("Importação Finalizada com Inconsistências!");
        EXPECT_TRUE(f.view.texts().contains(outcome)) << ticked;
        EXPECT_EQ(f.screen.corrigirVisivel, !ticked);
        EXPECT_EQ(f.cdsLog.rowCount(), 0);
        EXPECT_TRUE(
            f.view.texts().contains(summaryLine(QStringLiteral("Registro com Advertência.........: "), 1)));
    }
}

TEST(ImportRun, EachPreCheckStopsTheRunWithItsMessageAndResetsNothing) {
    // name labels failures; breakIt breaks one precondition on a fresh fixture; kind and text are
    // the single dialog expected.
    struct Case {
        const char* name;
        std::function<void(RunFixture&)> breakIt;
        DialogKind kind;
        QString text;
    };
    // The two temporary-folder cases, an empty path and a missing directory, expect the very same
    // message.
    const Case cases[] = {
        {"archive",
         [](RunFixture& f) { QFile::remove(f.env.dataFolder() + QStringLiteral("KVRARQUIVOS.FDB")); },
         DialogKind::StandardDialog,
         QStringLiteral(
             "Banco de dados de Arquivos não foi encontrado. Contate o suporte para Orientações!\r\r"
             "Processo Cancelado!")},
        {"source blank", [](RunFixture& f) { f.screen.origem = QStringLiteral("   "); },
         DialogKind::MessageComponent,
         QStringLiteral("O Diretório onde estão salvos os arquivos não está configurado.") + kConfigure +
             QStringLiteral("e informe o [Diretório onde serão armazenados os arquivos].")},
        {"source missing",
         [](RunFixture& f) { f.screen.origem = f.env.root() + QStringLiteral("nao-existe/"); },
         DialogKind::MessageComponent,
         QStringLiteral("O Diretório onde estão os arquivos anexos não foi encontrado.") + kConfigure +
             QStringLiteral("e informe o [Diretório no Servidor onde serão armazenados os arquivos].")},
        {"temp empty", [](RunFixture& f) { f.env.contexto.vDirTemp.clear(); }, DialogKind::MessageComponent,
         QStringLiteral("O Diretório onde serão salvos os arquivos temporários não está configurado.") +
             kConfigure +
             QStringLiteral("e informe o [Diretório onde serão armazenados os arquivos TEMPORARIOS].")},
        {"temp missing",
         [](RunFixture& f) { f.env.contexto.vDirTemp = f.env.root() + QStringLiteral("sem-temp/"); },
         DialogKind::MessageComponent,
         QStringLiteral("O Diretório onde serão salvos os arquivos temporários não está configurado.") +
             kConfigure +
             QStringLiteral("e informe o [Diretório onde serão armazenados os arquivos TEMPORARIOS].")},
    };
    // Each case first seeds leftovers as if from an earlier run: a view line, an error count of 7
    // and one history entry. Because these survive unchanged, the checks show that the pre-check
    // returns before any reset.
    for (const auto& c : cases) {
        RunFixture f;
        f.view.appendLine(QStringLiteral("linha da corrida anterior"), Qt::black, false);
        f.log.vQtdErro = 7;
        f.screen.historico = QStringList{QStringLiteral("select anterior")};
        c.breakIt(f);
        // Queues the Ok answer for the one dialog the failing pre-check shows.
        f.env.dialogs.answerNext(DialogButton::Ok);
        f.run.BtnConfirmaClick();
        ASSERT_EQ(f.env.dialogs.shown().size(), 1u) << c.name;
        EXPECT_EQ(f.env.dialogs.shown()[0].text, c.text) << c.name;
        EXPECT_EQ(f.env.dialogs.shown()[0].kind, c.kind) << c.name;
        EXPECT_EQ(f.view.texts(), QStringList{QStringLiteral("linha da corrida anterior")}) << c.name;
        EXPECT_EQ(f.log.vQtdErro, 7) << c.name;
        EXPECT_EQ(f.screen.historico.size(), 1) << c.name;
        EXPECT_TRUE(f.screen.importarHabilitado) << c.name;
        EXPECT_FALSE(f.screen.corrigirVisivel) << c.name;
        // The run stops before it creates its log file.
        EXPECT_FALSE(QFile::exists(f.env.contexto.vArquivoLog)) << c.name;
    }
}

TEST(ImportRun, AServerThatStopsMidRunEndsItAndTheNextRunCompletes) {
    // A private server whose port is handed to the environment, so the test can stop it while the
    // run is in progress.
    testsupport::TempDir serverDir;
    testsupport::PrivateSandbox server(serverDir.file(QStringLiteral("sb")));
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    ProductEnvironment::Options options;
    options.port = server.port();
    RunFixture f(options);
    // Request 10 has no file on disk, so it fails. Its key 1|10|2024|1 is the error row checked in
    // the saved log below.
    f.serviceRequest(10, QStringLiteral("perdido.pdf")); // an error row before the stop
    f.serviceRequest(11, QStringLiteral("guardado.pdf"));
    f.file(QStringLiteral("guardado.pdf"));
    // A second source, LI_MOBIL, gets a pending attachment, so work still remains after the first
    // source when the server goes away.
    f.env.main().execute(QStringLiteral("INSERT INTO LI_MOBIL (COD_EMP_MBL, COD_MBL) VALUES (1, 5)"));
    f.env.main().execute(
        QStringLiteral("INSERT INTO LI_ANEXOS (COD_EMP_ANM, COD_MBL_ANM, COD_ANM, ARQUIVO_ANM) "
                       "VALUES (1, 5, 1, 'alvara.pdf')"));
    f.file(QStringLiteral("alvara.pdf"));
    f.env.main() = platform::fb::Connection(); // the test's own connection must not outlive the server

    // The server goes away once the first source is done.
    f.pump = [&] {
        // vQtdTabelas reaches 1 once AG_CADSS is done. The running() check makes the stop happen
        // only once.
        if (f.log.vQtdTabelas == 1 && server.running()) {
            server.stop();
        }
    };
    // Queues the Ok answer for the error dialog the lost connection raises.
    f.env.dialogs.answerNext(DialogButton::Ok);
    f.run.BtnConfirmaClick();
    ASSERT_EQ(f.env.dialogs.shown().size(), 1u);
    EXPECT_TRUE(f.env.dialogs.shown()[0].text.startsWith(QStringLiteral("Erro no Processo! \r Erro: ")));
    EXPECT_EQ(f.env.dialogs.shown()[0].kind, DialogKind::StandardDialog);
    const QStringList texts = f.view.texts();
    // The run ends with the rule and the error outcome, and no summary is printed.
    EXPECT_EQ(texts.mid(texts.size() - 2),
              (QStringList{kRule, QStringLiteral("Importação Finalizada mais com erros!")}));
    EXPECT_TRUE(f.view.startingWith("########### RESUMO").isEmpty());
    EXPECT_TRUE(f.screen.importarHabilitado);
    EXPECT_FALSE(f.screen.corrigirVisivel);
    // The saved log keeps just the one error row from the first source, taken before the stop.
    platform::data::MemoryTable saved;
    saved.loadFromFile(f.env.contexto.vArquivoLog);
    ASSERT_EQ(saved.rowCount(), 1);
    EXPECT_EQ(saved.value(0, QStringLiteral("REG_FIL_LOG")), QStringLiteral("1|10|2024|1"));

    // Back again: the same window completes a run.
    f.pump = nullptr;
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    f.file(QStringLiteral("perdido.pdf"));
    f.env.dialogs.clear();
    f.run.BtnConfirmaClick();
    EXPECT_TRUE(f.env.dialogs.shown().empty());
    EXPECT_TRUE(f.view.texts().contains(QStringLiteral("Importação Finalizada sem Erros!")))
        << f.view.texts().join(QLatin1Char('\n')).toStdString();
    // Both service-request attachments are now marked as imported, and so is the LI_ANEXOS one.
    EXPECT_EQ(f.env.main()
                  .select(QStringLiteral("SELECT COUNT(*) FROM AG_ANEXOS_SS WHERE COD_IMP_ARQ > 0"))
                  .first()[0]
                  .toInt(),
              2);
    EXPECT_GT(f.env.main().select(QStringLiteral("SELECT COD_IMP_ARQ FROM LI_ANEXOS")).first()[0].toInt(), 0);
    // The three attachments of the two runs together add up to three documents in the archive.
    EXPECT_EQ(f.env.archive().select(QStringLiteral("SELECT COUNT(*) FROM FT_DOCUMENTOS")).first()[0].toInt(),
              3);
    // Releases both test connections, just as at the start of the test.
    f.env.main() = platform::fb::Connection();
    f.env.archive() = platform::fb::Connection();
}

// One source whose query the server refuses while the server stays up (its
// table missing from this product's database): the run stops there with its
// error handling; the sources before it are done, those after it wait.
TEST(ImportRun, ASourceWhoseQueryFailsEndsTheRunWithItsErrorHandling) {
    // Source 1 (AG_CADSS) and source 5 (ES_ALUNO) each get one pending attachment, and source 4's
    // attachment table is dropped.
    RunFixture f;
    f.serviceRequest(10, QStringLiteral("antes.pdf"));
    f.file(QStringLiteral("antes.pdf"));
    f.env.main().execute(QStringLiteral("INSERT INTO ES_ALUNO (COD_EMP_ALU, COD_ALU) VALUES (1, 7)"));
    f.env.main().execute(QStringLiteral("INSERT INTO ES_ALUNO_ANEXOS (COD_EMP_ENX, COD_ALU_ENX, COD_ENX, "
                                        "ARQUIVO_ENX) VALUES (1, 7, 1, 'depois.pdf')"));
    f.file(QStringLiteral("depois.pdf"));
    f.env.main().execute(QStringLiteral("DROP TABLE CM_OBITOS_ANEXOS"));

    f.env.dialogs.answerNext(DialogButton::Ok);
    f.run.BtnConfirmaClick();

    ASSERT_EQ(f.env.dialogs.shown().size(), 1u);
    EXPECT_EQ(f.env.dialogs.shown()[0].kind, DialogKind::StandardDialog);
    EXPECT_TRUE(f.env.dialogs.shown()[0].text.startsWith(QStringLiteral("Erro no Processo! \r Erro: ")));
    // The server's error text names the dropped table, and it reaches the dialog.
    EXPECT_TRUE(f.env.dialogs.shown()[0].text.contains(QStringLiteral("CM_OBITOS_ANEXOS")))
        << f.env.dialogs.shown()[0].text.toStdString();
    const QStringList texts = f.view.texts();
    EXPECT_EQ(texts.mid(texts.size() - 2),
              (QStringList{kRule, QStringLiteral("Importação Finalizada mais com erros!")}));
    EXPECT_TRUE(f.view.startingWith("########### RESUMO").isEmpty());
    // Three sources were counted before source 4 failed.
    EXPECT_EQ(f.log.vQtdTabelas, 3);
    EXPECT_TRUE(f.screen.importarHabilitado);
    // Source 1's row was marked as imported, while source 5's row, after the failure, keeps a NULL
    // import code.
    EXPECT_GT(f.env.main().select(QStringLiteral("SELECT COD_IMP_ARQ FROM AG_ANEXOS_SS")).first()[0].toInt(),
              0);
    EXPECT_TRUE(
        f.env.main().select(QStringLiteral("SELECT COD_IMP_ARQ FROM ES_ALUNO_ANEXOS")).first()[0].isNull());
}
