/*
 * Public blob entry points: each overload gets the Transaction's internal state through
 * TransactionAccess and hands it to the matching detail function, together with the content, the
 * device or the id. The work runs inside detail::guard, and the detail function's result is
 * returned unchanged.
 */
#include "platform/firebird/Blob.h"

#include "platform/firebird/State.h"

namespace platform::fb {

BlobId writeBlob(Transaction& transaction, QByteArrayView content) {
    return detail::guard([&] { return detail::writeBlob(TransactionAccess::state(transaction), content); });
}

BlobId writeBlob(Transaction& transaction, QIODevice& source) {
    return detail::guard([&] { return detail::writeBlob(TransactionAccess::state(transaction), source); });
}

QByteArray readBlob(Transaction& transaction, BlobId id) {
    return detail::guard([&] { return detail::readBlob(TransactionAccess::state(transaction), id); });
}

void readBlob(Transaction& transaction, BlobId id, QIODevice& target) {
    detail::guard([&] { detail::readBlob(TransactionAccess::state(transaction), id, target); });
}

} // namespace platform::fb
