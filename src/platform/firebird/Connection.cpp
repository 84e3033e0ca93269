/*
 * Opens, holds and closes a Firebird attachment and runs stand-alone statements on it. A
 * Connection owns a shared AttachmentState: attach and create build a parameter block with
 * connectionBlock, open the attachment through the dispatcher provider and wrap the state. A move
 * hands the state over and leaves the source empty, and destruction or reassignment detaches
 * quietly. execute and executeCounted each open a Transaction on this connection and commit it
 * after the statement. select first tries the attachment's kept reading transaction and falls back
 * to a committed transaction of its own.
 */
#include "platform/firebird/Connection.h"

#include "platform/ShutdownSignals.h"
#include "platform/firebird/State.h"
#include "platform/firebird/Transaction.h"

#include <QScopeGuard>

#include <optional>
#include <utility>

namespace platform::fb {

namespace {

using detail::Counted;
using detail::Disposable;

// The DPB every attachment of the system uses: WIN1252 on the wire, SQL
// dialect 3 and the connect timeout; creation adds the page size and the
// default character set.
Disposable<Firebird::IXpbBuilder> connectionBlock(detail::Status& status, const QString& user,
                                                  const QString& password) {
    // Each builder call passes status.throwing(); attach and create add their own items to the
    // same block after it returns.
    Disposable<Firebird::IXpbBuilder> dpb(
        detail::util()->getXpbBuilder(status.throwing(), Firebird::IXpbBuilder::DPB, nullptr, 0));
    // The user name and password are converted with toWire before they are inserted, and the label
    // names the field in its error.
    dpb->insertString(status.throwing(), isc_dpb_user_name,
                      detail::toWire(user, QStringLiteral("The user name")).constData());
    dpb->insertString(status.throwing(), isc_dpb_password,
                      detail::toWire(password, QStringLiteral("The password")).constData());
    dpb->insertString(status.throwing(), isc_dpb_lc_ctype, "WIN1252");
    dpb->insertInt(status.throwing(), isc_dpb_sql_dialect, SQL_DIALECT_V6);
    dpb->insertInt(status.throwing(), isc_dpb_connect_timeout, kConnectTimeoutSeconds);
    return dpb;
}

} // namespace

// Private constructor, used by attach, create and the friend Transaction to wrap a ready state.
Connection::Connection(std::shared_ptr<detail::AttachmentState> state) : m_state(std::move(state)) {}

// A default-constructed or moved-from connection has a null m_state, so there is nothing to
// detach.
Connection::~Connection() {
    if (m_state)
        m_state->detachQuietly();
}

// other is left with a null state, so its destructor and detach() do nothing.
Connection::Connection(Connection&& other) noexcept : m_state(std::move(other.m_state)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    // The self-check matters: without it, self-assignment would detach the attachment and then
    // move the state onto itself.
    if (this != &other) {
        if (m_state)
            m_state->detachQuietly();
        m_state = std::move(other.m_state);
    }
    return *this;
}

// The connect timeout comes from the block connectionBlock builds.
Connection Connection::attach(const QString& databaseString, const QString& user, const QString& password) {
    // The client library installs its own signal handlers at its first
    // attach, whatever the outcome.
    const auto keep = qScopeGuard([] { keepShutdownHandlers(); });
    // If any step throws, state is dropped before a Connection is built, so no Connection is
    // returned.
    return detail::guard([&] {
        const QByteArray database = detail::toWire(databaseString, QStringLiteral("The database string"));
        detail::Status status;
        Disposable<Firebird::IXpbBuilder> dpb = connectionBlock(status, user, password);
        Counted<Firebird::IProvider> provider(detail::master()->getDispatcher());
        auto state = std::make_shared<detail::AttachmentState>();
        // The round trip is counted before the call, so a failed attach is counted as well.
        detail::countRoundTrip();
        state->attachment = provider->attachDatabase(status.throwing(), database.constData(),
                                                     dpb->getBufferLength(status.throwing()),
                                                     dpb->getBuffer(status.throwing()));
        return Connection(std::move(state));
    });
}

// Same steps as attach, with the page size and the database's default character set added to the
// shared block and createDatabase in place of attachDatabase.
Connection Connection::create(const QString& databaseString, const QString& user, const QString& password,
                              int pageSize, const QString& charset) {
    // As in attach, keepShutdownHandlers runs on every exit, including a throw.
    const auto keep = qScopeGuard([] { keepShutdownHandlers(); });
    return detail::guard([&] {
        const QByteArray database = detail::toWire(databaseString, QStringLiteral("The database string"));
        // The character set name is converted before anything is opened, so an unconvertible name
        // fails before the server is contacted.
        const QByteArray charsetName = detail::toWire(charset, QStringLiteral("The character set name"));
        detail::Status status;
        Disposable<Firebird::IXpbBuilder> dpb = connectionBlock(status, user, password);
        dpb->insertInt(status.throwing(), isc_dpb_page_size, pageSize);
        dpb->insertString(status.throwing(), isc_dpb_set_db_charset, charsetName.constData());
        Counted<Firebird::IProvider> provider(detail::master()->getDispatcher());
        auto state = std::make_shared<detail::AttachmentState>();
        detail::countRoundTrip();
        state->attachment = provider->createDatabase(status.throwing(), database.constData(),
                                                     dpb->getBufferLength(status.throwing()),
                                                     dpb->getBuffer(status.throwing()));
        return Connection(std::move(state));
    });
}

// False for an empty connection, and also when the state holds no attachment.
bool Connection::isConnected() const {
    return m_state && m_state->attachment;
}

// Does nothing on an empty connection.
void Connection::detach() {
    if (m_state)
        m_state->detach();
}

void Connection::execute(const QString& sql, const Params& params) {
    // If execute throws, commit is skipped and the exception leaves with the Transaction still
    // uncommitted.
    Transaction transaction(*this);
    transaction.execute(sql, params);
    transaction.commit();
}

qint64 Connection::executeCounted(const QString& sql, const Params& params) {
    Transaction transaction(*this);
    // The count is read before the commit and returned only if the commit succeeds.
    const qint64 affected = transaction.executeCounted(sql, params);
    transaction.commit();
    return affected;
}

// Ignored on an empty connection. The stored function sits in the shared state, where
// DeferredBlob::read looks it up at each read.
void Connection::setBeforeLazyRead(std::function<void()> before) {
    if (m_state) {
        m_state->beforeLazyRead = std::move(before);
    }
}

// Three outcomes: rows from the kept transaction are returned; an empty optional (a MON$ query or
// a statement that is not a select, such as EXECUTE PROCEDURE) falls through to a transaction of
// its own; an FbError falls through only when it carries isc_read_only_trans and a statement was
// already obtained. Any other error is rethrown.
RowSet Connection::select(const QString& sql, const Params& params) {
    // Declared outside the lambda so the catch can tell whether the error came after the statement
    // was prepared.
    std::shared_ptr<detail::StatementState> statement;
    // The monitoring tables show a snapshot taken once per transaction: in
    // the kept transaction they would never change.
    const bool monitoring = sql.contains(QLatin1String("MON$"), Qt::CaseInsensitive);
    try {
        std::optional<RowSet> rows = detail::guard([&] {
            // statement is still null here, so the catch below rethrows this client error.
            if (!m_state)
                throw FbError::client(QStringLiteral("The connection to the database is closed"));
            if (monitoring)
                return std::optional<RowSet>();
            detail::TransactionState& reading = m_state->readingTransaction();
            // The statement is looked up for the reading transaction and this exact SQL text.
            statement = detail::cachedStatement(reading, sql);
            if (statement->type != isc_info_sql_stmt_select)
                return std::optional<RowSet>();
            // Deferred fetch: binary blobs become values that read their content later through the
            // same transaction.
            return std::optional<RowSet>(detail::selectRows(statement, reading, params, BlobFetch::Deferred));
        });
        if (rows)
            return std::move(*rows);
    } catch (const FbError& error) {
        if (!statement || !error.hasCode(isc_read_only_trans))
            throw;
    }
    // Fallback path: the rows are returned only after the commit succeeds.
    Transaction transaction(*this);
    RowSet rows = transaction.select(sql, params);
    transaction.commit();
    return rows;
}

} // namespace platform::fb
