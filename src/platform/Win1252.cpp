/*
 * Converts between QString and Windows-1252 bytes, one UTF-16 code unit to one byte. decode() maps
 * 0x80–0x9F through kHighControls and every other byte directly. encode() and canEncode() go back
 * through byteFor(), and encode() throws EncodingError at the first unit that has no byte.
 */
#include "Win1252.h"

#include <array>

namespace platform {
namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the code page is
// identical to ISO-8859-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Returns the byte for a code unit, or -1 when the code page has none.
int byteFor(char16_t c) {
    // These units are their own byte, for example U+0041 gives 0x41.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return c;
    }
    // Any other unit is searched linearly in the 32-entry table, and a match at index i is the
    // byte 0x80 + i.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == c) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

QString describe(const QString& text, qsizetype position) {
    const char16_t c = text.at(position).unicode();
    // The unit is shown as four hex digits padded with '0', and the position counts from 1.
    return QStringLiteral("O caractere U+%1 na posição %2 não existe no conjunto de caracteres WIN1252")
        .arg(static_cast<unsigned>(c), 4, 16, QLatin1Char('0'))
        .arg(position + 1);
}

} // namespace

EncodingError::EncodingError(const QString& text, qsizetype position)
    : std::runtime_error(describe(text, position).toStdString()), m_position(position),
      m_character(text.at(position).unicode()) {}

namespace win1252 {

QString decode(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        dst[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHighControls[b - 0x80u]) : QChar(static_cast<char16_t>(b));
    }
    return out;
}

QByteArray encode(const QString& text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate half never matches, so a character outside the Basic Multilingual Plane also
        // throws at its first unit.
        const int b = byteFor(text.at(i).unicode());
        if (b < 0) {
            throw EncodingError(text, i);
        }
        out[i] = static_cast<char>(b);
    }
    return out;
}

bool canEncode(const QString& text) {
    for (const QChar c : text) {
        if (byteFor(c.unicode()) < 0) {
            return false;
        }
    }
    return true;
}

} // namespace win1252
} // namespace platform
