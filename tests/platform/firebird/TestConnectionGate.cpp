#include "FirebirdTest.h"

#include "platform/SerialThread.h"
#include "platform/SqlConnection.h"

#include "support/TestServer.h"

#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <utility>

using namespace platform::fb;

// Statements handed to a thread of its own reach the server before any
// statement the connection's owner gives after them: the gate holds every
// use of the connection until that thread's work has ended. The work here
// starts late on purpose, so that a use slipping past the gate would run
// first and see the table empty.
TEST_F(FirebirdTest, TheGateHoldsTheNextUseUntilTheOtherThreadsStatementsHaveRun) {
    createDatabase().execute(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL)"));
    const QString count = QStringLiteral("SELECT COUNT(*) FROM T");
    struct Case {
        const char* use;
        std::function<qint64(platform::SqlConnection&)> run; // the rows it saw
    };
    const Case cases[] = {
        {"select",
         [&](platform::SqlConnection& c) {
             return c.select(count).first()[0].toInt64();
         }},
        {"execute",
         [&](platform::SqlConnection& c) {
             c.execute(QStringLiteral("UPDATE T SET ID = ID + 10"));
             return c.select(QStringLiteral("SELECT COUNT(*) FROM T WHERE ID > 10")).first()[0].toInt64();
         }},
        {"transaction",
         [&](platform::SqlConnection& c) {
             c.startTransaction();
             const qint64 seen = c.select(count).first()[0].toInt64();
             c.commit();
             return seen;
         }},
        {"close",
         [&](platform::SqlConnection& c) {
             c.close();
             return attach().select(count).first()[0].toInt64();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.use);
        attach().execute(QStringLiteral("DELETE FROM T"));
        platform::SqlConnection connection;
        connection.setParam(QStringLiteral("DataBase"), databaseString());
        connection.setParam(QStringLiteral("User_Name"), testsupport::kAppUser);
        connection.setParam(QStringLiteral("Password"), testsupport::kAppPassword);
        connection.open();
        platform::SerialThread other;
        connection.setGate([&other] {
            if (!other.isCurrent()) {
                other.wait();
            }
        });
        other.run([&connection] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            connection.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
        });
        EXPECT_EQ(c.run(connection), 1);
        connection.setGate(nullptr);
        connection.close();
    }
}

// A picture of rows fetched earlier is read from the attachment only when it
// is asked for, and that read waits at the gate as a statement does. The
// other thread's work here closes the connection, as its reconnect after a
// lost attachment would, and starts only once the read has reached the gate:
// a read that slipped past it would still find the attachment open and get
// the picture.
TEST_F(FirebirdTest, APictureOfFetchedRowsIsReadOnlyAfterTheOtherThreadsStatements) {
    Connection db = createDatabase();
    db.execute(QStringLiteral("CREATE TABLE F (P BLOB SUB_TYPE 0)"));
    db.execute(QStringLiteral("INSERT INTO F VALUES (?)"), {QByteArray("foto")});
    platform::SqlConnection connection;
    connection.setParam(QStringLiteral("DataBase"), databaseString());
    connection.setParam(QStringLiteral("User_Name"), testsupport::kAppUser);
    connection.setParam(QStringLiteral("Password"), testsupport::kAppPassword);
    const RowSet rows = connection.select(QStringLiteral("SELECT P FROM F"));
    EXPECT_EQ(rows.first()[0].toByteArray(), QByteArray("foto"));

    platform::SerialThread other;
    std::promise<void> gateMet;
    bool met = false;
    connection.setGate([&] {
        if (!other.isCurrent()) {
            if (!std::exchange(met, true)) {
                gateMet.set_value();
            }
            other.wait();
        }
    });
    other.run([&connection, started = gateMet.get_future().share()] {
        started.wait();
        connection.close();
    });
    const FbError error = expectFbError([&] { rows.first()[0].toByteArray(); });
    EXPECT_TRUE(error.message().contains(QStringLiteral("closed"))) << error.message().toStdString();
    connection.passGate(); // lets the work go when the read did not
    connection.setGate(nullptr);
}
