#pragma once

#include <QtGlobal>

#include <atomic>

namespace platform::fb {

// How many calls of this layer into the Firebird client may have crossed
// the wire since the last reset, counted process-wide: attach, create,
// detach, transaction start, commit and rollback, prepare, execute, the
// affected-rows question, cursor open and each fetch, blob create, open,
// put, get, info, close and cancel. The client batches some of them
// (fetches come in packets of rows, freeing a statement rides with the next
// packet), so the count is an upper bound of the packets exchanged. It
// exists for the benchmarks, which compare it per attachment; it costs one
// relaxed atomic increment per call.
quint64 roundTrips() noexcept;
void resetRoundTrips() noexcept;

namespace detail {

inline std::atomic<quint64> roundTripCount{0};

inline void countRoundTrip() noexcept {
    roundTripCount.fetch_add(1, std::memory_order_relaxed);
}

} // namespace detail

} // namespace platform::fb
