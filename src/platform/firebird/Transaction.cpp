/*
 * Gives Transaction its behaviour on top of a shared detail::TransactionState. Each public method
 * runs its work inside detail::guard and reaches the state through TransactionAccess::state, so a
 * default-constructed or moved-from Transaction fails with a client FbError instead of
 * dereferencing null. Statements run by text come from detail::cachedStatement on that state, and
 * startTransaction creates the state and records it on its attachment.
 */
#include "platform/firebird/Transaction.h"

#include "platform/firebird/Connection.h"
#include "platform/firebird/State.h"
#include "platform/firebird/Statement.h"

#include <algorithm>
#include <utility>

namespace platform::fb {

// Only an empty m_state is refused here; whether a held state is still active is left to the
// state's own methods.
detail::TransactionState& TransactionAccess::state(const Transaction& transaction) {
    if (!transaction.m_state)
        throw FbError::client(QStringLiteral("The transaction has already ended"));
    return *transaction.m_state;
}

Transaction::Transaction(Connection& connection, Access access) {
    detail::guard([&] {
        if (!connection.m_state)
            throw FbError::client(QStringLiteral("The connection to the database is closed"));
        m_state = detail::startTransaction(*connection.m_state, access == Access::ReadOnly);
    });
}

// Only a Transaction still holding state rolls back, so a moved-from one destroys silently.
Transaction::~Transaction() {
    if (m_state)
        m_state->rollbackQuietly();
}

Transaction::Transaction(Transaction&& other) noexcept : m_state(std::move(other.m_state)) {}

// The transaction this object held is rolled back before it takes the other's state.
Transaction& Transaction::operator=(Transaction&& other) noexcept {
    if (this != &other) {
        if (m_state)
            m_state->rollbackQuietly();
        m_state = std::move(other.m_state);
    }
    return *this;
}

bool Transaction::isActive() const {
    return m_state && m_state->active();
}

void Transaction::commit() {
    detail::guard([&] { TransactionAccess::state(*this).commit(); });
}

void Transaction::rollback() {
    detail::guard([&] { TransactionAccess::state(*this).rollback(); });
}

void Transaction::execute(const QString& sql, const Params& params) {
    detail::guard([&] {
        detail::TransactionState& state = TransactionAccess::state(*this);
        // Without parameters detail::runOnce gets the first chance; only when it returns false is
        // a cached prepared statement run.
        if (params.isEmpty() && detail::runOnce(state, sql))
            return;
        detail::run(*detail::cachedStatement(state, sql), state, params);
    });
}

qint64 Transaction::executeCounted(const QString& sql, const Params& params) {
    return detail::guard([&] {
        detail::TransactionState& state = TransactionAccess::state(*this);
        // Kept in a local so that affectedRows asks the very statement that was just run.
        const std::shared_ptr<detail::StatementState> statement = detail::cachedStatement(state, sql);
        detail::run(*statement, state, params);
        return detail::affectedRows(*statement);
    });
}

RowSet Transaction::select(const QString& sql, const Params& params) {
    return detail::guard([&] {
        detail::TransactionState& state = TransactionAccess::state(*this);
        return detail::selectRows(detail::cachedStatement(state, sql), state, params);
    });
}

Cursor Transaction::open(const QString& sql, const Params& params, BlobFetch blobs) {
    return detail::guard([&] {
        detail::TransactionState& state = TransactionAccess::state(*this);
        return Cursor(detail::openCursor(detail::cachedStatement(state, sql), state, params, blobs));
    });
}

} // namespace platform::fb

namespace platform::fb::detail {

// Read committed, record version and wait are fixed; only read or write access follows readOnly.
std::shared_ptr<TransactionState> startTransaction(AttachmentState& attachment, bool readOnly) {
    Firebird::IAttachment* handle = attachment.require();
    Status status;
    Disposable<Firebird::IXpbBuilder> tpb(
        util()->getXpbBuilder(status.throwing(), Firebird::IXpbBuilder::TPB, nullptr, 0));
    tpb->insertTag(status.throwing(), isc_tpb_read_committed);
    tpb->insertTag(status.throwing(), isc_tpb_rec_version);
    tpb->insertTag(status.throwing(), isc_tpb_wait);
    tpb->insertTag(status.throwing(), readOnly ? isc_tpb_read : isc_tpb_write);
    auto state = std::make_shared<TransactionState>();
    state->attachment = attachment.shared_from_this();
    countRoundTrip();
    state->transaction = handle->startTransaction(status.throwing(), tpb->getBufferLength(status.throwing()),
                                                  tpb->getBuffer(status.throwing()));
    // Expired entries are pruned on every start, so the attachment's list holds only transactions
    // that are still referenced.
    std::erase_if(attachment.transactions,
                  [](const std::weak_ptr<TransactionState>& weak) { return weak.expired(); });
    attachment.transactions.push_back(state);
    return state;
}

} // namespace platform::fb::detail
