#pragma once

#include <QtGlobal>

namespace bench {

// Resident memory figures of this process from /proc/self/status, in KiB
// (0 where the system does not tell).
qint64 residentPeakKiB();
qint64 residentNowKiB();

} // namespace bench
