#include "SqlConnection.h"

namespace platform {

void SqlConnection::setParam(const QString& name, const QString& value) {
    m_params[name.toUpper()] = {name, value};
}

QString SqlConnection::param(const QString& name) const {
    const auto it = m_params.find(name.toUpper());
    return it == m_params.end() ? QString() : it->second.second;
}

void SqlConnection::open() {
    if (connected()) {
        return;
    }
    if (m_beforeConnect) {
        m_beforeConnect(*this);
    }
    m_connection =
        fb::Connection::attach(param(QStringLiteral("DataBase")), param(QStringLiteral("User_Name")),
                               param(QStringLiteral("Password")));
}

void SqlConnection::close() noexcept {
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
    ensureConnected();
    return m_connection;
}

bool SqlConnection::inTransaction() const {
    return m_transaction && m_transaction->isActive();
}

void SqlConnection::startTransaction() {
    ensureConnected();
    m_transaction.emplace(m_connection);
}

void SqlConnection::commit() {
    if (inTransaction()) {
        m_transaction->commit();
    }
    m_transaction.reset();
}

void SqlConnection::rollback() {
    if (inTransaction()) {
        m_transaction->rollback();
    }
    m_transaction.reset();
}

qint64 SqlConnection::execute(const QString& sql, const fb::Params& params) {
    ensureConnected();
    if (inTransaction()) {
        return m_transaction->execute(sql, params);
    }
    return m_connection.execute(sql, params);
}

fb::RowSet SqlConnection::select(const QString& sql, const fb::Params& params) {
    ensureConnected();
    if (inTransaction()) {
        return m_transaction->select(sql, params);
    }
    return m_connection.select(sql, params);
}

} // namespace platform
