#include "archive/BackupCopies.h"

#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

void write(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(content), content.size());
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Large enough that a copy is still being written while the caller goes on.
QByteArray large(char fill) {
    return QByteArray(24 * 1024 * 1024, fill);
}

} // namespace

// Copies go in the order asked, so a later copy to the same name is the one
// that stays; a source that cannot be read passes silently and leaves no
// file, and the copies after it are still made.
TEST(BackupCopies, CopiesGoInTheOrderAskedAndAFailedOneIsPassedOver) {
    testsupport::TempDir dir;
    write(dir.file(QStringLiteral("a.jpg")), large('a'));
    write(dir.file(QStringLiteral("b.jpg")), QByteArray("b"));
    BackupCopies copias;
    copias.copia(dir.file(QStringLiteral("a.jpg")), dir.file(QStringLiteral("IMG-1-1.JPG")));
    copias.copia(dir.file(QStringLiteral("nenhum.jpg")), dir.file(QStringLiteral("IMG-1-2.JPG")));
    copias.copia(dir.file(QStringLiteral("b.jpg")), dir.file(QStringLiteral("IMG-1-1.JPG")));
    copias.copia(dir.file(QStringLiteral("a.jpg")), dir.file(QStringLiteral("IMG-1-3.JPG")));
    copias.aguarda();
    EXPECT_EQ(readAll(dir.file(QStringLiteral("IMG-1-1.JPG"))), QByteArray("b"));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("IMG-1-2.JPG"))));
    EXPECT_TRUE(readAll(dir.file(QStringLiteral("IMG-1-3.JPG"))) == large('a'));
    // The sources stay where they are.
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("a.jpg"))));
}

// Every copy asked is on the disk when the copies end with their owner, or
// when a waiting scope is left, by an error too.
TEST(BackupCopies, EveryCopyAskedIsWrittenWhenTheOwnerOrAWaitingScopeEnds) {
    testsupport::TempDir dir;
    write(dir.file(QStringLiteral("doc.pdf")), large('d'));
    {
        BackupCopies copias;
        for (int i = 1; i <= 3; ++i) {
            copias.copia(dir.file(QStringLiteral("doc.pdf")),
                         dir.file(QStringLiteral("DOC-%1-1.PDF").arg(i)));
        }
    }
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(readAll(dir.file(QStringLiteral("DOC-%1-1.PDF").arg(i))) == large('d')) << i;
    }

    BackupCopies copias;
    try {
        const AguardaCopias espera(copias);
        copias.copia(dir.file(QStringLiteral("doc.pdf")), dir.file(QStringLiteral("DOC-9-1.PDF")));
        throw std::runtime_error("the source's import failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(readAll(dir.file(QStringLiteral("DOC-9-1.PDF"))) == large('d'));
}
