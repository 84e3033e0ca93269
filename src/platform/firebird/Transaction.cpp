#include "platform/firebird/Transaction.h"

#include "platform/firebird/Connection.h"
#include "platform/firebird/State.h"
#include "platform/firebird/Statement.h"

#include <algorithm>
#include <utility>

namespace platform::fb {

detail::TransactionState& TransactionAccess::state(const Transaction& transaction) {
    if (!transaction.m_state)
        throw FbError::client(QStringLiteral("The transaction has already ended"));
    return *transaction.m_state;
}

Transaction::Transaction(Connection& connection, Access access) {
    detail::guard([&] {
        if (!connection.m_state)
            throw FbError::client(QStringLiteral("The connection to the database is closed"));
        Firebird::IAttachment* attachment = connection.m_state->require();
        detail::Status status;
        detail::Disposable<Firebird::IXpbBuilder> tpb(
            detail::util()->getXpbBuilder(status.throwing(), Firebird::IXpbBuilder::TPB, nullptr, 0));
        tpb->insertTag(status.throwing(), isc_tpb_read_committed);
        tpb->insertTag(status.throwing(), isc_tpb_rec_version);
        tpb->insertTag(status.throwing(), isc_tpb_wait);
        tpb->insertTag(status.throwing(), access == Access::ReadOnly ? isc_tpb_read : isc_tpb_write);
        auto state = std::make_shared<detail::TransactionState>();
        state->attachment = connection.m_state;
        detail::countRoundTrip();
        state->transaction = attachment->startTransaction(
            status.throwing(), tpb->getBufferLength(status.throwing()), tpb->getBuffer(status.throwing()));
        auto& open = connection.m_state->transactions;
        std::erase_if(open,
                      [](const std::weak_ptr<detail::TransactionState>& weak) { return weak.expired(); });
        open.push_back(state);
        m_state = std::move(state);
    });
}

Transaction::~Transaction() {
    if (m_state)
        m_state->rollbackQuietly();
}

Transaction::Transaction(Transaction&& other) noexcept : m_state(std::move(other.m_state)) {}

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

qint64 Transaction::execute(const QString& sql, const Params& params) {
    Statement statement(*this, sql);
    return statement.execute(*this, params);
}

RowSet Transaction::select(const QString& sql, const Params& params) {
    Statement statement(*this, sql);
    return statement.select(*this, params);
}

Cursor Transaction::open(const QString& sql, const Params& params, BlobFetch blobs) {
    // The cursor keeps the statement's state alive after the handle goes.
    Statement statement(*this, sql);
    return statement.open(*this, params, blobs);
}

} // namespace platform::fb
