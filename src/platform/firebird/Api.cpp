#include "platform/firebird/Api.h"

#include "platform/Win1252.h"

#include <QStringDecoder>

#include <vector>

namespace platform::fb::detail {

Firebird::IMaster* master() {
    static Firebird::IMaster* const instance = Firebird::fb_get_master_interface();
    return instance;
}

Firebird::IUtil* util() {
    static Firebird::IUtil* const instance = master()->getUtilInterface();
    return instance;
}

Status::Status() : m_status(master()->getStatus()), m_throwing(m_status.get()), m_quiet(m_status.get()) {}

namespace {

// Server messages carry object names and key values in the connection
// character set (WIN1252), while a few client messages come in the
// system's UTF-8: take UTF-8 only when the bytes are valid UTF-8.
QString decodeMessage(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return win1252::decode(bytes);
}

} // namespace

FbError errorFromStatus(Firebird::IStatus* status) {
    QList<qint64> codes;
    const intptr_t* vector = status->getErrors();
    // Every argument takes two slots but isc_arg_cstring, which takes a
    // length and a pointer.
    for (std::size_t i = 0; vector[i] != isc_arg_end;) {
        const intptr_t tag = vector[i];
        if (tag == isc_arg_gds && vector[i + 1] != 0)
            codes.append(static_cast<qint64>(vector[i + 1]));
        i += tag == isc_arg_cstring ? 3 : 2;
    }
    std::vector<char> buffer(8192);
    const unsigned length = util()->formatStatus(buffer.data(), static_cast<unsigned>(buffer.size()), status);
    QString message = decodeMessage(QByteArrayView(buffer.data(), static_cast<qsizetype>(length))).trimmed();
    if (codes.isEmpty())
        codes.append(isc_random);
    return FbError(std::move(codes), std::move(message));
}

QByteArray toWire(const QString& text, const QString& what) {
    try {
        return win1252::encode(text);
    } catch (const EncodingError& e) {
        throw FbError::client(
            QStringLiteral("%1 holds the character U+%2 at position %3, which has no WIN1252 form")
                .arg(what)
                .arg(QString::number(static_cast<uint>(e.character()), 16)
                         .toUpper()
                         .rightJustified(4, QLatin1Char('0')))
                .arg(e.position() + 1));
    }
}

} // namespace platform::fb::detail
