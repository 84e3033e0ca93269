/*
 * Checks how values of each Firebird column type travel through the wrapper in both directions.
 * The TypedValues fixture creates table TYPES and writes the same data twice: once as SQL literals
 * and once as bound Value parameters. It then adds a row of nulls and reads all three back as a
 * RowSet ordered by ID. The tests compare those rows with expected Values and text forms, check
 * which reader conversions succeed or throw, and inspect the column descriptions the server
 * reports for a select.
 */
#include "FirebirdTest.h"

#include "platform/datasets/DatabaseError.h"

#include <limits>

using namespace platform::fb;

namespace {

// NN, NZ and NS cover a negative value below one, a whole number padded to scale 2, and a smaller
// precision with one decimal place.
const QString kCreateTable = QStringLiteral(
    "CREATE TABLE TYPES (ID INTEGER NOT NULL, S SMALLINT, I INTEGER, B BIGINT, N NUMERIC(15,2), "
    "NN NUMERIC(15,2), NZ NUMERIC(15,2), NS NUMERIC(4,1), D DOUBLE PRECISION, DT DATE, TS TIMESTAMP, TM "
    "TIME, "
    "C CHAR(5), V VARCHAR(20), O CHAR(4) CHARACTER SET OCTETS, BL BOOLEAN)");

// The largest BIGINT, written once as a literal and once as a parameter.
constexpr qint64 kMaxBigInt = std::numeric_limits<qint64>::max();

} // namespace

class TypedValues : public FirebirdTest {
protected:
    void SetUp() override {
        connection = createDatabase();
        connection.execute(kCreateTable);
        // Row 1 from SQL literals, row 2 from parameters of every kind, row 3
        // all nulls.
        connection.execute(QStringLiteral(
            "INSERT INTO TYPES VALUES (1, -32768, 2147483647, 9223372036854775807, 12.50, -0.05, 3, -12.3, "
            "1.5e10, '2024-02-29', '2024-02-29 13:45:56.789', '23:59:59.999', 'ab', 'xyz', 'ab', TRUE)"));
        // Value::decimal(-5, -2) is raw -5 at scale -2, that is -0.05, the same as the literal in
        // row 1. NZ is passed as the plain integer 3.
        connection.execute(
            QStringLiteral("INSERT INTO TYPES VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {2, -32768, 2147483647, kMaxBigInt, Value::decimal(u"12.50"), Value::decimal(-5, -2), 3,
             Value::decimal(u"-12.3"), 1.5e10, QDate(2024, 2, 29),
             QDateTime(QDate(2024, 2, 29), QTime(13, 45, 56, 789)), QTime(23, 59, 59, 999),
             QStringLiteral("ab"), QStringLiteral("xyz"), QByteArray("ab"), true});
        connection.execute(QStringLiteral("INSERT INTO TYPES (ID) VALUES (3)"));
        // ORDER BY ID puts the literal row, the parameter row and the null row at indexes 0, 1 and
        // 2.
        rows = connection.select(QStringLiteral("SELECT * FROM TYPES ORDER BY ID"));
        ASSERT_EQ(rows.size(), 3);
    }

    Connection connection;
    RowSet rows;
};

TEST_F(TypedValues, ColumnsReadByNameWithoutRegardToCase) {
    struct Case {
        const char* name;
        Value expected;
        QString text;
    };
    // Names come in mixed case to show that lookup ignores case. NZ, written as 3, reads back as
    // raw 300 at scale -2, which prints as "3.00". CHAR(5) 'ab' comes back padded with three
    // spaces, and the octet CHAR(4) comes back padded with two zero bytes.
    const Case cases[] = {
        {"s", -32768, QStringLiteral("-32768")},
        {"I", 2147483647, QStringLiteral("2147483647")},
        {"b", kMaxBigInt, QStringLiteral("9223372036854775807")},
        {"n", Value::decimal(1250, -2), QStringLiteral("12.50")},
        {"Nn", Value::decimal(-5, -2), QStringLiteral("-0.05")},
        {"nZ", Value::decimal(300, -2), QStringLiteral("3.00")},
        {"ns", Value::decimal(-123, -1), QStringLiteral("-12.3")},
        {"d", 1.5e10, QStringLiteral("15000000000")},
        {"dt", QDate(2024, 2, 29), QStringLiteral("2024-02-29")},
        {"ts", Timestamp{QDate(2024, 2, 29), QTime(13, 45, 56, 789)},
         QStringLiteral("2024-02-29 13:45:56.789")},
        {"tm", QTime(23, 59, 59, 999), QStringLiteral("23:59:59.999")},
        {"c", QStringLiteral("ab   "), QStringLiteral("ab   ")},
        {"v", QStringLiteral("xyz"), QStringLiteral("xyz")},
        {"o", QByteArray("ab\0\0", 4), QStringLiteral("ab") + QChar(0) + QChar(0)},
        {"bl", true, QStringLiteral("true")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value& literal = rows[0][QLatin1String(c.name)];
        EXPECT_EQ(literal, c.expected);
        EXPECT_EQ(literal.toString(), c.text);
        EXPECT_EQ(rows[1][QLatin1String(c.name)], c.expected) << "written from a parameter";
        // Row 3 set only ID, so every other column is null.
        EXPECT_TRUE(rows[2][QLatin1String(c.name)].isNull());
    }
}

TEST_F(TypedValues, ReadersConvertWhatConvertsAndRefuseTheRest) {
    const Row& row = rows[0];
    EXPECT_DOUBLE_EQ(row[u"N"].toDouble(), 12.5);
    // NS holds -12.3, which toInt64 turns into -12.
    EXPECT_EQ(row[u"NS"].toInt64(), -12);
    EXPECT_EQ(row[u"TS"].toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(13, 45, 56, 789)));
    EXPECT_EQ(row[u"TS"].toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(row[u"C"].toString().trimmed(), QStringLiteral("ab"));
    EXPECT_EQ(rows[2][u"I"].toInt(), 0) << "a null reads as the empty value";

    // A date read as an integer, and a BIGINT at its maximum read as 32 bits, both throw
    // client-side FbErrors.
    EXPECT_TRUE(expectFbError([&] { row[u"DT"].toInt64(); }).isClientError());
    EXPECT_TRUE(expectFbError([&] { row[u"B"].toInt(); }).isClientError()) << "does not fit 32 bits";
    // A missing column is a dataset's missing field, in the dataset layer's words.
    try {
        // An unknown name raises the dataset layer's DatabaseError, not FbError.
        static_cast<void>(row[u"NO_SUCH_COLUMN"]);
        ADD_FAILURE() << "a missing column must raise";
    } catch (const platform::data::DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Field 'NO_SUCH_COLUMN' not found"));
    }
}

TEST_F(TypedValues, ColumnsDescribeWhatFirebirdReports) {
    const RowSet described =
        connection.select(QStringLiteral("SELECT ID, I AS \"Mixed\", C, N, O, UPPER(V) AS UP FROM TYPES"));
    const Columns& columns = described.columns();
    ASSERT_EQ(columns.size(), 6);

    const Column& id = columns.at(0);
    EXPECT_EQ(id.relation, QStringLiteral("TYPES"));
    EXPECT_FALSE(id.nullable);
    EXPECT_EQ(id.type, ColumnType::Integer);

    // indexOf finds the alias "Mixed" regardless of case, while name keeps the underlying column
    // I.
    EXPECT_EQ(columns.indexOf(u"mixed"), 1);
    EXPECT_EQ(columns.at(1).name, QStringLiteral("I"));
    EXPECT_EQ(columns.at(1).alias, QStringLiteral("Mixed"));
    EXPECT_TRUE(columns.at(1).nullable);

    const Column& c = columns.at(2);
    EXPECT_EQ(c.type, ColumnType::Text);
    EXPECT_EQ(c.length, 5);
    EXPECT_EQ(c.charset, 53);

    // NUMERIC(15,2) is reported as BigInt with scale -2.
    EXPECT_EQ(columns.at(3).type, ColumnType::BigInt);
    EXPECT_EQ(columns.at(3).scale, -2);
    EXPECT_EQ(columns.at(4).charset, 1);

    EXPECT_EQ(columns.at(5).alias, QStringLiteral("UP"));
    // An expression column has no source relation and is known only by its alias.
    EXPECT_TRUE(columns.at(5).relation.isEmpty());
    EXPECT_EQ(columns.indexOf(u"missing"), -1);
}
