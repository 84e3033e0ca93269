#include "SqlConnection.h"

#include "platform/firebird/FbError.h"

#include <array>

namespace platform {

namespace {

// Codes by which Firebird says the attachment itself is gone (the server
// stopped or restarted, the network dropped), as opposed to a statement
// that failed.
bool connectionLost(const fb::FbError& error) {
    constexpr std::array<qint64, 7> lost = {335544721, 335544726, 335544727, 335544741,
                                            335544648, 335544856, 335544528};
    for (const qint64 code : lost) {
        if (error.hasCode(code)) {
            return true;
        }
    }
    return false;
}

} // namespace

void SqlConnection::setParam(const QString& name, const QString& value) {
    passGate();
    m_params[name.toUpper()] = {name, value};
}

QString SqlConnection::param(const QString& name) const {
    passGate();
    const auto it = m_params.find(name.toUpper());
    return it == m_params.end() ? QString() : it->second.second;
}

void SqlConnection::open() {
    passGate();
    if (connected()) {
        return;
    }
    if (m_beforeConnect) {
        m_beforeConnect(*this);
    }
    m_connection =
        fb::Connection::attach(param(QStringLiteral("DataBase")), param(QStringLiteral("User_Name")),
                               param(QStringLiteral("Password")));
    m_connection.setBeforeLazyRead([gate = m_gate] { pass(*gate); });
}

void SqlConnection::close() noexcept {
    passGate();
    try {
        if (m_transaction && m_transaction->isActive()) {
            m_transaction->rollback();
        }
    } catch (...) {
        // The connection goes away in any case.
    }
    m_transaction.reset();
    try {
        if (m_connection.isConnected()) {
            m_connection.detach();
        }
    } catch (...) {
    }
    m_connection = fb::Connection();
}

void SqlConnection::ensureConnected() {
    if (!connected()) {
        open();
    }
}

fb::Connection& SqlConnection::connection() {
    passGate();
    ensureConnected();
    return m_connection;
}

bool SqlConnection::inTransaction() const {
    passGate();
    return m_transaction && m_transaction->isActive();
}

template <typename Start>
auto SqlConnection::startReconnecting(Start&& start) -> decltype(start()) {
    ensureConnected();
    try {
        return start();
    } catch (const fb::FbError& error) {
        if (!connectionLost(error)) {
            throw;
        }
    }
    // Nothing ran on the dead attachment yet: a new one serves.
    close();
    open();
    return start();
}

void SqlConnection::startTransaction() {
    passGate();
    startReconnecting([this] { m_transaction.emplace(m_connection); });
}

fb::Transaction SqlConnection::newTransaction(fb::Transaction::Access access) {
    passGate();
    return startReconnecting([this, access] { return fb::Transaction(m_connection, access); });
}

void SqlConnection::commit() {
    passGate();
    if (inTransaction()) {
        m_transaction->commit();
    }
    m_transaction.reset();
}

void SqlConnection::rollback() noexcept {
    passGate();
    try {
        if (inTransaction()) {
            m_transaction->rollback();
        }
    } catch (...) {
        // The transaction has ended either way: a failed rollback releases
        // it, and a lost attachment took it with it.
    }
    m_transaction.reset();
}

template <typename Run>
auto SqlConnection::withReconnect(Run&& run) -> decltype(run()) {
    ensureConnected();
    if (inTransaction()) {
        return run();
    }
    try {
        return run();
    } catch (const fb::FbError& error) {
        if (!connectionLost(error)) {
            throw;
        }
    }
    // A statement outside a transaction that met a dead attachment did not
    // commit anything; after a server restart it runs again on a new one,
    // so the program does not have to be restarted with the server.
    close();
    open();
    return run();
}

void SqlConnection::execute(const QString& sql, const fb::Params& params) {
    passGate();
    if (m_executeObserver) {
        m_executeObserver(sql);
    }
    withReconnect([&] {
        if (inTransaction()) {
            m_transaction->execute(sql, params);
        } else {
            m_connection.execute(sql, params);
        }
    });
}

fb::RowSet SqlConnection::select(const QString& sql, const fb::Params& params) {
    passGate();
    return withReconnect([&] {
        return inTransaction() ? m_transaction->select(sql, params) : m_connection.select(sql, params);
    });
}

} // namespace platform
