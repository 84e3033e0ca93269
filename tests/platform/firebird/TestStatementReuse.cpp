#include "FirebirdTest.h"

#include "platform/SqlConnection.h"
#include "platform/firebird/RoundTrips.h"

#include "support/TempDir.h"
#include "support/TestServer.h"

using namespace platform::fb;

namespace {

QList<int> ids(const RowSet& rows) {
    QList<int> out;
    for (const Row& row : rows)
        out.append(row[0].toInt());
    return out;
}

const QString kIds = QStringLiteral("SELECT ID FROM T ORDER BY ID");

} // namespace

// A select run again reuses its prepared statement and, standing alone, the
// connection's kept read-only transaction; neither may hide what another
// connection committed meanwhile, nor show what it has not committed yet.
TEST_F(FirebirdTest, ReusedStatementsAndTheKeptTransactionSeeRowsOthersCommit) {
    Connection reader = createDatabase();
    reader.execute(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"));
    Connection writer = attach();
    const QString current =
        QStringLiteral("SELECT CURRENT_CONNECTION, CURRENT_TRANSACTION FROM RDB$DATABASE");
    const Row before = reader.select(current).first();
    EXPECT_TRUE(reader.select(kIds).isEmpty());

    writer.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
    EXPECT_EQ(ids(reader.select(kIds)), QList<int>{1});
    {
        Transaction pending(writer);
        pending.execute(QStringLiteral("INSERT INTO T VALUES (2)"));
        EXPECT_EQ(ids(reader.select(kIds)), QList<int>{1}) << "an uncommitted row was seen";
        pending.commit();
    }
    EXPECT_EQ(ids(reader.select(kIds)), (QList<int>{1, 2}));
    // The same statement in a transaction of the caller's, read committed.
    {
        Transaction own(reader);
        EXPECT_EQ(ids(own.select(kIds)), (QList<int>{1, 2}));
        writer.execute(QStringLiteral("INSERT INTO T VALUES (3)"));
        EXPECT_EQ(ids(own.select(kIds)), (QList<int>{1, 2, 3}));
        own.commit();
    }
    // Every stand-alone select ran in the one kept transaction, on one
    // prepared statement of that text.
    EXPECT_EQ(reader.select(current).first().values(), before.values());
    EXPECT_EQ(
        writer
            .select(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = ? AND "
                                   "CAST(MON$SQL_TEXT AS VARCHAR(100)) = ?"),
                    {before[0], kIds})
            .first()[0]
            .toInt(),
        1);
}

// A cursor still open keeps its statement busy: the same text opened again
// meanwhile gets a statement of its own instead of failing.
TEST_F(FirebirdTest, ATextOpenedTwiceAtOnceRunsOnTwoStatements) {
    Connection connection = createDatabase();
    connection.execute(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"));
    for (int id = 1; id <= 3; ++id)
        connection.execute(QStringLiteral("INSERT INTO T VALUES (?)"), {id});
    Transaction transaction(connection);
    Cursor outer = transaction.open(kIds);
    QList<int> pairs;
    while (outer.next()) {
        Cursor inner = transaction.open(kIds);
        while (inner.next())
            pairs.append(outer.row()[0].toInt() * 10 + inner.row()[0].toInt());
    }
    EXPECT_EQ(pairs, (QList<int>{11, 12, 13, 21, 22, 23, 31, 32, 33}));
    EXPECT_EQ(ids(connection.select(kIds)), (QList<int>{1, 2, 3}));
}

// A select that writes cannot run in the kept read-only transaction: it runs
// in one of its own, which commits.
TEST_F(FirebirdTest, AStandAloneSelectThatWritesCommitsInATransactionOfItsOwn) {
    Connection connection = createDatabase();
    connection.execute(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"));
    connection.execute(QStringLiteral("CREATE PROCEDURE P (N INTEGER) RETURNS (ID INTEGER) AS BEGIN "
                                      "INSERT INTO T VALUES (:N); ID = N; SUSPEND; END"));
    EXPECT_EQ(connection.select(QStringLiteral("SELECT ID FROM P(7)")).first()[0].toInt(), 7);
    EXPECT_EQ(connection.select(QStringLiteral("INSERT INTO T VALUES (8) RETURNING ID")).first()[0].toInt(),
              8);
    Connection other = attach();
    EXPECT_EQ(ids(other.select(kIds)), (QList<int>{7, 8}));
}

// After a server restart the connection attaches again at the next
// statement; the statements and the transaction it kept belonged to the
// old attachment and must not be used on the new one.
TEST(StatementReuse, AServerRestartDropsWhatTheConnectionKeptAndItRecovers) {
    testsupport::TempDir dir;
    testsupport::PrivateSandbox server(dir.file(QStringLiteral("sb")));
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    const QString database = server.databaseString(dir.file(QStringLiteral("restart.fdb")));
    Connection::create(database, testsupport::kAppUser, testsupport::kAppPassword)
        .execute(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"));

    platform::SqlConnection connection;
    connection.setParam(QStringLiteral("DataBase"), database);
    connection.setParam(QStringLiteral("User_Name"), testsupport::kAppUser);
    connection.setParam(QStringLiteral("Password"), testsupport::kAppPassword);
    const QString attachment = QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    const QString insert = QStringLiteral("INSERT INTO T VALUES (?)");
    connection.execute(insert, {1});
    EXPECT_EQ(ids(connection.select(kIds)), QList<int>{1});
    const qint64 first = connection.select(attachment).first()[0].toInt64();

    ASSERT_TRUE(server.stop());
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    {
        Connection other = Connection::attach(database, testsupport::kAppUser, testsupport::kAppPassword);
        other.execute(insert, {2});
    }
    EXPECT_EQ(ids(connection.select(kIds)), (QList<int>{1, 2}));
    EXPECT_NE(connection.select(attachment).first()[0].toInt64(), first);
    connection.execute(insert, {3});
    connection.startTransaction();
    connection.execute(insert, {4});
    connection.commit();
    EXPECT_EQ(ids(connection.select(kIds)), (QList<int>{1, 2, 3, 4}));

    // The same once more, with the writing statement first to meet the
    // dead attachment.
    ASSERT_TRUE(server.stop());
    ASSERT_TRUE(server.start()) << server.errorText().toStdString();
    connection.execute(insert, {5});
    EXPECT_EQ(ids(connection.select(kIds)), (QList<int>{1, 2, 3, 4, 5}));
    connection.close();
}

// An administrator ends the attachment from the server's side while a
// transaction with an open cursor is active. The rollback that a guard or
// an error branch then calls meets the dead attachment first; it must not
// throw (out of a destructor that ends the program), and the transaction a
// caller starts next, or one of its own beside it, attaches again.
TEST_F(FirebirdTest, ARollbackAfterTheServerEndedTheAttachmentNeverThrowsAndTheNextTransactionAttachesAgain) {
    createDatabase().execute(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"));
    platform::SqlConnection connection;
    connection.setParam(QStringLiteral("DataBase"), databaseString());
    connection.setParam(QStringLiteral("User_Name"), testsupport::kAppUser);
    connection.setParam(QStringLiteral("Password"), testsupport::kAppPassword);
    const QString attachment = QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    const QString insert = QStringLiteral("INSERT INTO T VALUES (?)");
    auto endTheAttachment = [&] {
        Connection admin =
            Connection::attach(databaseString(), testsupport::kSysdbaUser, testsupport::kSysdbaPassword);
        admin.execute(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                     "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"));
    };

    for (const bool own : {false, true}) {
        SCOPED_TRACE(own ? "a transaction of the caller's own" : "the connection's transaction");
        connection.execute(insert, {own ? 2 : 1});
        const qint64 before = connection.select(attachment).first()[0].toInt64();
        connection.startTransaction();
        connection.execute(insert, {own ? 20 : 10});
        Cursor open = connection.activeTransaction()->open(kIds);
        ASSERT_TRUE(open.next());
        endTheAttachment();

        EXPECT_NO_THROW(connection.rollback());
        EXPECT_FALSE(connection.inTransaction());
        if (own) {
            Transaction reading = connection.newTransaction(Transaction::Access::ReadOnly);
            EXPECT_EQ(ids(reading.select(kIds)), (QList<int>{1, 2, 3}));
            EXPECT_NE(reading.select(attachment).first()[0].toInt64(), before);
        } else {
            connection.startTransaction();
            connection.execute(insert, {3});
            connection.commit();
            EXPECT_NE(connection.select(attachment).first()[0].toInt64(), before);
        }
    }
    EXPECT_EQ(ids(connection.select(kIds)), (QList<int>{1, 2, 3}));
    connection.close();
}

// A data change that carries its values in its text is seldom run twice: the
// server prepares and runs it in one call, and the connection keeps nothing
// of it. A text the connection already holds prepared, one that takes
// parameters and one that gives rows back go through a prepared statement,
// which is kept.
TEST_F(FirebirdTest, AOneOffDataChangeRunsInOneCallAndIsNotKept) {
    Connection connection = createDatabase();
    connection.execute(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, N INTEGER)"));
    const qint64 attachment =
        connection.select(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).first()[0].toInt64();
    Connection monitor = attach();
    auto kept = [&](const QString& sql) {
        return monitor
            .select(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = ? AND "
                                   "CAST(MON$SQL_TEXT AS VARCHAR(100)) = ?"),
                    {Value(attachment), Value(sql)})
            .first()[0]
            .toInt();
    };
    const QString preparedBefore = QStringLiteral("INSERT INTO T VALUES (5, 50)");
    {
        Transaction t(connection);
        t.executeCounted(preparedBefore); // prepared and kept
        t.rollback();
    }
    struct Case {
        const char* sql;
        Params params;
        quint64 calls;
        int kept;
    };
    const Case cases[] = {
        {"INSERT INTO T VALUES (1, 10)", {}, 1, 0},
        {"  update T SET N = 11 WHERE ID = 1", {}, 1, 0},
        {"DELETE FROM T WHERE ID = 1", {}, 1, 0},
        {"INSERT INTO T VALUES (5, 50)", {}, 1, 1},
        {"INSERT INTO T VALUES (?, 20)", {Value(2)}, 2, 1},
        {"UPDATE T SET N = 21 WHERE ID = 2 RETURNING N", {}, 2, 1},
    };
    for (const Case& c : cases) {
        const QString sql = QString::fromLatin1(c.sql);
        Transaction t(connection);
        resetRoundTrips();
        t.execute(sql, c.params);
        EXPECT_EQ(roundTrips(), c.calls) << c.sql;
        t.commit();
        EXPECT_EQ(kept(sql), c.kept) << c.sql;
    }
    EXPECT_EQ(ids(connection.select(kIds)), (QList<int>{2, 5}));
    EXPECT_EQ(connection.select(QStringLiteral("SELECT N FROM T WHERE ID = 2")).first()[0].toInt(), 21);

    // The server's refusal reaches the caller as from a prepared statement,
    // and the transaction goes on.
    Transaction t(connection);
    EXPECT_TRUE(
        expectFbError([&] { t.execute(QStringLiteral("INSERT INTO T VALUES (2, 0)")); }).hasCode(335544665));
    t.execute(QStringLiteral("INSERT INTO T VALUES (3, 30)"));
    t.commit();
    EXPECT_EQ(ids(connection.select(kIds)), (QList<int>{2, 3, 5}));
}
