#pragma once

#include <QString>

namespace bench {

// What the machine adds to a database benchmark's figures: how long the
// disk takes to make a small write durable, and how busy the machine was.

// The median of `count` writes of a small file in `folder`, each followed
// by a flush to the disk, in milliseconds; negative when the folder cannot
// take the file.
double fsyncLatencyMs(const QString& folder, int count = 100);

// The system's load averages over 1, 5 and 15 minutes, as the system
// reports them ("n/a" where it does not).
QString loadAverage();

// The machine's CPU time so far, as the system counts it: busy, and taken
// by the host for other guests while this one had work to run (a virtual
// machine's "steal"). Zero where the system does not say.
struct CpuTimes {
    quint64 busy = 0;
    quint64 stolen = 0;
};
CpuTimes cpuTimes();

// The share of the CPU time this machine wanted between two readings that
// the host kept for others, in percent ("n/a" when nothing was counted).
QString stolenShare(const CpuTimes& before, const CpuTimes& after);

} // namespace bench
