#pragma once

#include <QString>

namespace bench {

// One line of a benchmark's output, flushed at once so that a long run
// shows its figures as they come.
void say(const QString& text);
// A figure with a fixed number of decimals.
QString fixed(double value, int decimals = 1);

} // namespace bench
