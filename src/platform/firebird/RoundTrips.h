#pragma once

#include <QtGlobal>

#include <atomic>

namespace platform::fb {

// How many calls of this layer into the Firebird client may have crossed
// the wire since the last reset, counted process-wide: attach, create,
// detach, transaction start, commit and rollback, prepare, execute, the
// affected-rows question (asked only by executeCounted), cursor open and
// each fetch, blob create, open, put, get, info, close and cancel. It is an
// upper bound of the exchanges, not their number: the client defers some
// calls to the next request (a cursor's open and close, freeing a
// statement) and serves most fetches, the end-of-data one included, from
// the rows a previous exchange brought. The benchmarks count the real
// exchanges on the wire beside it. It costs one relaxed atomic increment
// per call.
quint64 roundTrips() noexcept;
void resetRoundTrips() noexcept;

namespace detail {

inline std::atomic<quint64> roundTripCount{0};

inline void countRoundTrip() noexcept {
    roundTripCount.fetch_add(1, std::memory_order_relaxed);
}

} // namespace detail

} // namespace platform::fb
