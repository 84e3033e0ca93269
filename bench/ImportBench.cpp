// The import of attachments measured on a Firebird server of this machine.
//
//   bench_import import --port P --work DIR [--sizes 500,2000,8000] [--rounds 2] [--keep]
//       First the machine: the latency of a small write flushed to the disk
//       in the work folder (every commit of the server waits for one).
//       For each size N, an installation with N attachments (60 % JPEG files
//       of 100-800 KB, 30 % PDF files of 50 KB-2 MB, 10 % pictures in blob
//       columns, over sources 1, 2 and 11): the whole import run of the real
//       window, offscreen, as "&Importar" starts it, into a fresh archive;
//       and on the same attachments a minimal loader that does only what any
//       importer must (read, insert one row with its metadata, commit, write
//       the index back). Both talk to the server directly, in rounds that
//       alternate which goes first, each from the same main database;
//       prints attachments per second of both and their ratio (aim: 0.85 or
//       better), with the median of the rounds' ratios, the time per step, and the
//       time per attachment at each size (aim: largest / smallest at most
//       1.3). Each round shows what its two runs met: the disk's flush
//       latency just before each, and the share of the CPU time the host
//       kept for other guests during each (a virtual machine's steal). At
//       the first size one more pass goes through a counting relay (see
//       WireRelay): the calls into the Firebird client and the real
//       exchanges on the wire per attachment, and the relay's own cost.
//   bench_import archive --port P --work DIR [--sizes 1000] [--prefill 200000]
//       The import of N attachments into an empty archive, into one that
//       already holds that many rows, and into the same without the
//       look-up indices of the archive schema (aim: at most 1.2 x the time
//       per attachment of the empty archive, with the indices).
//   bench_import log --port P --work DIR [--lines 200000]
//       The result log's cost per appended line on the real MemoReg, with
//       the scroll and the event pumping of the import, when the log is
//       empty and when it holds that many lines.
//   bench_import memory --port P --work DIR [--megabytes 1024]
//       Peak resident memory of a separate process that imports one source
//       whose pictures in blob columns total that much (aim: at most 2 x the
//       largest picture + 150 MB, whatever the total); then of one that
//       imports a single 1 GiB document (aim: at most 256 MB above what it
//       held before the run).
//
// The work folder takes the installations (several GB at 8,000); each is
// removed after its run unless --keep.

#include "BenchFixture.h"
#include "BenchOutput.h"
#include "MachineFigures.h"
#include "MinimalLoader.h"
#include "WireRelay.h"

#include "database/OperatorContext.h"
#include "database/UDM.h"
#include "database/UDMArquivos.h"
#include "platform/ProgramFolder.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/RoundTrips.h"
#include "workstation/UPrin.h"
#include "workstation/import/ImportRun.h"
#include "workstation/import/JanelaImportacao.h"
#include "workstation/import/ResultLog.h"
#include "workstation/import/SourceImport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTextEdit>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>

namespace {

constexpr double kImportAim = 0.85;
constexpr double kImportBar = 0.8;
constexpr double kFlatAim = 1.3;
constexpr double kArchiveAim = 1.2;
constexpr qint64 kMiB = 1024 * 1024;

struct Options {
    QString command;
    int port = 0;
    QString work;
    QList<int> sizes = {500, 2000, 8000};
    int lines = 200000;
    int megabytes = 1024;
    int prefill = 200000;
    int rounds = 2;
    bool sizesGiven = false;
    bool keep = false;
};

using bench::fixed;
using bench::say;

// The program's data modules for one piece of work, as main() creates
// them, with unattended dialogs; the window installs them.
class Modules {
public:
    explicit Modules(const QString& root) : tdm(dialogs) { platform::setProgramFolder(root); }
    Modules(const Modules&) = delete;
    Modules& operator=(const Modules&) = delete;
    ~Modules() {
        tdm.Conexao.close();
        arq.ConARQ.close();
    }

    bench::CountedDialogs dialogs;
    TDMArq arq;
    Tdm tdm;
};

struct WindowRun {
    double seconds = 0;
    double fsyncBeforeMs = 0; // the disk as the run met it
    QString stolen;           // the host's share of the CPU time during the run
    quint64 calls = 0;
    quint64 exchanges = 0;
    ImportStepTimes steps;
    int successLines = 0;
    int errors = 0;
    QStringList dialogs;
};

// "&Importar" pressed on the real window of the installation; the relay,
// when given, is the one its kvr.ini points at.
WindowRun runWindowImport(const QString& root, bench::WireRelay* relay = nullptr) {
    WindowRun run;
    Modules modules(root);
    {
        TFPrin window(modules.tdm, modules.arq, QStringLiteral("bench"));
        window.show();
        QApplication::processEvents();
        window.importacao().importacao().mede(&run.steps);
        platform::fb::resetRoundTrips();
        if (relay) {
            relay->reset();
        }
        QElapsedTimer timer;
        timer.start();
        window.findChild<QPushButton*>(QStringLiteral("BtnConfirma"))->click();
        run.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        run.calls = platform::fb::roundTrips();
        run.exchanges = relay ? relay->exchanges() : 0;
        window.importacao().importacao().mede(nullptr);
        run.successLines = window.resultado().vQtdSucesso;
        run.errors = window.resultado().vQtdErro;
        window.close();
    }
    run.dialogs = modules.dialogs.shown;
    return run;
}

struct SizeResult {
    int n = 0;
    int rounds = 0;
    double importSeconds = 0;  // summed over the rounds
    double minimalSeconds = 0; // summed over the rounds
    ImportStepTimes steps;     // summed over the rounds
    std::vector<double> roundRatios;
    QString load; // the load averages when the size's runs ended
    double importPerSecond() const { return rounds * n / importSeconds; }
    double minimalPerSecond() const { return rounds * n / minimalSeconds; }
    double ratio() const { return minimalSeconds / importSeconds; }
    double importMsEach() const { return 1000.0 * importSeconds / (rounds * n); }
    // The disk of a virtual machine has slow spells of minutes that one run
    // of the pair may meet and the other not: the middle round's ratio says
    // more than the ratio of the sums, which the slow spells weigh most.
    double medianRatio() const {
        std::vector<double> sorted = roundRatios;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t half = sorted.size() / 2;
        return sorted.size() % 2 == 1 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
    }
    double minimalMsEach() const { return 1000.0 * minimalSeconds / (rounds * n); }
};

void printSteps(const ImportStepTimes& s, double seconds, qint64 attachments) {
    // Nanoseconds summed over the runs to milliseconds per attachment.
    auto each = [attachments](qint64 ns) {
        return fixed(static_cast<double>(ns) / (1e6 * static_cast<double>(attachments)), 2);
    };
    // The write-back runs beside the window's steps; the window's wait for
    // it falls inside the store or the parent look-up.
    const qint64 rest =
        static_cast<qint64>(seconds * 1e9) - s.open - s.resolve - s.parent - s.store - s.log - s.pump;
    say(QStringLiteral(
            "  time per attachment by step (ms): store %1 (of which waiting for the write-back %9), "
            "file resolution %3, parent look-up %8, logging %4, event pumping %5, source query %6, "
            "the rest %7; beside them on its own thread, write-back %2")
            .arg(each(s.store), each(s.writeBack), each(s.resolve), each(s.log), each(s.pump), each(s.open),
                 each(rest), each(s.parent), each(s.writeBackWait)));
}

void addSteps(ImportStepTimes& sum, const ImportStepTimes& s) {
    sum.open += s.open;
    sum.resolve += s.resolve;
    sum.parent += s.parent;
    sum.store += s.store;
    sum.writeBack += s.writeBack;
    sum.writeBackWait += s.writeBackWait;
    sum.log += s.log;
    sum.pump += s.pump;
    sum.rows += s.rows;
}

// Builds an installation and tells what it holds.
bench::Installation buildDescribed(const QString& folder, int port, const bench::FixtureRequest& request) {
    QElapsedTimer building;
    building.start();
    const bench::Installation inst = bench::buildInstallation(folder, port, request);
    say(QStringLiteral("N = %1: %2 JPEG files, %3 PDF files (%4 MB), %5 pictures in blob columns (%6 MB), "
                       "%7 rows already in the archive; built in %8 s")
            .arg(inst.mix.total())
            .arg(inst.mix.jpegFiles)
            .arg(inst.mix.pdfFiles)
            .arg(fixed(static_cast<double>(inst.mix.fileBytes) / kMiB, 0))
            .arg(inst.mix.blobPictures)
            .arg(fixed(static_cast<double>(inst.mix.blobBytes) / kMiB, 0))
            .arg(request.archiveRows)
            .arg(fixed(static_cast<double>(building.elapsed()) / 1000.0)));
    return inst;
}

// The window's import of the installation; nothing when it did not store
// every attachment.
std::optional<WindowRun> importEverything(const bench::Installation& inst,
                                          bench::WireRelay* relay = nullptr) {
    WindowRun run = runWindowImport(inst.root, relay);
    const int n = inst.mix.total();
    // Two success lines (child and parent) for every stored attachment.
    if (run.successLines != 2 * n || run.errors != 0 || !run.dialogs.isEmpty()) {
        say(QStringLiteral("  the import did not store everything: %1 success lines, %2 errors, dialogs: %3")
                .arg(run.successLines)
                .arg(run.errors)
                .arg(run.dialogs.join(QStringLiteral(" | "))));
        return std::nullopt;
    }
    return run;
}

const QStringList kSources = {QStringLiteral("AG_CADSS"), QStringLiteral("LI_MOBIL"),
                              QStringLiteral("RR_CAD_RURAL")};

// The disk's flush latency just before a timed run, printed with the host's
// share of the CPU time during it: what the run met, beside its time, for
// a round whose two runs disagree.
double diskBefore(const bench::Installation& inst) {
    return bench::fsyncLatencyMs(inst.root, 30);
}

struct LoaderRun {
    double seconds = -1; // negative when it did not store everything
    double fsyncBeforeMs = 0;
    QString stolen;
};

// The minimal loader over the installation's attachments into a fresh
// archive of its own.
LoaderRun timeMinimalLoaderRun(const bench::Installation& inst, const QString& archiveName) {
    bench::resetMainDatabase(inst);
    const QString archive = bench::createEmptyArchive(inst, archiveName);
    bench::settleDisk(inst);
    LoaderRun run;
    run.fsyncBeforeMs = diskBefore(inst);
    const bench::CpuTimes cpu = bench::cpuTimes();
    QElapsedTimer timer;
    timer.start();
    const bench::MinimalLoad load =
        bench::runMinimalLoader(inst.mainDatabase(), archive, inst.attachmentFolder(), kSources);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    run.stolen = bench::stolenShare(cpu, bench::cpuTimes());
    if (load.stored != inst.mix.total()) {
        say(QStringLiteral("  the minimal loader stored %1 of %2").arg(load.stored).arg(inst.mix.total()));
        return run;
    }
    run.seconds = seconds;
    return run;
}

// Seconds, or a negative number when it did not store everything.
double timeMinimalLoader(const bench::Installation& inst, const QString& archiveName) {
    return timeMinimalLoaderRun(inst, archiveName).seconds;
}

// The window's import into a fresh archive; nothing when it did not store
// everything.
std::optional<WindowRun> timeImport(const bench::Installation& inst, bench::WireRelay* relay = nullptr) {
    bench::resetMainDatabase(inst);
    bench::makeArchive(inst);
    bench::settleDisk(inst);
    const double fsyncMs = diskBefore(inst);
    const bench::CpuTimes cpu = bench::cpuTimes();
    std::optional<WindowRun> run = importEverything(inst, relay);
    if (run) {
        run->fsyncBeforeMs = fsyncMs;
        run->stolen = bench::stolenShare(cpu, bench::cpuTimes());
    }
    return run;
}

QString perAttachment(quint64 count, int n) {
    return fixed(static_cast<double>(count) / n);
}

// One pass through the counting relay: the exchanges on the wire of both
// importers, and what the relay itself costs (the minimal loader timed
// with and without it, side by side).
bool countExchanges(bench::Installation inst, int serverPort) {
    bench::WireRelay relay(serverPort);
    const int n = inst.mix.total();
    bench::pointAt(inst, relay.port());
    const std::optional<WindowRun> ours = timeImport(inst, &relay);
    if (!ours) {
        return false;
    }
    // Without, through and again without the relay, so that a change of
    // the machine's load weighs on both sides.
    bench::pointAt(inst, serverPort);
    const double before = timeMinimalLoader(inst, QStringLiteral("KVRARQUIVOS_DIRECT1.FDB"));
    bench::pointAt(inst, relay.port());
    relay.reset();
    platform::fb::resetRoundTrips();
    const double viaRelay = timeMinimalLoader(inst, QStringLiteral("KVRARQUIVOS_RELAY.FDB"));
    const quint64 minimalCalls = platform::fb::roundTrips();
    const quint64 minimalExchanges = relay.exchanges();
    bench::pointAt(inst, serverPort);
    const double after = timeMinimalLoader(inst, QStringLiteral("KVRARQUIVOS_DIRECT2.FDB"));
    if (viaRelay < 0 || before < 0 || after < 0) {
        return false;
    }
    const double direct = (before + after) / 2;
    say(QStringLiteral(
            "  exchanges (one pass through the counting relay, N = %1): per attachment import %2 "
            "client calls, %3 exchanges on the wire (%6 ms each); minimal loader %4 client calls, %5 "
            "exchanges")
            .arg(n)
            .arg(perAttachment(ours->calls, n), perAttachment(ours->exchanges, n),
                 perAttachment(minimalCalls, n), perAttachment(minimalExchanges, n),
                 fixed(1000.0 * ours->seconds / n, 2)));
    say(QStringLiteral("  the relay's own cost: minimal loader %1 ms each through it, %2 ms each without it "
                       "(mean of the runs before and after: %3 %); the timed runs go without it")
            .arg(fixed(1000.0 * viaRelay / n, 2), fixed(1000.0 * direct / n, 2),
                 fixed(100.0 * (viaRelay / direct - 1.0), 1)));
    return true;
}

// The import and the minimal loader on the same attachments, side by side
// and alternating which goes first, so that a change of the machine's load
// weighs on both.
std::optional<SizeResult> timeSize(const bench::Installation& inst, int rounds) {
    SizeResult r;
    r.n = inst.mix.total();
    for (int round = 0; round < rounds; ++round) {
        double importSeconds = 0;
        double minimalSeconds = 0;
        double importDisk = 0;
        double minimalDisk = 0;
        QString importStolen;
        QString minimalStolen;
        ImportStepTimes steps;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == (round % 2 == 0)) {
                const std::optional<WindowRun> run = timeImport(inst);
                if (!run) {
                    return std::nullopt;
                }
                importSeconds = run->seconds;
                importDisk = run->fsyncBeforeMs;
                importStolen = run->stolen;
                steps = run->steps;
                addSteps(r.steps, run->steps);
            } else {
                const LoaderRun run =
                    timeMinimalLoaderRun(inst, QStringLiteral("KVRARQUIVOS_MIN%1.FDB").arg(round));
                if (run.seconds < 0) {
                    return std::nullopt;
                }
                minimalSeconds = run.seconds;
                minimalDisk = run.fsyncBeforeMs;
                minimalStolen = run.stolen;
            }
        }
        r.importSeconds += importSeconds;
        r.minimalSeconds += minimalSeconds;
        r.roundRatios.push_back(minimalSeconds / importSeconds);
        ++r.rounds;
        // The steps of each round, so that a round slower than the others
        // shows where it lost its time.
        say(QStringLiteral(
                "  round %1: import %2 ms each (store %6, write-back on its own thread %7, waited for %8), "
                "minimal loader %3 ms each, "
                "ratio %4 (load %5; fsync before the import %9 ms, before the loader %10 ms; "
                "CPU time taken by the host during the import %11, during the loader %12)")
                .arg(round + 1)
                .arg(fixed(1000.0 * importSeconds / r.n, 2), fixed(1000.0 * minimalSeconds / r.n, 2),
                     fixed(minimalSeconds / importSeconds, 2), bench::loadAverage(),
                     fixed(static_cast<double>(steps.store) / (1e6 * r.n), 2),
                     fixed(static_cast<double>(steps.writeBack) / (1e6 * r.n), 2),
                     fixed(static_cast<double>(steps.writeBackWait) / (1e6 * r.n), 2), fixed(importDisk, 2),
                     fixed(minimalDisk, 2), importStolen, minimalStolen));
    }
    r.load = bench::loadAverage();
    say(QStringLiteral("  import run %1 attachments/s (%2 ms each), minimal loader %3 attachments/s (%4 ms "
                       "each), ratio %5")
            .arg(fixed(r.importPerSecond()), fixed(r.importMsEach(), 2), fixed(r.minimalPerSecond()),
                 fixed(r.minimalMsEach(), 2), fixed(r.ratio(), 2)));
    printSteps(r.steps, r.importSeconds, static_cast<qint64>(r.rounds) * r.n);
    return r;
}

int importBench(const Options& o) {
    const double fsyncMs = bench::fsyncLatencyMs(o.work);
    say(QStringLiteral("Machine: fsync latency %1 ms (median of 100 writes of 4 KB in the work folder, each "
                       "flushed to the disk); load %2")
            .arg(fixed(fsyncMs, 2), bench::loadAverage()));
    std::vector<SizeResult> results;
    for (const int n : o.sizes) {
        const QString folder = o.work + QStringLiteral("/import-%1").arg(n);
        bench::FixtureRequest request;
        request.attachments = n;
        const bench::Installation inst = buildDescribed(folder, o.port, request);
        if (results.empty() && !countExchanges(inst, o.port)) {
            return 1;
        }
        const std::optional<SizeResult> r = timeSize(inst, o.rounds);
        if (!r) {
            return 1;
        }
        results.push_back(*r);
        if (!o.keep) {
            QDir(folder).removeRecursively();
        }
    }
    if (results.empty()) {
        return 1;
    }

    say(QString());
    say(QStringLiteral("Import throughput, without the relay (fsync latency %1 ms):").arg(fixed(fsyncMs, 2)));
    auto judged = [](double ratio) {
        return QStringLiteral("aim >= %1: %2; bar %3: %4")
            .arg(fixed(kImportAim, 2), ratio >= kImportAim ? QStringLiteral("met") : QStringLiteral("MISSED"),
                 fixed(kImportBar, 2),
                 ratio >= kImportBar ? QStringLiteral("met") : QStringLiteral("MISSED"));
    };
    for (const SizeResult& r : results) {
        const auto [least, most] = std::minmax_element(r.roundRatios.begin(), r.roundRatios.end());
        say(QStringLiteral("  N = %1: import run %2 attachments/s, minimal loader %3 attachments/s, ratio %4 "
                           "(%5); load %6")
                .arg(r.n)
                .arg(fixed(r.importPerSecond()), fixed(r.minimalPerSecond()), fixed(r.ratio(), 2),
                     judged(r.ratio()), r.load));
        say(QStringLiteral("    median of the %1 rounds' ratios %2 (%3), rounds from %4 to %5")
                .arg(r.rounds)
                .arg(fixed(r.medianRatio(), 2), judged(r.medianRatio()), fixed(*least, 2), fixed(*most, 2)));
    }
    if (results.size() > 1) {
        double least = 1e300;
        double most = 0;
        QStringList each;
        for (const SizeResult& r : results) {
            least = std::min(least, r.importMsEach());
            most = std::max(most, r.importMsEach());
            each.append(QStringLiteral("N = %1: %2 ms (minimal %3 ms)")
                            .arg(r.n)
                            .arg(fixed(r.importMsEach(), 2), fixed(r.minimalMsEach(), 2)));
        }
        say(QStringLiteral("Scale, time per attachment of the import run: %1")
                .arg(each.join(QStringLiteral("; "))));
        say(QStringLiteral("  largest / smallest: %1 (aim <= %2: %3)")
                .arg(fixed(most / least, 2), fixed(kFlatAim, 1),
                     most / least <= kFlatAim ? QStringLiteral("met") : QStringLiteral("MISSED")));
    }
    return 0;
}

int archiveBench(const Options& o) {
    say(QStringLiteral("Machine: fsync latency %1 ms; load %2")
            .arg(fixed(bench::fsyncLatencyMs(o.work), 2), bench::loadAverage()));
    const int n = o.sizesGiven ? o.sizes.value(0) : 1000;
    struct Archive {
        const char* what;
        int rows;
        bool indices;
        double msEach = 0;
    };
    std::array<Archive, 3> archives = {
        Archive{"empty archive", 0, true}, Archive{"pre-filled archive", o.prefill, true},
        Archive{"pre-filled archive without the look-up indices", o.prefill, false}};
    for (Archive& a : archives) {
        const QString folder = o.work + QStringLiteral("/archive");
        bench::FixtureRequest request;
        request.attachments = n;
        request.archiveRows = a.rows;
        request.lookUpIndices = a.indices;
        say(QString::fromLatin1(a.what) + QLatin1Char(':'));
        const bench::Installation inst = buildDescribed(folder, o.port, request);
        const std::optional<WindowRun> run = importEverything(inst);
        if (!run) {
            return 1;
        }
        a.msEach = 1000.0 * run->seconds / inst.mix.total();
        if (!o.keep) {
            QDir(folder).removeRecursively();
        }
    }
    const double ratio = archives[1].msEach / archives[0].msEach;
    say(QString());
    say(QStringLiteral(
            "Archive size, time per attachment of the import run (N = %1): empty %2 ms, %3 rows %4 ms, "
            "%3 rows without the look-up indices %5 ms")
            .arg(n)
            .arg(fixed(archives[0].msEach, 2))
            .arg(o.prefill)
            .arg(fixed(archives[1].msEach, 2), fixed(archives[2].msEach, 2)));
    say(QStringLiteral("  pre-filled / empty: %1 (aim <= %2: %3)")
            .arg(fixed(ratio, 2), fixed(kArchiveAim, 1),
                 ratio <= kArchiveAim ? QStringLiteral("met") : QStringLiteral("MISSED")));
    return 0;
}

int logBench(const Options& o) {
    const QString folder = o.work + QStringLiteral("/log");
    bench::FixtureRequest request;
    request.attachments = 0;
    const bench::Installation inst = bench::buildInstallation(folder, o.port, request);
    std::array<double, 3> atStart{};
    std::array<double, 3> atEnd{};
    double fillSeconds = 0;
    {
        Modules modules(inst.root);
        TFPrin window(modules.tdm, modules.arq, QStringLiteral("bench"));
        window.show();
        QApplication::processEvents();
        JanelaImportacao view(window);
        const QColor black(0, 0, 0);
        const QColor green(0, 128, 0);
        int line = 0;
        // The lines of one stored attachment, as the import writes them:
        // the record, then the child's and the parent's success; each
        // followed by the scroll to the end, the events pumped once per
        // attachment.
        auto append = [&](bool scroll, bool pump) {
            switch (line % 3) {
            case 0:
                view.appendLine(
                    QStringLiteral("Registro nº: 1|%1|2024 - Nome do Arquivo: anexo_%1.jpg").arg(line), black,
                    false);
                break;
            case 1:
                view.appendLine(QStringLiteral("==> SUCESSO: Registro FILHO OK!"), green, false);
                break;
            default:
                view.appendLine(QStringLiteral("==> SUCESSO: Registro PAI OK!"), green, false);
                break;
            }
            if (scroll) {
                view.scrollToEnd();
            }
            if (++line % 3 == 0 && pump) {
                QApplication::processEvents();
            }
        };
        // Microseconds per line: the append alone, with the scroll, with the
        // scroll and the pumping.
        auto measure = [&](int count) {
            std::array<double, 3> us{};
            for (int variant = 0; variant < 3; ++variant) {
                QApplication::processEvents();
                QElapsedTimer timer;
                timer.start();
                for (int i = 0; i < count; ++i) {
                    append(variant >= 1, variant == 2);
                }
                us[static_cast<std::size_t>(variant)] =
                    static_cast<double>(timer.nsecsElapsed()) / 1000.0 / count;
            }
            return us;
        };
        const int sample = 1500;
        atStart = measure(sample);
        QElapsedTimer fill;
        fill.start();
        while (view.lineCount() < o.lines) {
            append(true, true);
        }
        fillSeconds = static_cast<double>(fill.nsecsElapsed()) / 1e9;
        atEnd = measure(sample);
        window.close();
    }
    if (!o.keep) {
        QDir(folder).removeRecursively();
    }
    auto figures = [](const std::array<double, 3>& us) {
        return QStringLiteral("%1 us (append %2, scroll %3, event pumping %4)")
            .arg(fixed(us[2]), fixed(us[0]), fixed(us[1] - us[0]), fixed(us[2] - us[1]));
    };
    say(QStringLiteral(
            "Result log (MemoReg), cost per appended line: %1 at 0 lines; %2 at %3 lines; ratio %4. "
            "Filling to %3 lines took %5 s")
            .arg(figures(atStart), figures(atEnd))
            .arg(o.lines)
            .arg(fixed(atEnd[2] / atStart[2], 2), fixed(fillSeconds, 1)));
    return 0;
}

int memoryChild(const QString& root) {
    const qint64 before = bench::residentNowKiB();
    const WindowRun run = runWindowImport(root);
    say(QStringLiteral("rss_before_kib=%1").arg(before));
    say(QStringLiteral("peak_kib=%1").arg(bench::residentPeakKiB()));
    say(QStringLiteral("success=%1 errors=%2 seconds=%3")
            .arg(run.successLines)
            .arg(run.errors)
            .arg(run.seconds));
    return run.errors == 0 && run.dialogs.isEmpty() ? 0 : 1;
}

// Runs the import of the installation in a process of its own and answers
// what it printed ("name=value" lines); empty when the run failed.
std::map<QString, qint64> childRun(const QString& root) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("memory-child"), root});
    child.waitForFinished(-1);
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    std::map<QString, qint64> values;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            continue;
        }
        values[line.left(eq)] = line.mid(eq + 1).toLongLong();
    }
    if (child.exitCode() != 0 || values.count(QStringLiteral("peak_kib")) == 0) {
        say(QStringLiteral("the memory run failed: %1").arg(output));
        return {};
    }
    return values;
}

// One service request whose only attachment is a 1 GiB document (a sparse
// file: it takes no room on the disk), with no backup copy.
bench::Installation oneGibibyteDocument(const QString& folder, int port) {
    bench::FixtureRequest request;
    request.attachments = 0;
    request.backupCopy = false;
    const bench::Installation inst = bench::buildInstallation(folder, port, request);
    auto main = platform::fb::Connection::attach(inst.mainDatabase(), QStringLiteral("OPRKVR"),
                                                 QStringLiteral("wobnul"));
    main.execute(
        QStringLiteral("INSERT INTO AG_CADSS (COD_EMP_CSS, COD_CSS, EXERC_CSS) VALUES (1, 1, 2024)"));
    main.execute(QStringLiteral(
        "INSERT INTO AG_ANEXOS_SS (COD_EMP_ANS, COD_SS_ANS, EXERC_SS_ANS, COD_ANS, ARQUIVO_ANS) "
        "VALUES (1, 1, 2024, 1, 'grande.pdf')"));
    main.detach();
    QFile big(inst.attachmentFolder() + QStringLiteral("grande.pdf"));
    if (!big.open(QIODevice::WriteOnly) || big.write("%PDF-1.4 ") < 0 || !big.resize(qint64{1} << 30)) {
        throw std::runtime_error("the 1 GiB document could not be made");
    }
    return inst;
}

int memoryBench(const Options& o) {
    const QString folder = o.work + QStringLiteral("/memory");
    bench::FixtureRequest request;
    request.onlyBlobBytes = static_cast<qint64>(o.megabytes) * kMiB;
    const bench::Installation inst = bench::buildInstallation(folder, o.port, request);
    std::map<QString, qint64> values = childRun(inst.root);
    if (!o.keep) {
        QDir(folder).removeRecursively();
    }
    if (values.empty()) {
        return 1;
    }
    const double total = static_cast<double>(inst.mix.blobBytes) / kMiB;
    const double peak = static_cast<double>(values[QStringLiteral("peak_kib")]) / 1024.0;
    const double before = static_cast<double>(values[QStringLiteral("rss_before_kib")]) / 1024.0;
    const double largest = static_cast<double>(inst.mix.largestBlob) / kMiB;
    const double aim = 2.0 * largest + 150.0;
    say(QStringLiteral(
            "Memory: one source with %1 pictures in blob columns totalling %2 MB, the largest %3 MB: peak "
            "resident %4 MB (%5 MB before the run) (aim <= 2 x the largest + 150 MB = %6 MB: %7)")
            .arg(inst.mix.blobPictures)
            .arg(fixed(total), fixed(largest, 2), fixed(peak), fixed(before), fixed(aim, 0),
                 peak <= aim ? QStringLiteral("met") : QStringLiteral("MISSED")));

    // A document is streamed from its file into the archive, never held.
    const QString documentFolder = o.work + QStringLiteral("/memory-document");
    const bench::Installation document = oneGibibyteDocument(documentFolder, o.port);
    values = childRun(document.root);
    if (!o.keep) {
        QDir(documentFolder).removeRecursively();
    }
    if (values.empty()) {
        return 1;
    }
    const double documentPeak = static_cast<double>(values[QStringLiteral("peak_kib")]) / 1024.0;
    const double documentBefore = static_cast<double>(values[QStringLiteral("rss_before_kib")]) / 1024.0;
    const double growth = documentPeak - documentBefore;
    say(QStringLiteral("Memory: one 1 GiB document: peak resident %1 MB (%2 MB before the run), growth %3 MB "
                       "(aim <= 256 MB: %4)")
            .arg(fixed(documentPeak), fixed(documentBefore), fixed(growth),
                 growth <= 256.0 ? QStringLiteral("met") : QStringLiteral("MISSED")));
    return 0;
}

std::optional<Options> parse(const QStringList& args) {
    Options o;
    if (args.size() < 2) {
        return std::nullopt;
    }
    o.command = args[1];
    for (qsizetype i = 2; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString next = args.value(i + 1);
        if (a == QStringLiteral("--port")) {
            o.port = next.toInt();
            ++i;
        } else if (a == QStringLiteral("--work")) {
            o.work = QDir(next).absolutePath();
            ++i;
        } else if (a == QStringLiteral("--sizes")) {
            o.sizes.clear();
            o.sizesGiven = true;
            for (const QString& s : next.split(QLatin1Char(','))) {
                o.sizes.append(s.toInt());
            }
            ++i;
        } else if (a == QStringLiteral("--lines")) {
            o.lines = next.toInt();
            ++i;
        } else if (a == QStringLiteral("--rounds")) {
            o.rounds = std::max(1, next.toInt());
            ++i;
        } else if (a == QStringLiteral("--prefill")) {
            o.prefill = next.toInt();
            ++i;
        } else if (a == QStringLiteral("--megabytes")) {
            o.megabytes = next.toInt();
            ++i;
        } else if (a == QStringLiteral("--keep")) {
            o.keep = true;
        } else if (o.command == QStringLiteral("memory-child")) {
            o.work = a;
        } else {
            return std::nullopt;
        }
    }
    return o;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const std::optional<Options> options = parse(QApplication::arguments());
    const bool needsServer = options && options->command != QStringLiteral("memory-child");
    if (!options || (needsServer && (options->port <= 0 || options->work.isEmpty()))) {
        std::fprintf(stderr,
                     "usage: bench_import import|archive|log|memory --port PORT --work DIR [--sizes N,N,...] "
                     "[--rounds N] [--lines N] [--megabytes N] [--prefill N] [--keep]\n");
        return 2;
    }
    try {
        const Options& o = *options;
        if (o.command == QStringLiteral("import")) {
            return importBench(o);
        }
        if (o.command == QStringLiteral("archive")) {
            return archiveBench(o);
        }
        if (o.command == QStringLiteral("log")) {
            return logBench(o);
        }
        if (o.command == QStringLiteral("memory")) {
            return memoryBench(o);
        }
        if (o.command == QStringLiteral("memory-child")) {
            return memoryChild(o.work);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_import: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "bench_import: unknown command\n");
    return 2;
}
