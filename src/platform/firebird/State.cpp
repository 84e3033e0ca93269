/*
 * Keeps the Firebird attachment, transaction and statement interfaces inside shared state, and
 * moves blob content in and out in segments of at most kMaxSegment bytes. A parent that ends first
 * ends what hangs off it: detach rolls back live transactions and drops the reading transaction
 * and the cached statements, and commit or rollback closes the transaction's cursors before the
 * server call. Each ending step clears the interface pointer, so a later require() throws instead
 * of calling through it. Blob handles end themselves on scope exit, and a blob left half-written
 * is cancelled.
 */
#include "platform/firebird/State.h"

#include <QIODevice>

#include <algorithm>
#include <utility>

namespace platform::fb::detail {

namespace {

// Turns the quiet status's error into an FbError; it is used after a failed end has already
// released its interface.
[[noreturn]] void throwQuiet(Status& status) {
    throw errorFromStatus(status.quiet());
}

// A blob open for one call. One that is abandoned half-written is cancelled,
// so no partial content can be referenced later.
class BlobHandle {
public:
    BlobHandle(Firebird::IBlob* blob, bool writing) : m_blob(blob), m_writing(writing) {}
    BlobHandle(const BlobHandle&) = delete;
    BlobHandle& operator=(const BlobHandle&) = delete;
    // Runs when a call leaves without close(), as on an exception. A writing blob is cancelled and
    // a reading one closed; when that call fails, the interface is released here.
    ~BlobHandle() {
        if (!m_blob)
            return;
        Status status;
        countRoundTrip();
        if (m_writing)
            m_blob->cancel(status.quiet());
        else
            m_blob->close(status.quiet());
        if (status.quietFailed())
            m_blob->release();
    }

    Firebird::IBlob* operator->() const { return m_blob; }

    void close() {
        // m_blob is cleared before the call, so the destructor does nothing even when the close
        // throws.
        Firebird::IBlob* blob = std::exchange(m_blob, nullptr);
        Status status;
        countRoundTrip();
        blob->close(status.quiet());
        if (status.quietFailed()) {
            blob->release();
            throwQuiet(status);
        }
    }

    // The whole length as the blob's header tells it; 0 when unknown.
    qsizetype totalLength() {
        // The answer is a tag byte, a two-byte little-endian length, and then that many
        // little-endian value bytes. A failed call or an unexpected tag gives 0.
        const unsigned char items[] = {isc_info_blob_total_length};
        unsigned char answer[32] = {};
        Status status;
        countRoundTrip();
        m_blob->getInfo(status.quiet(), sizeof items, items, sizeof answer, answer);
        if (status.quietFailed() || answer[0] != isc_info_blob_total_length)
            return 0;
        // The length is capped at 8 bytes, so the value fits in quint64 and reads stay inside
        // answer (3 + 8 < 32). Example: the bytes tag, 4, 0, 0x10, 0x27, 0, 0 give size 4 and
        // length 0x2710 = 10,000.
        const unsigned size = std::min(8u, static_cast<unsigned>(answer[1] | (answer[2] << 8)));
        quint64 length = 0;
        for (unsigned i = 0; i < size; ++i)
            length |= static_cast<quint64>(answer[3 + i]) << (8 * i);
        return static_cast<qsizetype>(length);
    }

private:
    Firebird::IBlob* m_blob;
    bool m_writing;
};

// An empty piece of a segment that goes on would repeat forever; it is what
// a buffer length the wire cannot carry produces.
void requireProgress(int result, unsigned size) {
    if (result == Firebird::IStatus::RESULT_SEGMENT && size == 0)
        throw FbError::client(QStringLiteral("Reading a blob made no progress"));
}

// The server writes the new blob's id into id; writeBlob returns it once the blob is closed.
BlobHandle createBlob(TransactionState& transaction, ISC_QUAD& id) {
    Firebird::IAttachment* attachment = transaction.attachment->require();
    Firebird::ITransaction* tra = transaction.require();
    Status status;
    countRoundTrip();
    // The handle is made as a writing one, so leaving before close() cancels the blob.
    return BlobHandle(attachment->createBlob(status.throwing(), tra, &id, 0, nullptr), true);
}

BlobHandle openBlob(TransactionState& transaction, BlobId id) {
    Firebird::IAttachment* attachment = transaction.attachment->require();
    Firebird::ITransaction* tra = transaction.require();
    ISC_QUAD quad = toQuad(id);
    Status status;
    countRoundTrip();
    return BlobHandle(attachment->openBlob(status.throwing(), tra, &quad, 0, nullptr), false);
}

} // namespace

// Every use of the attachment passes through here, so a detached state gives a client FbError
// rather than a call through a null pointer.
Firebird::IAttachment* AttachmentState::require() const {
    if (!attachment)
        throw FbError::client(QStringLiteral("The connection to the database is closed"));
    return attachment;
}

TransactionState& AttachmentState::readingTransaction() {
    // A reading transaction that has ended is replaced on the next use by a fresh read-only one.
    if (!reading || !reading->active())
        reading = startTransaction(*this, true);
    return *reading;
}

void AttachmentState::detach() {
    if (!attachment)
        return;
    // Firebird refuses to detach while a transaction is open.
    for (const std::weak_ptr<TransactionState>& weak : transactions) {
        // The transactions are held weakly; ones already destroyed fail to lock and are skipped.
        if (const std::shared_ptr<TransactionState> transaction = weak.lock())
            transaction->rollbackQuietly();
    }
    transactions.clear();
    // Both hold this state: letting them go here is what ends it.
    reading.reset();
    statements.clear();
    // The pointer is cleared before the call, so the state counts as detached even when the detach
    // throws; a failed detach releases the interface and then reports the error.
    Firebird::IAttachment* ending = std::exchange(attachment, nullptr);
    Status status;
    countRoundTrip();
    ending->detach(status.quiet());
    if (status.quietFailed()) {
        ending->release();
        throwQuiet(status);
    }
}

void AttachmentState::detachQuietly() noexcept {
    try {
        detach();
    } catch (...) {
        // The attachment is released either way; a destructor has no one to
        // tell that the server was already gone.
    }
}

// Fails when the transaction has ended or when its attachment was detached, whichever comes first.
Firebird::ITransaction* TransactionState::require() const {
    if (!transaction)
        throw FbError::client(QStringLiteral("The transaction has already ended"));
    attachment->require();
    return transaction;
}

// The cursors are held weakly. Closing one here leaves its CursorState to its handle, whose next
// fetch finds no result set and an inactive transaction and throws.
void TransactionState::closeCursors() noexcept {
    for (const std::weak_ptr<CursorState>& weak : cursors) {
        if (const std::shared_ptr<CursorState> cursor = weak.lock())
            closeQuietly(cursor->resultSet);
    }
    cursors.clear();
}

// Open cursors are closed before the commit; the pointer is cleared only when the commit succeeds.
void TransactionState::commit() {
    Firebird::ITransaction* ending = require();
    closeCursors();
    Status status;
    countRoundTrip();
    ending->commit(status.quiet());
    if (!status.quietFailed()) {
        transaction = nullptr;
        return;
    }
    // A transaction whose commit failed is still open on the server; undo it
    // so the guard leaves nothing behind, then report the commit's error.
    FbError error = errorFromStatus(status.quiet());
    rollbackQuietly();
    throw error;
}

// Unlike commit, the pointer is cleared before the call, so the state has ended even when the
// rollback fails; the interface is then released and the error thrown.
void TransactionState::rollback() {
    Firebird::ITransaction* ending = require();
    closeCursors();
    transaction = nullptr;
    Status status;
    countRoundTrip();
    ending->rollback(status.quiet());
    if (status.quietFailed()) {
        ending->release();
        throwQuiet(status);
    }
}

// Does nothing once the transaction has ended, so the destructor, detach and a failed commit may
// all reach it safely in turn.
void TransactionState::rollbackQuietly() noexcept {
    if (!transaction)
        return;
    closeCursors();
    Firebird::ITransaction* ending = std::exchange(transaction, nullptr);
    Status status;
    countRoundTrip();
    ending->rollback(status.quiet());
    if (status.quietFailed())
        ending->release();
}

Firebird::IStatement* StatementState::require() const {
    if (!statement)
        throw FbError::client(QStringLiteral("The statement has been freed"));
    attachment->require();
    return statement;
}

// Only the cursor opened last is checked. A cursor whose result set was closed, at the end of its
// rows or by its transaction's end, no longer counts.
bool StatementState::busy() const {
    const std::shared_ptr<CursorState> open = cursor.lock();
    return open && open->resultSet;
}

void StatementState::freeQuietly() noexcept {
    if (!statement)
        return;
    Firebird::IStatement* ending = std::exchange(statement, nullptr);
    if (!attachment || !attachment->attachment) {
        // The server freed it with the attachment.
        ending->release();
        return;
    }
    Status status;
    // This free is not counted as a round trip; when it fails, the interface is released here
    // instead.
    ending->free(status.quiet());
    if (status.quietFailed())
        ending->release();
}

// BlobId and the client's quad hold the same two halves: a signed high half and an unsigned low
// one.
ISC_QUAD toQuad(BlobId id) {
    ISC_QUAD quad;
    quad.gds_quad_high = id.high;
    quad.gds_quad_low = id.low;
    return quad;
}

BlobId fromQuad(const ISC_QUAD& quad) {
    return BlobId{static_cast<qint32>(quad.gds_quad_high), static_cast<quint32>(quad.gds_quad_low)};
}

// Writes content in segments of at most kMaxSegment bytes; 150,000 bytes, for example, go as
// 65,535, 65,535 and 18,930. Empty content sends no segment and gives an empty blob. If a
// putSegment throws, the handle cancels the blob as the stack unwinds.
BlobId writeBlob(TransactionState& transaction, QByteArrayView content) {
    ISC_QUAD id{};
    BlobHandle blob = createBlob(transaction, id);
    Status status;
    for (qsizetype at = 0; at < content.size();) {
        const qsizetype size = std::min(kMaxSegment, content.size() - at);
        countRoundTrip();
        blob->putSegment(status.throwing(), static_cast<unsigned>(size), content.data() + at);
        at += size;
    }
    blob.close();
    return fromQuad(id);
}

// Reads the device until read returns 0. A negative read is an error, and the partial blob is then
// cancelled by the handle.
BlobId writeBlob(TransactionState& transaction, QIODevice& source) {
    ISC_QUAD id{};
    BlobHandle blob = createBlob(transaction, id);
    Status status;
    QByteArray chunk(kMaxSegment, Qt::Uninitialized);
    for (;;) {
        const qint64 size = source.read(chunk.data(), kMaxSegment);
        if (size < 0)
            throw FbError::client(
                QStringLiteral("Reading the content for a blob failed: %1").arg(source.errorString()));
        if (size == 0)
            break;
        countRoundTrip();
        blob->putSegment(status.throwing(), static_cast<unsigned>(size), chunk.constData());
    }
    blob.close();
    return fromQuad(id);
}

QByteArray readBlob(TransactionState& transaction, BlobId id) {
    BlobHandle blob = openBlob(transaction, id);
    QByteArray content;
    // Reserving the header's length plus one segment lets each resize in the loop stay within the
    // reservation; an unknown length (0) only loses that saving.
    content.reserve(blob.totalLength() + kMaxSegment);
    Status status;
    qsizetype used = 0;
    for (;;) {
        // Read straight into the result: RESULT_SEGMENT only says that the
        // same segment goes on in the next call.
        content.resize(used + kMaxSegment);
        unsigned size = 0;
        countRoundTrip();
        const int result = blob->getSegment(status.throwing(), static_cast<unsigned>(kMaxSegment),
                                            content.data() + used, &size);
        if (result == Firebird::IStatus::RESULT_NO_DATA)
            break;
        requireProgress(result, size);
        // Only the bytes received count, and the resize after the loop trims the spare room left
        // by the last read.
        used += static_cast<qsizetype>(size);
    }
    content.resize(used);
    blob.close();
    return content;
}

// Streams one segment at a time through a single buffer, so memory stays at kMaxSegment whatever
// the blob's size. A short write to target throws, and the handle then closes the blob.
void readBlob(TransactionState& transaction, BlobId id, QIODevice& target) {
    BlobHandle blob = openBlob(transaction, id);
    Status status;
    QByteArray chunk(kMaxSegment, Qt::Uninitialized);
    for (;;) {
        unsigned size = 0;
        countRoundTrip();
        const int result =
            blob->getSegment(status.throwing(), static_cast<unsigned>(kMaxSegment), chunk.data(), &size);
        if (result == Firebird::IStatus::RESULT_NO_DATA)
            break;
        requireProgress(result, size);
        if (target.write(chunk.constData(), size) != static_cast<qint64>(size))
            throw FbError::client(
                QStringLiteral("Writing the content of a blob failed: %1").arg(target.errorString()));
    }
    blob.close();
}

} // namespace platform::fb::detail
