/*
 * Holds the status codes and the message; client() builds an FbError with no codes, so code()
 * returns 0.
 */
#include "platform/firebird/FbError.h"

namespace platform::fb {

FbError::FbError(QList<qint64> codes, QString message)
    : std::runtime_error(message.toStdString()), m_codes(std::move(codes)), m_message(std::move(message)) {}

FbError FbError::client(const QString& message) {
    return FbError({}, message);
}

} // namespace platform::fb
