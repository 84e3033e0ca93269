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

} // namespace bench
