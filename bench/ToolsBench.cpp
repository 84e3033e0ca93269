// The maintenance tools on a large archive, each beside a floor measured
// in the same run:
//
//   bench_tools compacta --port P --work DIR [--megabytes 1024] [--keep]
//       "Compactar Anexos" over an archive holding that many MB of JPEG
//       images, half of them above 1 MiB: its time and the peak resident
//       memory of a separate process that runs it, against CompactaImagem
//       alone on the same pictures. Aims: time <= 1.5 x the floor; peak
//       memory <= 2 x the largest image + 150 MB, whatever the archive's size.
//
//   bench_tools base64 --port P --work DIR [--megabytes 1024] [--keep]
//       The Base64 encode run over that many MB of documents: time and peak
//       resident memory, against `base64 -w 76` on the same bytes.

#include "BenchFixture.h"

#include "archive/Compression.h"
#include "database/OperatorContext.h"
#include "database/SharedFiles.h"
#include "database/UDM.h"
#include "database/UDMArquivos.h"
#include "platform/EventPump.h"
#include "platform/ProgramFolder.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "workstation/tools/Base64Anexos.h"
#include "workstation/tools/CompactaAnexos.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace {

// One mebibyte, 1,048,576 bytes. It is used both to size the contents and as the 1 MiB threshold
// for recompression.
constexpr qint64 kMiB = 1024 * 1024;
// The images use one pool above 1 MiB and one below, so sixteen distinct pictures. The documents
// use eight.
constexpr int kPool = 8; // distinct contents of each size class

// For the child commands, parse puts the installation root in work and the Base64 output folder in
// folder.
struct Options {
    QString command;
    int port = 0;
    QString work;
    QString folder; // the child's Base64 folder
    int megabytes = 1024;
    bool keep = false;
};

// Flushed after each line, so a parent reading through a pipe gets every line even if the child
// exits abruptly.
void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString fixed(double value, int decimals = 1) {
    return QString::number(value, 'f', decimals);
}

// Throws on an open failure or a short write. main catches the exception and returns 1.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size()) {
        throw std::runtime_error(QStringLiteral("cannot write %1").arg(path).toStdString());
    }
}

platform::fb::Connection attachArchive(const bench::Installation& inst) {
    return platform::fb::Connection::attach(inst.archiveDatabase(), QStringLiteral("OPRKVR"),
                                            QStringLiteral("wobnul"));
}

// Rows of one archive table, taking the contents in turn, until `bytes`;
// the content index of every row.
std::vector<int> fillArchive(const bench::Installation& inst, const QString& insert,
                             const std::vector<QByteArray>& contents, qint64 bytes) {
    // Inserts rows in transactions of at most 50, committing each one. The content is taken round
    // robin (k = rows.size() % contents.size()), and the index is 1-based with its text as the
    // key. It stops once total reaches bytes, so the last row can overshoot. For example, with
    // contents of 3 and 1 MiB and a 5 MiB target, it inserts 3, 1 and 3 MiB, then stops at 7. A
    // target of zero or less inserts nothing.
    auto archive = attachArchive(inst);
    std::vector<int> rows;
    qint64 total = 0;
    while (total < bytes) {
        platform::fb::Transaction t(archive);
        platform::fb::Statement statement(t, insert);
        for (int i = 0; i < 50 && total < bytes; ++i) {
            const int k = static_cast<int>(rows.size() % contents.size());
            const int index = static_cast<int>(rows.size()) + 1;
            statement.execute(
                t, {index, QStringLiteral("%1").arg(index), contents[static_cast<std::size_t>(k)]});
            rows.push_back(k);
            total += contents[static_cast<std::size_t>(k)].size();
        }
        t.commit();
    }
    archive.detach();
    return rows;
}

// Runs this program again with `args` and reads the key=value lines it prints.
std::optional<std::map<QString, double>> child(const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), args);
    process.waitForFinished(-1);
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    std::map<QString, double> values;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0) {
            values[line.left(eq)] = line.mid(eq + 1).toDouble();
        }
    }
    if (process.exitCode() != 0 || values.count(QStringLiteral("peak_kib")) == 0) {
        say(QStringLiteral("the run failed: %1").arg(output));
        return std::nullopt;
    }
    return values;
}

// The program's data modules on an installation, bound to an operator as
// the main window binds them.
class Program {
public:
    // Members are built in declaration order, so dialogs exists before tdm receives it. The body
    // runs after all members are built: it sets the program folder, then binds the archive module
    // to the main module and the operator.
    explicit Program(const QString& root) : tdm(dialogs) {
        platform::setProgramFolder(root);
        dmArq.bind(tdm, contexto);
    }
    // Closes the archive connection first, then the main one, before any member is destroyed.
    ~Program() {
        dmArq.ConARQ.close();
        tdm.Conexao.close();
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bench::CountedDialogs dialogs;
    OperatorContext contexto{QStringLiteral("BENCH"), QStringLiteral("1"), {}, {}, {}};
    TDMArq dmArq;
    Tdm tdm;
};

// Prints the lines that child() parses. The "dialog: " lines usually carry no '=', so they are
// read only as part of the output printed on a failure.
void report(double seconds, qint64 beforeKiB, const QStringList& dialogs) {
    say(QStringLiteral("seconds=%1").arg(seconds));
    say(QStringLiteral("rss_before_kib=%1").arg(beforeKiB));
    say(QStringLiteral("peak_kib=%1").arg(bench::residentPeakKiB()));
    say(QStringLiteral("dialogs=%1").arg(dialogs.size()));
    for (const QString& dialog : dialogs) {
        say(QStringLiteral("dialog: ") + dialog);
    }
}

// The timer includes building the tool, whose progress and state callbacks do nothing. The run
// counts as a success only if the single dialog shown is the completion message.
int compactaChild(const QString& root) {
    Program program(root);
    const qint64 before = bench::residentNowKiB();
    QElapsedTimer timer;
    timer.start();
    CompactaAnexos tool(
        program.tdm, program.dmArq, program.contexto, program.dialogs, platform::qtEventPump(),
        PegaDiretorioTemp(), [](int, int) {}, [](bool) {});
    tool.executa();
    report(static_cast<double>(timer.nsecsElapsed()) / 1e9, before, program.dialogs.shown);
    return program.dialogs.shown == QStringList{QStringLiteral("CargaAnexos: Feito!")} ? 0 : 1;
}

// Same pattern as compactaChild. Success is exactly one dialog, the encoding's completion message.
int base64Child(const QString& root, const QString& folder) {
    Program program(root);
    const qint64 before = bench::residentNowKiB();
    QElapsedTimer timer;
    timer.start();
    Base64Anexos(program.tdm, program.dmArq, program.contexto, program.dialogs, folder).codifica();
    report(static_cast<double>(timer.nsecsElapsed()) / 1e9, before, program.dialogs.shown);
    return program.dialogs.shown == QStringList{QStringLiteral("CargaAnexos: Codificado!!!!!!")} ? 0 : 1;
}

// An installation with no attachments under work/name, which the benches then fill themselves.
bench::Installation emptyInstallation(const Options& o, const QString& name) {
    bench::FixtureRequest request;
    request.attachments = 0;
    return bench::buildInstallation(o.work + QLatin1Char('/') + name, o.port, request);
}

// Turns recompression on for every company row, fills the archive, runs the tool in a child
// process, and then times the floor in this process.
int compactaBench(const Options& o) {
    const bench::Installation inst = emptyInstallation(o, QStringLiteral("compacta"));
    {
        auto main = platform::fb::Connection::attach(inst.mainDatabase(), QStringLiteral("OPRKVR"),
                                                     QStringLiteral("wobnul"));
        main.execute(QStringLiteral("UPDATE GR_CAD_EMPRESA SET COMPACTA_IMG_EMP = 'S'"));
        main.detach();
    }
    // Above 1 MiB and below it, in turn: half the images are recompressed.
    std::vector<QByteArray> pictures;
    // at runs from 0.0625 to 0.9375. The large pictures aim at 1.3125 to 2.8875 MiB and the small
    // ones at 0.24375 to 0.85625 MiB. They are pushed alternately, so the round robin in
    // fillArchive alternates large and small rows.
    for (int k = 0; k < kPool; ++k) {
        const double at = (k + 0.5) / kPool;
        pictures.push_back(
            bench::jpegNear(static_cast<qint64>((1.2 + 1.8 * at) * kMiB), 300u + static_cast<quint32>(k)));
        pictures.push_back(
            bench::jpegNear(static_cast<qint64>((0.2 + 0.7 * at) * kMiB), 400u + static_cast<quint32>(k)));
    }
    // Feeds the memory aim. For example, a largest picture of 2.9 MB gives 2 x 2.9 + 150 = 155.8
    // MB.
    qint64 largest = 0;
    for (const QByteArray& p : pictures) {
        largest = std::max<qint64>(largest, p.size());
    }
    const std::vector<int> rows = fillArchive(
        inst,
        QStringLiteral(
            "INSERT INTO FT_IMAGENS (INDICE_IMG, SEQ_IMG, CHAVE_KVR_IMG, EXTENSAO_IMG, IMAGEM_IMG) "
            "VALUES (?, 1, ?, 'JPG', ?)"),
        pictures, static_cast<qint64>(o.megabytes) * kMiB);
    // Recomputed from the row list, so the totals match what was actually inserted, including the
    // overshoot of the last row.
    qint64 total = 0;
    int above = 0;
    for (const int k : rows) {
        total += pictures[static_cast<std::size_t>(k)].size();
        above += pictures[static_cast<std::size_t>(k)].size() > kMiB ? 1 : 0;
    }

    // The tool runs in a separate process before the floor, so its peak memory does not include
    // the pictures held here.
    const auto run = child({QStringLiteral("compacta-child"), inst.root});
    if (!run) {
        return 1;
    }

    // The floor: the recompression alone, on the same pictures, as many times.
    std::vector<QString> files;
    // Each distinct picture is written to a file once. The loop below then calls CompactaImagem
    // once for every row whose picture is above 1 MiB, which is the same number of recompressions
    // as the tool's. An empty result counts as a failure.
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        files.push_back(inst.root + QStringLiteral("floor_%1.JPG").arg(k));
        writeFile(files.back(), pictures[k]);
    }
    QElapsedTimer timer;
    timer.start();
    for (const int k : rows) {
        if (pictures[static_cast<std::size_t>(k)].size() > kMiB &&
            CompactaImagem(files[static_cast<std::size_t>(k)], QStringLiteral("JPG"), 50).isEmpty()) {
            say(QStringLiteral("the floor's recompression failed"));
            return 1;
        }
    }
    const double floorSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    // Without --keep, the installation and the floor's files are removed once the floor is timed.
    if (!o.keep) {
        QDir(inst.root).removeRecursively();
    }

    const double seconds = run->at(QStringLiteral("seconds"));
    const double peak = run->at(QStringLiteral("peak_kib")) / 1024.0;
    const double largestMB = static_cast<double>(largest) / kMiB;
    const double memoryAim = 2.0 * largestMB + 150.0;
    // For example, 90 s against a 60 s floor gives 1.5, which still meets the aim because the
    // comparison is <=.
    const double ratio = seconds / floorSeconds;
    say(QStringLiteral("Recompression: %1 images, %2 MB (%3 above 1 MiB, the largest %4 MB)")
            .arg(rows.size())
            .arg(fixed(static_cast<double>(total) / kMiB))
            .arg(above)
            .arg(fixed(largestMB, 2)));
    say(QStringLiteral(
            "  the tool: %1 s; CompactaImagem alone on the same pictures: %2 s; ratio %3 (aim <= 1.5: %4)")
            .arg(fixed(seconds), fixed(floorSeconds), fixed(ratio, 2),
                 ratio <= 1.5 ? QStringLiteral("met") : QStringLiteral("MISSED")));
    say(QStringLiteral("  peak resident memory %1 MB (%2 MB before the run); aim <= 2 x %3 + 150 = %4 MB: %5")
            .arg(fixed(peak), fixed(run->at(QStringLiteral("rss_before_kib")) / 1024.0), fixed(largestMB, 2),
                 fixed(memoryAim), peak <= memoryAim ? QStringLiteral("met") : QStringLiteral("MISSED")));
    return 0;
}

// Same shape as compactaBench, with PDF documents. The times and peaks of the archive's encode run
// are reported beside those of the system's base64 on a single file with the same bytes.
int base64Bench(const Options& o) {
    const bench::Installation inst = emptyInstallation(o, QStringLiteral("base64"));
    std::vector<QByteArray> documents;
    for (int k = 0; k < kPool; ++k) {
        // The documents aim at (0.1 + 7.9 x at) MiB, from 0.59375 MiB for k = 0 to 7.50625 MiB for
        // k = 7.
        const double at = (k + 0.5) / kPool;
        documents.push_back(
            bench::pdfOf(static_cast<qint64>((0.1 + 7.9 * at) * kMiB), 500u + static_cast<quint32>(k)));
    }
    qint64 largest = 0;
    for (const QByteArray& d : documents) {
        largest = std::max<qint64>(largest, d.size());
    }
    const std::vector<int> rows = fillArchive(
        inst,
        QStringLiteral("INSERT INTO FT_DOCUMENTOS (INDICE_DOC, SEQ_DOC, CHAVE_KVR_DOC, EXTENSAO_DOC, "
                       "DOCUMENTO_DOC) VALUES (?, 1, ?, 'PDF', ?)"),
        documents, static_cast<qint64>(o.megabytes) * kMiB);

    // The same bytes in one file, for the system's coder.
    const QString all = inst.root + QStringLiteral("all.pdf");
    qint64 total = 0;
    {
        QFile file(all);
        if (!file.open(QIODevice::WriteOnly)) {
            throw std::runtime_error("cannot write the documents' file");
        }
        // Written in row order, so the file holds exactly the bytes inserted into the archive,
        // overshoot included.
        for (const int k : rows) {
            file.write(documents[static_cast<std::size_t>(k)]);
            total += documents[static_cast<std::size_t>(k)].size();
        }
    }
    QProcess coder;
    coder.setStandardOutputFile(inst.root + QStringLiteral("all.b64"));
    QElapsedTimer timer;
    timer.start();
    coder.start(QStringLiteral("base64"), {QStringLiteral("-w"), QStringLiteral("76"), all});
    // Waits until the process has started so that processId() is valid for the status path.
    coder.waitForStarted(-1);
    // Its own peak, read while it runs: the system's figure for a child
    // also counts what it shared with this process before it started.
    const QString status = QStringLiteral("/proc/%1/status").arg(coder.processId());
    qint64 coderPeakKiB = 0;
    // Polls every 5 ms and keeps the largest VmHWM seen. If the coder ends before the first read
    // succeeds, its peak stays 0.
    while (!coder.waitForFinished(5)) {
        QFile file(status);
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (line.startsWith("VmHWM:")) {
                    // mid(6) skips the six characters of "VmHWM:".
                    coderPeakKiB =
                        std::max(coderPeakKiB, line.mid(6).trimmed().split(' ').first().toLongLong());
                }
            }
        }
    }
    const double coderSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const double coderPeak = static_cast<double>(coderPeakKiB) / 1024.0;
    if (coder.exitCode() != 0) {
        say(QStringLiteral("base64 failed"));
        return 1;
    }

    // Created inside the root, so it is removed with the root after the child unless --keep is
    // given.
    const QString folder = inst.root + QStringLiteral("base64/");
    QDir().mkpath(folder);
    const auto run = child({QStringLiteral("base64-child"), inst.root, folder});
    // Removed before the result is checked, so a failed child also leaves nothing unless --keep is
    // given.
    if (!o.keep) {
        QDir(inst.root).removeRecursively();
    }
    if (!run) {
        return 1;
    }
    const double seconds = run->at(QStringLiteral("seconds"));
    const double peak = run->at(QStringLiteral("peak_kib")) / 1024.0;
    say(QStringLiteral("Base64 encode run: %1 documents, %2 MB (the largest %3 MB)")
            .arg(rows.size())
            .arg(fixed(static_cast<double>(total) / kMiB), fixed(static_cast<double>(largest) / kMiB, 2)));
    say(QStringLiteral("  the run: %1 s, peak resident %2 MB (%3 MB before the run)")
            .arg(fixed(seconds), fixed(peak), fixed(run->at(QStringLiteral("rss_before_kib")) / 1024.0)));
    say(QStringLiteral("  base64 -w 76 on the same bytes: %1 s, peak resident %2 MB; time ratio %3")
            .arg(fixed(coderSeconds), fixed(coderPeak), fixed(seconds / coderSeconds, 1)));
    return 0;
}

// The command, its options, and for a child the folders it was given.
std::optional<Options> parse(QCoreApplication& app) {
    QCommandLineParser parser;
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Firebird port"),
                                  QStringLiteral("port"));
    const QCommandLineOption work(QStringLiteral("work"), QStringLiteral("work folder"),
                                  QStringLiteral("dir"));
    const QCommandLineOption megabytes(QStringLiteral("megabytes"), QStringLiteral("archive size"),
                                       QStringLiteral("n"), QStringLiteral("1024"));
    const QCommandLineOption keep(QStringLiteral("keep"), QStringLiteral("keep the installation"));
    parser.addOptions({port, work, megabytes, keep});
    if (!parser.parse(app.arguments()) || parser.positionalArguments().isEmpty()) {
        return std::nullopt;
    }
    const QStringList rest = parser.positionalArguments();
    Options o{rest.first(),
              parser.value(port).toInt(),
              parser.isSet(work) ? QDir(parser.value(work)).absolutePath() : QString(),
              QString(),
              parser.value(megabytes).toInt(),
              parser.isSet(keep)};
    if (o.command.endsWith(QStringLiteral("-child"))) {
        o.work = rest.value(1);
        o.folder = rest.value(2);
        return o;
    }
    return rest.size() == 1 && o.port > 0 && !o.work.isEmpty() ? std::optional<Options>(o) : std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = parse(app);
    const std::map<QString, std::function<int(const Options&)>> commands = {
        {QStringLiteral("compacta"), compactaBench},
        {QStringLiteral("base64"), base64Bench},
        {QStringLiteral("compacta-child"),
         [](const Options& o) {
             return compactaChild(o.work);
         }},
        {QStringLiteral("base64-child"),
         [](const Options& o) {
             return base64Child(o.work, o.folder);
         }},
    };
    // A failed parse and an unknown command both end at the usage line with exit code 2.
    const auto command = options ? commands.find(options->command) : commands.end();
    if (command == commands.end()) {
        std::fprintf(stderr,
                     "usage: bench_tools compacta|base64 --port PORT --work DIR [--megabytes N] [--keep]\n");
        return 2;
    }
    // Any std::exception from a bench, such as a failed file write, becomes a message on stderr
    // and exit code 1.
    try {
        return command->second(*options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_tools: %s\n", e.what());
        return 1;
    }
}
