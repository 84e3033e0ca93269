#pragma once

#include <QList>
#include <QString>

#include <stdexcept>

namespace platform::fb {

// Every failure of the Firebird access layer. A server-side error carries
// the gds status codes of the status vector, in order, and the server's
// text; a client-side problem (a text that WIN1252 cannot hold, an unknown
// column name, a parameter count that does not match) carries no code, so
// callers that catch database errors see it through the same handler.
class FbError : public std::runtime_error {
public:
    // A problem found on this side of the wire, without a status code.
    static FbError client(const QString& message);

    FbError(QList<qint64> codes, QString message);

    // The first gds code of the status vector (e.g. 335544665 for a unique
    // or primary key violation), 0 for a client-side problem.
    qint64 code() const { return m_codes.isEmpty() ? 0 : m_codes.constFirst(); }
    // Every gds code, in the order of the status vector: an update conflict
    // is 335544336 followed by 335544451.
    const QList<qint64>& codes() const { return m_codes; }
    bool hasCode(qint64 code) const { return m_codes.contains(code); }
    bool isClientError() const { return m_codes.isEmpty(); }
    // The server was not reached (335544721), or took the connection and
    // never answered within the connect timeout (335544421): the attach
    // ended before any database or login was looked at.
    bool serverNotReached() const { return hasCode(335544721) || hasCode(335544421); }
    // The server's message lines as Firebird formats them.
    const QString& message() const { return m_message; }

private:
    QList<qint64> m_codes;
    QString m_message;
};

} // namespace platform::fb
