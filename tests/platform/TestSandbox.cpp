#include "support/TempDir.h"
#include "support/TestServer.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>

#include <gtest/gtest.h>

using testsupport::PrivateSandbox;

namespace {

// Runs isql against a server and returns what it printed.
QString isql(const QString& database, const QString& user, const QString& password, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), user,
                                        QStringLiteral("-password"), password, database});
    p.write(sql.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

} // namespace

TEST(FirebirdSandbox, StartsOnItsOwnPortWithItsOwnPasswordAndStopsOnlyItself) {
    testsupport::TempDir dir;
    PrivateSandbox sandbox(dir.file(QStringLiteral("sb")), QStringLiteral("outrasenha"));
    ASSERT_TRUE(sandbox.start()) << sandbox.errorText().toStdString();
    const int port = sandbox.port();
    ASSERT_GT(port, 0);
    EXPECT_TRUE(sandbox.running());
    // A second start on a running sandbox does nothing and succeeds.
    EXPECT_TRUE(sandbox.start()) << sandbox.errorText().toStdString();

    const QString db = sandbox.databaseString(dir.file(QStringLiteral("a.fdb")));
    const QString created = isql(QString(), QStringLiteral("OPRKVR"), QStringLiteral("wobnul"),
                                 QStringLiteral("CREATE DATABASE '%1' USER 'OPRKVR' PASSWORD 'wobnul';\n"
                                                "SELECT 'ok:' || CURRENT_USER FROM RDB$DATABASE;\n")
                                     .arg(db));
    EXPECT_TRUE(created.contains(QStringLiteral("ok:OPRKVR"))) << created.toStdString();
    EXPECT_TRUE(isql(db, QStringLiteral("SYSDBA"), QStringLiteral("outrasenha"),
                     QStringLiteral("SELECT 'ok:' || CURRENT_USER FROM RDB$DATABASE;\n"))
                    .contains(QStringLiteral("ok:SYSDBA")));
    EXPECT_FALSE(isql(db, QStringLiteral("SYSDBA"), QStringLiteral("plumtrees"),
                      QStringLiteral("SELECT 'ok:' || CURRENT_USER FROM RDB$DATABASE;\n"))
                     .contains(QStringLiteral("ok:")));

    // Another sandbox on the same port is refused with a clear message.
    PrivateSandbox second(dir.file(QStringLiteral("sb2")), port);
    EXPECT_FALSE(second.start());
    EXPECT_TRUE(second.errorText().contains(QStringLiteral("already in use")))
        << second.errorText().toStdString();
    // Stopping the sandbox that never started leaves the running one alone.
    EXPECT_TRUE(second.stop());
    EXPECT_TRUE(sandbox.running());

    EXPECT_TRUE(sandbox.stop());
    EXPECT_FALSE(sandbox.running());
}

TEST(FirebirdSandbox, WaitsForAServerSlowToComeUpAndReportsOneThatDies) {
    // A server that becomes the server only after a while, as a child does
    // on a loaded machine, one that ends before it listens, and one whose
    // port another process took after the check (here a server it leaves
    // running beside it), which must not be taken for ours.
    struct Case {
        const char* script;
        bool starts;
        const char* error;
    };
    const Case cases[] = {
        {"sleep 2\nexec /usr/sbin/firebird \"$@\"\n", true, ""},
        {"sleep 1\nexit 1\n", false, "did not start listening"},
        {"/usr/sbin/firebird \"$@\" &\ntrap 'kill $!; exit 1' TERM\nwait\n", false, "already in use"},
    };
    const QByteArray savedServer = qgetenv("FB_SANDBOX_SERVER");
    const auto restore = qScopeGuard([&] {
        if (savedServer.isEmpty()) {
            qunsetenv("FB_SANDBOX_SERVER");
        } else {
            qputenv("FB_SANDBOX_SERVER", savedServer);
        }
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        testsupport::TempDir dir;
        const QString server = dir.file(QStringLiteral("server"));
        {
            QFile file(server);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("#!/bin/sh\n") + c.script);
        }
        QFile::setPermissions(server, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("FB_SANDBOX_SERVER", server.toLocal8Bit());

        PrivateSandbox sandbox(dir.file(QStringLiteral("sb")));
        EXPECT_EQ(sandbox.start(), c.starts) << sandbox.errorText().toStdString();
        if (!c.starts) {
            EXPECT_TRUE(sandbox.errorText().contains(QString::fromLatin1(c.error)))
                << sandbox.errorText().toStdString();
            EXPECT_FALSE(sandbox.running());
            continue;
        }
        EXPECT_TRUE(sandbox.running());
        EXPECT_TRUE(isql(QString(), QStringLiteral("OPRKVR"), QStringLiteral("wobnul"),
                         QStringLiteral("CREATE DATABASE '%1' USER 'OPRKVR' PASSWORD 'wobnul';\n"
                                        "SELECT 'ok:' || CURRENT_USER FROM RDB$DATABASE;\n")
                             .arg(sandbox.databaseString(dir.file(QStringLiteral("b.fdb")))))
                        .contains(QStringLiteral("ok:OPRKVR")));
        EXPECT_TRUE(sandbox.stop());
        EXPECT_FALSE(sandbox.running());
    }
}
