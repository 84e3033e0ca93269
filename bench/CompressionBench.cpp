// The archive store's compression beside other implementations of the same
// work, on the same inputs, in one run:
//   CompactaImagem on a 12-megapixel JPEG  vs  djpeg | cjpeg -quality 50
//   CompactaDocumento on a 50 MiB file     vs  Python's zlib.compressobj(9)
// Each side runs several times, interleaved and taking turns to go first;
// the best time of each side counts, as the one least disturbed by whatever
// else the machine is doing. A ratio is ours / theirs: below 1 we are
// faster. The aim is 1.10 or less.
//
//   bench_compression [--runs N]

#include "archive/Compression.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

// printRow marks a row OVER above this ratio, and main counts such rows for the final verdict.
constexpr double kAim = 1.10;

// An unreadable file yields empty bytes, so a missing output shows as size 0 and as different
// bytes.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A photograph-like picture: gradients, soft blobs and sensor noise, so
// that the coder has real work to do.
QImage photograph(int width, int height) {
    // The seed is fixed, so every run compresses the same picture.
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(0.5, QColor(225, 185, 70));
    sky.setColorAt(1, QColor(45, 140, 75));
    painter.fillRect(picture.rect(), sky);
    QRandomGenerator random(2024);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 400; ++i) {
        // The 400 random ellipses are drawn with alpha 110, so they overlap translucently over the
        // gradient.
        painter.setBrush(QColor(random.bounded(256), random.bounded(256), random.bounded(256), 110));
        painter.drawEllipse(random.bounded(width), random.bounded(height), random.bounded(40, 600),
                            random.bounded(40, 600));
    }
    painter.end();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // bounded(25) gives 0 to 24, so the noise ranges from −12 to +12; the clamp keeps each
            // channel within 0 to 255.
            const int noise = random.bounded(25) - 12;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + noise, 0, 255), std::clamp(qGreen(c) + noise, 0, 255),
                           std::clamp(qBlue(c) + noise, 0, 255));
        }
    }
    return picture;
}

// What a folder of municipal documents holds: text, runs of one byte
// (blank pages, padding) and embedded pictures that do not compress.
bool writeDocument(const QString& path, qint64 size) {
    // Seed 11 makes the same 50 MiB document on every run. It returns false on a failed open or a
    // short write.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QRandomGenerator random(11);
    const QByteArray words[] = {"processo ", "contrato ",    "prefeitura ", "anexo ",     "\r\n",
                                "2024 ",     "R$ 1.234,56 ", "secretaria ", "municipal ", "de "};
    QByteArray piece;
    qint64 written = 0;
    while (written < size) {
        piece.clear();
        // Each piece is 4 KiB to 256 KiB. Kinds 0 to 5 (60 %) are text, kind 6 (10 %) is a run of
        // one byte, and kinds 7 to 9 (30 %) are random words.
        const int length = random.bounded(4096, 256 * 1024);
        const int kind = random.bounded(10);
        if (kind < 6) {
            while (piece.size() < length) {
                piece += words[random.bounded(10)];
            }
        } else if (kind < 7) {
            piece = QByteArray(length, static_cast<char>(random.bounded(256)));
        } else {
            // Only whole 32-bit words are generated, so a random piece can be up to 3 bytes
            // shorter than length.
            std::vector<quint32> noise(static_cast<size_t>(length / 4));
            random.generate(noise.begin(), noise.end());
            piece = QByteArray(reinterpret_cast<const char*>(noise.data()),
                               static_cast<qsizetype>(noise.size() * sizeof(quint32)));
        }
        // The last piece is cut, so that the file ends at exactly size bytes.
        piece.truncate(static_cast<qsizetype>(std::min<qint64>(piece.size(), size - written)));
        if (file.write(piece) != piece.size()) {
            return false;
        }
        written += piece.size();
    }
    return true;
}

// Seconds of one run, or nothing when the run failed.
using Run = std::function<std::optional<double>()>;

// Each side's best time in seconds, as compare returns it.
struct Result {
    double ours = 0;
    double theirs = 0;
};

// On even rounds our side goes first, and on odd rounds theirs does. One failed run on either side
// fails the whole comparison. main guarantees runs ≥ 1, so both vectors are non-empty when
// min_element reads them.
std::optional<Result> compare(int runs, const Run& ours, const Run& theirs) {
    std::vector<double> ourTimes;
    std::vector<double> theirTimes;
    for (int i = 0; i < runs; ++i) {
        std::optional<double> a;
        std::optional<double> b;
        if (i % 2 == 0) {
            a = ours();
            b = theirs();
        } else {
            b = theirs();
            a = ours();
        }
        if (!a || !b) {
            return std::nullopt;
        }
        ourTimes.push_back(*a);
        theirTimes.push_back(*b);
    }
    return Result{*std::min_element(ourTimes.begin(), ourTimes.end()),
                  *std::min_element(theirTimes.begin(), theirTimes.end())};
}

// The time is taken even when the work fails, but then nothing is returned.
std::optional<double> timed(const std::function<bool()>& work) {
    QElapsedTimer timer;
    timer.start();
    const bool ok = work();
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    return ok ? std::optional<double>(seconds) : std::nullopt;
}

// djpeg's PPM output piped into cjpeg, as two processes, the way one would
// do it by hand; the time counts from the start of both to the end of both.
std::optional<double> djpegCjpeg(const QString& djpeg, const QString& cjpeg, const QString& source,
                                 const QString& target) {
    // The time covers starting both processes and waiting for both, with no timeout. It therefore
    // includes their start-up, unlike the Python side.
    QProcess decoder;
    QProcess encoder;
    decoder.setStandardOutputProcess(&encoder);
    // cjpeg writes straight into the target file, and that file is compared with ours afterwards.
    encoder.setStandardOutputFile(target);
    return timed([&] {
        encoder.start(cjpeg, {QStringLiteral("-quality"), QStringLiteral("50")});
        decoder.start(djpeg, {source});
        const bool finished = decoder.waitForFinished(-1) && encoder.waitForFinished(-1);
        return finished && decoder.exitCode() == 0 && encoder.exitCode() == 0;
    });
}

// Python's zlib module, streaming the file through compressobj(9) in
// 1 MiB reads; Python measures its own loop, so its start-up is left out.
std::optional<double> pythonZlib(const QString& python, const QString& source, const QString& target) {
    // The script is built once and shared by every call.
    static const QString script =
        QStringLiteral("import sys, time, zlib\n"
                       "t = time.perf_counter()\n"
                       "c = zlib.compressobj(9)\n"
                       "with open(sys.argv[1], 'rb') as i, open(sys.argv[2], 'wb') as o:\n"
                       "    while True:\n"
                       "        b = i.read(1 << 20)\n"
                       "        if not b:\n"
                       "            break\n"
                       "        o.write(c.compress(b))\n"
                       "    o.write(c.flush())\n"
                       "print(time.perf_counter() - t)\n");
    QProcess process;
    process.start(python, {QStringLiteral("-c"), script, source, target});
    // When Python fails, its error output is passed on before the run counts as failed.
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s\n", process.readAllStandardError().constData());
        return std::nullopt;
    }
    bool ok = false;
    // Python prints its own elapsed seconds; output that does not parse as a number counts as a
    // failed run.
    const double seconds = QString::fromLatin1(process.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? std::optional<double>(seconds) : std::nullopt;
}

void printRow(const char* what, const Result& r, qint64 ourBytes, qint64 theirBytes, bool same) {
    // For example, 0.55 s against 0.50 s gives a ratio of 1.10, which is still ok because the test
    // is ≤.
    const double ratio = r.ours / r.theirs;
    std::printf("%-34s %10.1f %10.1f %7.2f %s %12lld %12lld  %s\n", what, r.ours * 1e3, r.theirs * 1e3, ratio,
                ratio <= kAim ? "ok  " : "OVER", static_cast<long long>(ourBytes),
                static_cast<long long>(theirBytes), same ? "same bytes" : "bytes differ");
}

// When the tool is not found, it reports this and returns an empty path; main checks all three
// paths together.
QString tool(const char* name) {
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (path.isEmpty()) {
        std::fprintf(stderr, "%s not found on the PATH\n", name);
    }
    return path;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Three runs by default. A --runs value that is not a number parses as 0 and is raised to 1.
    int runs = 3;
    const QStringList args = QCoreApplication::arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < args.size()) {
        runs = std::max(1, args.at(at + 1).toInt());
    }

    // Everything, the routines' temporary files included, stays in a
    // folder of the run's own.
    QTemporaryDir work;
    if (!work.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(work.errorString()));
        return 1;
    }
    // Pointing all three temporary-folder variables at the run's folder keeps the routines'
    // temporary files where QTemporaryDir removes them at the end.
    for (const char* variable : {"TMPDIR", "TMP", "TEMP"}) {
        qputenv(variable, work.path().toLocal8Bit());
    }

    const QString djpeg = tool("djpeg");
    const QString cjpeg = tool("cjpeg");
    const QString python = tool("python3");
    if (djpeg.isEmpty() || cjpeg.isEmpty() || python.isEmpty()) {
        std::fprintf(stderr, "install libjpeg-turbo-progs and python3\n");
        return 1;
    }

    std::printf("preparing inputs (runs per side: %d)\n", runs);
    const QString photo = work.filePath(QStringLiteral("FOTO.JPG"));
    {
        // 4000 × 3000 at quality 92 gives the 12-megapixel input.
        QImageWriter writer(photo, "jpeg");
        writer.setQuality(92);
        if (!writer.write(photograph(4000, 3000))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(photo));
            return 1;
        }
    }
    const QString document = work.filePath(QStringLiteral("PROCESSO.PDF"));
    if (!writeDocument(document, qint64{50} * 1024 * 1024)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(document));
        return 1;
    }

    std::printf("\n%-34s %10s %10s %7s %4s %12s %12s\n", "", "ours ms", "theirs ms", "ratio", "",
                "ours bytes", "their bytes");
    int over = 0;

    QString ourJpeg;
    const QString theirJpeg = work.filePath(QStringLiteral("cjpeg.jpg"));
    // ourJpeg is captured by reference, so after compare it holds the output of our last run.
    const std::optional<Result> image = compare(
        runs,
        [&] {
            return timed([&] {
                ourJpeg = CompactaImagem(photo, QStringLiteral("JPG"), 50);
                return !ourJpeg.isEmpty();
            });
        },
        [&] { return djpegCjpeg(djpeg, cjpeg, photo, theirJpeg); });
    if (!image) {
        std::fprintf(stderr, "the image comparison failed\n");
        return 1;
    }
    // Only the outputs of the last run of each side are compared, byte for byte.
    const QByteArray ourImageBytes = fileBytes(ourJpeg);
    const QByteArray theirImageBytes = fileBytes(theirJpeg);
    printRow("CompactaImagem, 12 MP JPEG", *image, ourImageBytes.size(), theirImageBytes.size(),
             ourImageBytes == theirImageBytes);
    // A miss only changes the verdict line; main still returns 0.
    over += image->ours / image->theirs > kAim ? 1 : 0;

    QString ourZip;
    const QString theirZip = work.filePath(QStringLiteral("python.zlib"));
    const std::optional<Result> doc = compare(
        runs,
        [&] {
            return timed([&] {
                // Called with the extension "PDF" and 50, the same third argument as the image
                // routine.
                ourZip = CompactaDocumento(document, QStringLiteral("PDF"), 50);
                return !ourZip.isEmpty();
            });
        },
        [&] { return pythonZlib(python, document, theirZip); });
    if (!doc) {
        std::fprintf(stderr, "the document comparison failed\n");
        return 1;
    }
    const QByteArray ourZipBytes = fileBytes(ourZip);
    const QByteArray theirZipBytes = fileBytes(theirZip);
    printRow("CompactaDocumento, 50 MiB", *doc, ourZipBytes.size(), theirZipBytes.size(),
             ourZipBytes == theirZipBytes);
    over += doc->ours / doc->theirs > kAim ? 1 : 0;

    std::printf("\naim: ratio <= %.2f; %s\n", kAim, over == 0 ? "met" : "missed");
    return 0;
}
