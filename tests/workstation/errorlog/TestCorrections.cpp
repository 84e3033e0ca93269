// Marking and resolving failed attachments on the product's main database
// of the test server: the statements as they reach the connection, the
// rows they mark, the statuses, the dialogs and the busy panel.

#include "fixtures/PedidosDeServico.h"
#include "fixtures/ProductEnvironment.h"

#include "platform/datasets/MemoryTable.h"
#include "workstation/errorlog/Corrections.h"
#include "workstation/import/ResultLog.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>

using fixtures::ProductEnvironment;
using platform::DialogButton;
using platform::DialogKind;
using platform::data::MemoryTable;

namespace {

// Key expression joining the attachment's four key columns with '|'. Every statement compares it
// with a row's REG_FIL_LOG text, so request(…, 3, 1) must log "1|3|2024|1" for the match to hit
// the row the fixture made.
const QString kChildKey = QStringLiteral("COD_EMP_ANS||'|'||COD_SS_ANS||'|'||EXERC_SS_ANS||'|'||COD_ANS");
// Parent counterpart of kChildKey, over the request's three columns. It is compared with
// REG_PAI_LOG, e.g. "1|3|2024".
const QString kParentKey = QStringLiteral("COD_EMP_CSS||'|'||COD_CSS||'|'||EXERC_CSS");
// Exact text of the Yes/No question asked before any statement runs. Its lines are split by \r,
// not \n.
const QString kConfirmation = QStringLiteral(
    "Este procedimento irá ignorar todos os registros marcados.\rDeseja Realmente prosseguir com esta "
    "Correção?\r\rObs.: Após a execução desta rotina, volte a fazer a importação.");
// Text of the closing information box. It is expected even when no row was marked.
const QString kDone = QStringLiteral("Os registros marcados foram corrigidos.\rRefaça a Importação!");

// The parts of a log row that the tests vary. add fills in the form name and the message, and
// leaves DAT_LOG and PATH_LOG unset.
struct LogRow {
    // Goes to TIPO_LOG. The tests use ERRO as imported, CORRIGIR as marked, OK as resolved, and XX
    // where a statement failed.
    QString status;
    // The four-digit padding that request gives keeps the text order of the records equal to their
    // numeric order. "0010" comes after "0009", so rows ordered by the log's index stay in the
    // order they were added.
    QString record; // REG_LOG: the log's order within one screen
    // A table name that does not exist makes the statement for this row fail. That is how the
    // tests produce the XX status.
    QString childTable;
    QString childKey;
    QString childValue;
    QString parentTable;
    QString parentKey;
    QString parentValue;
};

// A row of a service request's attachment (AG_ANEXOS_SS under AG_CADSS).
LogRow request(const QString& status, int record, int attachment) {
    // For request("ERRO", 3, 2): record "Registro nº: 0003 - 2", child value "1|3|2024|2", parent
    // value "1|3|2024". Company 1 and year 2024 match the fixture's requests, as the marker checks
    // show.
    return {status,
            QStringLiteral("Registro nº: %1 - %2").arg(record, 4, 10, QLatin1Char('0')).arg(attachment),
            QStringLiteral("AG_ANEXOS_SS"),
            kChildKey,
            QStringLiteral("1|%1|2024|%2").arg(record).arg(attachment),
            QStringLiteral("AG_CADSS"),
            kParentKey,
            QStringLiteral("1|%1|2024").arg(record)};
}

// Wires a Corrections object to the test server's connection, the recording dialogs and an
// in-memory log. busy records every show (true) and hide (false) of the busy panel. statements
// records each SQL text run on the connection, in order.
class CorrectionsTest : public ::testing::Test {
protected:
    // Members are built in declaration order. env, log, busy and statements all come before
    // corrections, so they already exist when its constructor receives references to them and the
    // busy lambda.
    CorrectionsTest()
        : env(noArchive()),
          corrections(env.tdm, env.dialogs, log, env.root() + QStringLiteral("LOG_ERROS_IMP_ARQ.XML"),
                      [this](bool shown) { busy.append(shown); }) {
        // The log is defined and opened before every test. CdsLogIndex2 orders it by screen and
        // record, and btnErrosClick is expected to restore that index.
        ResultLog::defineCdsLog(log);
        log.createDataSet();
        log.setIndexName(QStringLiteral("CdsLogIndex2"));
        // Each statement's exact text is kept, so the tests can compare the SQL character for
        // character, quoting and spacing included.
        env.tdm.Conexao.setExecuteObserver([this](const QString& sql) { statements.append(sql); });
    }

    // Without the archive database. The tests only read and mark the main one.
    static ProductEnvironment::Options noArchive() {
        ProductEnvironment::Options o;
        o.archiveDatabase = false;
        return o;
    }

    // Appends one row with a fixed form and message. Because the form never varies, the index
    // orders these rows by REG_LOG alone.
    void add(const LogRow& r) {
        log.append({{QStringLiteral("TIPO_LOG"), r.status},
                    {QStringLiteral("FORM_LOG"), QStringLiteral("Solicitação de Serviços")},
                    {QStringLiteral("REG_LOG"), r.record},
                    {QStringLiteral("MSG_LOG"), QStringLiteral("Arquivo não encontrado na Pasta Origem!")},
                    {QStringLiteral("TAB_FIL_LOG"), r.childTable},
                    {QStringLiteral("CHV_FIL_LOG"), r.childKey},
                    {QStringLiteral("REG_FIL_LOG"), r.childValue},
                    {QStringLiteral("TAB_PAI_LOG"), r.parentTable},
                    {QStringLiteral("CHV_PAI_LOG"), r.parentKey},
                    {QStringLiteral("REG_PAI_LOG"), r.parentValue}});
    }

    // Requests 1..records, each with attachments 1..perRecord, none imported.
    void requests(int records, int perRecord) { fixtures::pedidosDeServico(env.main(), records, perRecord); }

    // Returns the first column of the first row. A missing row is reported as a non-fatal failure.
    // Both a missing row and a NULL give nullopt, so an unmarked row compares equal to
    // std::nullopt.
    std::optional<int> marker(const QString& sql, const platform::fb::Params& params = {}) {
        const auto rows = env.main().select(sql, params);
        if (rows.isEmpty()) {
            ADD_FAILURE() << "no row for " << sql.toStdString();
            return std::nullopt;
        }
        const auto& v = rows.first()[0];
        return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
    }
    // Filters by request and attachment number only. The company and year are the same for every
    // fixture row.
    std::optional<int> childMarker(int record, int attachment) {
        return marker(
            QStringLiteral("SELECT COD_IMP_ARQ FROM AG_ANEXOS_SS WHERE COD_SS_ANS = ? AND COD_ANS = ?"),
            {record, attachment});
    }
    std::optional<int> parentMarker(int record) {
        return marker(QStringLiteral("SELECT COD_IMP_ARQ FROM AG_CADSS WHERE COD_CSS = ?"), {record});
    }
    // Assumes the query returns a row. A COUNT(*) always returns one.
    int count(const QString& sql) { return env.main().select(sql).first()[0].toInt(); }

    // Statuses in the log's current index order. This is the same order in which Corrections
    // visits the rows.
    QStringList statuses() const {
        QStringList out;
        for (int i = 0; i < log.rowCount(); ++i) {
            out.append(log.value(i, QStringLiteral("TIPO_LOG")));
        }
        return out;
    }

    // Presses "Resolver Erros" and confirms.
    void resolve(bool grouped) {
        // Answers are taken in the order the dialogs appear: Yes to the confirmation, then Ok to
        // the done box. The flag picks the grouped or the row-by-row pass.
        env.dialogs.answerNext(DialogButton::Yes);
        env.dialogs.answerNext(DialogButton::Ok);
        corrections.btnCorrigeClick(grouped);
    }

    // Exactly two dialogs: the Yes/No confirmation with the component kind, then a standard
    // information box with only Ok.
    void expectConfirmedAndDone() {
        const auto& shown = env.dialogs.shown();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].kind, DialogKind::MessageComponent);
        EXPECT_EQ(shown[0].text, kConfirmation);
        EXPECT_EQ(shown[0].buttons, DialogButton::Yes | DialogButton::No);
        EXPECT_EQ(shown[1].kind, DialogKind::StandardDialog);
        EXPECT_EQ(shown[1].icon, platform::DialogIcon::Information);
        EXPECT_EQ(shown[1].text, kDone);
        EXPECT_EQ(shown[1].buttons, platform::only(DialogButton::Ok));
    }

    ProductEnvironment env;
    MemoryTable log;
    QList<bool> busy;
    QStringList statements;
    // Declared last so that it is constructed after every member its constructor uses.
    Corrections corrections;
};

} // namespace

// Column 0 holds the status. A click there turns ERRO into CORRIGIR and turns any other status,
// even an unknown one, into ERRO. Clicks in other columns change nothing, and row 0 always stays
// ERRO.
TEST_F(CorrectionsTest, AClickOnTheStatusCellTogglesTheRowAndNowhereElse) {
    const struct {
        const char* before;
        int column;
        const char* after;
    } cases[] = {
        {"ERRO", 0, "CORRIGIR"}, {"CORRIGIR", 0, "ERRO"},     {"OK", 0, "ERRO"}, {"XX", 0, "ERRO"},
        {"ERRO", 1, "ERRO"},     {"CORRIGIR", 2, "CORRIGIR"}, {"OK", 4, "OK"},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty log, so row 1 is always the case's row.
        log.emptyDataSet();
        add(request(QStringLiteral("ERRO"), 1, 1));
        add(request(QString::fromLatin1(c.before), 2, 1));
        corrections.DBGrid1CellClick(1, c.column);
        EXPECT_EQ(statuses(), QStringList({QStringLiteral("ERRO"), QString::fromLatin1(c.after)}))
            << c.before << " clicked in column " << c.column;
    }
    // Two clicks on an "OK" row: cleared, then marked again.
    corrections.DBGrid1CellClick(0, 0);
    // Row 0 is ERRO at this point, so two clicks take it to CORRIGIR and back.
    corrections.DBGrid1CellClick(0, 0);
    EXPECT_EQ(statuses().first(), QStringLiteral("ERRO"));
    log.setValue(0, QStringLiteral("TIPO_LOG"), QStringLiteral("OK"));
    // From OK the first click gives ERRO and the second gives CORRIGIR. OK is never restored by a
    // click.
    corrections.DBGrid1CellClick(0, 0);
    corrections.DBGrid1CellClick(0, 0);
    EXPECT_EQ(statuses().first(), QStringLiteral("CORRIGIR"));

    log.emptyDataSet();
    // A click on an empty log touches nothing: no row, no statement, no dialog.
    corrections.DBGrid1CellClick(0, 0);
    EXPECT_TRUE(statuses().isEmpty());
    EXPECT_TRUE(statements.isEmpty());
    EXPECT_TRUE(env.dialogs.shown().empty());
}

// Whatever each row holds, checkTodosClick(true) sets CORRIGIR on every row and false sets ERRO.
// The return value is the checkbox caption for the opposite action.
TEST_F(CorrectionsTest, MarkAllSetsEveryRowOfEveryStatusAndNamesTheOppositeAction) {
    for (const char* s : {"ERRO", "OK", "XX", "CORRIGIR", "ERRO"}) {
        // Record numbers 1 to 5 come from the running row count, so every row has its own key.
        add(request(QString::fromLatin1(s), static_cast<int>(log.rowCount()) + 1, 1));
    }
    EXPECT_EQ(corrections.checkTodosClick(true), QStringLiteral("Desmarcar Todos"));
    EXPECT_EQ(statuses(), QStringList(5, QStringLiteral("CORRIGIR")));
    // One show and one hide around the whole pass, not one per row.
    EXPECT_EQ(busy, QList<bool>({true, false}));
    // The log's controls are disabled during the pass and must be enabled again afterwards.
    EXPECT_FALSE(log.controlsDisabled()) << "the grid follows the log again";

    EXPECT_EQ(corrections.checkTodosClick(false), QStringLiteral("Marcar Todos"));
    EXPECT_EQ(statuses(), QStringList(5, QStringLiteral("ERRO")));

    // An empty log, and a closed one: no caption, no busy panel.
    busy.clear();
    log.emptyDataSet();
    // With no rows, no caption is returned and the busy panel is never shown.
    EXPECT_EQ(corrections.checkTodosClick(true), std::nullopt);
    log.close();
    EXPECT_EQ(corrections.checkTodosClick(true), std::nullopt);
    EXPECT_TRUE(busy.isEmpty());
    EXPECT_TRUE(env.dialogs.shown().empty());
}

// Each marked row gets a child statement and then a parent statement, unless the child statement
// fails. Any failure sets XX, and otherwise the row becomes OK, even when the statement matched no
// row.
TEST_F(CorrectionsTest, RowByRowMarksTheChildThenTheParentWhereStillNullAndSetsEachRowByItsResults) {
    requests(5, 1);
    // Request 2's attachment already has a marker. The "IS NULL" condition skips it, yet row 2
    // still ends OK.
    env.main().execute(QStringLiteral("UPDATE AG_ANEXOS_SS SET COD_IMP_ARQ = 55 WHERE COD_SS_ANS = 2"));
    // The SQL literal '07''A-1' stores 07'A-1. The expected statements show the logged value with
    // its quote doubled again.
    env.main().execute(
        QStringLiteral("INSERT INTO AG_AGUA (COD_EMP_CAG, INSTALACAO_CAG) VALUES (1, '07''A-1')"));
    env.main().execute(QStringLiteral("INSERT INTO AG_ANEXOS_UC (COD_EMP_ANX, INSTALACAO_ANX, COD_ANX) "
                                      "VALUES (1, '07''A-1', 1)"));

    add(request(QStringLiteral("CORRIGIR"), 1, 1));
    add(request(QStringLiteral("CORRIGIR"), 2, 1)); // its attachment was imported meanwhile
    // The child statement fails on a missing table. The row goes XX and no parent statement
    // follows it.
    LogRow missingChild = request(QStringLiteral("CORRIGIR"), 3, 1);
    missingChild.childTable = QStringLiteral("AG_ANEXOS_SUMIU");
    add(missingChild);
    // The child statement succeeds and the parent statement fails. The row goes XX and the
    // attachment stays marked.
    LogRow missingParent = request(QStringLiteral("CORRIGIR"), 4, 1);
    missingParent.parentTable = QStringLiteral("AG_CADSS_SUMIU");
    add(missingParent);
    add(request(QStringLiteral("ERRO"), 5, 1)); // not marked
    add({QStringLiteral("CORRIGIR"), QStringLiteral("Registro nº: 0006"), QStringLiteral("AG_ANEXOS_UC"),
         QStringLiteral("COD_EMP_ANX||'|'||INSTALACAO_ANX||'|'||COD_ANX"), QStringLiteral("1|07'A-1|1"),
         QStringLiteral("AG_AGUA"), QStringLiteral("COD_EMP_CAG||'|'||INSTALACAO_CAG"),
         QStringLiteral("1|07'A-1")});

    resolve(false);

    expectConfirmedAndDone();
    // Rows 3 and 4 failed, row 5 was not marked, and the rest resolved.
    EXPECT_EQ(statuses(), QStringList({QStringLiteral("OK"), QStringLiteral("OK"), QStringLiteral("XX"),
                                       QStringLiteral("XX"), QStringLiteral("ERRO"), QStringLiteral("OK")}));
    EXPECT_EQ(childMarker(1, 1), 999999);
    EXPECT_EQ(parentMarker(1), 999999);
    EXPECT_EQ(childMarker(2, 1), 55) << "an imported attachment keeps its archive index";
    EXPECT_EQ(parentMarker(2), 999999);
    EXPECT_EQ(childMarker(3, 1), std::nullopt);
    EXPECT_EQ(parentMarker(3), std::nullopt) << "no parent statement after a failed child statement";
    EXPECT_EQ(childMarker(4, 1), 999999) << "the child stays marked when its parent statement fails";
    EXPECT_EQ(childMarker(5, 1), std::nullopt);
    EXPECT_EQ(parentMarker(5), std::nullopt);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AG_ANEXOS_UC WHERE COD_IMP_ARQ = 999999")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AG_AGUA WHERE COD_IMP_ARQ = 999999")), 1);

    // Each statement sets 999999 only where COD_IMP_ARQ is still NULL, then compares the key
    // expression with the logged value as a quoted literal.
    const QString head = QStringLiteral("SET   COD_IMP_ARQ = 999999 WHERE   COD_IMP_ARQ IS NULL   AND ");
    EXPECT_EQ(
        statements,
        QStringList({
            QStringLiteral("UPDATE AG_ANEXOS_SS ") + head + kChildKey + QStringLiteral(" = '1|1|2024|1'"),
            QStringLiteral("UPDATE AG_CADSS ") + head + kParentKey + QStringLiteral(" = '1|1|2024'"),
            QStringLiteral("UPDATE AG_ANEXOS_SS ") + head + kChildKey + QStringLiteral(" = '1|2|2024|1'"),
            QStringLiteral("UPDATE AG_CADSS ") + head + kParentKey + QStringLiteral(" = '1|2|2024'"),
            QStringLiteral("UPDATE AG_ANEXOS_SUMIU ") + head + kChildKey + QStringLiteral(" = '1|3|2024|1'"),
            QStringLiteral("UPDATE AG_ANEXOS_SS ") + head + kChildKey + QStringLiteral(" = '1|4|2024|1'"),
            QStringLiteral("UPDATE AG_CADSS_SUMIU ") + head + kParentKey + QStringLiteral(" = '1|4|2024'"),
            QStringLiteral("UPDATE AG_ANEXOS_UC ") + head +
                QStringLiteral("COD_EMP_ANX||'|'||INSTALACAO_ANX||'|'||COD_ANX = '1|07''A-1|1'"),
            QStringLiteral("UPDATE AG_AGUA ") + head +
                QStringLiteral("COD_EMP_CAG||'|'||INSTALACAO_CAG = '1|07''A-1'"),
        }));
    // The busy panel comes and goes around each marked row.
    EXPECT_EQ(busy.size(), 10);
    // Five marked rows, failed ones included, give ten entries. Even positions are shows and odd
    // positions are hides.
    for (int i = 0; i < busy.size(); ++i) {
        EXPECT_EQ(busy[i], i % 2 == 0);
    }
}

// 125 requests times 2 attachments give 250 marked rows on the same pair of tables. In batches of
// 100 that is 100, 100 and 50 rows, and each batch runs one child and one parent statement: 6 in
// all.
TEST_F(CorrectionsTest, GroupedRunsTwoStatementsPerHundredMarkedRowsOfTheSameTables) {
    requests(125, 2);
    for (int r = 1; r <= 125; ++r) {
        for (int a = 1; a <= 2; ++a) {
            add(request(QStringLiteral("CORRIGIR"), r, a));
        }
    }
    resolve(true);

    expectConfirmedAndDone();
    // ASSERT, because the loop below indexes six statements.
    ASSERT_EQ(statements.size(), 6);
    const int perBatch[] = {100, 100, 50};
    for (int b = 0; b < 3; ++b) {
        const QString& child = statements[2 * b];
        const QString& parent = statements[2 * b + 1];
        EXPECT_TRUE(child.startsWith(QStringLiteral(
            "UPDATE AG_ANEXOS_SS SET   COD_IMP_ARQ = 999999 WHERE   COD_IMP_ARQ IS NULL   AND (")))
            << child.left(120).toStdString();
        EXPECT_TRUE(parent.startsWith(QStringLiteral(
            "UPDATE AG_CADSS SET   COD_IMP_ARQ = 999999 WHERE   COD_IMP_ARQ IS NULL   AND (")));
        EXPECT_TRUE(child.endsWith(QLatin1Char(')')));
        // Each row adds one condition, joined by "  OR ", so n rows give n-1 joins. The parent
        // statement repeats a request's key once per attachment: 100 conditions cover 50 requests.
        EXPECT_EQ(child.count(QStringLiteral("  OR ")), perBatch[b] - 1);
        EXPECT_EQ(parent.count(QStringLiteral("  OR ")), perBatch[b] - 1);
    }
    // The first batch starts with request 1's two attachments, in log order.
    EXPECT_TRUE(statements[0].contains(kChildKey + QStringLiteral(" = '1|1|2024|1'  OR ") + kChildKey +
                                       QStringLiteral(" = '1|1|2024|2'  OR ")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AG_ANEXOS_SS WHERE COD_IMP_ARQ = 999999")), 250);
    // Every request is marked, even though each parent key appeared twice in the statements.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AG_CADSS WHERE COD_IMP_ARQ = 999999")), 125);
    EXPECT_EQ(statuses(), QStringList(250, QStringLiteral("OK")));
    // The busy panel is shown and hidden once per batch.
    EXPECT_EQ(busy, QList<bool>({true, false, true, false, true, false}));
}

// A batch closes whenever the child table changes. An unmarked row does not close it. A batch
// whose child statement fails still runs its parent statement, and all its rows go XX.
TEST_F(CorrectionsTest, GroupedClosesABatchAtEachChangeOfTableAndMarksItsRowsByTheResults) {
    requests(3, 1);
    env.main().execute(QStringLiteral("INSERT INTO IP_CAD_IPTU (COD_EMP_IPT, COD_IPT) VALUES (1, 7)"));
    env.main().execute(
        QStringLiteral("INSERT INTO IP_ANEXOS (COD_EMP_ANI, COD_IPT_ANI, COD_ANI) VALUES (1, 7, 1)"));
    env.main().execute(
        QStringLiteral("INSERT INTO IP_ANEXOS (COD_EMP_ANI, COD_IPT_ANI, COD_ANI) VALUES (1, 7, 2)"));
    env.main().execute(QStringLiteral("INSERT INTO IP_CAD_FOTOS (COD_EMP_IPF, COD_IPT_IPF) VALUES (1, 7)"));
    // One property's screen: an attachment, the picture columns, another
    // attachment, an unmarked one, then a third; then service requests whose
    // child table is gone.
    auto property = [](const char* status, int order, bool picture, int attachment) {
        // Every row belongs to property 7 and shares the parent IP_CAD_IPTU "1|7". Picture rows
        // use IP_CAD_FOTOS, keyed by company and property only. The other rows use IP_ANEXOS with
        // an attachment number.
        return LogRow{QString::fromLatin1(status),
                      QStringLiteral("Registro nº: %1").arg(order),
                      picture ? QStringLiteral("IP_CAD_FOTOS") : QStringLiteral("IP_ANEXOS"),
                      picture ? QStringLiteral("COD_EMP_IPF||'|'||COD_IPT_IPF")
                              : QStringLiteral("COD_EMP_ANI||'|'||COD_IPT_ANI||'|'||COD_ANI"),
                      picture ? QStringLiteral("1|7") : QStringLiteral("1|7|%1").arg(attachment),
                      QStringLiteral("IP_CAD_IPTU"),
                      QStringLiteral("COD_EMP_IPT||'|'||COD_IPT"),
                      QStringLiteral("1|7")};
    };
    add(property("CORRIGIR", 1, false, 1));
    add(property("CORRIGIR", 2, true, 0));
    add(property("CORRIGIR", 3, false, 2));
    add(property("ERRO", 4, false, 3));
    add(property("CORRIGIR", 5, false, 4));
    for (int r = 1; r <= 2; ++r) {
        LogRow gone = request(QStringLiteral("CORRIGIR"), r, 1);
        // "Registro nº: 91" and "92" sort as text after "Registro nº: 5" and before "99", so the
        // index keeps these rows in the order they were added.
        gone.record = QStringLiteral("Registro nº: 9%1").arg(r);
        gone.childTable = QStringLiteral("AG_ANEXOS_SUMIU");
        add(gone);
    }
    LogRow last = request(QStringLiteral("ERRO"), 3, 1);
    last.record = QStringLiteral("Registro nº: 99");
    add(last);

    resolve(true);

    expectConfirmedAndDone();
    const QString head = QStringLiteral(" SET   COD_IMP_ARQ = 999999 WHERE   COD_IMP_ARQ IS NULL   AND (");
    const QString parent =
        QStringLiteral("UPDATE IP_CAD_IPTU") + head + QStringLiteral("COD_EMP_IPT||'|'||COD_IPT = '1|7')");
    EXPECT_EQ(
        statements,
        QStringList({
            QStringLiteral("UPDATE IP_ANEXOS") + head +
                QStringLiteral("COD_EMP_ANI||'|'||COD_IPT_ANI||'|'||COD_ANI = '1|7|1')"),
            parent,
            QStringLiteral("UPDATE IP_CAD_FOTOS") + head +
                QStringLiteral("COD_EMP_IPF||'|'||COD_IPT_IPF = '1|7')"),
            parent,
            // The unmarked row between two marked ones leaves the batch open.
            QStringLiteral("UPDATE IP_ANEXOS") + head +
                QStringLiteral("COD_EMP_ANI||'|'||COD_IPT_ANI||'|'||COD_ANI = '1|7|2'  OR "
                               "COD_EMP_ANI||'|'||COD_IPT_ANI||'|'||COD_ANI = '1|7|4')"),
            QStringLiteral("UPDATE IP_CAD_IPTU") + head +
                QStringLiteral("COD_EMP_IPT||'|'||COD_IPT = '1|7'  OR COD_EMP_IPT||'|'||COD_IPT = '1|7')"),
            // The failed batch: its parent statement still runs.
            QStringLiteral("UPDATE AG_ANEXOS_SUMIU") + head + kChildKey +
                QStringLiteral(" = '1|1|2024|1'  OR ") + kChildKey + QStringLiteral(" = '1|2|2024|1')"),
            QStringLiteral("UPDATE AG_CADSS") + head + kParentKey + QStringLiteral(" = '1|1|2024'  OR ") +
                kParentKey + QStringLiteral(" = '1|2|2024')"),
        }));
    EXPECT_EQ(statuses(), QStringList({QStringLiteral("OK"), QStringLiteral("OK"), QStringLiteral("OK"),
                                       QStringLiteral("ERRO"), QStringLiteral("OK"), QStringLiteral("XX"),
                                       QStringLiteral("XX"), QStringLiteral("ERRO")}));
    // Attachments 1, 2 and 4 were named in statements, but only 1 and 2 exist, so the count is 2.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM IP_ANEXOS WHERE COD_IMP_ARQ = 999999")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM IP_CAD_FOTOS WHERE COD_IMP_ARQ = 999999")), 1);
    // Request 1's parent statement ran in the failed batch, so it is marked. Request 3's row was
    // never marked.
    EXPECT_EQ(parentMarker(1), 999999);
    EXPECT_EQ(parentMarker(3), std::nullopt);
}

// Both modes still confirm and report done, yet run no statement and never show the busy panel.
TEST_F(CorrectionsTest, NothingMarkedRunsNoStatementButStillSaysDone) {
    requests(2, 1);
    add(request(QStringLiteral("ERRO"), 1, 1));
    add(request(QStringLiteral("OK"), 2, 1));
    for (const bool grouped : {false, true}) {
        // Clearing the recorded dialogs lets each mode be checked for exactly two.
        env.dialogs.clear();
        resolve(grouped);
        expectConfirmedAndDone();
        EXPECT_TRUE(statements.isEmpty());
        EXPECT_TRUE(busy.isEmpty());
        EXPECT_EQ(statuses(), QStringList({QStringLiteral("ERRO"), QStringLiteral("OK")}));
    }
}

// Answering No stops after the question. An empty or closed log gets no question at all.
TEST_F(CorrectionsTest, AnsweringNoOrAnEmptyLogChangesNothing) {
    requests(1, 1);
    add(request(QStringLiteral("CORRIGIR"), 1, 1));
    for (const bool grouped : {false, true}) {
        env.dialogs.clear();
        env.dialogs.answerNext(DialogButton::No);
        corrections.btnCorrigeClick(grouped);
        ASSERT_EQ(env.dialogs.shown().size(), 1u);
        EXPECT_EQ(env.dialogs.shown()[0].text, kConfirmation);
        EXPECT_TRUE(statements.isEmpty());
        EXPECT_EQ(statuses(), QStringList({QStringLiteral("CORRIGIR")}));
        EXPECT_EQ(childMarker(1, 1), std::nullopt);
    }
    env.dialogs.clear();
    log.emptyDataSet();
    corrections.btnCorrigeClick(false);
    log.close();
    corrections.btnCorrigeClick(true);
    EXPECT_TRUE(env.dialogs.shown().empty()) << "no confirmation for an empty or closed log";
    EXPECT_TRUE(statements.isEmpty());
}

// btnErrosClick returns whether the tab opens. A closed log is loaded from the file path given to
// the constructor. The index then lists the Alunos rows before Óbitos.
TEST_F(CorrectionsTest, OpeningTheTabLoadsAClosedLogShowsEveryRowAndOrdersByScreenAndRecord) {
    const QString file = env.root() + QStringLiteral("LOG_ERROS_IMP_ARQ.XML");
    log.close();
    // With no file and a closed log, the call returns false and the log stays closed.
    EXPECT_FALSE(corrections.btnErrosClick()) << "no file: nothing happens";
    EXPECT_FALSE(log.isOpen());

    MemoryTable saved;
    ResultLog::defineCdsLog(saved);
    saved.createDataSet();
    for (const char* form : {"Óbitos", "Alunos", "Alunos"}) {
        saved.append(
            {{QStringLiteral("TIPO_LOG"), QStringLiteral("ERRO")},
             {QStringLiteral("FORM_LOG"), QString::fromUtf8(form)},
             {QStringLiteral("REG_LOG"), QStringLiteral("Registro nº: %1").arg(saved.rowCount() + 1)}});
    }
    saved.saveToFile(file);

    ASSERT_TRUE(corrections.btnErrosClick());
    EXPECT_EQ(log.indexName(), QStringLiteral("CdsLogIndex2"));
    ASSERT_EQ(log.rowCount(), 3);
    // Record 2 comes first because "Alunos" sorts before "Óbitos".
    EXPECT_EQ(log.value(0, QStringLiteral("REG_LOG")), QStringLiteral("Registro nº: 2"));
    EXPECT_EQ(log.value(2, QStringLiteral("FORM_LOG")), QStringLiteral("Óbitos"));

    // An open log is the one in memory: the file is not read again, and a
    // filter that the report left on the statuses is switched off.
    log.setValue(0, QStringLiteral("TIPO_LOG"), QStringLiteral("CORRIGIR"));
    // Another index and a filter showing only ERRO rows, which leaves 2 of the 3 visible.
    log.setIndexName(QStringLiteral("CdsLogIndex1"));
    log.setFilter([](const MemoryTable& t, const MemoryTable::Row& row) {
        return row[static_cast<std::size_t>(t.fieldIndex(QStringLiteral("TIPO_LOG")))] ==
               QLatin1String("ERRO");
    });
    log.setFiltered(true);
    ASSERT_EQ(log.rowCount(), 2);
    // The open log is kept as it is, so the CORRIGIR mark survives. The filter is switched off and
    // CdsLogIndex2 is restored.
    ASSERT_TRUE(corrections.btnErrosClick());
    EXPECT_FALSE(log.filtered());
    ASSERT_EQ(log.rowCount(), 3);
    EXPECT_EQ(log.indexName(), QStringLiteral("CdsLogIndex2"));
    EXPECT_EQ(log.value(0, QStringLiteral("TIPO_LOG")), QStringLiteral("CORRIGIR"));

    // A file removed after the log was opened: nothing happens either.
    ASSERT_TRUE(QFile::remove(file));
    log.setFiltered(true);
    EXPECT_FALSE(corrections.btnErrosClick());
    EXPECT_TRUE(log.filtered());
    EXPECT_TRUE(env.dialogs.shown().empty());
}
