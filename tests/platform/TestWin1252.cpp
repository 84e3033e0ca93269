/*
 * Checks the Windows-1252 codec in three ways. Every one of the 256 byte values decodes and then
 * encodes back unchanged. Portuguese letters and typographic punctuation map to fixed bytes in
 * both directions. A character the code page cannot hold makes encode throw EncodingError, with
 * its position and code point, instead of writing a substitute.
 */
#include "platform/Win1252.h"

#include <gtest/gtest.h>

using platform::EncodingError;
namespace win1252 = platform::win1252;

TEST(Win1252, EveryByteRoundTrips) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        all.append(static_cast<char>(b));
    }
    const QString text = win1252::decode(all);
    // One character per byte: a size other than 256 would mean bytes were merged or dropped,
    // before the round trip is even compared.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(win1252::encode(text), all);
}

TEST(Win1252, PortugueseAndPunctuationMapToTheirBytes) {
    struct Case {
        const char16_t* text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {u"Ação", QByteArray("\x41\xE7\xE3\x6F")},
        {u"€", QByteArray("\x80")},
        {u"‘’“”", QByteArray("\x91\x92\x93\x94")},
        {u"–—…", QByteArray("\x96\x97\x85")},
        {u"ŒœŠšŽžŸƒ", QByteArray("\x8C\x9C\x8A\x9A\x8E\x9E\x9F\x83")},
        {u"ÿ", QByteArray("\xFF")},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(win1252::encode(text), c.bytes) << text.toStdString();
        EXPECT_EQ(win1252::decode(c.bytes), text) << text.toStdString();
    }
}

TEST(Win1252, CharacterOutsideTheCodePageIsAnErrorNotAQuestionMark) {
    const QString text = QStringLiteral("abc") + QChar(0x4E2D) + QStringLiteral("d");
    EXPECT_FALSE(win1252::canEncode(text));
    try {
        (void)win1252::encode(text);
        FAIL() << "expected EncodingError";
    } catch (const EncodingError& e) {
        // The position counts UTF-16 units from zero, so after "abc" the offending character sits
        // at 3.
        EXPECT_EQ(e.position(), 3);
        EXPECT_EQ(e.character(), 0x4E2D);
        EXPECT_NE(std::string(e.what()).find("U+4e2d"), std::string::npos) << e.what();
    }
    // Code points that look like the C1 bytes but are not in the table.
    EXPECT_THROW((void)win1252::encode(QString(QChar(0x0080))), EncodingError);
    EXPECT_TRUE(win1252::canEncode(QStringLiteral("Ação çÇ ãõ € ‘’ ñ")));
}
