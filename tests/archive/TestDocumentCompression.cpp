// CompactaDocumento and DesCompactaDocumento: where the files go, that the
// stream is plain zlib at the best level, and that nothing damaged is ever
// taken for a restored document.

#include "CompressionTestSupport.h"

#include "archive/Compression.h"
#include "database/SharedFiles.h"
#include "support/TempDir.h"

#include <QDir>
#include <QRandomGenerator>

#include <zlib.h>

using namespace archivetest;

namespace {

// Several MiB of what documents hold: text, runs of one byte, and bytes
// that do not compress, in pieces that do not line up with any buffer.
QByteArray variedContent(qsizetype size) {
    // The fixed seed 11 makes the content the same on every run, so a failing case can be repeated
    // exactly.
    QByteArray bytes;
    bytes.reserve(size);
    QRandomGenerator random(11);
    const QByteArray words[] = {"processo ", "contrato ", "prefeitura ", "anexo ",
                                "\r\n",      "2024 ",     "R$ 1.234,56 "};
    while (bytes.size() < size) {
        // Each piece is 1000 to 89999 bytes, the upper bound being exclusive; one of the three
        // kinds below is then drawn for it.
        const int piece = random.bounded(1000, 90000);
        switch (random.bounded(3)) {
        case 0:
            // Text: piece/8 words drawn from the seven above, so a piece of 8000 adds 1000 words
            // and the text part runs longer than the piece size itself.
            for (int i = 0; i < piece / 8; ++i) {
                bytes += words[random.bounded(7)];
            }
            break;
        case 1:
            // A run of one repeated byte value, which deflate shrinks to very little.
            bytes += QByteArray(piece, static_cast<char>(random.bounded(256)));
            break;
        default:
            // Random bytes, which deflate cannot shrink.
            for (int i = 0; i < piece; ++i) {
                bytes += static_cast<char>(random.bounded(256));
            }
        }
    }
    // The last piece usually overshoots, so the result is cut back to exactly the size asked.
    bytes.truncate(size);
    return bytes;
}

// What plain zlib makes of the stream, knowing the original size.
QByteArray zlibUncompress(const QByteArray& stream, qsizetype originalSize) {
    // The output buffer is sized to the known original, and uncompress reports in outSize how many
    // bytes it actually wrote.
    QByteArray out(originalSize, '\0');
    uLongf outSize = static_cast<uLongf>(originalSize);
    const int result =
        uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize,
                   reinterpret_cast<const Bytef*>(stream.constData()), static_cast<uLong>(stream.size()));
    // Any zlib error, a buffer too small or a damaged stream included, fails the test here rather
    // than only in the later comparison.
    EXPECT_EQ(result, Z_OK);
    // Trimming to what was produced makes a stream that decodes short compare unequal.
    out.truncate(static_cast<qsizetype>(outSize));
    return out;
}

class DocumentCompression : public ::testing::Test {
protected:
    // Files made in the shared temporary folder lie outside dir, so they are removed one by one by
    // the names recorded in temp().
    void TearDown() override {
        for (const QString& name : std::as_const(inTemp)) {
            QFile::remove(PegaDiretorioTemp() + name);
        }
    }

    // A file of the temporary folder that the test makes or expects,
    // removed at the end.
    QString temp(const QString& name) {
        // The name is recorded before the path is returned, so the file is removed even when an
        // assertion stops the test before it is checked.
        inTemp.append(name);
        return PegaDiretorioTemp() + name;
    }

    QString source(const QString& name, const QByteArray& bytes) {
        const QString path = dir.file(name);
        // Makes the folders of names such as PASTA.2024/MEMORANDO before the file is written into
        // them.
        QDir().mkpath(QFileInfo(path).path());
        writeBytes(path, bytes);
        return path;
    }

    testsupport::TempDir dir;
    QStringList inTemp;
};

// For each case the compressed name is the source's base name with its last extension, if any,
// replaced by ZIP, and the restored name swaps that ZIP for the type passed to
// DesCompactaDocumento; both files land in the temporary folder.
TEST_F(DocumentCompression, RoundTripThroughTheTemporaryFolder) {
    struct Case {
        const char* name;
        const char* zipName;
        const char* restoredName;
        QByteArray content;
    };
    const Case cases[] = {
        {"OFICIO.PDF", "OFICIO.ZIP", "OFICIO.PDF", "%PDF-1.4\nshort document\n%%EOF\n"},
        {"RELATORIO.DOC", "RELATORIO.ZIP", "RELATORIO.PDF", variedContent(6 * 1024 * 1024 + 123)},
        {"LEIAME", "LEIAME.ZIP", "LEIAME.PDF", "a name without a dot"},
        {"copia.tar.gz", "copia.tar.ZIP", "copia.tar.PDF", "only the last dot counts"},
        {"PASTA.2024/MEMORANDO", "MEMORANDO.ZIP", "MEMORANDO.PDF", "a dot in the folder is not an extension"},
        {"CONTRATO.ZIP", "CONTRATO.ZIP", "CONTRATO.PDF", "a document that is a zip file itself"},
        {"VAZIO.TXT", "VAZIO.ZIP", "VAZIO.PDF", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = source(QString::fromLatin1(c.name), c.content);
        const QString zip = temp(QString::fromLatin1(c.zipName));

        // The same type, PDF, is passed for every case, yet the ZIP name follows the source's name
        // alone, so CONTRATO.ZIP still gives CONTRATO.ZIP.
        ASSERT_EQ(CompactaDocumento(path, QStringLiteral("PDF"), 50), zip);
        const QByteArray stream = readBytes(zip);
        ASSERT_GE(stream.size(), 2);
        EXPECT_EQ(stream.left(2), QByteArray("\x78\xDA")) << "zlib header of the best compression level";
        // Decoding with plain zlib uncompress shows that nothing but the zlib stream itself is in
        // the file.
        EXPECT_TRUE(zlibUncompress(stream, c.content.size()) == c.content);
        EXPECT_TRUE(readBytes(path) == c.content) << "the document stays as it was";

        const QString restored = temp(QString::fromLatin1(c.restoredName));
        // Restoring replaces the ZIP extension with the type given, so RELATORIO.DOC comes back as
        // RELATORIO.PDF.
        ASSERT_EQ(DesCompactaDocumento(zip, QStringLiteral("PDF"), 50), restored);
        EXPECT_TRUE(readBytes(restored) == c.content);
    }
}

// Backslash paths are accepted; compressing still returns the temporary path in its usual form,
// while restoring answers in the backslash form of the path it was given.
TEST_F(DocumentCompression, PathsInTheProductsFormAreRead) {
    const QString path = source(QStringLiteral("PASTA.V2/OFICIO.PDF"), "conteudo");
    QString productForm = path;
    productForm.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QString zip = temp(QStringLiteral("OFICIO.ZIP"));
    ASSERT_EQ(CompactaDocumento(productForm, QStringLiteral("PDF"), 50), zip);

    QString zipProductForm = zip;
    zipProductForm.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QString restored = temp(QStringLiteral("OFICIO.DOC"));
    QString restoredProductForm = restored;
    restoredProductForm.replace(QLatin1Char('/'), QLatin1Char('\\'));
    EXPECT_EQ(DesCompactaDocumento(zipProductForm, QStringLiteral("DOC"), 50), restoredProductForm);
    EXPECT_EQ(readBytes(restored), QByteArray("conteudo"));
}

TEST_F(DocumentCompression, TheRestoredFileLiesBesideTheCompressedOne) {
    const QString zip = temp(QStringLiteral("OFICIO.ZIP"));
    // An empty type still compresses, since the compressed name comes from the source and not from
    // the type.
    ASSERT_EQ(CompactaDocumento(source(QStringLiteral("OFICIO.PDF"), "conteudo"), QString(), 50), zip);
    const QByteArray stream = readBytes(zip);

    struct Case {
        const char* compressed;
        const char* type;
        const char* restored;
    };
    // The first case replaces an extension, the second appends one to a name that has none; the
    // dot in the folder PASTA.V2 is taken for neither.
    for (const Case& c : {Case{"PASTA.V2/OFICIO.ZIP", "DOC", "PASTA.V2/OFICIO.DOC"},
                          Case{"PASTA.V2/OFICIO", "PDF", "PASTA.V2/OFICIO.PDF"}}) {
        SCOPED_TRACE(c.compressed);
        const QString path = source(QString::fromLatin1(c.compressed), stream);
        EXPECT_EQ(DesCompactaDocumento(path, QString::fromLatin1(c.type), 50),
                  dir.file(QString::fromLatin1(c.restored)));
        EXPECT_EQ(readBytes(dir.file(QString::fromLatin1(c.restored))), QByteArray("conteudo"));
    }
}

TEST_F(DocumentCompression, AZipFileBesideTheDocumentIsLeftAlone) {
    const QString contract = source(QStringLiteral("CONTRATO.PDF"), "%PDF-1.4 contrato");
    const QString usersZip = source(QStringLiteral("CONTRATO.ZIP"), "PK\x03\x04 the user's own archive");

    // The compressed file goes to the temporary folder, not beside the source, so the user's
    // CONTRATO.ZIP in dir is not touched.
    EXPECT_EQ(CompactaDocumento(contract, QStringLiteral("PDF"), 50), temp(QStringLiteral("CONTRATO.ZIP")));
    EXPECT_EQ(readBytes(usersZip), QByteArray("PK\x03\x04 the user's own archive"));
}

TEST_F(DocumentCompression, AFileIsNeverWrittenOverItself) {
    // A ".ZIP" document that lies in the temporary folder would be its own
    // target, and so would a compressed file restored as "ZIP".
    const QString zipInTemp = temp(QStringLiteral("PROPRIO.ZIP"));
    writeBytes(zipInTemp, "some document");
    EXPECT_EQ(CompactaDocumento(zipInTemp, QStringLiteral("ZIP"), 50), QString());
    EXPECT_EQ(readBytes(zipInTemp), QByteArray("some document"));

    const QString zip = temp(QStringLiteral("OFICIO.ZIP"));
    ASSERT_EQ(CompactaDocumento(source(QStringLiteral("OFICIO.PDF"), "conteudo"), QString(), 50), zip);
    const QByteArray stream = readBytes(zip);
    // Restoring OFICIO.ZIP as type ZIP would target the same path; the call is refused and the
    // stream is kept byte for byte.
    EXPECT_EQ(DesCompactaDocumento(zip, QStringLiteral("ZIP"), 50), QString());
    EXPECT_EQ(readBytes(zip), stream);
}

TEST_F(DocumentCompression, RestoringAnythingButAWholeStreamGivesBlankAndKeepsTheOldFile) {
    const QByteArray content = variedContent(300 * 1024);
    const QString zip = temp(QStringLiteral("OFICIO.ZIP"));
    ASSERT_EQ(CompactaDocumento(source(QStringLiteral("OFICIO.PDF"), content), QString(), 50), zip);
    const QByteArray stream = readBytes(zip);
    QByteArray wrongCheck = stream;
    // Flipping the lowest bit of the last byte changes only the Adler-32 check value, the four
    // bytes zlib puts at the end, leaving the deflate data whole.
    wrongCheck[wrongCheck.size() - 1] = static_cast<char>(wrongCheck.back() ^ 0x01);

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"a PDF", "%PDF-1.4\n1 0 obj\n"},
        {"a gzip file", QByteArray::fromHex("1f8b0800000000000003")},
        {"an empty file", QByteArray()},
        {"the header alone", stream.left(2)},
        {"half the stream", stream.left(stream.size() / 2)},
        {"the stream without its check value", stream.left(stream.size() - 4)},
        {"the stream without its last byte", stream.left(stream.size() - 1)},
        {"a wrong check value", wrongCheck},
    };
    // Restoring OFICIO.ZIP as PDF targets OFICIO.PDF in the same folder; it is rewritten before
    // each case so that any overwrite shows.
    const QString restored = dir.file(QStringLiteral("OFICIO.PDF"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case replaces the same OFICIO.ZIP in dir.
        const QString damaged = source(QStringLiteral("OFICIO.ZIP"), c.bytes);
        writeBytes(restored, "the file that was there before");

        EXPECT_EQ(DesCompactaDocumento(damaged, QStringLiteral("PDF"), 50), QString());
        EXPECT_EQ(readBytes(restored), QByteArray("the file that was there before"));
        // dir holds only OFICIO.ZIP and OFICIO.PDF, so a count above two means a partial or
        // scratch output was left.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no half-written file left behind";
    }
}

TEST_F(DocumentCompression, MissingFilesAndUnwritableTargetsGiveBlank) {
    // A missing source gives blank in both directions.
    EXPECT_EQ(CompactaDocumento(dir.file(QStringLiteral("NADA.PDF")), QStringLiteral("PDF"), 50), QString());
    EXPECT_EQ(DesCompactaDocumento(dir.file(QStringLiteral("NADA.ZIP")), QStringLiteral("PDF"), 50),
              QString());

    // A folder holding the target's name cannot be replaced by a file.
    const QString path = source(QStringLiteral("OFICIO.PDF"), "conteudo");
    // With the override dir serves as the temporary folder, so the OFICIO.ZIP folder made next
    // sits where the compressed file would be written.
    const TempFolderOverride ownTemp(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("OFICIO.ZIP")));
    EXPECT_EQ(CompactaDocumento(path, QStringLiteral("PDF"), 50), QString());
}

} // namespace
