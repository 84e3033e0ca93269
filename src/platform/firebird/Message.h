#pragma once

// Internal to the Firebird access layer: input messages built from
// parameter values, and row buffers read into values.

#include "platform/firebird/State.h"

#include <vector>

namespace platform::fb::detail {

struct InputMessage {
    Counted<Firebird::IMessageMetadata> metadata; // null for a statement without parameters
    std::vector<unsigned char> buffer;
};

// The statement's parameters as the values give them, in a message of
// their own: the server converts each to the parameter's type. Blob
// contents are written first, in the same transaction.
InputMessage buildInput(const StatementState& statement, TransactionState& transaction, const Params& params);

// Describes an output message: where each column lies and what it is.
void describeOutput(StatementState& statement);

// One row buffer as values, blobs as BlobFetch says.
QList<Value> decodeRow(const StatementState& statement, const unsigned char* buffer,
                       TransactionState& transaction, BlobFetch blobs);

} // namespace platform::fb::detail
