#include "CompressionTestSupport.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdlib>

namespace archivetest {

QImage testPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(220, 40, 30));
    gradient.setColorAt(0.5, QColor(60, 200, 90));
    gradient.setColorAt(1, QColor(30, 60, 230));
    painter.fillRect(picture.rect(), gradient);
    QRandomGenerator random(7);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i) {
        painter.setBrush(QColor(random.bounded(256), random.bounded(256), random.bounded(256), 140));
        painter.drawEllipse(random.bounded(width), random.bounded(height), width / 4, height / 4);
    }
    painter.end();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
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
    EXPECT_TRUE(writer.write(picture)) << format << ": " << qPrintable(writer.errorString());
    return bytes;
}

double meanDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) {
        ADD_FAILURE() << "pictures of different sizes";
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
    return total / (3.0 * first.width() * first.height());
}

namespace {
constexpr std::array<const char*, 3> kTempVariables{"TMPDIR", "TMP", "TEMP"};
}

TempFolderOverride::TempFolderOverride(const QString& folder) {
    for (size_t i = 0; i < kTempVariables.size(); ++i) {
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
