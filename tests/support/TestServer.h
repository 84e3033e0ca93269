#pragma once

#include <QString>
#include <QTcpServer>

namespace testsupport {

inline const QString kSysdbaUser = QStringLiteral("SYSDBA");
inline const QString kSysdbaPassword = QStringLiteral("plumtrees");
inline const QString kAppUser = QStringLiteral("OPRKVR");
inline const QString kAppPassword = QStringLiteral("wobnul");

// Port of the shared sandbox of this test run: CARGA_FB_PORT when the
// caller runs one, else the port the ctest fixture starts it on.
int sandboxPort();

// "localhost/<port>:<path>" for a database file on the shared sandbox.
QString databaseString(const QString& path, int port = sandboxPort());

// A port on 127.0.0.1 that nothing listens on right now.
int freePort();

// A server on 127.0.0.1 that takes every connection and never says a word:
// a hung database server, or a firewall that holds the port. The system
// completes the connections for it, so it needs no event loop.
class SilentServer {
public:
    SilentServer() { m_server.listen(QHostAddress::LocalHost, 0); }
    int port() const { return m_server.serverPort(); }
    bool listening() const { return m_server.isListening(); }
    // How many connections it has been offered so far, closed ones included.
    int connectionsTaken() {
        while (m_server.waitForNewConnection(0)) {
        }
        while (m_server.nextPendingConnection() != nullptr) {
            ++m_taken;
        }
        return m_taken;
    }

private:
    QTcpServer m_server;
    int m_taken = 0;
};

// Path of a file of the source tree (CARGA_SOURCE_DIR, set by ctest).
QString sourcePath(const QString& relative);

// A Firebird server of the test's own, for tests that stop or kill the
// server or need other logins. Never touches the shared sandbox. It owns
// what it starts: its destructor stops the sandbox, and should the test
// never get there (a crash, or ctest ending it on its timeout), the sandbox
// stops itself once its owner, this process unless told otherwise, is gone.
class PrivateSandbox {
public:
    PrivateSandbox(QString dir, int port, QString sysdbaPassword = kSysdbaPassword);
    // On a free port of its own choosing, kept from the first start on: a
    // port found free may be taken by another server before ours binds it,
    // so the first start tries other ports.
    explicit PrivateSandbox(QString dir, QString sysdbaPassword = kSysdbaPassword);
    ~PrivateSandbox();
    PrivateSandbox(const PrivateSandbox&) = delete;
    PrivateSandbox& operator=(const PrivateSandbox&) = delete;

    bool start(); // false (with the script's message in errorText) when it failed
    bool stop();
    bool kill(); // SIGKILL, as a crash would
    // The process whose end stops the sandbox, from the next start on.
    void setOwner(qint64 pid) { m_owner = pid; }
    bool running() const;
    int port() const { return m_port; }
    QString databaseString(const QString& path) const { return testsupport::databaseString(path, m_port); }
    QString errorText() const { return m_error; }

private:
    bool run(const QString& action) const;
    QString m_dir;
    int m_port;
    bool m_portChosen; // fixed by the caller or by a first start
    QString m_password;
    qint64 m_owner;
    mutable QString m_error;
};

} // namespace testsupport
