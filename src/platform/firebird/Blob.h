#pragma once

#include "platform/firebird/Value.h"

#include <QByteArray>
#include <QByteArrayView>

class QIODevice;

namespace platform::fb {

class Transaction;

// Blob contents written and read in segments of at most 65,535 bytes. A
// blob written here belongs to the transaction until a statement of that
// transaction stores its id (as a BlobId parameter); content streamed from
// or to a device is never held whole in memory.
BlobId writeBlob(Transaction& transaction, QByteArrayView content);
// Reads the device from its current position to its end.
BlobId writeBlob(Transaction& transaction, QIODevice& source);
QByteArray readBlob(Transaction& transaction, BlobId id);
// Appends the content to the device at its current position.
void readBlob(Transaction& transaction, BlobId id, QIODevice& target);

} // namespace platform::fb
