#include "support/TempDir.h"
#include "support/TestServer.h"

#include <QFile>
#include <QProcess>
#include <QThread>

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

// A process known by its pid and its start time (field 22 of
// /proc/<pid>/stat), so that a reused pid is never taken for it.
struct Process {
    QString pid;
    QByteArray started;
};

// Whether it still runs; a zombie has ended.
bool alive(const Process& process) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process.pid));
    if (process.pid.isEmpty() || !stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray text = stat.readAll();
    // The name in field 2 may hold blanks, so count after its ")".
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 && fields.at(0) != "Z" && fields.at(19) == process.started;
}

// The processes a fake server recorded in a file, a "pid start" line each,
// and, when the test ends, whatever happened in it, none of them running.
class Recorded {
public:
    explicit Recorded(QString file) : m_file(std::move(file)) {}
    ~Recorded() {
        for (const Process& process : all()) {
            if (alive(process)) {
                QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-KILL"), process.pid});
            }
        }
    }
    Recorded(const Recorded&) = delete;
    Recorded& operator=(const Recorded&) = delete;

    QList<Process> all() const {
        QList<Process> processes;
        QFile file(m_file);
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                const QList<QByteArray> fields = line.trimmed().split(' ');
                if (fields.size() == 2) {
                    processes.append({QString::fromLatin1(fields.at(0)), fields.at(1)});
                }
            }
        }
        return processes;
    }
    QStringList running() const {
        QStringList pids;
        for (const Process& process : all()) {
            if (alive(process)) {
                pids.append(process.pid);
            }
        }
        return pids;
    }

private:
    QString m_file;
};

// Sets an environment variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : m_name(name), m_saved(qgetenv(name)), m_wasSet(qEnvironmentVariableIsSet(name)) {
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
    ~ScopedVariable() {
        if (m_wasSet) {
            qputenv(m_name, m_saved);
        } else {
            qunsetenv(m_name);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    QByteArray m_saved;
    bool m_wasSet;
};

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

TEST(FirebirdSandbox, WaitsForAServerSlowToComeUpAndLeavesNothingRunningWhenItFails) {
    // A server that becomes the server only after a while, as a child does
    // on a loaded machine, one that ends before it listens, and one whose
    // port another process took after the check (here a server it leaves
    // running beside it), which must not be taken for ours. Then two that
    // do not end on TERM, as Firebird 3 does not when the TERM comes while
    // it is starting (its shutdown hangs and it goes on listening): one that
    // never listens, and one beside a server of its own. Whatever the start
    // spawned, directly or not, is gone when it returns, or when stop does.
    struct Case {
        const char* script;
        bool starts;
        const char* error;
        const char* startTimeout; // seconds, or the script's default
    };
    const Case cases[] = {
        {"sleep 2\nexec /usr/sbin/firebird \"$@\"\n", true, "", nullptr},
        {"sleep 1\nexit 1\n", false, "did not start listening", nullptr},
        {"/usr/sbin/firebird \"$@\" &\nrecord $!\ntrap 'kill $!; exit 1' TERM\nwait\n", false,
         "already in use", nullptr},
        {"trap '' TERM\nexec sleep 600\n", false, "did not start listening", "2"},
        {"trap '' TERM\n/usr/sbin/firebird \"$@\" &\nrecord $!\nwait\n", false, "already in use", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        testsupport::TempDir dir;
        const QString server = dir.file(QStringLiteral("server"));
        const QString recordFile = dir.file(QStringLiteral("spawned"));
        {
            QFile file(server);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n"
                       "record() { echo \"$1 $(cut -d' ' -f22 /proc/$1/stat)\" >> '" +
                       recordFile.toLocal8Bit() + "'; }\nrecord $$\n" + c.script);
        }
        QFile::setPermissions(server, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const ScopedVariable fakeServer("FB_SANDBOX_SERVER", server.toLocal8Bit());
        const ScopedVariable startTimeout("FB_SANDBOX_START_TIMEOUT", QByteArray(c.startTimeout));
        const Recorded spawned(recordFile);

        // One that fails fails on a port of its own, without trying others.
        PrivateSandbox sandbox =
            c.starts ? PrivateSandbox(dir.file(QStringLiteral("sb")))
                     : PrivateSandbox(dir.file(QStringLiteral("sb")), testsupport::freePort());
        EXPECT_EQ(sandbox.start(), c.starts) << sandbox.errorText().toStdString();
        if (!c.starts) {
            EXPECT_TRUE(sandbox.errorText().contains(QString::fromLatin1(c.error)))
                << sandbox.errorText().toStdString();
            EXPECT_FALSE(sandbox.running());
            EXPECT_FALSE(spawned.all().isEmpty());
            EXPECT_EQ(spawned.running(), QStringList());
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
        EXPECT_EQ(spawned.running(), QStringList());
    }
}

TEST(FirebirdSandbox, StopsItselfWhenItsOwnerEndsWithoutStoppingIt) {
    // As when a test crashes, or ctest kills it on its timeout: no
    // destructor runs, and the server was no child of the test's anyway.
    QProcess owner;
    owner.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(owner.waitForStarted());
    testsupport::TempDir dir;
    PrivateSandbox sandbox(dir.file(QStringLiteral("sb")));
    sandbox.setOwner(owner.processId());
    ASSERT_TRUE(sandbox.start()) << sandbox.errorText().toStdString();
    const auto recorded = [&](const QString& name) {
        QFile file(dir.file(QStringLiteral("sb/") + name));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    };
    const Process server{QString::fromLatin1(recorded(QStringLiteral("firebird.pid"))),
                         recorded(QStringLiteral("firebird.start"))};
    ASSERT_TRUE(alive(server));

    owner.kill();
    ASSERT_TRUE(owner.waitForFinished());
    for (int i = 0; i < 600 && alive(server); ++i) {
        QThread::msleep(50);
    }
    EXPECT_FALSE(alive(server));
    EXPECT_FALSE(sandbox.running());
}
