// CompactaImagem: which types it takes, that each type is read as that
// format only, and that the JPEG it writes holds the same picture at the
// quality asked for.

#include "CompressionTestSupport.h"

#include "archive/Compression.h"
#include "database/SharedFiles.h"
#include "support/TempDir.h"

#include <QDir>
#include <QImageReader>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

using namespace archivetest;

namespace {

// What the markers of a JPEG file say, read without any decoder.
struct JpegFacts {
    // Set once the file starts with the start-of-image marker; the other fields keep their
    // defaults if no frame header or table follows.
    bool isJpeg = false;
    // True for a baseline frame (SOF0), false for the extended or progressive ones (SOF1, SOF2).
    bool baseline = false;
    // Colour components declared in the frame header, for example 1 for grey and 3 for colour.
    int components = 0;
    std::vector<int> lumaTable; // quantisation table 0, in zigzag order
};

int byteAt(const QByteArray& bytes, qsizetype at) {
    // Going through uchar makes bytes above 0x7F read as 128 to 255 instead of as negative chars.
    return static_cast<uchar>(bytes.at(at));
}

JpegFacts factsOf(const QByteArray& bytes) {
    JpegFacts facts;
    // Anything not starting with FF D8 is reported as no JPEG, with every other field left empty.
    if (bytes.size() < 4 || byteAt(bytes, 0) != 0xFF || byteAt(bytes, 1) != 0xD8) {
        return facts;
    }
    facts.isJpeg = true;
    qsizetype at = 2;
    // Walks the marker segments one by one, stopping where no marker byte stands or no room is
    // left for a marker and its length.
    while (at + 4 <= bytes.size() && byteAt(bytes, at) == 0xFF) {
        const int marker = byteAt(bytes, at + 1);
        // The big-endian length counts its own two bytes but not the marker, so the next segment
        // starts at at + 2 + length; an 8-bit DQT of length 67 ends 69 bytes on.
        const qsizetype end = at + 2 + (byteAt(bytes, at + 2) << 8 | byteAt(bytes, at + 3));
        qsizetype p = at + 4;
        if (marker == 0xDB) {
            // One DQT segment can hold several tables back to back; none is read if the segment
            // claims to run past the file.
            while (p < end && end <= bytes.size()) {
                // A nonzero high nibble of the table's first byte means 16-bit entries, zero means
                // 8-bit ones; the low nibble is the table's id.
                const bool wide = (byteAt(bytes, p) >> 4) != 0;
                const int id = byteAt(bytes, p) & 0x0F;
                ++p;
                std::vector<int> table;
                for (int i = 0; i < 64; ++i, p += wide ? 2 : 1) {
                    table.push_back(wide ? byteAt(bytes, p) << 8 | byteAt(bytes, p + 1) : byteAt(bytes, p));
                }
                // Only table 0 is kept, the one used for luminance; a later table 0 replaces an
                // earlier one.
                if (id == 0) {
                    facts.lumaTable = table;
                }
            }
        } else if (marker >= 0xC0 && marker <= 0xC2) {
            facts.baseline = marker == 0xC0;
            // p points at the sample precision, followed by two bytes of height and two of width,
            // so p + 5 holds the component count.
            facts.components = byteAt(bytes, p + 5);
        } else if (marker == 0xDA) {
            // Stops at the start of scan, since the entropy-coded data after it has no length
            // field to skip by.
            break;
        }
        at = end;
    }
    return facts;
}

// libjpeg's luminance table at quality 50 is the standard one as it
// stands; its first eight entries in zigzag order.
const std::vector<int> kLumaAt50 = {16, 11, 12, 14, 12, 10, 16, 14};

QImage decodedJpeg(const QString& path) {
    QImageReader reader(path, "jpeg");
    // Without content sniffing the reader must use the JPEG plugin, so a file of any other format
    // fails to decode instead of being read as what it is.
    reader.setDecideFormatFromContent(false);
    return reader.read();
}

// A CMYK JPEG as Adobe's programs write it: inks stored inverted, with the
// Adobe marker (libjpeg writes it for CMYK input).
QByteArray adobeCmykJpeg(int width, int height, std::array<uchar, 4> invertedInks) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    // jpeg_set_defaults picks its colour settings from in_color_space, so that field has to be set
    // before this call.
    jpeg_set_defaults(&info);
    // TRUE forces baseline-compatible tables, keeping every quantiser between 1 and 255.
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    // One row holds width pixels of the same four samples and is written for every scanline, so
    // the whole image is one flat colour.
    std::vector<JSAMPLE> row;
    for (int x = 0; x < width; ++x) {
        row.insert(row.end(), invertedInks.begin(), invertedInks.end());
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    // The bytes are copied out before libjpeg is torn down; jpeg_mem_dest allocated the buffer
    // with malloc, so it is released with free.
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

// The JPEG with an EXIF block holding only its orientation, right after
// the start marker, as cameras write it.
QByteArray withOrientation(const QByteArray& jpeg, int orientation) {
    // EXIF data is a TIFF structure; this one is little-endian and holds one directory with a
    // single entry.
    QByteArray tiff("II*\0", 4);
    tiff += QByteArray("\x08\0\0\0", 4);               // first directory at 8
    tiff += QByteArray("\x01\0", 2);                   // one entry
    tiff += QByteArray("\x12\x01\x03\0\x01\0\0\0", 8); // 0x0112, SHORT, 1 value
    // A SHORT value fills the first two bytes of the entry's four-byte value field, low byte
    // first, and the rest is padding.
    tiff += QByteArray(1, static_cast<char>(orientation)) + QByteArray(3, '\0');
    tiff += QByteArray(4, '\0'); // no further directory
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    // The APP1 length counts its own two bytes but not the marker, hence the body size plus 2,
    // written big-endian.
    const qsizetype length = body.size() + 2;
    QByteArray app1("\xFF\xE1", 2);
    app1 += static_cast<char>(length >> 8);
    app1 += static_cast<char>(length & 0xFF);
    // The block goes right after FF D8, ahead of the encoder's own segments.
    return jpeg.left(2) + app1 + body + jpeg.mid(2);
}

class ImageCompression : public ::testing::Test {
protected:
    void TearDown() override {
        // Covers every type the tests pass, the empty one included, which names TMP_ANX. with no
        // extension.
        for (const char* type : {"JPG", "PNG", "BMP", "TIFF", "TIF", "JPEG", "GIF", "jpg", ""}) {
            QFile::remove(tmpAnx(QString::fromLatin1(type)));
        }
    }

    static QString tmpAnx(const QString& type) {
        // Each type has one fixed output name in the shared temporary folder, so calls with the
        // same type overwrite each other's output.
        return PegaDiretorioTemp() + QStringLiteral("TMP_ANX.") + type;
    }

    QString source(const QString& name, const QByteArray& bytes) {
        const QString path = dir.file(name);
        writeBytes(path, bytes);
        return path;
    }

    testsupport::TempDir dir;
    const QImage picture = testPicture(320, 240);
};

TEST_F(ImageCompression, EachAcceptedTypeBecomesAJpegOfTheSamePictureAtQuality50) {
    struct Case {
        const char* type;
        const char* format;
    };
    for (const Case& c : {Case{"JPG", "jpeg"}, Case{"PNG", "png"}, Case{"BMP", "bmp"}, Case{"TIFF", "tiff"},
                          Case{"TIF", "tiff"}}) {
        const QString type = QString::fromLatin1(c.type);
        SCOPED_TRACE(c.type);
        // The source is encoded in its own format; the quality 95 applies only to JPEG.
        const QByteArray original = encoded(picture, c.format, 95);
        const QString path = source(QStringLiteral("FOTO.") + type, original);

        // The output keeps the type as its extension, TMP_ANX.TIF for TIF, even though its content
        // is now JPEG.
        EXPECT_EQ(CompactaImagem(path, type, 50), tmpAnx(type));

        const QByteArray written = readBytes(tmpAnx(type));
        const JpegFacts facts = factsOf(written);
        EXPECT_TRUE(facts.isJpeg);
        EXPECT_TRUE(facts.baseline);
        EXPECT_EQ(facts.components, 3);
        ASSERT_GE(facts.lumaTable.size(), kLumaAt50.size());
        // Matching the first eight quantisers shows that quality 50 reached the encoder.
        EXPECT_EQ(std::vector<int>(facts.lumaTable.begin(), facts.lumaTable.begin() + 8), kLumaAt50);
        // The tolerance of 4 allows for JPEG loss but not for a scaled, turned or wrong picture.
        EXPECT_LT(meanDifference(decodedJpeg(tmpAnx(type)), picture), 4.0);
        EXPECT_EQ(readBytes(path), original) << "the source must stay as it was";
    }
}

TEST_F(ImageCompression, QualityReachesTheEncoderAndOutOfRangeMeans50) {
    struct Case {
        int quality;
        int luma0; // first two luminance quantisers, as libjpeg scales them
        int luma1;
    };
    const QString path = source(QStringLiteral("FOTO.PNG"), encoded(picture, "png"));
    // The quality-50 output is kept to compare with the out-of-range calls.
    ASSERT_FALSE(CompactaImagem(path, QStringLiteral("PNG"), 50).isEmpty());
    const QByteArray at50 = readBytes(tmpAnx(QStringLiteral("PNG")));

    // libjpeg's scale is 5000/q below 50 and 200 - 2q from 50, applied as (base * scale + 50) /
    // 100: quality 10 gives 500, so 16 becomes 80 and 11 becomes 55; 90 gives 20, so 16 becomes 3
    // and 11 becomes 2; 0 is taken as 1 and its 800 is capped at 255; 100 gives 0, raised to 1.
    for (const Case& c : {Case{0, 255, 255}, Case{10, 80, 55}, Case{50, 16, 11}, Case{90, 3, 2},
                          Case{100, 1, 1}, Case{101, 16, 11}, Case{150, 16, 11}, Case{-1, 16, 11}}) {
        SCOPED_TRACE(c.quality);
        ASSERT_EQ(CompactaImagem(path, QStringLiteral("PNG"), c.quality), tmpAnx(QStringLiteral("PNG")));
        const QByteArray written = readBytes(tmpAnx(QStringLiteral("PNG")));
        const JpegFacts facts = factsOf(written);
        ASSERT_GE(facts.lumaTable.size(), 2u);
        EXPECT_EQ(facts.lumaTable[0], c.luma0);
        EXPECT_EQ(facts.lumaTable[1], c.luma1);
        if (c.quality < 0 || c.quality > 100) {
            // Out-of-range qualities give bytes identical to the quality-50 output, not merely the
            // same table.
            EXPECT_EQ(written, at50);
        }
    }
}

TEST_F(ImageCompression, AMultiPageTiffGivesBlankAndASinglePageOneIsRecompressed) {
    const QImage page = testPicture(620, 600);
    const QByteArray twoPages = multiPageTiff({page, testPicture(600, 620)});
    ASSERT_GT(twoPages.size(), 1024 * 1024);
    for (const char* type : {"TIFF", "TIF"}) {
        SCOPED_TRACE(type);
        const QString path = source(QStringLiteral("PAGINAS.") + QString::fromLatin1(type), twoPages);
        QImageReader reader(path, "tiff");
        // This makes sure the blank result below comes from the page count and not from a file Qt
        // could not read.
        ASSERT_EQ(reader.imageCount(), 2); // a file Qt reads, page by page
        EXPECT_EQ(CompactaImagem(path, QString::fromLatin1(type), 50), QString());
    }

    // The same helper with a single page gives a TIFF that is accepted.
    const QString single = source(QStringLiteral("PAGINA.TIFF"), multiPageTiff({page}));
    const QString compressed = CompactaImagem(single, QStringLiteral("TIFF"), 50);
    ASSERT_FALSE(compressed.isEmpty());
    EXPECT_LT(meanDifference(decodedJpeg(compressed), page), 4.0);
}

TEST_F(ImageCompression, TypesOutsideTheListAreRefusedAfterTheOldFileIsDeleted) {
    const QString path = source(QStringLiteral("FOTO.JPG"), encoded(picture, "jpeg", 90));
    // The type is matched exactly: JPEG, GIF, lower-case jpg, mixed-case Png and the empty type
    // are all refused, even though the source is a valid JPEG.
    for (const char* type : {"JPEG", "GIF", "jpg", "Png", ""}) {
        SCOPED_TRACE(type);
        const QString stale = tmpAnx(QString::fromLatin1(type));
        // A stale output under the type's name shows that the old file is deleted even when the
        // type is then refused.
        writeBytes(stale, "left by an earlier call");

        EXPECT_EQ(CompactaImagem(path, QString::fromLatin1(type), 50), QString());
        EXPECT_FALSE(QFile::exists(stale));
    }
}

TEST_F(ImageCompression, ContentThatIsNotWholeOfItsTypeGivesBlank) {
    const QByteArray jpeg = encoded(picture, "jpeg", 90);
    const QByteArray png = encoded(picture, "png");
    const QByteArray bmp = encoded(picture, "bmp");
    const QByteArray tiff = encoded(picture, "tiff");
    struct Case {
        const char* what;
        const char* type;
        QByteArray bytes;
    };
    // Each type is decoded only as its own format, so a valid picture under the wrong extension
    // fails just as a truncated file does.
    const Case cases[] = {
        {"a PNG named .JPG", "JPG", png},
        {"a JPEG named .PNG", "PNG", jpeg},
        {"a PNG named .BMP", "BMP", png},
        {"a JPEG named .TIFF", "TIFF", jpeg},
        {"a JPEG cut short", "JPG", jpeg.left(jpeg.size() * 6 / 10)},
        {"a JPEG holding its header only", "JPG", jpeg.left(600)},
        {"a bitmap cut short", "BMP", bmp.left(bmp.size() - 1000)},
        {"a PNG cut short", "PNG", png.left(png.size() * 6 / 10)},
        {"a TIFF cut short", "TIFF", tiff.left(tiff.size() * 6 / 10)},
        {"text", "JPG", QByteArray("not a picture at all")},
        {"an empty file", "JPG", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString type = QString::fromLatin1(c.type);
        // No earlier output for the type may survive a failure, so a blank result never leaves an
        // old picture behind under the target's name.
        writeBytes(tmpAnx(type), "left by an earlier call");
        const QString path = source(QStringLiteral("FOTO.") + type, c.bytes);

        EXPECT_EQ(CompactaImagem(path, type, 50), QString());
        EXPECT_FALSE(QFile::exists(tmpAnx(type)));
    }
    // A source that does not exist gives blank as well.
    EXPECT_EQ(CompactaImagem(dir.file(QStringLiteral("NADA.JPG")), QStringLiteral("JPG"), 50), QString());
}

TEST_F(ImageCompression, AJpegIsTurnedUprightAsItsOrientationSays) {
    struct Case {
        int orientation;
        QTransform shown; // how a viewer turns the stored pixels
    };
    const Case cases[] = {
        {1, QTransform()},
        {6, QTransform().rotate(90)},
        {3, QTransform().rotate(180)},
        {8, QTransform().rotate(270)},
        // The mirrored ones: across the vertical axis, the horizontal one,
        // the main diagonal and the other diagonal.
        {2, QTransform().scale(-1, 1)},
        {4, QTransform().scale(1, -1)},
        {5, QTransform(0, 1, 1, 0, 0, 0)},
        {7, QTransform(0, -1, -1, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        const QString path = source(QStringLiteral("CELULAR.JPG"),
                                    withOrientation(encoded(picture, "jpeg", 95), c.orientation));
        QImageReader viewer(path, "jpeg");
        // Qt's reader reports a transformation for every value but 1, which shows the EXIF block
        // sits where readers look for it.
        ASSERT_EQ(viewer.transformation() == QImageIOHandler::TransformationNone, c.orientation == 1);

        ASSERT_FALSE(CompactaImagem(path, QStringLiteral("JPG"), 50).isEmpty());
        const QImage stored = decodedJpeg(tmpAnx(QStringLiteral("JPG")));
        // The stored pixels must already be turned, so a plain decode matches what a viewer shows;
        // for 5 to 8 the sides swap, 320×240 becoming 240×320.
        const QImage upright = picture.transformed(c.shown);
        ASSERT_EQ(stored.size(), upright.size());
        EXPECT_LT(meanDifference(stored, upright), 4.0);
    }
}

TEST_F(ImageCompression, GreyCmykAndTransparentPicturesComeOutInTrueColour) {
    // A grey JPEG is written again as a colour one, with the same greys.
    QImage grey(64, 48, QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            // Columns step by 4, so the greys run from 0 at the left edge to 252 at column 63.
            grey.scanLine(y)[x] = static_cast<uchar>(x * 4);
        }
    }
    const QByteArray greyJpeg = encoded(grey, "jpeg", 95);
    // The source really has one component, so the 3 checked below comes from the conversion.
    ASSERT_EQ(factsOf(greyJpeg).components, 1);
    ASSERT_FALSE(
        CompactaImagem(source(QStringLiteral("CINZA.JPG"), greyJpeg), QStringLiteral("JPG"), 50).isEmpty());
    EXPECT_EQ(factsOf(readBytes(tmpAnx(QStringLiteral("JPG")))).components, 3);
    EXPECT_LT(meanDifference(decodedJpeg(tmpAnx(QStringLiteral("JPG"))), grey), 3.0);

    // Adobe CMYK: inverted inks 255,128,64 with black 200 are red 200,
    // green 100, blue 50.
    const QByteArray cmyk = adobeCmykJpeg(32, 32, {255, 128, 64, 200});
    ASSERT_FALSE(
        CompactaImagem(source(QStringLiteral("CMYK.JPG"), cmyk), QStringLiteral("JPG"), 50).isEmpty());
    // The picture is one flat colour, so its centre pixel stands for all of it.
    const QColor centre = decodedJpeg(tmpAnx(QStringLiteral("JPG"))).pixelColor(16, 16);
    EXPECT_NEAR(centre.red(), 200, 6);
    EXPECT_NEAR(centre.green(), 100, 6);
    EXPECT_NEAR(centre.blue(), 50, 6);

    // Transparent pixels show the white of the page, whatever colour
    // they carry.
    QImage cutOut(64, 32, QImage::Format_ARGB32);
    // The left half stays fully transparent black; the right half is opaque pure blue.
    cutOut.fill(qRgba(0, 0, 0, 0));
    for (int y = 0; y < 32; ++y) {
        for (int x = 32; x < 64; ++x) {
            cutOut.setPixel(x, y, qRgba(0, 0, 255, 255));
        }
    }
    ASSERT_FALSE(CompactaImagem(source(QStringLiteral("RECORTE.PNG"), encoded(cutOut, "png")),
                                QStringLiteral("PNG"), 50)
                     .isEmpty());
    const QImage flat = decodedJpeg(tmpAnx(QStringLiteral("PNG")));
    // A pixel from the transparent half must come out white; had the alpha just been dropped, it
    // would show the black it carries.
    EXPECT_GE(qGray(flat.pixel(8, 16)), 250);
    // The opaque half keeps its blue, with next to no red.
    EXPECT_GE(qBlue(flat.pixel(56, 16)), 240);
    EXPECT_LE(qRed(flat.pixel(56, 16)), 15);
}

TEST_F(ImageCompression, PathsInTheProductsFormAreRead) {
    const QString path = source(QStringLiteral("FOTO.PNG"), encoded(picture, "png"));
    QString productForm = path;
    productForm.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // The backslash path is accepted, and the returned target is the usual temporary path.
    EXPECT_EQ(CompactaImagem(productForm, QStringLiteral("PNG"), 50), tmpAnx(QStringLiteral("PNG")));
}

TEST_F(ImageCompression, TargetThatCannotBeWrittenGivesBlank) {
    // A folder holding the target's name can be neither deleted nor
    // replaced by a file.
    const QString path = source(QStringLiteral("FOTO.PNG"), encoded(picture, "png"));
    // dir serves as the temporary folder here, so the folder made next takes the target's name.
    const TempFolderOverride ownTemp(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("TMP_ANX.PNG")));
    EXPECT_EQ(CompactaImagem(path, QStringLiteral("PNG"), 50), QString());
}

} // namespace
