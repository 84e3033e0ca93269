/*
 * Benchmark output helpers: lines printed and flushed at once, and figures with fixed decimals.
 */
#include "BenchOutput.h"

#include <cstdio>

namespace bench {

void say(const QString& text) {
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

QString fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

} // namespace bench
