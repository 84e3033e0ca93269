/*
 * Exercises the Firebird wrapper's Connection, Transaction, Statement and Cursor against a new
 * database that the FirebirdTest fixture creates for each test. Each test builds table T with a
 * statement on the connection, then drives explicit transactions and checks what other attachments
 * see, rollback on destruction, and errors thrown as FbError. Statements run on the Connection
 * itself commit on their own. An explicit Transaction stays open until commit, rollback or
 * destruction. Cursors and prepared statements run inside a transaction and stop being usable when
 * it ends. The last tests ask the server's monitoring tables what the handles left behind.
 */
#include "FirebirdTest.h"

#include "platform/firebird/Statement.h"

using namespace platform::fb;

TEST_F(FirebirdTest, ReadCommittedTransactionSeesWhatAnotherConnectionCommits) {
    Connection writer = createDatabase();
    writer.execute(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
    // The reader is a second attachment, and its first count runs before any row exists, which
    // gives the baseline of zero.
    Connection reader = attach();
    Transaction reading(reader);
    const QString count = QStringLiteral("SELECT COUNT(*) FROM T");
    ASSERT_EQ(reading.select(count).first()[0].toInt(), 0);

    Transaction writing(writer);
    writing.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
    EXPECT_EQ(reading.select(count).first()[0].toInt(), 0) << "uncommitted work is not seen";
    writing.commit();
    EXPECT_FALSE(writing.isActive());
    // The count goes 0, 0, 1 inside the same reading transaction without restarting it: a commit
    // made by the other connection becomes visible to a transaction that is already open.
    EXPECT_EQ(reading.select(count).first()[0].toInt(), 1);
}

TEST_F(FirebirdTest, TransactionDestroyedWhileActiveRollsBack) {
    Connection connection = createDatabase();
    connection.execute(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
    {
        Transaction transaction(connection);
        EXPECT_EQ(transaction.executeCounted(QStringLiteral("INSERT INTO T VALUES (1)")), 1);
        // Moving hands over the open transaction. The moved-from object reports inactive, and only
        // moved still holds work, which is rolled back when the block ends.
        Transaction moved = std::move(transaction);
        EXPECT_FALSE(transaction.isActive());
        EXPECT_TRUE(moved.isActive());
    }
    // The insert counted 1 inside the block was undone by the destruction, so T is empty.
    EXPECT_EQ(countRows(connection, QStringLiteral("T")), 0);
    connection.detach();
    EXPECT_FALSE(connection.isConnected());
}

TEST_F(FirebirdTest, CommitAndRollbackEndTheTransaction) {
    Connection connection = createDatabase();
    connection.execute(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
    // The loop commits once and rolls back once, so exactly one of the two inserted rows survives,
    // and that is the count checked after the loop.
    for (const bool commit : {true, false}) {
        Transaction transaction(connection);
        transaction.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
        commit ? transaction.commit() : transaction.rollback();
        EXPECT_FALSE(transaction.isActive());
        // An ended transaction refuses further statements with a client-side error, raised before
        // anything reaches the server.
        EXPECT_TRUE(
            expectFbError([&] { transaction.execute(QStringLiteral("DELETE FROM T")); }).isClientError());
    }
    EXPECT_EQ(countRows(connection, QStringLiteral("T")), 1);
}

TEST_F(FirebirdTest, KeyViolationCarriesItsCodeAndLeavesTheTransactionUsable) {
    Connection connection = createDatabase();
    connection.execute(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10))"));
    Transaction transaction(connection);
    transaction.execute(QStringLiteral("INSERT INTO T VALUES (1, 'first')"));

    // The parameters reuse ID 1, so the server rejects the second insert.
    const FbError error = expectFbError([&] {
        transaction.execute(QStringLiteral("INSERT INTO T VALUES (?, ?)"), {1, QStringLiteral("again")});
    });
    EXPECT_EQ(error.code(), 335544665);
    EXPECT_TRUE(error.hasCode(335544665));
    EXPECT_EQ(error.codes().constFirst(), 335544665);
    // code() is the first entry of codes(), and the vector holds more than that one code.
    EXPECT_GT(error.codes().size(), 1) << "the whole status vector is read";
    EXPECT_FALSE(error.isClientError());
    EXPECT_TRUE(error.message().contains(QStringLiteral("PRIMARY or UNIQUE KEY"))) << error.what();

    // Only the failed statement was undone.
    transaction.commit();
    // The row inserted before the failure survives the commit, so the table has one row.
    EXPECT_EQ(countRows(connection, QStringLiteral("T")), 1);
}

TEST_F(FirebirdTest, StatementsOutsideATransactionCommitByThemselves) {
    Connection connection = createDatabase();
    // A DDL statement changes no rows, hence a count of 0.
    EXPECT_EQ(connection.executeCounted(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)")),
              0);
    EXPECT_EQ(connection.executeCounted(QStringLiteral("INSERT INTO T VALUES (1)")), 1);
    // The repeated key throws, and the count through the other attachment below shows the failed
    // insert was not kept.
    EXPECT_THROW(connection.executeCounted(QStringLiteral("INSERT INTO T VALUES (1)")), FbError);

    // A second attachment sees the row only because each statement run on the connection committed
    // by itself.
    Connection other = attach();
    EXPECT_EQ(countRows(other, QStringLiteral("T")), 1);
    EXPECT_EQ(connection.executeCounted(QStringLiteral("UPDATE T SET ID = ID + 1")), 1);
    // The update is visible to other as ID 2 straight away, again with no explicit commit.
    EXPECT_EQ(other.select(QStringLiteral("SELECT ID FROM T")).first()[0].toInt(), 2);
    // Every transaction of its own has ended: detaching would fail otherwise.
    connection.detach();
}

TEST_F(FirebirdTest, PreparedStatementRunsManyTimesAndReturnsRows) {
    Connection connection = createDatabase();
    connection.execute(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10))"));
    connection.execute(QStringLiteral("CREATE SEQUENCE G"));

    Transaction first(connection);
    Statement insert(first, QStringLiteral("INSERT INTO T VALUES (NEXT VALUE FOR G, ?) RETURNING ID"));
    EXPECT_EQ(insert.parameterCount(), 1);
    EXPECT_FALSE(insert.returnsRows());
    EXPECT_EQ(insert.select(first, {QStringLiteral("a")}).first()[QStringLiteral("id")].toInt(), 1);
    EXPECT_EQ(insert.select(first, {QStringLiteral("b")}).first()[QStringLiteral("id")].toInt(), 2);
    first.commit();
    Transaction second(connection);
    EXPECT_EQ(insert.executeCounted(second, {QStringLiteral("c")}), 1);
    second.commit();

    Transaction reading(connection);
    Statement byName(reading, QStringLiteral("SELECT ID FROM T WHERE NAME = ?"));
    EXPECT_TRUE(byName.returnsRows());
    EXPECT_EQ(byName.select(reading, {QStringLiteral("c")}).first()[0].toInt(), 3);
    EXPECT_TRUE(byName.select(reading, {QStringLiteral("z")}).isEmpty());
}

TEST_F(FirebirdTest, CursorFetchesRowByRowUntilItsTransactionEnds) {
    Connection connection = createDatabase();
    connection.execute(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
    connection.execute(QStringLiteral("INSERT INTO T SELECT FIRST 5 RDB$RELATION_ID FROM RDB$RELATIONS"));

    Transaction transaction(connection);
    Cursor cursor = transaction.open(QStringLiteral("SELECT ID FROM T ORDER BY ID"));
    ASSERT_TRUE(cursor.next());
    const int first = cursor.row()[QStringLiteral("ID")].toInt();
    ASSERT_TRUE(cursor.next());
    EXPECT_GT(cursor.row()[0].toInt(), first);
    EXPECT_EQ(cursor.fetchAll().size(), 3) << "the rows not fetched yet";
    EXPECT_FALSE(cursor.isOpen());
    EXPECT_FALSE(cursor.next());

    Cursor interrupted = transaction.open(QStringLiteral("SELECT ID FROM T"));
    ASSERT_TRUE(interrupted.next());
    transaction.commit();
    EXPECT_FALSE(interrupted.isOpen());
    EXPECT_TRUE(expectFbError([&] { interrupted.next(); }).isClientError());
}

TEST_F(FirebirdTest, NothingStaysOpenOnTheServerAfterHandlesEnd) {
    Connection monitor = createDatabase();
    monitor.execute(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"));
    monitor.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
    monitor.execute(QStringLiteral("INSERT INTO T VALUES (2)"));

    // Three attaches with a wrong password each throw; the attachment count further down shows
    // they left nothing on the server.
    for (int i = 0; i < 3; ++i)
        EXPECT_THROW(Connection::attach(databaseString(), testsupport::kAppUser, QStringLiteral("wrong")),
                     FbError);
    Connection worker = attach();
    // CURRENT_CONNECTION gives the worker's attachment id, which is the parameter of every
    // monitoring count below.
    const qint64 workerId =
        worker.select(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).first()[0].toInt64();
    {
        // The block opens every kind of handle and leaves them all to end at the closing brace:
        // repeated selects, an insert that breaks the key, a text that does not prepare, a cursor
        // left after one fetch, and an explicit prepared statement.
        Transaction transaction(worker);
        for (int i = 0; i < 5; ++i)
            transaction.select(QStringLiteral("SELECT ID FROM T"));
        EXPECT_THROW(transaction.execute(QStringLiteral("INSERT INTO T VALUES (1)")), FbError);
        EXPECT_THROW(transaction.execute(QStringLiteral("SELECT FROM")), FbError);
        Cursor abandoned = transaction.open(QStringLiteral("SELECT ID FROM T"));
        abandoned.next();
        Statement prepared(transaction, QStringLiteral("SELECT ID FROM T WHERE ID = ?"));
        prepared.select(transaction, {1});
    }
    // A stand-alone select on the connection; its transaction and cached statement are what the
    // counts below expect to remain.
    worker.select(QStringLiteral("SELECT ID FROM T"));

    // Monitoring snapshots are taken once per transaction: each count gets
    // a transaction of its own.
    const auto count = [&](const QString& sql) {
        // Each call of count is a separate select on the monitor connection, so each call reads a
        // fresh monitoring snapshot.
        return monitor.select(sql, {workerId}).first()[0].toInt();
    };
    // The two attachments with a remote protocol are monitor and worker.
    EXPECT_EQ(monitor
                  .select(QStringLiteral(
                      "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PROTOCOL IS NOT NULL"))
                  .first()[0]
                  .toInt(),
              2)
        << "the failed attaches left no attachment";
    // What the worker keeps on purpose: the read-only transaction of its
    // stand-alone selects, and one prepared statement for each select text
    // that prepared (the cache's); nothing of the ended handles, the
    // explicit statement, the text that failed to prepare or the data
    // change run once.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = ?")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = ? "
                                   "AND MON$READ_ONLY = 1")),
              1);
    // The two statements are the select texts prepared on the worker: the CURRENT_CONNECTION query
    // and SELECT ID FROM T, which ran both inside the transaction and on its own. The explicit
    // WHERE ID = ? statement is not among them.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = ?")), 2);
    worker.detach();
    // Once the worker detaches, its attachment row is gone, so the count is zero.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?")), 0);
}

TEST_F(FirebirdTest, ReadOnlyTransactionRefusesWrites) {
    Connection connection = createDatabase();
    connection.execute(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
    // A transaction opened with Access::ReadOnly allows the select but refuses the insert with the
    // code checked below.
    Transaction transaction(connection, Transaction::Access::ReadOnly);
    EXPECT_EQ(transaction.select(QStringLiteral("SELECT COUNT(*) FROM T")).first()[0].toInt(), 0);
    EXPECT_TRUE(expectFbError([&] {
                    transaction.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
                }).hasCode(335544361));
}
