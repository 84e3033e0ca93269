/*
 * Gathers figures about the machine for a benchmark report. Disk latency comes from timing
 * repeated 4 KiB rewrites, each forced to disk, and taking the median. The load averages are read
 * from /proc/loadavg, and cumulative busy and steal CPU ticks from the first line of /proc/stat.
 * cpuTimes is meant to be read before and after a run, and stolenShare turns the two readings into
 * a percentage. Each reader falls back to "n/a" or zeroes when its file is absent or malformed.
 */
#include "MachineFigures.h"

#include "platform/FileSync.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <vector>

namespace bench {

double fsyncLatencyMs(const QString& folder, int count) {
    // Measured before a benchmark has made its work folder.
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/fsync-probe.bin");
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        return -1;
    }
    const QByteArray block(4096, 'x');
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        // The same block rewritten: each round makes a data page and the
        // file's times durable, as a commit of a database page does.
        if (!file.seek(0) || file.write(block) != block.size() || !platform::syncToDisk(file)) {
            file.close();
            QFile::remove(path);
            return -1;
        }
        // Nanoseconds to milliseconds, so 2,500,000 ns is recorded as 2.5.
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    file.close();
    QFile::remove(path);
    // nth_element puts the middle value in place without a full sort. With 100 rounds that is
    // index 50, the upper of the two middle values.
    std::nth_element(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(ms.size() / 2), ms.end());
    return ms[ms.size() / 2];
}

QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("n/a");
    }
    const QList<QByteArray> fields = file.readLine().split(' ');
    if (fields.size() < 3) {
        return QStringLiteral("n/a");
    }
    // The first three fields are the 1, 5 and 15 minute averages, rejoined with single spaces,
    // e.g. "0.52 0.48 0.40".
    return QString::fromLatin1(fields[0] + ' ' + fields[1] + ' ' + fields[2]);
}

CpuTimes cpuTimes() {
    QFile file(QStringLiteral("/proc/stat"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // "cpu  user nice system idle iowait irq softirq steal ...", in ticks.
    const QList<QByteArray> fields = file.readLine().simplified().split(' ');
    if (fields.size() < 9 || fields[0] != "cpu") {
        return {};
    }
    CpuTimes t;
    // Counts user, nice, system, irq and softirq; idle and iowait (fields 4 and 5) are left out.
    for (const int busy : {1, 2, 3, 6, 7}) {
        t.busy += fields[busy].toULongLong();
    }
    t.stolen = fields[8].toULongLong();
    return t;
}

QString stolenShare(const CpuTimes& before, const CpuTimes& after) {
    // The counters are cumulative, so only the differences matter: 900 busy and 100 stolen ticks
    // give "10 %".
    const quint64 busy = after.busy - before.busy;
    const quint64 stolen = after.stolen - before.stolen;
    if (busy + stolen == 0) {
        return QStringLiteral("n/a");
    }
    return QString::number(100.0 * static_cast<double>(stolen) / static_cast<double>(busy + stolen), 'f', 0) +
           QStringLiteral(" %");
}

} // namespace bench
