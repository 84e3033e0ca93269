#pragma once

#include "platform/firebird/Row.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Value.h"

#include <QString>

#include <memory>

namespace platform::fb {

class Connection;

namespace detail {
struct TransactionState;
}

// A transaction with read committed, record version, wait: it sees what
// other connections committed, waits for a record another transaction is
// changing. Move-only; one still active when destroyed is rolled back.
// Cursors opened in it are closed when it ends.
class Transaction {
public:
    enum class Access { ReadWrite, ReadOnly };

    Transaction() = default;
    explicit Transaction(Connection& connection, Access access = Access::ReadWrite);
    ~Transaction();
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&& other) noexcept;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isActive() const;
    // Each ends the transaction, also when Firebird reports an error (a
    // failed commit is rolled back before its error is rethrown).
    void commit();
    void rollback();

    // Prepare and run in one step. The statement is kept by its text on the
    // connection, so a text run again is not prepared again.
    void execute(const QString& sql, const Params& params = {});
    // As execute, answering the number of rows inserted, updated or deleted.
    qint64 executeCounted(const QString& sql, const Params& params = {});
    RowSet select(const QString& sql, const Params& params = {});
    Cursor open(const QString& sql, const Params& params = {}, BlobFetch blobs = BlobFetch::Content);

private:
    friend class Statement;
    friend struct TransactionAccess;
    std::shared_ptr<detail::TransactionState> m_state;
};

} // namespace platform::fb
