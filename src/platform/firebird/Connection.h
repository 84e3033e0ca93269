#pragma once

#include "platform/firebird/Row.h"
#include "platform/firebird/Value.h"

#include <QString>

#include <functional>
#include <memory>

namespace platform::fb {

namespace detail {
struct AttachmentState;
}

// How long an attach or a creation waits for the server to answer. A server
// that takes the TCP connection but never answers (hung, or a firewall that
// holds the port) is given up after this, instead of after the client
// library's default of three minutes. The timeout covers the wait for the
// server's first answer; it does not shorten the system's own TCP connect
// to a host that never completes it.
inline constexpr int kConnectTimeoutSeconds = 15;

// An attachment to a Firebird 3 database through the object API, always
// with the WIN1252 connection character set and SQL dialect 3. Move-only;
// the destructor rolls back what is still open and detaches, and never
// throws.
//
// Database strings have the form "host/port:path" (or any form Firebird
// accepts); the string, the user name and the password travel as WIN1252
// bytes. A handle is used from one thread at a time.
class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Throws FbError (335544472 for a wrong user or password, 335544721
    // when the server cannot be reached, ...). A failed attach leaves
    // nothing open.
    static Connection attach(const QString& databaseString, const QString& user, const QString& password);
    // Creates the database file and stays attached to it.
    static Connection create(const QString& databaseString, const QString& user, const QString& password,
                             int pageSize = 16384, const QString& charset = QStringLiteral("WIN1252"));

    bool isConnected() const;
    // Rolls back every transaction still open on this connection, then
    // detaches. The connection is closed afterwards even when Firebird
    // reported an error, which is rethrown.
    void detach();

    // Statements that commit by themselves: each runs in a transaction of
    // its own that is committed when it succeeds and rolled back when not.
    void execute(const QString& sql, const Params& params = {});
    qint64 executeCounted(const QString& sql, const Params& params = {});
    // A select that stands alone runs in the connection's kept read-only,
    // read-committed transaction: it sees every row committed before it
    // starts, as a transaction of its own would. A statement that may write
    // (a procedure, RETURNING, a select for update, or one the kept
    // transaction refuses as an update) runs in its own transaction that
    // commits, and so does one that reads the monitoring tables (MON$),
    // whose snapshot is taken once per transaction.
    // In the kept transaction, binary blobs come deferred (see BlobFetch):
    // their content is read when asked for, while the connection lasts.
    RowSet select(const QString& sql, const Params& params = {});
    // Runs `before` each time a deferred blob of the rows select() gives
    // reads its content, before anything of the read reaches the
    // attachment: the one use of the attachment that comes after the call
    // that fetched the rows. Set it before the first select.
    void setBeforeLazyRead(std::function<void()> before);

private:
    friend class Transaction;
    explicit Connection(std::shared_ptr<detail::AttachmentState> state);

    std::shared_ptr<detail::AttachmentState> m_state;
};

} // namespace platform::fb
