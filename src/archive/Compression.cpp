#include "Compression.h"

#include "database/SharedFiles.h"
#include "platform/LocalPath.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QTransform>

#include <array>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE declared first
#include <utility>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h: the warning codes depend on its configuration.
#include <jerror.h>

#define ZLIB_CONST
#include <zlib.h>

namespace {

// Pieces in which documents are read and written: large enough that the
// compressor, not the file calls, sets the pace; small enough never to
// matter for memory, whatever the document's size.
constexpr qint64 kChunk = 256 * 1024;

// ---------------------------------------------------------------- paths

QString fileNameOf(const QString& path) {
    return path.mid(platform::lastSeparator(path, true) + 1);
}

// The path with the extension of its file name (from the name's last dot
// on) replaced by `extension`; a name without a dot gets it added.
QString withExtension(const QString& path, const QString& extension) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype nameStart = platform::lastSeparator(path, true) + 1;
    return (dot >= nameStart ? path.left(dot) : path) + extension;
}

// Writing the target through QSaveFile would replace the source itself
// when both name one file; the caller's file must never be lost that way.
bool sameFile(const QString& a, const QString& b) {
    const QFileInfo first(a);
    const QFileInfo second(b);
    return first.exists() && second.exists() && first.canonicalFilePath() == second.canonicalFilePath();
}

// ---------------------------------------------------------------- zlib

bool deflateFile(const QString& sourcePath, const QString& targetPath) {
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly) || sameFile(sourcePath, targetPath)) {
        return false;
    }
    // The stream goes to a temporary file that replaces the target only
    // once it is whole.
    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly)) {
        return false;
    }

    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK) {
        return false;
    }
    struct End {
        z_stream& s;
        ~End() { deflateEnd(&s); }
    } end{stream};

    std::vector<char> in(static_cast<size_t>(kChunk));
    std::vector<char> out(static_cast<size_t>(kChunk));
    int flush = Z_NO_FLUSH;
    do {
        const qint64 got = source.read(in.data(), kChunk);
        if (got < 0) {
            return false;
        }
        flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<const Bytef*>(in.data());
        stream.avail_in = static_cast<uInt>(got);
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = static_cast<uInt>(kChunk);
            if (deflate(&stream, flush) == Z_STREAM_ERROR) {
                return false;
            }
            const qint64 produced = kChunk - static_cast<qint64>(stream.avail_out);
            if (target.write(out.data(), produced) != produced) {
                return false;
            }
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    return target.commit();
}

bool inflateFile(const QString& sourcePath, const QString& targetPath) {
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly) || sameFile(sourcePath, targetPath)) {
        return false;
    }
    // A stream that turns out damaged or cut short leaves no half-written
    // file behind, and an existing file of the target's name stays as it was.
    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly)) {
        return false;
    }

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return false;
    }
    struct End {
        z_stream& s;
        ~End() { inflateEnd(&s); }
    } end{stream};

    std::vector<char> in(static_cast<size_t>(kChunk));
    std::vector<char> out(static_cast<size_t>(kChunk));
    int result = Z_OK;
    do {
        const qint64 got = source.read(in.data(), kChunk);
        if (got <= 0) {
            return false; // unreadable, or the file ends before the stream does
        }
        stream.next_in = reinterpret_cast<const Bytef*>(in.data());
        stream.avail_in = static_cast<uInt>(got);
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = static_cast<uInt>(kChunk);
            result = inflate(&stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
                return false; // not a zlib stream, damaged data or a wrong check value
            }
            const qint64 produced = kChunk - static_cast<qint64>(stream.avail_out);
            if (target.write(out.data(), produced) != produced) {
                return false;
            }
        } while (stream.avail_out == 0 && result != Z_STREAM_END);
    } while (result != Z_STREAM_END);
    return target.commit();
}

// ---------------------------------------------------------------- JPEG

// libjpeg reports a fatal error by calling error_exit, which must not
// return; we jump back to the setjmp of the routine that drives it. Those
// routines keep every C++ object they own outside the jump's path.
struct JpegErrors {
    jpeg_error_mgr manager; // first, so that libjpeg's pointer is ours too
    std::jmp_buf jump;
};

[[noreturn]] void leaveJpeg(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// libjpeg only warns when the data are damaged: it fills what is missing
// with grey and carries on. A picture repaired that way would be stored in
// place of the user's own file, so it counts as unreadable here.
void onJpegMessage(j_common_ptr info, int level) {
    if (level >= 0) {
        return; // trace messages
    }
    switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_NOT_SEQUENTIAL:
        leaveJpeg(info);
    default:
        break;
    }
}

void silentJpeg(j_common_ptr) {}

void routeJpegErrors(JpegErrors& errors) {
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = leaveJpeg;
    errors.manager.emit_message = onJpegMessage;
    errors.manager.output_message = silentJpeg;
}

struct JpegReading {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    std::vector<JSAMPLE> cmykRow;
    QImage image;
    ~JpegReading() { jpeg_destroy_decompress(&info); } // harmless before or after a failed create
};

// CMYK photographs (print work, some scanners) cannot be turned into RGB
// by libjpeg itself. Adobe's files, the usual kind, store the inks inverted.
void cmykToRgb(const JSAMPLE* in, uchar* out, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
        const int k = inverted ? in[3] : 255 - in[3];
        for (int c = 0; c < 3; ++c) {
            const int ink = inverted ? in[c] : 255 - in[c];
            out[c] = static_cast<uchar>(ink * k / 255);
        }
    }
}

bool decodeJpeg(JpegReading& r, const QByteArray& data) {
    r.info.err = &r.errors.manager;
    routeJpegErrors(r.errors);
    if (setjmp(r.errors.jump)) {
        return false;
    }
    jpeg_create_decompress(&r.info);
    jpeg_mem_src(&r.info, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&r.info, TRUE);
    const bool cmyk = r.info.jpeg_color_space == JCS_CMYK || r.info.jpeg_color_space == JCS_YCCK;
    // Grey pictures come out in colour too: the new JPEG is a colour one.
    r.info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&r.info);
    r.image = QImage(static_cast<int>(r.info.output_width), static_cast<int>(r.info.output_height),
                     QImage::Format_RGB888);
    if (r.image.isNull()) {
        return false;
    }
    if (cmyk) {
        r.cmykRow.resize(size_t{r.info.output_width} * 4);
    }
    while (r.info.output_scanline < r.info.output_height) {
        uchar* line = r.image.scanLine(static_cast<int>(r.info.output_scanline));
        JSAMPROW row = cmyk ? r.cmykRow.data() : line;
        jpeg_read_scanlines(&r.info, &row, 1);
        if (cmyk) {
            cmykToRgb(r.cmykRow.data(), line, r.info.output_width, r.info.saw_Adobe_marker != 0);
        }
    }
    jpeg_finish_decompress(&r.info);
    return true;
}

// In the order the orientation's meaning needs: mirror and flip first,
// then the quarter turn clockwise.
QImage upright(QImage picture, QImageIOHandler::Transformations orientation) {
    if (orientation == QImageIOHandler::TransformationNone) {
        return picture;
    }
    picture = std::move(picture).mirrored(orientation.testFlag(QImageIOHandler::TransformationMirror),
                                          orientation.testFlag(QImageIOHandler::TransformationFlip));
    if (orientation.testFlag(QImageIOHandler::TransformationRotate90)) {
        picture = picture.transformed(QTransform().rotate(90));
    }
    return picture;
}

QImage readJpeg(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray data = file.readAll();
    file.close();
    JpegReading reading;
    if (!decodeJpeg(reading, data)) {
        return {};
    }
    // A photo taken with the camera turned stores its pixels lying on their
    // side and an EXIF orientation saying how to show them. The new JPEG
    // carries no such tag, so its pixels are turned here.
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setDecideFormatFromContent(false);
    return upright(std::move(reading.image), reader.transformation());
}

// Compressed data go to the file in pieces as libjpeg produces them.
struct JpegSink {
    jpeg_destination_mgr manager; // first, so that libjpeg's pointer is ours too
    QIODevice* device = nullptr;
    std::array<JOCTET, 64 * 1024> buffer{};
};

JpegSink* sinkOf(j_compress_ptr info) {
    return reinterpret_cast<JpegSink*>(info->dest);
}

void failWrite(j_compress_ptr info) {
    info->err->msg_code = JERR_FILE_WRITE;
    info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
}

void startSink(j_compress_ptr info) {
    JpegSink* sink = sinkOf(info);
    sink->manager.next_output_byte = sink->buffer.data();
    sink->manager.free_in_buffer = sink->buffer.size();
}

boolean flushSink(j_compress_ptr info) {
    JpegSink* sink = sinkOf(info);
    const auto size = static_cast<qint64>(sink->buffer.size());
    if (sink->device->write(reinterpret_cast<const char*>(sink->buffer.data()), size) != size) {
        failWrite(info);
    }
    startSink(info);
    return TRUE;
}

void endSink(j_compress_ptr info) {
    JpegSink* sink = sinkOf(info);
    const auto size = static_cast<qint64>(sink->buffer.size() - sink->manager.free_in_buffer);
    if (sink->device->write(reinterpret_cast<const char*>(sink->buffer.data()), size) != size) {
        failWrite(info);
    }
}

struct JpegWriting {
    jpeg_compress_struct info{};
    JpegErrors errors{};
    JpegSink sink{};
    ~JpegWriting() { jpeg_destroy_compress(&info); }
};

// `rgb` is in Format_RGB888. The quality is the only setting made;
// everything else keeps libjpeg's defaults (colour, baseline).
bool encodeJpeg(JpegWriting& w, const QImage& rgb, int quality, QIODevice* device) {
    w.info.err = &w.errors.manager;
    routeJpegErrors(w.errors);
    if (setjmp(w.errors.jump)) {
        return false;
    }
    jpeg_create_compress(&w.info);
    w.sink.device = device;
    w.sink.manager.init_destination = startSink;
    w.sink.manager.empty_output_buffer = flushSink;
    w.sink.manager.term_destination = endSink;
    w.info.dest = &w.sink.manager;
    w.info.image_width = static_cast<JDIMENSION>(rgb.width());
    w.info.image_height = static_cast<JDIMENSION>(rgb.height());
    w.info.input_components = 3;
    w.info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&w.info);
    jpeg_set_quality(&w.info, quality, TRUE);
    jpeg_start_compress(&w.info, TRUE);
    while (w.info.next_scanline < w.info.image_height) {
        // libjpeg reads the row only; its interface just predates const.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(w.info.next_scanline)));
        jpeg_write_scanlines(&w.info, &row, 1);
    }
    jpeg_finish_compress(&w.info);
    return true;
}

// JPEG has no transparency: what shows through a transparent picture is
// the white of the page, not whatever colour the hidden pixels happen to
// carry (often black).
QImage toRgb(const QImage& image) {
    if (image.format() == QImage::Format_RGB888) {
        return image;
    }
    if (!image.hasAlphaChannel()) {
        return image.convertToFormat(QImage::Format_RGB888);
    }
    QImage flat(image.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

bool writeJpeg(const QImage& image, int quality, const QString& path) {
    const QImage rgb = toRgb(image);
    if (rgb.isNull()) {
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    JpegWriting writing;
    return encodeJpeg(writing, rgb, quality, &file) && file.commit();
}

// ---------------------------------------------------------------- other formats

// Reads the file as the named format and nothing else: Qt would otherwise
// try every format it knows when the named one fails.
QImage readAs(QIODevice* device, const char* format) {
    QImageReader reader(device, format);
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QImage readAs(const QString& path, const char* format) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return readAs(&file, format);
}

quint32 littleEndian(const QByteArray& bytes, qsizetype at, int size) {
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<uchar>(bytes.at(at + i));
    }
    return value;
}

// Qt's bitmap reader fills the rows of a file that ends early with blank
// ones and reports success. For the uncompressed layouts the size the
// pixels need is known from the header; a shorter file is damaged.
bool bitmapIsWhole(QFile& file) {
    const QByteArray head = file.peek(34);
    if (head.size() < 26 || !head.startsWith("BM")) {
        return true; // not a bitmap header at all: the reader refuses it
    }
    const qint64 pixelsAt = littleEndian(head, 10, 4);
    const quint32 headerSize = littleEndian(head, 14, 4);
    qint64 width = 0;
    qint64 height = 0;
    qint64 bits = 0;
    quint32 compression = 0;
    if (headerSize == 12) { // OS/2 1.x
        width = littleEndian(head, 18, 2);
        height = littleEndian(head, 20, 2);
        bits = littleEndian(head, 24, 2);
    } else if (head.size() >= 34) {
        width = static_cast<qint32>(littleEndian(head, 18, 4));
        height = static_cast<qint32>(littleEndian(head, 22, 4));
        bits = littleEndian(head, 28, 2);
        compression = littleEndian(head, 30, 4);
    } else {
        return false;
    }
    constexpr quint32 rgb = 0;
    constexpr quint32 bitFields = 3;
    constexpr quint32 alphaBitFields = 6;
    if (compression != rgb && compression != bitFields && compression != alphaBitFields) {
        return true; // run-length data: no size to check against
    }
    height = height < 0 ? -height : height;
    const qint64 stride = (width * bits + 31) / 32 * 4;
    if (width <= 0 || height == 0 || stride <= 0) {
        return true; // the reader refuses such headers itself
    }
    const qint64 available = file.size() - pixelsAt;
    return available >= 0 && height <= available / stride;
}

// A JPEG holds one picture: re-encoding a multi-page TIFF would keep its
// first page and lose the others, so such a file is not recompressed.
QImage readSinglePageTiff(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QImageReader reader(&file, "tiff");
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    if (reader.imageCount() > 1) {
        return {};
    }
    return reader.read();
}

QImage readBitmap(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !bitmapIsWhole(file)) {
        return {};
    }
    return readAs(&file, "bmp");
}

} // namespace

QString CompactaImagem(const QString& CaminhoIMG, const QString& TipoIMG, int QualidadeIMG) {
    try {
        const QString target = PegaDiretorioTemp() + QStringLiteral("TMP_ANX.") + TipoIMG;
        QFile::remove(platform::localPath(target));

        const int quality = QualidadeIMG < 0 || QualidadeIMG > 100 ? 50 : QualidadeIMG;
        if (TipoIMG.isEmpty() || !QStringLiteral("BMP,JPG,TIFF,PNG").contains(TipoIMG)) {
            return {};
        }

        const QString source = platform::localPath(CaminhoIMG);
        QImage picture;
        if (QStringLiteral("BMP").contains(TipoIMG)) {
            picture = readBitmap(source);
        } else if (QStringLiteral("JPG").contains(TipoIMG)) {
            picture = readJpeg(source);
        } else if (QStringLiteral("PNG").contains(TipoIMG)) {
            picture = readAs(source, "png");
        } else {
            picture = readSinglePageTiff(source); // "TIFF" and "TIF"
        }
        if (picture.isNull()) {
            return {};
        }
        return writeJpeg(picture, quality, platform::localPath(target)) ? target : QString();
    } catch (...) {
        return {};
    }
}

QString CompactaDocumento(const QString& CaminhoDOC, [[maybe_unused]] const QString& TipoDOC,
                          [[maybe_unused]] int QualidadeDOC) {
    try {
        // Into the temporary folder, not beside the document: the shared
        // attachment folder may hold a real file of the ".ZIP" name.
        const QString target =
            PegaDiretorioTemp() + withExtension(fileNameOf(CaminhoDOC), QStringLiteral(".ZIP"));
        return deflateFile(platform::localPath(CaminhoDOC), platform::localPath(target)) ? target : QString();
    } catch (...) {
        return {};
    }
}

QString DesCompactaDocumento(const QString& CaminhoDOC, const QString& TipoDOC,
                             [[maybe_unused]] int QualidadeDOC) {
    try {
        const QString target = withExtension(CaminhoDOC, QLatin1Char('.') + TipoDOC);
        return inflateFile(platform::localPath(CaminhoDOC), platform::localPath(target)) ? target : QString();
    } catch (...) {
        return {};
    }
}
