/*
 * Unit tests for Decimal and Value that need no database. They cover Decimal's exact text form,
 * built from a raw integer and a power-of-ten scale, its parser for plain decimal text, and the
 * Kind that each Value constructor gives.
 */
#include "platform/firebird/FbError.h"
#include "platform/firebird/Value.h"

#include <gtest/gtest.h>

#include <limits>

using namespace platform::fb;

TEST(Decimal, TextFormIsExact) {
    struct Case {
        qint64 raw;
        int scale;
        const char* text;
    };
    // The text is raw times ten to the scale, so 12 at scale 2 becomes "1200". The qint64 minimum
    // and maximum show the whole range is printed exactly, including the minimum, which has no
    // positive counterpart.
    const Case cases[] = {
        {1250, -2, "12.50"},
        {-5, -2, "-0.05"},
        {0, -2, "0.00"},
        {300, -2, "3.00"},
        {7, 0, "7"},
        {12, 2, "1200"},
        {std::numeric_limits<qint64>::min(), -4, "-922337203685477.5808"},
        {std::numeric_limits<qint64>::max(), -18, "9.223372036854775807"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Decimal({c.raw, c.scale}).toString(), QLatin1String(c.text));
    }
    EXPECT_DOUBLE_EQ(Decimal({-5, -2}).toDouble(), -0.05);
}

TEST(Decimal, ReadsPlainDecimalTextOnly) {
    struct Case {
        const char* text;
        std::optional<Decimal> expected;
    };
    // Parsing accepts a sign, surrounding spaces and a leading or trailing point. It refuses
    // commas, a second point, exponents, empty text, a bare sign, and nineteen digits where
    // eighteen nines still pass.
    const Case cases[] = {
        {"12.50", Decimal{1250, -2}}, {"-0.05", Decimal{-5, -2}},
        {"+3", Decimal{3, 0}},        {" 4. ", Decimal{4, 0}},
        {".5", Decimal{5, -1}},       {"999999999999999999", Decimal{999999999999999999, 0}},
        {"1,5", std::nullopt},        {"1.2.3", std::nullopt},
        {"", std::nullopt},           {"-", std::nullopt},
        {"1e3", std::nullopt},        {"1234567890123456789", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Decimal::fromString(QString::fromLatin1(c.text)), c.expected);
    }
    // Value::decimal built from text reports input it cannot parse as a client-side FbError.
    EXPECT_TRUE([] {
        try {
            Value::decimal(u"12,5");
        } catch (const FbError& e) {
            return e.isClientError();
        }
        return false;
    }());
}

TEST(Value, KindFollowsTheConstructor) {
    struct Case {
        Value value;
        Value::Kind kind;
    };
    const Case cases[] = {
        {Value(), Value::Kind::Null},
        {Value(nullptr), Value::Kind::Null},
        {Value(7), Value::Kind::Integer},
        {Value(quint16{7}), Value::Kind::Integer},
        {Value(false), Value::Kind::Boolean},
        {Value(0.5), Value::Kind::Double},
        {Value(QStringLiteral("x")), Value::Kind::Text},
        {Value(QByteArray("x")), Value::Kind::Bytes},
        {Value(QDateTime(QDate(2024, 1, 2), QTime(3, 4))), Value::Kind::Timestamp},
        {Value(BlobId{1, 2}), Value::Kind::Blob},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_EQ(c.value.kind(), c.kind);
    }
}
