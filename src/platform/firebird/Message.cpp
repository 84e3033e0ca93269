/*
 * Converts between parameter and row values and Firebird message buffers. buildInput checks the
 * parameter count, turns each value into a Slot whose type follows the value's kind, builds new
 * input metadata from the statement's own with those types, then fills a zeroed buffer with null
 * indicators and data at the offsets that metadata gives. describeOutput stores each output
 * column's offsets and type in StatementState::fields alongside a Column description. decodeRow
 * walks those fields over one row buffer; blobs are returned as ids, as DeferredBlob values or as
 * content read at once, depending on BlobFetch.
 */
#include "platform/firebird/Message.h"

#include "platform/Win1252.h"

#include <QStringDecoder>

#include <cstring>
#include <functional>

namespace platform::fb::detail {

namespace {

// Character set ids compared with getCharSet results and passed to setCharSet.
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUnicodeFss = 3;
constexpr unsigned kCharsetUtf8 = 4;
constexpr unsigned kCharsetWin1252 = 53;
// The longest VARCHAR a message can carry.
constexpr qsizetype kMaxVarying = 32765;

// memcpy reads at any offset in the buffer, so no alignment is assumed.
template <typename T>
T load(const unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <typename T>
void store(unsigned char* at, const T& value) {
    std::memcpy(at, &value, sizeof value);
}

// Only CHAR and VARCHAR count; a text-subtype blob does not.
bool isText(unsigned sqlType) {
    return sqlType == SQL_TEXT || sqlType == SQL_VARYING;
}

// What Firebird sends as text in a WIN1252 attachment comes in the
// attachment's character set; UTF8 and UNICODE_FSS are read as such should a
// column report them.
Value textValue(QByteArrayView bytes, unsigned charset) {
    // OCTETS text stays raw bytes and is never decoded.
    if (charset == kCharsetOctets)
        return Value(bytes.toByteArray());
    if (charset == kCharsetUtf8 || charset == kCharsetUnicodeFss) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        return Value(QString(utf8.decode(bytes)));
    }
    // Any other character set id is decoded as WIN1252.
    return Value(win1252::decode(bytes));
}

QDate toDate(ISC_DATE date) {
    unsigned year = 0, month = 0, day = 0;
    util()->decodeDate(date, &year, &month, &day);
    return QDate(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
}

// Firebird keeps fractions of a second in 1/10,000 s; QTime in ms.
QTime toTime(ISC_TIME time) {
    unsigned hours = 0, minutes = 0, seconds = 0, fractions = 0;
    util()->decodeTime(time, &hours, &minutes, &seconds, &fractions);
    // Fractions are in 1/10,000 s; for example, 12345 becomes 1234 ms, and the last digit is
    // dropped.
    return QTime(static_cast<int>(hours), static_cast<int>(minutes), static_cast<int>(seconds),
                 static_cast<int>(fractions / 10));
}

ISC_DATE fromDate(QDate date) {
    return util()->encodeDate(static_cast<unsigned>(date.year()), static_cast<unsigned>(date.month()),
                              static_cast<unsigned>(date.day()));
}

ISC_TIME fromTime(QTime time) {
    // Milliseconds are scaled back up; for example, 250 ms becomes 2500 fractions.
    return util()->encodeTime(static_cast<unsigned>(time.hour()), static_cast<unsigned>(time.minute()),
                              static_cast<unsigned>(time.second()), static_cast<unsigned>(time.msec()) * 10);
}

// Types with no case here map to Other instead of failing; SQL_D_FLOAT is reported as Double.
ColumnType columnType(unsigned sqlType) {
    switch (sqlType) {
    case SQL_TEXT:
        return ColumnType::Text;
    case SQL_VARYING:
        return ColumnType::Varying;
    case SQL_SHORT:
        return ColumnType::SmallInt;
    case SQL_LONG:
        return ColumnType::Integer;
    case SQL_INT64:
        return ColumnType::BigInt;
    case SQL_FLOAT:
        return ColumnType::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return ColumnType::Double;
    case SQL_TYPE_DATE:
        return ColumnType::Date;
    case SQL_TYPE_TIME:
        return ColumnType::Time;
    case SQL_TIMESTAMP:
        return ColumnType::Timestamp;
    case SQL_BLOB:
        return ColumnType::Blob;
    case SQL_BOOLEAN:
        return ColumnType::Boolean;
    case SQL_NULL:
        return ColumnType::Null;
    default:
        return ColumnType::Other;
    }
}

// A value for a scaled integer column: Firebird keeps raw × 10^scale.
Value scaled(qint64 raw, int scale) {
    // A scale of 0 gives a plain integer. For example, raw 12345 at scale -2 gives Decimal{12345,
    // -2}, that is 123.45.
    if (scale == 0)
        return Value(raw);
    return Value(Decimal{raw, scale});
}

// How one parameter travels: the type the message gives it and the bytes
// that go into the buffer.
struct Slot {
    // A null slot keeps the described type and writes no data, only a -1 indicator.
    bool null = false;
    unsigned sqlType = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned charset = 0;
    // Set only for text and bytes, the only slots whose character set is written to the metadata.
    bool setCharset = false;
    QByteArray data; // the value's bytes in the message's own layout
};

// The value's object bytes in host order, as the message buffer holds them.
template <typename T>
QByteArray bytesOf(const T& value) {
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

// The length is the byte size of data, for example 8 for an ISC_INT64.
Slot fixed(unsigned sqlType, const QByteArray& data, int scale = 0) {
    Slot slot;
    slot.sqlType = sqlType;
    slot.length = static_cast<unsigned>(data.size());
    slot.scale = scale;
    slot.data = data;
    return slot;
}

// One-based, so index 0 gives "Parameter 1".
QString parameterName(qsizetype index) {
    return QStringLiteral("Parameter %1").arg(index + 1);
}

// The slot type follows the value's kind, not the described type, except for blob parameters. For
// example, an Integer 42 bound to a VARCHAR parameter travels as SQL_INT64 with length 8.
Slot slotFor(const Value& value, qsizetype index, unsigned describedType, unsigned describedCharset,
             TransactionState& transaction) {
    using Kind = Value::Kind;
    if (value.isNull())
        return Slot{true, describedType, 0, 0, 0, false, {}};

    // This branch applies only when the value is not already a BlobId. Bytes go in unchanged;
    // every other kind goes through toString and toWire.
    if (describedType == SQL_BLOB && value.kind() != Kind::Blob) {
        // Blob content never goes into the message itself: it is written as
        // a blob of this transaction and the message carries its id.
        const QByteArray content = value.kind() == Kind::Bytes
                                       ? value.toByteArray()
                                       : toWire(value.toString(), parameterName(index));
        // The blob is written before the message is built, so it exists in the transaction when
        // the statement runs.
        return fixed(SQL_BLOB, bytesOf(toQuad(writeBlob(transaction, content))));
    }

    switch (value.kind()) {
    case Kind::Null:
        break;
    case Kind::Integer:
        return fixed(SQL_INT64, bytesOf(static_cast<ISC_INT64>(value.toInt64())));
    case Kind::Decimal: {
        Decimal decimal = value.toDecimal();
        // A positive scale is replaced by toInt64() at scale 0, so only zero or negative scales
        // reach the message.
        if (decimal.scale > 0)
            decimal = Decimal{value.toInt64(), 0};
        // For example, Decimal{12345, -2} travels as INT64 12345 with scale -2.
        return fixed(SQL_INT64, bytesOf(static_cast<ISC_INT64>(decimal.raw)), decimal.scale);
    }
    case Kind::Double:
        return fixed(SQL_DOUBLE, bytesOf(value.toDouble()));
    case Kind::Boolean:
        return fixed(SQL_BOOLEAN, bytesOf(static_cast<FB_BOOLEAN>(value.toBool() ? FB_TRUE : FB_FALSE)));
    case Kind::Text:
    case Kind::Bytes: {
        Slot slot;
        slot.sqlType = SQL_VARYING;
        slot.setCharset = true;
        if (value.kind() == Kind::Text) {
            slot.data = toWire(value.toString(), parameterName(index));
            // An OCTETS parameter takes the WIN1252 bytes as they are.
            slot.charset = isText(describedType) && describedCharset == kCharsetOctets ? kCharsetOctets
                                                                                       : kCharsetWin1252;
        } else {
            slot.data = value.toByteArray();
            // Bytes stay bytes: in the parameter's own character set when it
            // is text, else as OCTETS.
            slot.charset = isText(describedType) ? describedCharset : kCharsetOctets;
        }
        // Checked before the 2-byte prefix is added; for example, 32,766 bytes is rejected with
        // the parameter's name.
        if (slot.data.size() > kMaxVarying)
            throw FbError::client(
                QStringLiteral("%1 has %2 bytes, more than the %3 a text parameter can hold")
                    .arg(parameterName(index))
                    .arg(slot.data.size())
                    .arg(kMaxVarying));
        // A zero length would describe a VARCHAR(0), which the server refuses.
        slot.length = static_cast<unsigned>(std::max<qsizetype>(1, slot.data.size()));
        // The prefix holds the true size, which can be 0. An empty text has length 1, prefix 0 and
        // 2 bytes of data.
        const auto size = static_cast<quint16>(slot.data.size());
        // Length first, then the bytes: the same VARCHAR layout that decodeRow reads back.
        slot.data.prepend(bytesOf(size));
        return slot;
    }
    case Kind::Date:
        // An invalid date, time or timestamp date is sent as null instead of as a value.
        if (!value.toDate().isValid())
            return Slot{true, describedType, 0, 0, 0, false, {}};
        return fixed(SQL_TYPE_DATE, bytesOf(fromDate(value.toDate())));
    case Kind::Time:
        if (!value.toTime().isValid())
            return Slot{true, describedType, 0, 0, 0, false, {}};
        return fixed(SQL_TYPE_TIME, bytesOf(fromTime(value.toTime())));
    case Kind::Timestamp: {
        const Timestamp t = value.toTimestamp();
        if (!t.date.isValid())
            return Slot{true, describedType, 0, 0, 0, false, {}};
        ISC_TIMESTAMP stamp;
        stamp.timestamp_date = fromDate(t.date);
        // An invalid time part becomes 0, that is, midnight of the date.
        stamp.timestamp_time = t.time.isValid() ? fromTime(t.time) : 0;
        return fixed(SQL_TIMESTAMP, bytesOf(stamp));
    }
    case Kind::Blob:
        // An existing blob id is passed through, with nothing written.
        return fixed(SQL_BLOB, bytesOf(toQuad(value.toBlobId())));
    }
    // Kind::Null breaks out of the switch to here and also gets a null slot.
    return Slot{true, describedType, 0, 0, 0, false, {}};
}

// A binary blob's content, read from its transaction at each request.
class DeferredBlob : public BlobSource {
public:
    // Shares ownership of the transaction state, so the state stays alive while any such value
    // exists.
    DeferredBlob(std::shared_ptr<TransactionState> transaction, BlobId id)
        : m_transaction(std::move(transaction)), m_id(id) {}
    // Nothing is cached: each call reads the blob again, after running the attachment's hook.
    QByteArray read() const override {
        // An empty function is skipped.
        if (const std::function<void()>& before = m_transaction->attachment->beforeLazyRead) {
            before();
        }
        return guard([&] { return readBlob(*m_transaction, m_id); });
    }

private:
    std::shared_ptr<TransactionState> m_transaction;
    BlobId m_id;
};

} // namespace

InputMessage buildInput(const StatementState& statement, TransactionState& transaction,
                        const Params& params) {
    // For example, a statement with 2 markers given 3 values throws "The statement takes 2
    // parameters, 3 were given".
    if (static_cast<unsigned>(params.size()) != statement.inputCount)
        throw FbError::client(QStringLiteral("The statement takes %1 parameters, %2 were given")
                                  .arg(statement.inputCount)
                                  .arg(params.size()));
    InputMessage message;
    // Without parameters, the message keeps null metadata and an empty buffer.
    if (statement.inputCount == 0)
        return message;

    Status status;
    Firebird::IMessageMetadata* described = statement.input.get();
    std::vector<Slot> slots;
    slots.reserve(statement.inputCount);
    for (unsigned i = 0; i < statement.inputCount; ++i) {
        // Clearing bit 0 drops the nullable flag, leaving the bare SQL type.
        const unsigned type = described->getType(status.throwing(), i) & ~1u;
        const unsigned charset = described->getCharSet(status.throwing(), i);
        // Every slot is built before any metadata. A blob parameter is therefore already written
        // when a later slot throws, for example on text that is too long.
        slots.push_back(slotFor(params.at(i), i, type, charset, transaction));
    }

    // The builder starts from the statement's described metadata and changes only the non-null
    // slots.
    Counted<Firebird::IMetadataBuilder> builder(described->getBuilder(status.throwing()));
    for (unsigned i = 0; i < statement.inputCount; ++i) {
        const Slot& slot = slots.at(i);
        if (slot.null)
            continue; // keeps the type the statement describes
        // Bit 0 marks the parameter nullable, so its null indicator is honoured.
        builder->setType(status.throwing(), i, slot.sqlType | 1u);
        builder->setLength(status.throwing(), i, slot.length);
        builder->setScale(status.throwing(), i, slot.scale);
        if (slot.setCharset)
            builder->setCharSet(status.throwing(), i, slot.charset);
    }
    // Offsets and the length come from this new metadata, not from the statement's.
    message.metadata.reset(builder->getMetadata(status.throwing()));
    // A zeroed buffer: bytes past a VARCHAR's data and a null slot's data area stay 0.
    message.buffer.assign(message.metadata->getMessageLength(status.throwing()), 0);
    for (unsigned i = 0; i < statement.inputCount; ++i) {
        const Slot& slot = slots.at(i);
        unsigned char* base = message.buffer.data();
        // The indicator is -1 for null and 0 otherwise; a null slot writes no data.
        store<ISC_SHORT>(base + message.metadata->getNullOffset(status.throwing(), i), slot.null ? -1 : 0);
        if (!slot.null)
            std::memcpy(base + message.metadata->getOffset(status.throwing(), i), slot.data.constData(),
                        static_cast<std::size_t>(slot.data.size()));
    }
    return message;
}

void describeOutput(StatementState& statement) {
    Status status;
    Firebird::IMessageMetadata* metadata = statement.output.get();
    const unsigned count = metadata->getCount(status.throwing());
    QList<Column> columns;
    // fields is rebuilt from scratch; index i of fields matches index i of columns, which
    // decodeRow relies on for its error text.
    statement.fields.clear();
    for (unsigned i = 0; i < count; ++i) {
        Field field;
        field.offset = metadata->getOffset(status.throwing(), i);
        field.nullOffset = metadata->getNullOffset(status.throwing(), i);
        // The nullable bit is stripped here, as in buildInput, so decodeRow's switch sees the bare
        // type.
        field.sqlType = metadata->getType(status.throwing(), i) & ~1u;
        field.subType = metadata->getSubType(status.throwing(), i);
        field.length = metadata->getLength(status.throwing(), i);
        field.scale = metadata->getScale(status.throwing(), i);
        field.charset = metadata->getCharSet(status.throwing(), i);
        statement.fields.push_back(field);

        Column column;
        column.name = win1252::decode(metadata->getField(status.throwing(), i));
        column.alias = win1252::decode(metadata->getAlias(status.throwing(), i));
        // An empty alias falls back to the field name.
        if (column.alias.isEmpty())
            column.alias = column.name;
        column.relation = win1252::decode(metadata->getRelation(status.throwing(), i));
        column.type = columnType(field.sqlType);
        column.sqlType = static_cast<int>(field.sqlType);
        column.subType = field.subType;
        column.length = static_cast<int>(field.length);
        column.scale = field.scale;
        column.charset = static_cast<int>(field.charset);
        column.nullable = metadata->isNullable(status.throwing(), i);
        columns.append(column);
    }
    // The column list is shared read-only, so every row of a result can point to the same one.
    statement.columns = std::make_shared<const Columns>(std::move(columns));
    statement.outputLength = metadata->getMessageLength(status.throwing());
}

// Produces one value per field, in field order; a nonzero null indicator gives a null Value and
// the data is not read.
QList<Value> decodeRow(const StatementState& statement, const unsigned char* buffer,
                       TransactionState& transaction, BlobFetch blobs) {
    QList<Value> values;
    values.reserve(static_cast<qsizetype>(statement.fields.size()));
    for (std::size_t i = 0; i < statement.fields.size(); ++i) {
        const Field& field = statement.fields[i];
        if (load<ISC_SHORT>(buffer + field.nullOffset) != 0) {
            values.append(Value());
            continue;
        }
        const unsigned char* at = buffer + field.offset;
        switch (field.sqlType) {
        case SQL_TEXT:
            values.append(textValue(QByteArrayView(at, field.length), field.charset));
            break;
        case SQL_VARYING:
            // A 2-byte length followed by that many bytes.
            values.append(textValue(QByteArrayView(at + sizeof(quint16), load<quint16>(at)), field.charset));
            break;
        case SQL_SHORT:
            // Integer columns go through scaled, so a scaled column becomes a Decimal.
            values.append(scaled(load<ISC_SHORT>(at), field.scale));
            break;
        case SQL_LONG:
            values.append(scaled(load<ISC_LONG>(at), field.scale));
            break;
        case SQL_INT64:
            values.append(scaled(load<ISC_INT64>(at), field.scale));
            break;
        case SQL_FLOAT:
            // FLOAT is widened to double.
            values.append(Value(static_cast<double>(load<float>(at))));
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            values.append(Value(load<double>(at)));
            break;
        case SQL_TYPE_DATE:
            values.append(Value(toDate(load<ISC_DATE>(at))));
            break;
        case SQL_TYPE_TIME:
            values.append(Value(toTime(load<ISC_TIME>(at))));
            break;
        case SQL_TIMESTAMP: {
            const auto stamp = load<ISC_TIMESTAMP>(at);
            values.append(Value(Timestamp{toDate(stamp.timestamp_date), toTime(stamp.timestamp_time)}));
            break;
        }
        case SQL_BOOLEAN:
            // Any value other than FB_FALSE counts as true.
            values.append(Value(load<FB_BOOLEAN>(at) != FB_FALSE));
            break;
        case SQL_BLOB: {
            const BlobId id = fromQuad(load<ISC_QUAD>(at));
            // Id mode returns the id only. Deferred mode defers binary blobs only. Text blobs in
            // Deferred mode, and every blob in any other mode, are read now.
            if (blobs == BlobFetch::Id) {
                values.append(Value(id));
            } else if (blobs == BlobFetch::Deferred && field.subType != isc_blob_text) {
                values.append(
                    Value::deferred(std::make_shared<DeferredBlob>(transaction.shared_from_this(), id)));
            } else {
                // A text-subtype blob is decoded with the column's character set, like a VARCHAR;
                // other subtypes stay bytes.
                const QByteArray content = readBlob(transaction, id);
                if (field.subType == isc_blob_text)
                    values.append(textValue(content, field.charset));
                else
                    values.append(Value(content));
            }
            break;
        }
        case SQL_NULL:
            values.append(Value());
            break;
        default:
            // Any other type stops the row and names the column's alias and the numeric type.
            throw FbError::client(QStringLiteral("Column %1 has a type (%2) that cannot be read")
                                      .arg(statement.columns->at(static_cast<qsizetype>(i)).alias)
                                      .arg(field.sqlType));
        }
    }
    return values;
}

} // namespace platform::fb::detail
