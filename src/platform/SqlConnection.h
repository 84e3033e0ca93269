#pragma once

#include "platform/firebird/Connection.h"
#include "platform/firebird/Transaction.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace platform {

// A database connection that, like the desktop platform's connection
// component, rebuilds its parameters in a before-connect handler every time
// it connects, connects by itself at the first statement that needs it, and
// runs each statement either in the transaction the caller started on it or
// in one of its own that commits at once.
class SqlConnection {
public:
    using BeforeConnect = std::function<void(SqlConnection&)>;

    SqlConnection() = default;
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    void setBeforeConnect(BeforeConnect handler) { m_beforeConnect = std::move(handler); }
    // Called first by every member below that touches the attachment or its
    // parameters, and by the rows select() gave before a picture of theirs
    // (a deferred blob) is read from the attachment. A caller that hands
    // statements of this connection to a thread of its own sets a gate that
    // waits for them, so that the statements reach the server in the order
    // the program gives them and no other thread touches the attachment
    // while they run (they may reconnect it); the gate returns at once when
    // the calling thread is that other thread. Set and cleared only while no
    // such thread uses the connection. The gate does not throw: that work
    // reports its own outcome, and close() and rollback(), which never
    // throw, pass it too.
    void setGate(std::function<void()> gate) { *m_gate = std::move(gate); }
    // Waits as a statement would, for a caller about to show the operator
    // something that must come after that work.
    void passGate() const noexcept { pass(*m_gate); }
    // Sees the text of every statement given to execute(), before it runs:
    // how tests and benchmarks count what a routine sends to the server.
    void setExecuteObserver(std::function<void(const QString&)> observer) {
        m_executeObserver = std::move(observer);
    }

    // Parameter names match without regard to case ("DataBase" replaces
    // "Database"). Those read at connect: DataBase, User_Name, Password.
    void setParam(const QString& name, const QString& value);
    QString param(const QString& name) const;
    // The client library the configuration names. The system's own client
    // library is linked in and always serves; the name is kept for display.
    void setVendorLib(const QString& path) { m_vendorLib = path; }
    const QString& vendorLib() const { return m_vendorLib; }

    bool connected() const {
        passGate();
        return m_connection.isConnected();
    }
    // Runs the before-connect handler, then attaches. Throws what either throws.
    void open();
    // Rolls back an open transaction and detaches; never throws.
    void close() noexcept;

    // Transaction control, for callers that group statements.
    bool inTransaction() const;
    void startTransaction();
    // A transaction of the caller's own beside the active one, for a walk
    // that reads while the active one commits row by row. Like
    // startTransaction, it connects first, and connects again when the
    // attachment was lost (the server restarted, an administrator ended it).
    fb::Transaction newTransaction(fb::Transaction::Access access = fb::Transaction::Access::ReadWrite);
    void commit();
    // Ends the transaction without its changes; never throws. Callers roll
    // back in guards and error branches, where the attachment may already be
    // gone (the server stopped, an administrator ended it): the server then
    // undid the work itself, and the caller's own error says what happened.
    void rollback() noexcept;

    // Connects first when needed; outside a transaction the statement
    // commits by itself.
    void execute(const QString& sql, const fb::Params& params = {});
    fb::RowSet select(const QString& sql, const fb::Params& params = {});

    // The active transaction (started here or by a caller), or a new one
    // that the caller owns when none is active.
    fb::Transaction* activeTransaction() {
        passGate();
        return m_transaction ? &*m_transaction : nullptr;
    }
    fb::Connection& connection();

private:
    void ensureConnected();
    template <typename Run>
    auto withReconnect(Run&& run) -> decltype(run());
    template <typename Start>
    auto startReconnecting(Start&& start) -> decltype(start());

    static void pass(const std::function<void()>& gate) noexcept {
        if (gate) {
            gate();
        }
    }

    BeforeConnect m_beforeConnect;
    // Shared with the attachment's rows, which may outlive the connection.
    std::shared_ptr<std::function<void()>> m_gate = std::make_shared<std::function<void()>>();
    std::function<void(const QString&)> m_executeObserver;
    std::map<QString, std::pair<QString, QString>> m_params; // upper-cased name -> (name, value)
    QString m_vendorLib;
    fb::Connection m_connection;
    std::optional<fb::Transaction> m_transaction;
};

} // namespace platform
