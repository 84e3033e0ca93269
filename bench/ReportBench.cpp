// The error report prepared and exported to PDF, at several sizes of the
// error log.
//
//   bench_report [--sizes 1000,10000,100000] [--work DIR]
//       For each size, in a process of its own (so that its peak memory is
//       its own): an error log of that many rows over twenty screens and
//       three kinds, then "&Imprimir" with "Todos" as the window runs it
//       (order, layout pass) and the PDF export from the preview (question
//       answered No). Prints the pages, the time to prepare and to export,
//       the time per page (aim: largest/smallest at most 1.3) and the peak
//       resident memory (aim: at most 300 MB at 100,000 rows).

#include "BenchOutput.h"
#include "ProcessMemory.h"

#include "platform/datasets/MemoryTable.h"
#include "platform/report/BandReport.h"
#include "workstation/errorlog/ErrorReport.h"
#include "workstation/import/ResultLog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <vector>

namespace {

// This is the limit on the last size's time per page divided by the first size's time per page, in
// the order given by --sizes.
constexpr double kFlatAim = 1.3;
// This is in MiB. It is compared only with the peak of the last size run.
constexpr double kMemoryAimMiB = 300;

using bench::fixed;
using bench::say;

// Answers No to every request, so the preview's question about the exported PDF is declined and
// the run never waits on a person. Error boxes are printed as well, so they show in the parent's
// output.
class AnswerNo final : public platform::Dialogs {
public:
    platform::DialogButton show(const platform::DialogRequest& request) override {
        if (request.kind == platform::DialogKind::ErrorBox) {
            say(QStringLiteral("error box: ") + request.text);
        }
        return platform::DialogButton::No;
    }
};

// The kinds repeat every five rows, three of them ERRO. The screen number repeats every twenty
// rows, the child key is i % 7, and the folder is i / 100. For example, i = 23 gives "Cadastro de
// Anexos 03", REG_PAI_LOG "1|23", REG_FIL_LOG "1|23|2" and folder 0.
void fillLog(platform::data::MemoryTable& log, int rows) {
    ResultLog::defineCdsLog(log);
    log.createDataSet();
    const QString kinds[] = {QStringLiteral("ERRO"), QStringLiteral("ERRO"), QStringLiteral("ERRO"),
                             QStringLiteral("ADVERTENCIA"), QStringLiteral("SUCESSO")};
    for (int i = 0; i < rows; ++i) {
        log.append({
            {QStringLiteral("TIPO_LOG"), kinds[i % 5]},
            {QStringLiteral("FORM_LOG"),
             QStringLiteral("Cadastro de Anexos %1").arg(i % 20, 2, 10, QLatin1Char('0'))},
            {QStringLiteral("REG_LOG"),
             QStringLiteral("Registro nº: 1|%1|%2 - Nome do Arquivo: documento_digitalizado_%1.pdf")
                 .arg(i)
                 .arg(i % 7)},
            {QStringLiteral("MSG_LOG"), QStringLiteral("Arquivo não encontrado na Pasta Origem!")},
            {QStringLiteral("DAT_LOG"), QStringLiteral("12/12/2026")},
            {QStringLiteral("TAB_PAI_LOG"), QStringLiteral("AG_CADSS")},
            {QStringLiteral("CHV_PAI_LOG"), QStringLiteral("COD_EMP_CSS||'|'||COD_CSS")},
            {QStringLiteral("REG_PAI_LOG"), QStringLiteral("1|%1").arg(i)},
            {QStringLiteral("TAB_FIL_LOG"), QStringLiteral("AG_ANEXOS")},
            {QStringLiteral("CHV_FIL_LOG"), QStringLiteral("COD_EMP_ANX||'|'||COD_CSS_ANX||'|'||COD_ANX")},
            {QStringLiteral("REG_FIL_LOG"), QStringLiteral("1|%1|%2").arg(i).arg(i % 7)},
            {QStringLiteral("PATH_LOG"), QStringLiteral("\\\\servidor\\anexos\\%1\\").arg(i / 100)},
        });
    }
}

// Runs in its own process for one size and prints key=value lines for runChild. The exit code is 1
// when the report came out with no pages.
int child(int rows, const QString& folder) {
    const QString logFile = folder + QStringLiteral("LOG_ERROS_IMP_ARQ.XML");
    platform::data::MemoryTable log;
    fillLog(log, rows);
    log.saveToFile(logFile);
    // Taken after the log is built and saved, so this baseline already holds the log in memory.
    const qint64 before = bench::residentNowKiB();

    AnswerNo dialogs;
    QElapsedTimer clock;
    qint64 prepareNs = 0;
    qint64 exportNs = 0;
    int pages = 0;
    // The last callback gets the prepared report and the exporter. Taking the time there splits
    // preparation from export: the clock is restarted between the two measurements.
    ErrorReport report(
        dialogs, log, logFile, QStringLiteral("bench"), folder, [](const QString&) {},
        [&](const platform::report::PreparedReport& prepared, const ErrorReport::ExportaPdf& exporta) {
            prepareNs = clock.nsecsElapsed();
            pages = prepared.pageCount();
            clock.restart();
            exporta(prepared);
            exportNs = clock.nsecsElapsed();
        });
    // Started just before the click, so prepareNs covers everything from the click up to the
    // prepared report.
    clock.start();
    report.btnImprimirClick(0, QStringLiteral("TODOS"));
    say(QStringLiteral("pages=%1").arg(pages));
    say(QStringLiteral("prepare_us=%1").arg(prepareNs / 1000));
    say(QStringLiteral("export_us=%1").arg(exportNs / 1000));
    say(QStringLiteral("pdf_kib=%1")
            .arg(QFileInfo(folder + QStringLiteral("RELATORIO_ERROS_IMPORTA.PDF")).size() / 1024));
    say(QStringLiteral("rss_before_kib=%1").arg(before));
    // VmHWM belongs to this process only, which is why each size is run in a process of its own.
    say(QStringLiteral("peak_kib=%1").arg(bench::residentPeakKiB()));
    return pages > 0 ? 0 : 1;
}

// Starts this executable again with "child ROWS FOLDER", waits with no time limit, and reads its
// standard output. Lines of the form key=value become integers. Other non-empty lines are echoed.
// A nonzero exit gives an empty map, which main treats as a failed run.
std::map<QString, qint64> runChild(int rows, const QString& folder) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("child"), QString::number(rows), folder});
    process.waitForFinished(-1);
    std::map<QString, qint64> values;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq > 0 requires a non-empty key, so a line that begins with '=' is echoed instead of
        // stored.
        if (eq > 0) {
            values[line.left(eq)] = line.mid(eq + 1).toLongLong();
        } else if (!line.isEmpty()) {
            say(line);
        }
    }
    if (process.exitCode() != 0) {
        values.clear();
    }
    return values;
}

} // namespace

int main(int argc, char** argv) {
    // Chooses the offscreen platform when nothing is set, so the bench runs without a display. A
    // value that is already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QStringLiteral("child")) {
        return child(args.value(2).toInt(), args.value(3));
    }
    QList<int> sizes{1000, 10000, 100000};
    QString work;
    // Options are read in pairs from index 1. Unknown pairs are skipped and a trailing lone
    // argument is ignored. A size that is not a number becomes 0.
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QStringLiteral("--sizes")) {
            sizes.clear();
            for (const QString& size : args[i + 1].split(QLatin1Char(','))) {
                sizes.append(size.toInt());
            }
        } else if (args[i] == QStringLiteral("--work")) {
            work = args[i + 1];
        }
    }
    // The temporary folder is used only when --work is not given, and it is removed when main
    // returns.
    QTemporaryDir temporary;
    const QString base = work.isEmpty() ? temporary.path() : work;

    std::vector<double> perPage;
    double largestPeak = 0;
    for (int rows : sizes) {
        const QString folder = base + QStringLiteral("/report-%1/").arg(rows);
        QDir().mkpath(folder);
        const auto values = runChild(rows, folder);
        // Removed right after each run, before the results are checked, so a failed run leaves
        // nothing behind either.
        QDir(folder).removeRecursively();
        if (values.empty()) {
            say(QStringLiteral("%1 rows: the run failed").arg(rows));
            return 1;
        }
        const double pages = static_cast<double>(values.at(QStringLiteral("pages")));
        const double prepareMs = static_cast<double>(values.at(QStringLiteral("prepare_us"))) / 1000;
        const double exportMs = static_cast<double>(values.at(QStringLiteral("export_us"))) / 1000;
        const double peak = static_cast<double>(values.at(QStringLiteral("peak_kib"))) / 1024;
        const double before = static_cast<double>(values.at(QStringLiteral("rss_before_kib"))) / 1024;
        // For example, 120 ms to prepare plus 80 ms to export over 400 pages gives 0.5 ms per
        // page.
        perPage.push_back((prepareMs + exportMs) / pages);
        // Overwritten for each size, so it ends as the last size's peak, which is what the final
        // line reports against sizes.back().
        largestPeak = peak;
        say(QStringLiteral("%1 rows, %2 pages: prepare %3 ms, export %4 ms (PDF %5 KB), %6 ms per page; "
                           "peak resident %7 MB (%8 MB with the log before the report)")
                .arg(rows)
                .arg(pages)
                .arg(fixed(prepareMs), fixed(exportMs))
                .arg(values.at(QStringLiteral("pdf_kib")))
                .arg(fixed(perPage.back(), 2), fixed(peak), fixed(before)));
    }
    // A ratio needs at least two sizes. With one size, only the memory line is printed.
    if (perPage.size() >= 2) {
        const double ratio = perPage.back() / perPage.front();
        say(QStringLiteral("Time per page, largest/smallest: %1 (aim <= %2: %3)")
                .arg(fixed(ratio, 2), fixed(kFlatAim, 1),
                     ratio <= kFlatAim ? QStringLiteral("met") : QStringLiteral("MISSED")));
    }
    say(QStringLiteral("Peak memory at %1 rows: %2 MB (aim <= %3 MB: %4)")
            .arg(sizes.back())
            .arg(fixed(largestPeak), fixed(kMemoryAimMiB, 0),
                 largestPeak <= kMemoryAimMiB ? QStringLiteral("met") : QStringLiteral("MISSED")));
    return 0;
}
