#pragma once

// Small helpers shared by the compression tests: file bytes, pictures made
// on the fly, and a temporary folder that can be pointed elsewhere.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace archivetest {

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << qPrintable(path);
        return {};
    }
    return file.readAll();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A photograph-like picture: a diagonal colour gradient that differs in
// every channel (so that swapped channels show), blobs and a little noise.
QImage testPicture(int width, int height);

// The picture in the given Qt format ("jpeg", "png", "bmp", "tiff").
QByteArray encoded(const QImage& picture, const char* format, int quality = -1);

// An uncompressed RGB TIFF file holding one page per picture, as scanners
// write multi-page documents (Qt writes only single pages).
QByteArray multiPageTiff(const std::vector<QImage>& pages);

// Mean absolute difference per channel of two pictures of one size.
double meanDifference(const QImage& a, const QImage& b);

// Points the system's temporary folder (TMPDIR) at another folder for the
// life of the object.
class TempFolderOverride {
public:
    explicit TempFolderOverride(const QString& folder);
    ~TempFolderOverride();
    TempFolderOverride(const TempFolderOverride&) = delete;
    TempFolderOverride& operator=(const TempFolderOverride&) = delete;

private:
    struct Saved {
        bool set = false;
        QByteArray value;
    };
    std::array<Saved, 3> m_saved;
};

} // namespace archivetest
