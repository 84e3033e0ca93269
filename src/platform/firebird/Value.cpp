/*
 * Implements the exact scaled Decimal and the readers of Value. Decimal converts to text and
 * double and parses plain decimal text. Each Value reader switches on kind() and returns or
 * converts the kinds it accepts; any other kind falls through to cannotRead, which throws a client
 * FbError naming the held kind and the one asked for. Deferred bytes sit in the last variant
 * alternative, report themselves as Bytes, and reach their content only through bytes(), which
 * calls the source's read() on each request.
 */
#include "platform/firebird/Value.h"

#include "platform/Win1252.h"
#include "platform/firebird/Api.h"
#include "platform/firebird/FbError.h"

#include <cmath>
#include <limits>

namespace platform::fb {

namespace {

// 10^n for 0 ≤ n ≤ 18, all that a 64-bit scaled integer can use.
qint64 powerOfTen(int n) {
    qint64 result = 1;
    for (int i = 0; i < n; ++i)
        result *= 10;
    return result;
}

} // namespace

// A non-negative scale appends zeros: raw 125, scale 2 gives "12500", while raw 0 stays "0". For a
// negative scale, raw 1250, scale -2 gives "1250", then "12.50".
QString Decimal::toString() const {
    if (scale >= 0) {
        QString digits = QString::number(raw);
        if (raw != 0)
            digits.append(QString(scale, QLatin1Char('0')));
        return digits;
    }
    const int places = -scale;
    // The magnitude as unsigned, so that the smallest int64 has one too.
    const quint64 magnitude = raw < 0 ? 0 - static_cast<quint64>(raw) : static_cast<quint64>(raw);
    // Padding to places + 1 digits keeps a leading zero: raw -5, scale -2 gives "5", then "005",
    // then "0.05", then "-0.05".
    QString digits = QString::number(magnitude).rightJustified(places + 1, QLatin1Char('0'));
    digits.insert(digits.size() - places, QLatin1Char('.'));
    if (raw < 0)
        digits.prepend(QLatin1Char('-'));
    return digits;
}

double Decimal::toDouble() const {
    // Dividing by an exact power of ten rounds once, where multiplying by
    // 10^scale would round twice.
    if (scale < 0 && scale >= -18)
        return static_cast<double>(raw) / static_cast<double>(powerOfTen(-scale));
    // Reached for a scale of zero or more and for scales below -18, where no exact power of ten
    // fits an int64.
    return static_cast<double>(raw) * std::pow(10.0, scale);
}

std::optional<Decimal> Decimal::fromString(QStringView text) {
    // One leading sign is allowed after trimming; a second point is not a digit and so rejects the
    // text.
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    quint64 magnitude = 0;
    int digits = 0;
    int places = 0;
    bool point = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('.') && !point) {
            point = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        // Digits on both sides of the point count, leading zeros too; at most 18 keeps the
        // magnitude below 10^18, within qint64.
        if (++digits > 18)
            return std::nullopt;
        magnitude = magnitude * 10 + static_cast<quint64>(c.unicode() - u'0');
        if (point)
            ++places;
    }
    // Rejects empty text, a lone sign and a lone point.
    if (digits == 0)
        return std::nullopt;
    const qint64 raw = static_cast<qint64>(magnitude);
    // "-12.50" gives magnitude 1250, places 2, so Decimal{-1250, -2}. "5." gives {5, 0} and ".5"
    // gives {5, -1}.
    return Decimal{negative ? -raw : raw, -places};
}

Value Value::decimal(QStringView text) {
    const std::optional<Decimal> parsed = Decimal::fromString(text);
    if (!parsed)
        throw FbError::client(QStringLiteral("\"%1\" is not a decimal number").arg(text));
    return Value(*parsed);
}

Value Value::deferred(std::shared_ptr<const BlobSource> source) {
    Value value;
    value.m_data = std::move(source);
    return value;
}

bool Value::isDeferred() const {
    return std::holds_alternative<std::shared_ptr<const BlobSource>>(m_data);
}

// The variant index equals the Kind value for every alternative but the deferred one, which has no
// Kind of its own.
Value::Kind Value::kind() const {
    return isDeferred() ? Kind::Bytes : static_cast<Kind>(m_data.index());
}

QByteArray Value::bytes() const {
    if (isDeferred())
        return std::get<std::shared_ptr<const BlobSource>>(m_data)->read();
    return std::get<QByteArray>(m_data);
}

// Kinds are compared first, so content is read only when both sides are Bytes; each such
// comparison reads the deferred source again.
bool operator==(const Value& a, const Value& b) {
    if (a.isDeferred() || b.isDeferred())
        return a.kind() == b.kind() && a.bytes() == b.bytes();
    // Plain variant equality: different alternatives are never equal, so Integer 1 does not equal
    // Double 1.0.
    return a.m_data == b.m_data;
}

void Value::cannotRead(const char* as) const {
    // The eleven names follow the order of Kind; kind() never yields the deferred index, so the
    // table is indexed only by Kind values.
    static const char* const kinds[] = {"null",  "integer", "decimal", "double",    "boolean", "text",
                                        "bytes", "date",    "time",    "timestamp", "blob id"};
    throw FbError::client(QStringLiteral("A %1 value cannot be read as %2")
                              .arg(QLatin1String(kinds[static_cast<int>(kind())]), QLatin1String(as)));
}

// Null gives an empty string, Timestamp joins its date and time with a space, and a blob id reads
// "high:low".
QString Value::toString() const {
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Integer:
        return QString::number(std::get<qint64>(m_data));
    case Kind::Decimal:
        return std::get<Decimal>(m_data).toString();
    case Kind::Double:
        // Fifteen significant digits in general form, the precision a double
        // holds for certain: 1.5e10 reads "15000000000", 0.1 + 0.2 reads "0.3".
        return QString::number(std::get<double>(m_data), 'g', 15);
    case Kind::Boolean:
        return std::get<bool>(m_data) ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Text:
        return std::get<QString>(m_data);
    case Kind::Bytes:
        return win1252::decode(bytes());
    case Kind::Date:
        return std::get<QDate>(m_data).toString(Qt::ISODate);
    case Kind::Time:
        return std::get<QTime>(m_data).toString(Qt::ISODateWithMs);
    case Kind::Timestamp: {
        const Timestamp& t = std::get<Timestamp>(m_data);
        return t.date.toString(Qt::ISODate) + QLatin1Char(' ') + t.time.toString(Qt::ISODateWithMs);
    }
    case Kind::Blob: {
        const BlobId& id = std::get<BlobId>(m_data);
        return QStringLiteral("%1:%2").arg(id.high).arg(id.low);
    }
    }
    return {};
}

qint64 Value::toInt64() const {
    switch (kind()) {
    case Kind::Null:
        return 0;
    case Kind::Integer:
        return std::get<qint64>(m_data);
    case Kind::Boolean:
        return std::get<bool>(m_data) ? 1 : 0;
    case Kind::Decimal: {
        const Decimal& d = std::get<Decimal>(m_data);
        // A positive scale multiplies: raw 3, scale 2 gives 300.
        if (d.scale >= 0)
            return d.raw * powerOfTen(d.scale);
        // Division truncates toward zero: raw 1299, scale -2 gives 12 and raw -1250 gives -12.
        // Below scale -18 the divisor would exceed any int64 magnitude, so the result is 0.
        return d.scale < -18 ? 0 : d.raw / powerOfTen(-d.scale);
    }
    case Kind::Text: {
        bool ok = false;
        // Only whole-number text is accepted: "12.5" fails here and ends in cannotRead.
        const qint64 result = std::get<QString>(m_data).trimmed().toLongLong(&ok);
        if (ok)
            return result;
        break;
    }
    default:
        break;
    }
    // cannotRead never returns, so no return value is needed after the switch.
    cannotRead("an integer");
}

int Value::toInt() const {
    const qint64 wide = toInt64();
    // 3000000000 is above the int maximum, so toInt throws instead of narrowing.
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        throw FbError::client(QStringLiteral("%1 does not fit a 32-bit integer").arg(wide));
    return static_cast<int>(wide);
}

// Boolean, Bytes and the date kinds are not numbers here and end in cannotRead.
double Value::toDouble() const {
    switch (kind()) {
    case Kind::Null:
        return 0.0;
    case Kind::Integer:
        return static_cast<double>(std::get<qint64>(m_data));
    case Kind::Decimal:
        return std::get<Decimal>(m_data).toDouble();
    case Kind::Double:
        return std::get<double>(m_data);
    case Kind::Text: {
        bool ok = false;
        const double result = std::get<QString>(m_data).trimmed().toDouble(&ok);
        if (ok)
            return result;
        break;
    }
    default:
        break;
    }
    cannotRead("a double");
}

// Null gives Decimal{0, 0}; Double is not accepted, since the exact decimal it would stand for is
// not known.
Decimal Value::toDecimal() const {
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Integer:
        return Decimal{std::get<qint64>(m_data), 0};
    case Kind::Decimal:
        return std::get<Decimal>(m_data);
    case Kind::Text:
        if (const auto parsed = Decimal::fromString(std::get<QString>(m_data)))
            return *parsed;
        break;
    default:
        break;
    }
    cannotRead("a decimal");
}

// Integer reads as true for any non-zero value; Text is not accepted.
bool Value::toBool() const {
    switch (kind()) {
    case Kind::Null:
        return false;
    case Kind::Boolean:
        return std::get<bool>(m_data);
    case Kind::Integer:
        return std::get<qint64>(m_data) != 0;
    default:
        break;
    }
    cannotRead("a boolean");
}

QByteArray Value::toByteArray() const {
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Bytes:
        return bytes();
    case Kind::Text:
        // Text goes through the same wire encoding as a text parameter.
        return detail::toWire(std::get<QString>(m_data), QStringLiteral("The text"));
    default:
        break;
    }
    cannotRead("bytes");
}

QDate Value::toDate() const {
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Date:
        return std::get<QDate>(m_data);
    case Kind::Timestamp:
        return std::get<Timestamp>(m_data).date;
    default:
        break;
    }
    cannotRead("a date");
}

QTime Value::toTime() const {
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Time:
        return std::get<QTime>(m_data);
    case Kind::Timestamp:
        return std::get<Timestamp>(m_data).time;
    default:
        break;
    }
    cannotRead("a time");
}

Timestamp Value::toTimestamp() const {
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Date:
        // A Date alone becomes a Timestamp at midnight.
        return Timestamp{std::get<QDate>(m_data), QTime(0, 0)};
    case Kind::Timestamp:
        return std::get<Timestamp>(m_data);
    default:
        break;
    }
    cannotRead("a timestamp");
}

QDateTime Value::toDateTime() const {
    // Null is checked first so that it yields a default QDateTime; other kinds that toTimestamp
    // refuses throw there.
    if (isNull())
        return {};
    const Timestamp t = toTimestamp();
    return QDateTime(t.date, t.time);
}

// Only an actual blob id is returned; the contents of Text or Bytes never convert to one.
BlobId Value::toBlobId() const {
    if (kind() == Kind::Blob)
        return std::get<BlobId>(m_data);
    cannotRead("a blob id");
}

} // namespace platform::fb
