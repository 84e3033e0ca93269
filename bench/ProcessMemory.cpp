/*
 * Finds the line of /proc/self/status that starts with the given key and a colon, and returns the
 * first number after it, in KiB. It returns 0 when the file cannot be opened or no line has that
 * key.
 */
#include "ProcessMemory.h"

#include <QByteArray>
#include <QFile>

namespace bench {

namespace {

qint64 statusKiB(const char* key) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

} // namespace

qint64 residentPeakKiB() {
    return statusKiB("VmHWM");
}
qint64 residentNowKiB() {
    return statusKiB("VmRSS");
}

} // namespace bench
