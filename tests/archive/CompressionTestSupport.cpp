/*
 * Builds test inputs for the compression tests and compares their results: a hand-written
 * little-endian multi-page TIFF, a reproducible picture, bytes encoded by Qt's image writers, and
 * a mean per-channel difference between two pictures. `putLittleEndian` is the one byte writer the
 * TIFF builder uses, both for fresh values and, through `linkAt`, for the next-page offset it
 * patches after each page is written. `TempFolderOverride` points the three temporary-folder
 * variables at a given folder and restores them when destroyed; it shares no state with the
 * picture helpers.
 */
#include "CompressionTestSupport.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdlib>

namespace archivetest {

namespace {

// Writes the low `size` bytes of `value`, lowest first; for example 0x0102 with size 2 appends
// 0x02 then 0x01, and higher bytes are dropped.
void putLittleEndian(QByteArray& out, quint32 value, int size) {
    for (int i = 0; i < size; ++i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

} // namespace

QByteArray multiPageTiff(const std::vector<QImage>& pages) {
    // The little-endian TIFF header; its four-byte first-page offset at position 4 starts as zero
    // and is patched once the first page's directory exists, so an empty `pages` gives just this
    // eight-byte header.
    QByteArray out("II");
    putLittleEndian(out, 42, 2);
    const qsizetype firstIfdAt = out.size();
    putLittleEndian(out, 0, 4);
    qsizetype linkAt = firstIfdAt; // where the offset of the next page goes
    for (const QImage& page : pages) {
        const QImage rgb = page.convertToFormat(QImage::Format_RGB888);
        const auto width = static_cast<quint32>(rgb.width());
        const auto height = static_cast<quint32>(rgb.height());
        const auto stripAt = static_cast<quint32>(out.size());
        for (int y = 0; y < rgb.height(); ++y) {
            // Only width * 3 bytes per row are copied, which leaves out Qt's scanline padding so
            // the pixel data is one packed strip.
            out.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
        }
        const auto bitsAt = static_cast<quint32>(out.size());
        // Three shorts of 8 do not fit the four-byte value field of a directory entry, so they are
        // written here and the entry points at `bitsAt`.
        for (int i = 0; i < 3; ++i) {
            putLittleEndian(out, 8, 2);
        }
        const auto ifdAt = static_cast<quint32>(out.size());
        // Points the previous link (the header slot, or the last page's trailing zero) at this
        // directory, chaining the pages in order.
        for (int i = 0; i < 4; ++i) {
            out[linkAt + i] = static_cast<char>((ifdAt >> (8 * i)) & 0xFF);
        }
        struct Entry {
            quint32 tag, type, count, value; // type 3: SHORT, 4: LONG
        };
        // Kept in ascending tag order, as TIFF readers expect; the byte count is width * height *
        // 3, so a 4x2 page holds 24 bytes.
        const Entry entries[] = {
            {256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 3, bitsAt},
            {259, 3, 1, 1},     {262, 3, 1, 2},      {273, 4, 1, stripAt},
            {277, 3, 1, 3},     {278, 4, 1, height}, {279, 4, 1, width * height * 3},
            {284, 3, 1, 1},
        };
        putLittleEndian(out, static_cast<quint32>(std::size(entries)), 2);
        for (const Entry& e : entries) {
            putLittleEndian(out, e.tag, 2);
            putLittleEndian(out, e.type, 2);
            putLittleEndian(out, e.count, 4);
            putLittleEndian(out, e.value, 4); // a single SHORT sits in the low bytes
        }
        // The trailing zero ends the chain unless the next page overwrites it.
        linkAt = out.size();
        putLittleEndian(out, 0, 4);
    }
    return out;
}

QImage testPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(220, 40, 30));
    gradient.setColorAt(0.5, QColor(60, 200, 90));
    gradient.setColorAt(1, QColor(30, 60, 230));
    painter.fillRect(picture.rect(), gradient);
    // The fixed seed makes every call with the same size return the same pixels.
    QRandomGenerator random(7);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i) {
        painter.setBrush(QColor(random.bounded(256), random.bounded(256), random.bounded(256), 140));
        painter.drawEllipse(random.bounded(width), random.bounded(height), width / 4, height / 4);
    }
    // Painting is finished before the pixels are edited directly below.
    painter.end();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // `bounded(9)` gives 0 to 8, so each pixel moves by -4 to +4, the same amount in all
            // three channels, clamped to 0..255.
            const int noise = random.bounded(9) - 4;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + noise, 255), qBound(0, qGreen(c) + noise, 255),
                           qBound(0, qBlue(c) + noise, 255));
        }
    }
    return picture;
}

QByteArray encoded(const QImage& picture, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    // A failed write records a test failure but still returns whatever bytes were written.
    EXPECT_TRUE(writer.write(picture)) << format << ": " << qPrintable(writer.errorString());
    return bytes;
}

double meanDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) {
        ADD_FAILURE() << "pictures of different sizes";
        // 255 is the largest possible mean, so any threshold check made by the caller also fails.
        return 255;
    }
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    double total = 0;
    for (int y = 0; y < first.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            total += std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x])) +
                     std::abs(qBlue(p[x]) - qBlue(q[x]));
        }
    }
    // Divides by channels times pixels; if every channel differs by 3, the total is 9 per pixel
    // and the result is 3.
    return total / (3.0 * first.width() * first.height());
}

namespace {
// Must hold as many names as `m_saved` holds entries, since both are walked with the same index.
constexpr std::array<const char*, 3> kTempVariables{"TMPDIR", "TMP", "TEMP"};
}

TempFolderOverride::TempFolderOverride(const QString& folder) {
    for (size_t i = 0; i < kTempVariables.size(); ++i) {
        // Records whether the variable was set, not only its value, so that an unset variable and
        // an empty one are restored differently.
        m_saved[i] = {qEnvironmentVariableIsSet(kTempVariables[i]), qgetenv(kTempVariables[i])};
        qputenv(kTempVariables[i], folder.toLocal8Bit());
    }
}

TempFolderOverride::~TempFolderOverride() {
    for (size_t i = 0; i < kTempVariables.size(); ++i) {
        if (m_saved[i].set) {
            qputenv(kTempVariables[i], m_saved[i].value);
        } else {
            qunsetenv(kTempVariables[i]);
        }
    }
}

} // namespace archivetest
