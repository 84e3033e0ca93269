/*
 * Round-trips blob content through a FILES table, which SetUp creates in a new database for each
 * test, with a binary CONTENT column and a text NOTE column. Contents come from pattern, so a lost
 * or shifted byte fails the comparison. The tests bind contents as parameters, stream them through
 * blob ids with writeBlob and readBlob inside explicit transactions, and check nulls. They also
 * use the round-trip counter to show that binary content in a stand-alone select is fetched only
 * when it is read.
 */
#include "FirebirdTest.h"

#include "platform/firebird/Blob.h"
#include "platform/firebird/RoundTrips.h"
#include "platform/firebird/Statement.h"

#include <QBuffer>

using namespace platform::fb;

namespace {

// Content where every byte depends on its position, so a lost, doubled or
// shifted segment shows.
QByteArray pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((static_cast<quint32>(i) * 2654435761u) >> 24);
    return bytes;
}

constexpr qsizetype kMiB = 1024 * 1024;

} // namespace

class Blobs : public FirebirdTest {
protected:
    void SetUp() override {
        connection = createDatabase();
        connection.execute(QStringLiteral(
            "CREATE TABLE FILES (ID INTEGER NOT NULL, CONTENT BLOB SUB_TYPE 0, NOTE BLOB SUB_TYPE TEXT)"));
    }

    Connection connection;
};

TEST_F(Blobs, BinaryContentRoundTripsAcrossSegmentBoundaries) {
    // The sizes are empty, one byte, each side of 65536, just past three 65535-byte pieces, and
    // several MiB with an odd tail, so every edge of a piece is crossed.
    const qsizetype sizes[] = {0, 1, 65535, 65536, 65537, 3 * 65535 + 1, 5 * kMiB + 3};
    int id = 0;
    for (const qsizetype size : sizes) {
        SCOPED_TRACE(size);
        const QByteArray content = pattern(size);
        // ++id gives each size a row of its own, so the select by ID reads back only what was just
        // written.
        connection.execute(QStringLiteral("INSERT INTO FILES (ID, CONTENT) VALUES (?, ?)"), {++id, content});
        const Row row =
            connection
                .select(QStringLiteral("SELECT CONTENT, OCTET_LENGTH(CONTENT) AS STORED FROM FILES "
                                       "WHERE ID = ?"),
                        {id})
                .first();
        EXPECT_EQ(row[u"STORED"].toInt64(), size) << "as the server counts it";
        EXPECT_EQ(row[u"CONTENT"].kind(), Value::Kind::Bytes);
        // Compared inside EXPECT_TRUE so that a failure does not print megabytes of both sides.
        EXPECT_TRUE(row[u"CONTENT"].toByteArray() == content);
    }
}

TEST_F(Blobs, TextContentRoundTripsAsWin1252) {
    QString text;
    const QString piece = QStringLiteral("Anexo nº 1 — ação €; ");
    while (text.size() < 200 * 1024)
        text += piece;
    connection.execute(QStringLiteral("INSERT INTO FILES (ID, NOTE) VALUES (1, ?)"), {text});
    const Row row =
        connection.select(QStringLiteral("SELECT NOTE, OCTET_LENGTH(NOTE) AS STORED FROM FILES")).first();
    // Every character of piece is a single UTF-16 unit with a one-byte WIN1252 form, so the
    // server's byte count equals the QString size.
    EXPECT_EQ(row[u"STORED"].toInt64(), text.size()) << "one byte a character";
    EXPECT_EQ(row[u"NOTE"].kind(), Value::Kind::Text);
    EXPECT_TRUE(row[u"NOTE"].toString() == text);
}

TEST_F(Blobs, StreamsFromAndToDevicesThroughBlobIds) {
    QByteArray content = pattern(5 * kMiB + 11);
    QBuffer source(&content);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));

    Transaction writing(connection);
    const BlobId written = writeBlob(writing, source);
    writing.execute(QStringLiteral("INSERT INTO FILES (ID, CONTENT, NOTE) VALUES (1, ?, ?)"),
                    {written, writeBlob(writing, QByteArrayView("short note"))});
    writing.commit();

    Transaction reading(connection);
    // BlobFetch::Id makes the cursor hand back blob ids (Kind::Blob) instead of contents, and they
    // are then read through the same transaction.
    Cursor cursor = reading.open(QStringLiteral("SELECT CONTENT, NOTE FROM FILES"), {}, BlobFetch::Id);
    ASSERT_TRUE(cursor.next());
    ASSERT_EQ(cursor.row()[u"CONTENT"].kind(), Value::Kind::Blob);
    QBuffer target;
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    readBlob(reading, cursor.row()[u"CONTENT"].toBlobId(), target);
    EXPECT_TRUE(target.data() == content);
    EXPECT_EQ(readBlob(reading, cursor.row()[u"NOTE"].toBlobId()), QByteArray("short note"));
}

TEST_F(Blobs, NullBlobsReadAsNull) {
    connection.execute(QStringLiteral("INSERT INTO FILES (ID, CONTENT, NOTE) VALUES (1, ?, ?)"),
                       {Value(), Value()});
    const Row row = connection.select(QStringLiteral("SELECT CONTENT, NOTE FROM FILES")).first();
    EXPECT_TRUE(row[u"CONTENT"].isNull());
    EXPECT_TRUE(row[u"NOTE"].isNull());
}

// Rows of a stand-alone select hold the ids of binary blobs, not their
// content: each read goes to the database, and so only while the
// connection lasts. Text blobs are read with the row.
TEST_F(Blobs, StandAloneSelectsReadBinaryContentWhenAskedFor) {
    const QByteArray first = pattern(3 * 65535 + 7);
    const QByteArray second = pattern(10);
    connection.execute(QStringLiteral("INSERT INTO FILES (ID, CONTENT, NOTE) VALUES (1, ?, 'um')"), {first});
    connection.execute(QStringLiteral("INSERT INTO FILES (ID, CONTENT, NOTE) VALUES (2, ?, 'dois')"),
                       {second});
    const RowSet rows = connection.select(QStringLiteral("SELECT ID, CONTENT, NOTE FROM FILES ORDER BY ID"));
    ASSERT_EQ(rows.size(), 2);
    // Two passes: each resets the counter and expects new round trips, so the first read left no
    // copy of the content in the row.
    for (int read = 0; read < 2; ++read) {
        resetRoundTrips();
        EXPECT_TRUE(rows[0][u"CONTENT"].toByteArray() == first);
        EXPECT_GT(roundTrips(), 0u) << "the content was held in the row";
        EXPECT_EQ(rows[1][u"CONTENT"], Value(second));
    }
    EXPECT_EQ(rows[0][u"CONTENT"].kind(), Value::Kind::Bytes);

    connection.detach();
    // After detach the binary read fails on the client side, while the text blob that was read
    // with the row is still there.
    EXPECT_TRUE(expectFbError([&] { rows[0][u"CONTENT"].toByteArray(); }).isClientError());
    EXPECT_EQ(rows[1][u"NOTE"], Value(QStringLiteral("dois")));
}
