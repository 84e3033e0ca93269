/*
 * Exercises platform::fb::Connection against the test server. It creates databases with a chosen
 * page size and character set, and moves text as WIN1252 in parameters, text blobs and statement
 * text. It checks that text with no WIN1252 form is refused before anything is written, and reads
 * the status codes of failed attaches and statements. It also checks what detach leaves of
 * transactions, statements and cursors. Most tests use the FirebirdTest fixture, whose folder
 * holds each database; the timeout test attaches to a silent server instead and needs no fixture.
 */
#include "FirebirdTest.h"

#include "platform/firebird/Statement.h"

#include <QElapsedTimer>

#include <functional>
#include <utility>

using namespace platform::fb;

namespace {

const QString kText = QStringLiteral("Ação çÇ ãõ € ‘’ ñ");
// The same text in Windows-1252, byte for byte.
const QByteArray kTextBytes = QByteArray::fromHex("41e7e36f20e7c720e3f5208020919220f1");

} // namespace

TEST_F(FirebirdTest, CreatedDatabaseHasTheRequestedPageSizeAndCharacterSet) {
    struct Case {
        int pageSize;
        QString charset;
    };
    // Each case names its file after its character set, so both databases sit side by side in the
    // fixture's folder.
    const Case cases[] = {{16384, QStringLiteral("WIN1252")}, {4096, QStringLiteral("UTF8")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset.toStdString());
        Connection connection =
            Connection::create(databaseString(c.charset + QStringLiteral(".fdb")), testsupport::kAppUser,
                               testsupport::kAppPassword, c.pageSize, c.charset);
        ASSERT_TRUE(connection.isConnected());
        // Both values are read back from the server's own tables, not taken from what create was
        // asked for.
        EXPECT_EQ(
            connection.select(QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE")).first()[0].toInt(),
            c.pageSize);
        EXPECT_EQ(connection.select(QStringLiteral("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE"))
                      .first()[0]
                      .toString()
                      .trimmed(),
                  c.charset);
        connection.detach();
        EXPECT_FALSE(connection.isConnected());
    }
}

TEST_F(FirebirdTest, TextTravelsAsWin1252BothWays) {
    // The BYTES check below needs one byte for each character; if the sizes differed, that
    // comparison would test the wrong thing.
    ASSERT_EQ(kTextBytes.size(), kText.size());
    // A UTF8 database's text arrives transliterated into the connection's
    // WIN1252 as well.
    for (const QString& charset : {QStringLiteral("WIN1252"), QStringLiteral("UTF8")}) {
        SCOPED_TRACE(charset.toStdString());
        Connection connection =
            Connection::create(databaseString(charset + QStringLiteral(".fdb")), testsupport::kAppUser,
                               testsupport::kAppPassword, 16384, charset);
        connection.execute(
            QStringLiteral("CREATE TABLE T (ID INTEGER, NAME VARCHAR(40), NOTE BLOB SUB_TYPE TEXT)"));
        // Row 1 sends the text as parameters: a VARCHAR and a text blob.
        connection.execute(QStringLiteral("INSERT INTO T VALUES (1, ?, ?)"), {kText, kText});
        // The statement text itself goes out as WIN1252 too.
        connection.execute(QStringLiteral("INSERT INTO T VALUES (2, '%1', '%1')").arg(kText));

        // WIN casts to WIN1252 on the server, and BYTES casts that again to OCTETS, which is
        // returned as raw bytes. So the stored encoding itself is compared with kTextBytes, in
        // both the WIN1252 and the UTF8 database.
        const RowSet rows = connection.select(
            QStringLiteral("SELECT NAME, NOTE, CAST(NAME AS VARCHAR(40) CHARACTER SET WIN1252) AS WIN, "
                           "CAST(CAST(NAME AS VARCHAR(40) CHARACTER SET WIN1252) AS VARCHAR(40) CHARACTER "
                           "SET OCTETS) AS BYTES "
                           "FROM T ORDER BY ID"));
        ASSERT_EQ(rows.size(), 2);
        for (const Row& row : rows) {
            EXPECT_EQ(row[u"NAME"], Value(kText));
            EXPECT_EQ(row[u"NOTE"], Value(kText));
            EXPECT_EQ(row[u"WIN"], Value(kText));
            EXPECT_EQ(row[u"BYTES"], Value(kTextBytes));
        }
    }
}

TEST_F(FirebirdTest, TextWithoutAWin1252FormIsRefusedAndWritesNothing) {
    const QString chinese = QStringLiteral("Anexo \u4E2D");
    Connection connection = createDatabase();
    connection.execute(
        QStringLiteral("CREATE TABLE T (ID INTEGER, NAME VARCHAR(40), NOTE BLOB SUB_TYPE TEXT)"));

    struct Case {
        const char* what;
        QString sql;
        Params params;
    };
    // The same character goes out by three routes (a VARCHAR parameter, a text blob parameter and
    // the statement text), and the client must refuse each one.
    const Case cases[] = {
        {"varchar parameter", QStringLiteral("INSERT INTO T VALUES (1, ?, NULL)"), {chinese}},
        {"text blob parameter", QStringLiteral("INSERT INTO T VALUES (1, 'x', ?)"), {chinese}},
        {"statement text", QStringLiteral("INSERT INTO T VALUES (1, '%1', NULL)").arg(chinese), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FbError error = expectFbError([&] { connection.execute(c.sql, c.params); });
        EXPECT_TRUE(error.isClientError());
        EXPECT_TRUE(error.message().contains(QStringLiteral("U+4E2D"))) << error.what();
    }
    // No case left a row, so each refusal came before any insert ran.
    EXPECT_EQ(countRows(connection, QStringLiteral("T")), 0);
}

TEST_F(FirebirdTest, AttachFailuresCarryTheirStatusCodes) {
    // The database is created and detached at once, so the cases below find the file and none of
    // them holds it open.
    createDatabase().detach();

    struct Case {
        const char* what;
        std::function<void()> attach;
        qint64 code;
    };
    // Wrong password and unknown user expect the same code, so the error does not tell the caller
    // which of the two failed.
    const Case cases[] = {
        {"wrong password",
         [&] { Connection::attach(databaseString(), testsupport::kAppUser, QStringLiteral("wrong")); },
         335544472},
        {"unknown user",
         [&] { Connection::attach(databaseString(), QStringLiteral("NOBODY"), QStringLiteral("x")); },
         335544472},
        {"unreachable server",
         [&] {
             Connection::attach(
                 testsupport::databaseString(QStringLiteral("/tmp/none.fdb"), testsupport::freePort()),
                 testsupport::kAppUser, testsupport::kAppPassword);
         },
         335544721},
        {"missing file", [&] { attach(QStringLiteral("missing.fdb")); }, 335544344},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FbError error = expectFbError(c.attach);
        // None of these is a client error: each carries the code of the failed attach.
        EXPECT_FALSE(error.isClientError());
        EXPECT_TRUE(error.hasCode(c.code)) << error.what();
        // A message must also be present, so the caller has text to show and not just a number.
        EXPECT_FALSE(error.message().isEmpty());
    }
    // Nothing of the failed attempts stands in the way of the next attach.
    Connection connection = attach();
    EXPECT_TRUE(connection.isConnected());
}

TEST_F(FirebirdTest, DetachRollsBackOpenTransactionsAndClosesTheConnection) {
    Connection connection = createDatabase();
    connection.execute(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
    connection.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
    Transaction transaction(connection);
    transaction.execute(QStringLiteral("INSERT INTO T VALUES (2)"));
    Statement statement(transaction, QStringLiteral("SELECT ID FROM T"));
    Cursor cursor = statement.open(transaction);
    // One row is fetched, so a transaction, a statement and an open cursor are all live when
    // detach comes.
    ASSERT_TRUE(cursor.next());

    connection.detach();
    EXPECT_FALSE(connection.isConnected());
    EXPECT_FALSE(transaction.isActive());
    // Handles that outlive their connection fail cleanly.
    EXPECT_TRUE(expectFbError([&] { connection.execute(QStringLiteral("DELETE FROM T")); }).isClientError());
    EXPECT_TRUE(expectFbError([&] { transaction.commit(); }).isClientError());
    EXPECT_TRUE(expectFbError([&] { statement.execute(transaction); }).isClientError());
    // Each handle fails on the client side rather than reaching a dead attachment.
    EXPECT_TRUE(expectFbError([&] { cursor.next(); }).isClientError());

    Connection again = attach();
    // Only the row inserted by the connection's own execute survives; the second, inserted in the
    // transaction, was rolled back by detach.
    EXPECT_EQ(countRows(again, QStringLiteral("T")), 1);
}

TEST_F(FirebirdTest, StatementErrorsCarryTheServersCodesAndText) {
    Connection connection = createDatabase();
    connection.execute(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"));

    // The first code and one that only a walk of the whole vector finds.
    struct Case {
        const char* what;
        QString sql;
        Params params;
        qint64 first;
        qint64 detail;
    };
    // In the not-null case the first code is also the detail, so hasCode must find the first entry
    // too.
    const Case cases[] = {
        {"syntax", QStringLiteral("SELEC 1 FROM RDB$DATABASE"), {}, 335544569, 335544634},
        {"unknown table", QStringLiteral("SELECT * FROM NOWHERE"), {}, 335544569, 335544580},
        {"conversion",
         QStringLiteral("INSERT INTO T VALUES (?)"),
         {QStringLiteral("one")},
         335544569,
         335544334},
        {"not null", QStringLiteral("INSERT INTO T VALUES (?)"), {Value()}, 335544347, 335544347},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FbError error = expectFbError([&] { connection.execute(c.sql, c.params); });
        EXPECT_EQ(error.code(), c.first) << error.what();
        EXPECT_TRUE(error.hasCode(c.detail)) << error.what();
        EXPECT_FALSE(error.message().isEmpty());
    }
    // Two values for one placeholder: the mismatch is caught as a client error.
    const FbError count = expectFbError([&] {
        connection.execute(QStringLiteral("INSERT INTO T VALUES (?)"), {1, 2});
    });
    EXPECT_TRUE(count.isClientError());
}

// A server that takes the connection and never answers: attaching, and
// creating a database, give up after the connect timeout instead of the
// client library's three minutes, with the connection's error. The bound is
// a guard, not a figure.
TEST(ConnectTimeout, AServerThatNeverAnswersIsGivenUp) {
    testsupport::SilentServer silent;
    ASSERT_TRUE(silent.listening());
    // The path is never opened, because the silent server takes the connection and sends nothing
    // back.
    const QString database = testsupport::databaseString(QStringLiteral("/nada/KVRDADOS.FDB"), silent.port());
    const std::pair<const char*, std::function<Connection()>> operations[] = {
        {"attach",
         [&] {
             return Connection::attach(database, testsupport::kAppUser, testsupport::kAppPassword);
         }},
        {"create",
         [&] {
             return Connection::create(database, testsupport::kAppUser, testsupport::kAppPassword);
         }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        QElapsedTimer clock;
        clock.start();
        EXPECT_THROW(operation(), FbError);
        // Each operation must throw FbError and return in under sixty seconds of wall time,
        // measured per operation.
        EXPECT_LT(clock.elapsed(), 60 * 1000);
    }
}
