#pragma once

// Internal to the Firebird access layer: the shared state behind the public
// handles. A child holds its parent's state, so the interfaces it uses stay
// valid however the handles are destroyed; a parent that ends first (a
// detach, a commit) ends its children and marks itself ended, and a later
// use of a child gives a client FbError instead of touching a released
// interface.

#include "platform/firebird/Api.h"
#include "platform/firebird/Row.h"
#include "platform/firebird/Value.h"

#include <QByteArrayView>

#include <memory>
#include <vector>

class QIODevice;

namespace platform::fb::detail {

struct TransactionState;
struct CursorState;

struct AttachmentState {
    Firebird::IAttachment* attachment = nullptr;
    std::vector<std::weak_ptr<TransactionState>> transactions;

    AttachmentState() = default;
    AttachmentState(const AttachmentState&) = delete;
    AttachmentState& operator=(const AttachmentState&) = delete;
    ~AttachmentState() { detachQuietly(); }

    Firebird::IAttachment* require() const;
    // Rolls back what is still open, then detaches. The attachment is gone
    // afterwards even when the detach failed.
    void detach();
    void detachQuietly() noexcept;
};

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
    bool hasCursor = false;

    StatementState() = default;
    StatementState(const StatementState&) = delete;
    StatementState& operator=(const StatementState&) = delete;
    ~StatementState() { freeQuietly(); }

    Firebird::IStatement* require() const;
    void freeQuietly() noexcept;
};

struct CursorState {
    std::shared_ptr<StatementState> statement;
    std::shared_ptr<TransactionState> transaction;
    Firebird::IResultSet* resultSet = nullptr;
    std::vector<unsigned char> buffer;
    bool readBlobContent = true;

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
