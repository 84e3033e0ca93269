/*
 * Reads and zeroes the process-wide call counter; relaxed ordering orders no other memory.
 */
#include "platform/firebird/RoundTrips.h"

namespace platform::fb {

quint64 roundTrips() noexcept {
    return detail::roundTripCount.load(std::memory_order_relaxed);
}

void resetRoundTrips() noexcept {
    detail::roundTripCount.store(0, std::memory_order_relaxed);
}

} // namespace platform::fb
