#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <stdexcept>

namespace platform {

// Raised when a text holds a character that Windows-1252 cannot represent.
// Writing such a text to a WIN1252 database must fail loudly: a silent "?"
// would store a different name than the operator typed.
class EncodingError : public std::runtime_error {
public:
    EncodingError(const QString& text, qsizetype position);
    qsizetype position() const { return m_position; }
    char16_t character() const { return m_character; }

private:
    qsizetype m_position;
    char16_t m_character;
};

namespace win1252 {

// Exact Windows-1252 conversion. The five byte values that the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of
// the same value, as Windows itself does, so every byte string round-trips.
QString decode(QByteArrayView bytes);
QByteArray encode(const QString& text); // throws EncodingError
bool canEncode(const QString& text);

} // namespace win1252
} // namespace platform
