#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <concepts>
#include <memory>
#include <optional>
#include <variant>

namespace platform::fb {

// A scaled integer as Firebird keeps NUMERIC and DECIMAL: raw × 10^scale,
// scale ≤ 0. Held exactly; the text form never goes through a double.
struct Decimal {
    qint64 raw = 0;
    int scale = 0;

    // "12.50", "-0.05", "3": exactly -scale digits after the point.
    QString toString() const;
    double toDouble() const;
    // Reads "[-+]digits[.digits]" (a point, never a locale's comma) with up
    // to 18 digits; nothing when the text is not such a number.
    static std::optional<Decimal> fromString(QStringView text);

    friend bool operator==(const Decimal&, const Decimal&) = default;
};

// The id of a blob that exists in the database or was written in the
// current transaction.
struct BlobId {
    qint32 high = 0;
    quint32 low = 0;
    friend bool operator==(const BlobId&, const BlobId&) = default;
};

// A date and a wall-clock time without a time zone, as TIMESTAMP holds it.
struct Timestamp {
    QDate date;
    QTime time;
    friend bool operator==(const Timestamp&, const Timestamp&) = default;
};

// Where a blob's content comes from when it is read only on request.
class BlobSource {
public:
    virtual ~BlobSource() = default;
    virtual QByteArray read() const = 0;
};

// Integer types that a Value takes as a number: not bool, not characters.
template <typename T>
concept WholeNumber = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                      !std::same_as<T, char16_t> && !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>;

// A typed, nullable value: a statement parameter or a fetched column.
//
// As a parameter the kind says how the value travels; the server converts it
// to the parameter's own type (an integer to a NUMERIC, a text to a DATE...).
// Text travels as WIN1252 bytes. Text and Bytes given for a BLOB parameter
// are written into a new blob in the statement's transaction; a BlobId
// names one already written. An invalid QDate, QTime or QDateTime (an empty
// date field) goes as NULL.
//
// As a column: CHAR/VARCHAR give Text (Bytes for CHARACTER SET OCTETS),
// SMALLINT/INTEGER/BIGINT give Integer, scaled ones Decimal, FLOAT/DOUBLE
// give Double, text blobs give Text and other blobs Bytes (or BlobId when
// the cursor was asked for ids).
class Value {
public:
    enum class Kind { Null, Integer, Decimal, Double, Boolean, Text, Bytes, Date, Time, Timestamp, Blob };

    Value() = default;
    Value(std::nullptr_t) {}
    template <WholeNumber T>
    Value(T integer) : m_data(static_cast<qint64>(integer)) {}
    Value(bool boolean) : m_data(boolean) {}
    Value(double number) : m_data(number) {}
    Value(Decimal decimal) : m_data(decimal) {}
    Value(const QString& text) : m_data(text) {}
    Value(const QByteArray& bytes) : m_data(bytes) {}
    Value(QDate date) : m_data(date) {}
    Value(QTime time) : m_data(time) {}
    // The date and wall-clock time as the QDateTime shows them.
    Value(const QDateTime& timestamp) : m_data(Timestamp{timestamp.date(), timestamp.time()}) {}
    Value(Timestamp timestamp) : m_data(timestamp) {}
    Value(BlobId blob) : m_data(blob) {}
    // A C string would silently become a bool; say which text is meant.
    Value(const char*) = delete;

    // Exact scaled values; decimal(text) throws a client FbError for a text
    // that is not a plain decimal number.
    static Value decimal(qint64 raw, int scale) { return Value(Decimal{raw, scale}); }
    static Value decimal(QStringView text);
    // Bytes whose content the source reads each time they are asked for
    // (toByteArray, toString, comparison); nothing is held in between.
    static Value deferred(std::shared_ptr<const BlobSource> source);

    Kind kind() const;
    bool isNull() const { return kind() == Kind::Null; }

    // Readers: each accepts the kinds that convert without loss of meaning
    // and throws a client FbError for the rest (reading a null gives the
    // empty value: 0, "", an invalid date).
    QString toString() const; // any kind; Bytes as WIN1252 text
    qint64 toInt64() const;   // Integer, Boolean, Decimal (truncated), Text holding an integer
    int toInt() const;
    double toDouble() const;        // Integer, Decimal, Double, Text holding a number
    Decimal toDecimal() const;      // Integer, Decimal, Text holding a decimal
    bool toBool() const;            // Boolean, Integer
    QByteArray toByteArray() const; // Bytes, Text (as WIN1252 bytes)
    QDate toDate() const;           // Date, Timestamp
    QTime toTime() const;           // Time, Timestamp
    Timestamp toTimestamp() const;  // Date (at midnight), Timestamp
    QDateTime toDateTime() const;   // Date, Timestamp, in local time
    BlobId toBlobId() const;

    // Deferred bytes compare by their content.
    friend bool operator==(const Value& a, const Value& b);

private:
    [[noreturn]] void cannotRead(const char* as) const;
    bool isDeferred() const;
    QByteArray bytes() const; // Bytes, deferred or not

    // The order matches Kind; deferred bytes come last and are Bytes.
    std::variant<std::monostate, qint64, Decimal, double, bool, QString, QByteArray, QDate, QTime, Timestamp,
                 BlobId, std::shared_ptr<const BlobSource>>
        m_data;
};

using Params = QList<Value>;

} // namespace platform::fb
