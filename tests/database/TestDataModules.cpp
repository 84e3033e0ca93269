/*
 * Tests the main and archive data modules. The areas covered are the mapping of write errors to
 * message boxes, how the main connection picks its login and prepares the reports folder, recovery
 * from a lost connection, the shared execute helpers, the load of company parameters, and the
 * archive chains that buffer rows and apply them with audit stamps. Each test builds a
 * ProductEnvironment that supplies the databases, the configuration file, recording dialogs and
 * both modules. Answers for expected dialogs are queued before the code that shows them. Results
 * are read back through the environment's own connections, so only committed changes are seen.
 */
#include "database/OperatorContext.h"
#include "database/TrataErros.h"
#include "database/UClasse_Principal.h"
#include "database/UDM.h"
#include "database/UDMArquivos.h"
#include "database/funcoes.h"
#include "fixtures/ProductEnvironment.h"
#include "support/RecordingDialogs.h"

#include "platform/datasets/DatabaseError.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Transaction.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using fixtures::ProductEnvironment;
using platform::DialogKind;
using platform::data::BlobFile;

namespace {

// Returns the login the connection runs as, trimmed because Firebird pads the name.
QString currentUser(platform::SqlConnection& connection) {
    return connection.select(QStringLiteral("SELECT CURRENT_USER AS U FROM RDB$DATABASE"))
        .first()[QStringLiteral("U")]
        .toString()
        .trimmed();
}

// These box texts must match the product's text character for character, including the \r breaks
// and the spelling.
const QString kDependents =
    QStringLiteral("Atenção!!! \r\rExistem Registros que dependem do Registro que você está "
                   "tentando alterar ou excluir...\r\rA Operação será cancelada.");
const QString kPrimaryKey = QStringLiteral(
    "Atenção!!! \r\rViolação de Chave Primária! Registro já Existe...\r\rA Operação será cancelada.");
const QString kRequired =
    QStringLiteral("Atenção!!! \r\rCampo de Preencimento Obrigatório!!!\r\rFavor Informar um Valor");

} // namespace

// Every kind of error found in the text adds its own box, dependents before primary key. The first
// case names both a foreign key and a PK_ index and so gets two boxes. The foreign-key match
// ignores case. A text that matches no kind is shown as it came. TrataErroGravacao answers true in
// every case.
TEST(TrataErroGravacao, ShowsOneBoxPerMatchedKindCaptionedErro) {
    struct Case {
        QString error;
        QStringList boxes;
    };
    const QString raw = QStringLiteral("lock conflict on no wait transaction");
    const Case cases[] = {
        {QStringLiteral("violation of FOREIGN KEY constraint \"FK_X\" ... PK_Y"), {kDependents, kPrimaryKey}},
        {QStringLiteral("violation of foreign key constraint \"fk_x\""), {kDependents}},
        {QStringLiteral("attempt to store duplicate value (visible to active transactions) in unique index "
                        "\"PK_FT_IMAGENS\""),
         {kPrimaryKey}},
        {QStringLiteral("Field 'CHAVE_KVR_IMG' must have a value"), {kRequired}},
        {raw, {raw}},
    };
    for (const auto& c : cases) {
        testsupport::RecordingDialogs dialogs;
        dialogs.answerAnyWith(platform::DialogButton::Ok);
        EXPECT_TRUE(TrataErroGravacao(dialogs, c.error));
        EXPECT_EQ(dialogs.texts(), c.boxes) << c.error.toStdString();
        for (const auto& shown : dialogs.shown()) {
            EXPECT_EQ(shown.caption, QStringLiteral("Erro"));
            EXPECT_EQ(shown.kind, DialogKind::SystemMessageBox);
            EXPECT_EQ(shown.icon, platform::DialogIcon::Error);
        }
    }
}

// When the administrator probe succeeds, the main connection runs as SYSDBA on the environment's
// database string. ConAUX stays closed, and the Relatorios folder exists under the root.
TEST(MainConnection, RunsAsTheAdministratorWhenTheProbeSucceeds) {
    ProductEnvironment env;
    env.tdm.Conexao.open();
    EXPECT_EQ(currentUser(env.tdm.Conexao), QStringLiteral("SYSDBA"));
    EXPECT_EQ(env.tdm.Conexao.param(QStringLiteral("database")), env.mainDatabaseString());
    EXPECT_FALSE(env.tdm.ConAUX.connected());
    EXPECT_TRUE(QDir(env.root() + QStringLiteral("Relatorios")).exists());
    EXPECT_TRUE(env.dialogs.shown().empty());
}

// Against a private server started with the extra argument "outra", the main connection runs as
// OPRKVR instead. No dialog is shown.
TEST(MainConnection, FallsBackToTheApplicationLoginWithoutADialog) {
    testsupport::TempDir serverDir;
    testsupport::PrivateSandbox server(serverDir.file(QStringLiteral("sb")), QStringLiteral("outra"));
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    ProductEnvironment::Options options;
    options.archiveDatabase = false;
    options.port = server.port();
    ProductEnvironment env(options);
    env.tdm.Conexao.open();
    EXPECT_EQ(currentUser(env.tdm.Conexao), QStringLiteral("OPRKVR"));
    EXPECT_TRUE(env.dialogs.shown().empty());
    env.tdm.Conexao.close();
}

// Diretorio_Servidor is pointed at a missing path. Opening must throw ErroDiretorio before any
// user name is set. The expected path ends with the disk's separator after Relatorios.
TEST(MainConnection, AReportsFolderThatCannotBeCreatedFailsTheConnectBeforeAnyLogin) {
    ProductEnvironment::Options options;
    options.archiveDatabase = false; // nothing has connected yet
    ProductEnvironment env(options);
    QString ini = env.defaultKvrIni();
    const QString missing = env.root() + QStringLiteral("nao/existe/");
    ini.replace(QStringLiteral("Diretorio_Servidor=") + env.root(),
                QStringLiteral("Diretorio_Servidor=") + missing);
    env.writeKvrIni(ini);
    try {
        env.tdm.Conexao.open();
        FAIL() << "the connect should fail";
    } catch (const ErroDiretorio& e) {
        // The folder as this disk names it.
        EXPECT_EQ(e.mensagem(), QStringLiteral("Não é possível criar o diretório: ") + missing +
                                    QStringLiteral("Relatorios") + QDir::separator());
    }
    EXPECT_FALSE(env.tdm.Conexao.connected());
    EXPECT_TRUE(env.tdm.Conexao.param(QStringLiteral("User_Name")).isEmpty());
}

// Each lost-connection box must read "Perda de Conexão. Erro : " followed by the error text. While
// it is shown, the old attachment is still open. The close and reopen come after it, as the
// different CURRENT_CONNECTION number shows.
TEST(MainConnection, ALostConnectionIsReopenedAfterItsDialogAndAFailedReopenLeavesTheHandler) {
    ProductEnvironment::Options options;
    options.archiveDatabase = false;
    ProductEnvironment env(options);
    env.dialogs.answerAnyWith(platform::DialogButton::Ok);
    const auto attachment = [&env] {
        return env.tdm.Conexao.select(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"))
            .first()[0]
            .toInt64();
    };
    const qint64 before = attachment();
    bool connectedWhileShown = false;
    env.dialogs.whileShowing(
        [&](const platform::DialogRequest&) { connectedWhileShown = env.tdm.Conexao.connected(); });
    const auto lost = std::make_exception_ptr(
        platform::data::DatabaseError(QStringLiteral("Unable to complete network request to host \"srv\".")));
    env.tdm.AppException(nullptr, lost);
    ASSERT_EQ(env.dialogs.shown().size(), 1u);
    EXPECT_TRUE(
        env.dialogs.texts()[0].startsWith(QStringLiteral("Perda de Conexão. Erro : Unable to complete")));
    EXPECT_TRUE(connectedWhileShown); // reopened only once the dialog is closed
    ASSERT_TRUE(env.tdm.Conexao.connected());
    EXPECT_NE(attachment(), before);

    // The reopening runs the before-connect step anew: its error is the caller's.
    QString ini = env.defaultKvrIni();
    ini.replace(QStringLiteral("Diretorio_Servidor=") + env.root(),
                QStringLiteral("Diretorio_Servidor=") + env.root() + QStringLiteral("nao/existe/"));
    env.writeKvrIni(ini);
    EXPECT_THROW(env.tdm.AppException(nullptr, lost), ErroDiretorio);
    EXPECT_EQ(env.dialogs.shown().size(), 2u);
    EXPECT_FALSE(env.tdm.Conexao.connected());
}

// ExecSQLPrin opens the connection when needed, commits at once, and answers false on a failing
// statement without a dialog. An update that matches no row still counts as success.
// ExecSQLPrinAviso shows a single "Atenção" box instead.
TEST(SharedDatabaseRoutines, ExecSQLPrinConnectsAndReportsOnlyByItsResult) {
    ProductEnvironment env;
    ASSERT_FALSE(env.tdm.Conexao.connected());
    EXPECT_TRUE(env.tdm.ExecSQLPrin(
        QStringLiteral("UPDATE GR_CAD_EMPRESA SET ABRE_ANEXO_EMP = 'S' WHERE COD_EMP = 1")));
    EXPECT_TRUE(env.tdm.Conexao.connected());
    // Committed at once: visible to another connection.
    EXPECT_EQ(
        env.main().select(QStringLiteral("SELECT ABRE_ANEXO_EMP FROM GR_CAD_EMPRESA")).first()[0].toString(),
        QStringLiteral("S"));
    EXPECT_FALSE(env.tdm.ExecSQLPrin(QStringLiteral("UPDATE TABELA_QUE_NAO_EXISTE SET X = 1")));
    EXPECT_TRUE(env.tdm.Conexao.connected());
    EXPECT_TRUE(env.tdm.ExecSQLPrin(
        QStringLiteral("UPDATE GR_CAD_EMPRESA SET ABRE_ANEXO_EMP = 'S' WHERE COD_EMP = 99")));
    EXPECT_TRUE(env.dialogs.shown().empty());

    env.dialogs.answerNext(platform::DialogButton::Ok);
    env.tdm.ExecSQLPrinAviso(QStringLiteral("UPDATE TABELA_QUE_NAO_EXISTE SET X = 1"));
    ASSERT_EQ(env.dialogs.shown().size(), 1u);
    EXPECT_EQ(env.dialogs.shown()[0].text,
              QStringLiteral("Erro no processo de gravação do registro.\rTente Novamente!"));
    EXPECT_EQ(env.dialogs.shown()[0].caption, QStringLiteral("Atenção"));
    EXPECT_EQ(env.dialogs.shown()[0].kind, DialogKind::SystemMessageBox);

    // The server's time only has to lie within 300 seconds of the local clock.
    const QDateTime server = env.tdm.PegaDataHoraServidor();
    EXPECT_LT(std::abs(server.secsTo(QDateTime::currentDateTime())), 300);
}

// A code with no row empties every loaded text, including v01, which was set beforehand. Values
// are kept as stored, so leading spaces and lower case survive, and columns left null come back
// empty. After the empty-code query throws, v06 is empty.
TEST(CompanyParameters, LoadsTheCompanyRowAsItsTexts) {
    ProductEnvironment env;
    TGeral geral(env.tdm);
    geral.v01 = QStringLiteral("lixo");
    geral.VerConfig_PRIN(QStringLiteral("99")); // no row
    for (const QString* v : {&geral.v01, &geral.v06, &geral.v12, &geral.v21}) {
        EXPECT_TRUE(v->isEmpty());
    }
    env.main().execute(QStringLiteral("UPDATE GR_PARAMETROS SET V06_PGR = '  C:\\ANEXOS\\', V12_PGR = 's', "
                                      "V21_PGR = 'fim' WHERE COD_EMP_PGR = 1"));
    geral.VerConfig_PRIN(QStringLiteral("1"));
    EXPECT_EQ(geral.v06, QStringLiteral("  C:\\ANEXOS\\"));
    EXPECT_EQ(geral.v12, QStringLiteral("s"));
    EXPECT_EQ(geral.v21, QStringLiteral("fim"));
    EXPECT_TRUE(geral.v08.isEmpty());
    EXPECT_THROW(geral.VerConfig_PRIN(QString()), std::exception);
    EXPECT_TRUE(geral.v06.isEmpty());
}

namespace {

// Appends one image row to the chain's buffer.
void appendImage(TDMArq& arquivos, int indice, int seq, const QString& chave) {
    auto& b = arquivos.cdsFT_IMAGENS;
    b.append();
    b.setValue(QStringLiteral("INDICE_IMG"), indice);
    b.setValue(QStringLiteral("SEQ_IMG"), seq);
    b.setValue(QStringLiteral("CHAVE_KVR_IMG"), chave);
    b.setValue(QStringLiteral("FORM_IMG"), QStringLiteral("FCadAJProcessos"));
    b.setValue(QStringLiteral("LOGIN_INC_IMG"), QStringLiteral("intruso"));
    b.setValue(QStringLiteral("IMAGEM_IMG"), QByteArray("\x89PNG...", 7));
    b.post();
}

} // namespace

// Applying a new row returns 0 refused rows. The trigger numbers it, the inclusion stamps take the
// context's user and the current time, the change stamps stay null, and the column default fills
// ENVIA_IMG.
TEST(ArchiveChains, StampAuditColumnsAndKeepRefusedRowsPending) {
    ProductEnvironment env;
    env.contexto.vUsuario = QStringLiteral("joao");
    env.dmArq.abreFT_IMAGENS();
    EXPECT_EQ(env.dmArq.cdsFT_IMAGENS.rowCount(), 0);
    appendImage(env.dmArq, 0, 1, QStringLiteral("1|2017|35"));
    EXPECT_EQ(env.dmArq.aplicaFT_IMAGENS(), 0);

    auto rows = env.archive().select(QStringLiteral("SELECT INDICE_IMG, LOGIN_INC_IMG, DTA_INC_IMG, "
                                                    "LOGIN_ALT_IMG, DTA_ALT_IMG, ENVIA_IMG FROM FT_IMAGENS"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][QStringLiteral("INDICE_IMG")].toInt(), 1); // numbered by the trigger
    EXPECT_EQ(rows[0][QStringLiteral("LOGIN_INC_IMG")].toString(), QStringLiteral("joao"));
    const QDateTime stamped = rows[0][QStringLiteral("DTA_INC_IMG")].toDateTime();
    EXPECT_LT(std::abs(stamped.secsTo(QDateTime::currentDateTime())), 300);
    EXPECT_TRUE(rows[0][QStringLiteral("LOGIN_ALT_IMG")].isNull());
    EXPECT_TRUE(rows[0][QStringLiteral("DTA_ALT_IMG")].isNull());
    EXPECT_EQ(rows[0][QStringLiteral("ENVIA_IMG")].toString(),
              QStringLiteral("N")); // the column default applied

    // Opening on an archive that holds rows still gives an empty set.
    env.dmArq.abreFT_IMAGENS();
    EXPECT_EQ(env.dmArq.cdsFT_IMAGENS.rowCount(), 0);

    // An edited row gets the change stamps only.
    env.dmArq.FT_IMAGENS = QStringLiteral("SELECT   * FROM   FT_IMAGENS WHERE   COMPACTA_IMG IS NULL ");
    env.dmArq.abreFT_IMAGENS();
    ASSERT_EQ(env.dmArq.cdsFT_IMAGENS.rowCount(), 1);
    env.contexto.vUsuario = QStringLiteral("maria");
    env.dmArq.cdsFT_IMAGENS.edit(0);
    env.dmArq.cdsFT_IMAGENS.setValue(QStringLiteral("COMPACTA_IMG"), QStringLiteral("S"));
    env.dmArq.cdsFT_IMAGENS.post();
    EXPECT_EQ(env.dmArq.aplicaFT_IMAGENS(), 0);
    rows = env.archive().select(QStringLiteral(
        "SELECT LOGIN_INC_IMG, DTA_INC_IMG, LOGIN_ALT_IMG, DTA_ALT_IMG, COMPACTA_IMG FROM FT_IMAGENS"));
    EXPECT_EQ(rows[0][QStringLiteral("LOGIN_INC_IMG")].toString(), QStringLiteral("joao"));
    EXPECT_EQ(rows[0][QStringLiteral("DTA_INC_IMG")].toDateTime(), stamped);
    EXPECT_EQ(rows[0][QStringLiteral("LOGIN_ALT_IMG")].toString(), QStringLiteral("maria"));
    EXPECT_FALSE(rows[0][QStringLiteral("DTA_ALT_IMG")].isNull());
    EXPECT_EQ(rows[0][QStringLiteral("COMPACTA_IMG")].toString(), QStringLiteral("S"));
    EXPECT_TRUE(env.dialogs.shown().empty());

    // A duplicate key: one primary-key box, one refused row, still pending.
    env.dmArq.FT_IMAGENS = QStringLiteral("select * from FT_IMAGENS where INDICE_IMG = :ID");
    env.dmArq.abreFT_IMAGENS();
    appendImage(env.dmArq, 1, 1, QStringLiteral("1|2017|35"));
    env.dialogs.answerNext(platform::DialogButton::Ok);
    EXPECT_EQ(env.dmArq.aplicaFT_IMAGENS(), 1);
    EXPECT_EQ(env.dialogs.texts(), QStringList{kPrimaryKey});
    EXPECT_EQ(env.dmArq.cdsFT_IMAGENS.pendingCount(), 1);
}

// The document column holds a BlobFile path instead of bytes. The stored content must equal the 3
// MiB file exactly. Since this test sets no user, the stamp is checked against "MASTER".
TEST(ArchiveChains, LargeContentIsStreamedFromItsFile) {
    ProductEnvironment env;
    const QString path = env.root() + QStringLiteral("grande.pdf");
    QByteArray content(3 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i) {
        // Each byte is (i*7919)%251, so the pattern does not repeat at any power of two and a
        // truncated or reordered stream would differ. For example, i=1 gives 7919-31*251=138.
        content[i] = static_cast<char>((i * 7919) % 251);
    }
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    env.dmArq.abreFT_DOCUMENTO();
    auto& b = env.dmArq.cdsFT_DOCUMENTO;
    b.append();
    b.setValue(QStringLiteral("INDICE_DOC"), 0);
    b.setValue(QStringLiteral("SEQ_DOC"), 1);
    b.setValue(QStringLiteral("CHAVE_KVR_DOC"), QStringLiteral("7"));
    b.setValue(QStringLiteral("DOCUMENTO_DOC"), QVariant::fromValue(BlobFile{path}));
    b.post();
    EXPECT_EQ(env.dmArq.aplicaFT_DOCUMENTO(), 0);
    const auto rows =
        env.archive().select(QStringLiteral("SELECT DOCUMENTO_DOC, LOGIN_INC_DOC FROM FT_DOCUMENTOS"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toByteArray(), content);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("MASTER"));
}

// ExecSQLArq opens the archive connection as OPRKVR when needed. Repeating the same insert breaks
// the key, and it answers false without any dialog.
TEST(ArchiveChains, ExecSQLArqConnectsAndFailsSilently) {
    ProductEnvironment env;
    ASSERT_FALSE(env.dmArq.ConARQ.connected());
    EXPECT_TRUE(env.dmArq.ExecSQLArq(
        QStringLiteral("INSERT INTO FT_CAD_EMPRESA (COD_EMP, CNPJ_EMP) VALUES (1, 'x')")));
    EXPECT_TRUE(env.dmArq.ConARQ.connected());
    EXPECT_EQ(currentUser(env.dmArq.ConARQ), QStringLiteral("OPRKVR"));
    EXPECT_FALSE(env.dmArq.ExecSQLArq(
        QStringLiteral("INSERT INTO FT_CAD_EMPRESA (COD_EMP, CNPJ_EMP) VALUES (1, 'x')")));
    EXPECT_TRUE(env.dialogs.shown().empty());
}
