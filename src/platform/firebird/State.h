#pragma once

// Internal to the Firebird access layer: the shared state behind the public
// handles. A child holds its parent's state, so the interfaces it uses stay
// valid however the handles are destroyed; a parent that ends first (a
// detach, a commit) ends its children and marks itself ended, and a later
// use of a child gives a client FbError instead of touching a released
// interface.

#include "platform/firebird/Api.h"
#include "platform/firebird/Row.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Value.h"

#include <QByteArrayView>

#include <functional>
#include <list>
#include <memory>
#include <vector>

class QIODevice;

namespace platform::fb::detail {

struct TransactionState;
struct StatementState;
struct CursorState;

// The statements an attachment prepared, by their WIN1252 text, so that a
// text run again is not prepared again. Texts that carry literal values are
// seldom repeated, so the cache is bounded and the least recently used
// statement goes first. A statement with an open cursor is not handed out
// twice.
class StatementCache {
public:
    static constexpr std::size_t kCapacity = 64;

    std::shared_ptr<StatementState> find(const QByteArray& text);
    void keep(const QByteArray& text, std::shared_ptr<StatementState> statement);
    // Frees every statement; cached statements also hold locks on the
    // objects they use, which a change of the schema must not meet.
    void clear() noexcept;
    std::size_t size() const { return m_entries.size(); }

private:
    std::list<std::pair<QByteArray, std::shared_ptr<StatementState>>> m_entries; // most recent first
};

struct AttachmentState : std::enable_shared_from_this<AttachmentState> {
    Firebird::IAttachment* attachment = nullptr;
    std::vector<std::weak_ptr<TransactionState>> transactions;
    StatementCache statements;
    // The read-only, read-committed transaction that stand-alone selects
    // share: it sees every committed row, holds back no garbage collection
    // and saves each select a start and a commit. It ends with the
    // attachment.
    std::shared_ptr<TransactionState> reading;
    // Called on the reading thread before a deferred blob of this
    // attachment's rows reads its content (see Connection::setBeforeLazyRead).
    std::function<void()> beforeLazyRead;

    AttachmentState() = default;
    AttachmentState(const AttachmentState&) = delete;
    AttachmentState& operator=(const AttachmentState&) = delete;
    ~AttachmentState() { detachQuietly(); }

    Firebird::IAttachment* require() const;
    // The kept reading transaction, started when none is active.
    TransactionState& readingTransaction();
    // Rolls back what is still open, frees the cached statements, then
    // detaches. The attachment is gone afterwards even when the detach
    // failed.
    void detach();
    void detachQuietly() noexcept;
};

// A transaction with read committed, record version, wait.
std::shared_ptr<TransactionState> startTransaction(AttachmentState& attachment, bool readOnly);

struct TransactionState : std::enable_shared_from_this<TransactionState> {
    std::shared_ptr<AttachmentState> attachment;
    Firebird::ITransaction* transaction = nullptr;
    std::vector<std::weak_ptr<CursorState>> cursors;

    TransactionState() = default;
    TransactionState(const TransactionState&) = delete;
    TransactionState& operator=(const TransactionState&) = delete;
    ~TransactionState() { rollbackQuietly(); }

    bool active() const { return transaction != nullptr; }
    Firebird::ITransaction* require() const;
    void commit();
    void rollback();
    void rollbackQuietly() noexcept;
    void closeCursors() noexcept;
};

// Where each column lies in a row buffer.
struct Field {
    unsigned offset = 0;
    unsigned nullOffset = 0;
    unsigned sqlType = 0;
    int subType = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned charset = 0;
};

struct StatementState {
    std::shared_ptr<AttachmentState> attachment;
    Firebird::IStatement* statement = nullptr;
    Counted<Firebird::IMessageMetadata> input;
    Counted<Firebird::IMessageMetadata> output;
    std::shared_ptr<const Columns> columns;
    std::vector<Field> fields;
    unsigned outputLength = 0;
    unsigned inputCount = 0;
    unsigned type = 0; // isc_info_sql_stmt_*
    bool hasCursor = false;
    std::weak_ptr<CursorState> cursor; // the last one opened

    StatementState() = default;
    StatementState(const StatementState&) = delete;
    StatementState& operator=(const StatementState&) = delete;
    ~StatementState() { freeQuietly(); }

    Firebird::IStatement* require() const;
    // A cursor of this statement is still open: it cannot run again now.
    bool busy() const;
    void freeQuietly() noexcept;
};

// Prepares sql within the transaction, a statement of its own.
std::shared_ptr<StatementState> prepare(TransactionState& transaction, const QString& sql);
// The attachment's cached statement of that text, prepared when there is
// none free. Schema statements are not kept, and running one empties the
// cache first.
std::shared_ptr<StatementState> cachedStatement(TransactionState& transaction, const QString& sql);

// Runs a data-changing statement without parameters whose text the
// attachment holds no prepared statement for, prepared and executed by the
// server in one exchange and not kept: such texts carry their values as
// literals and are seldom seen again. False, with nothing sent, for any
// other statement.
bool runOnce(TransactionState& transaction, const QString& sql);
// Runs a statement that gives no cursor; the affected-row count is asked of
// the server only by affectedRows().
void run(StatementState& statement, TransactionState& transaction, const Params& params);
qint64 affectedRows(StatementState& statement);
// Every row of a select (or the single row of RETURNING or EXECUTE
// PROCEDURE), with blob contents.
RowSet selectRows(const std::shared_ptr<StatementState>& statement, TransactionState& transaction,
                  const Params& params, BlobFetch blobs = BlobFetch::Content);
// The next row into row; false, with the cursor closed, after the last one.
bool fetch(CursorState& cursor, Row& row);
std::shared_ptr<CursorState> openCursor(const std::shared_ptr<StatementState>& statement,
                                        TransactionState& transaction, const Params& params, BlobFetch blobs);

struct CursorState {
    std::shared_ptr<StatementState> statement;
    std::shared_ptr<TransactionState> transaction;
    Firebird::IResultSet* resultSet = nullptr;
    std::vector<unsigned char> buffer;
    BlobFetch blobs = BlobFetch::Content;

    CursorState() = default;
    CursorState(const CursorState&) = delete;
    CursorState& operator=(const CursorState&) = delete;
    ~CursorState() { closeQuietly(resultSet); }
};

// Blobs, always within one call: created, written and closed, or opened,
// read and closed. Segments never exceed 65,535 bytes: the wire keeps a
// segment's length in 16 bits and a 65,536-byte one arrives empty.
inline constexpr qsizetype kMaxSegment = 65535;

BlobId writeBlob(TransactionState& transaction, QByteArrayView content);
BlobId writeBlob(TransactionState& transaction, QIODevice& source);
QByteArray readBlob(TransactionState& transaction, BlobId id);
void readBlob(TransactionState& transaction, BlobId id, QIODevice& target);

ISC_QUAD toQuad(BlobId id);
BlobId fromQuad(const ISC_QUAD& quad);

} // namespace platform::fb::detail

namespace platform::fb {

class Transaction;

// The state behind a Transaction handle; a client FbError when the handle
// holds none (default-constructed or moved from).
struct TransactionAccess {
    static detail::TransactionState& state(const Transaction& transaction);
};

} // namespace platform::fb
