/*
 * Finds the shared sandbox and files of the source tree, and runs scripts/firebird-sandbox as a
 * child process for each PrivateSandbox action. The folder and port go to the script as arguments;
 * the password and the owner's pid go through the environment. Every run overwrites m_error with
 * the script's standard error, and start reads it to decide whether another port is worth trying.
 */
#include "TestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>

namespace testsupport {

int sandboxPort() {
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("CARGA_FB_PORT", &ok);
    // An unset or non-numeric value leaves ok false, and the build's CARGA_TEST_FB_PORT is used
    // instead.
    return ok ? port : CARGA_TEST_FB_PORT;
}

QString databaseString(const QString& path, int port) {
    // Port 3050 and /tmp/a.fdb give localhost/3050:/tmp/a.fdb; on Windows the path gets
    // backslashes.
    return QStringLiteral("localhost/%1:%2").arg(port).arg(QDir::toNativeSeparators(path));
}

int freePort() {
    QTcpServer server;
    // Port 0 lets the system pick one. The listener closes on return, so the port is only known to
    // be free at that moment. A result of 0 means listening failed.
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        return 0;
    }
    return server.serverPort();
}

QString sourcePath(const QString& relative) {
    QString root = qEnvironmentVariable("CARGA_SOURCE_DIR");
    if (root.isEmpty()) {
        root = QStringLiteral(".");
    }
    return QDir(root).filePath(relative);
}

PrivateSandbox::PrivateSandbox(QString dir, int port, QString sysdbaPassword)
    : m_dir(std::move(dir)), m_port(port), m_portChosen(true), m_password(std::move(sysdbaPassword)),
      m_owner(QCoreApplication::applicationPid()) {}

PrivateSandbox::PrivateSandbox(QString dir, QString sysdbaPassword)
    : m_dir(std::move(dir)), m_port(0), m_portChosen(false), m_password(std::move(sysdbaPassword)),
      m_owner(QCoreApplication::applicationPid()) {}

PrivateSandbox::~PrivateSandbox() {
    // Also when the server is gone already: stop ends whatever else the
    // sandbox started.
    stop();
}

bool PrivateSandbox::run(const QString& action) const {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FB_SANDBOX_SYSDBA_PASSWORD"), m_password);
    env.insert(QStringLiteral("FB_SANDBOX_OWNER"), QString::number(m_owner));
    process.setProcessEnvironment(env);
    process.start(sourcePath(QStringLiteral("scripts/firebird-sandbox")),
                  {action, m_dir, QString::number(m_port)});
    // The script itself gives a starting server two minutes.
    if (!process.waitForFinished(180000)) {
        m_error = QStringLiteral("firebird-sandbox %1 did not finish").arg(action);
        // TERM lets the script end the server it was starting; KILL would
        // leave it behind.
        process.terminate();
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
        }
        return false;
    }
    m_error = QString::fromLocal8Bit(process.readAllStandardError());
    // A crash or any nonzero exit code counts as failure.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool PrivateSandbox::start() {
    if (m_portChosen) {
        return run(QStringLiteral("start"));
    }
    // Tries up to five fresh ports, and retries only when the script reports the port already in
    // use. After a failure m_portChosen stays false, so the next start picks a port again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freePort();
        if (run(QStringLiteral("start"))) {
            m_portChosen = true;
            return true;
        }
        if (!m_error.contains(QStringLiteral("already in use"))) {
            return false;
        }
    }
    return false;
}
bool PrivateSandbox::stop() {
    return run(QStringLiteral("stop"));
}
bool PrivateSandbox::running() const {
    return run(QStringLiteral("status"));
}

bool PrivateSandbox::kill() {
    QFile pidFile(QDir(m_dir).filePath(QStringLiteral("firebird.pid")));
    if (!pidFile.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QString pid = QString::fromLatin1(pidFile.readAll()).trimmed();
    // Runs an external kill -9; returns false when the pid file cannot be opened or kill exits
    // nonzero.
    return QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-9"), pid}) == 0;
}

} // namespace testsupport
