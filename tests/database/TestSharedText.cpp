/*
 * Table-driven checks for the text helpers in SharedText.h: removing and trimming blanks, blank
 * detection, right-hand cuts and left padding, runs of spaces, letter and digit classification,
 * and letter filtering. Each test keeps its cases in a local array and runs every helper over the
 * same input, streaming that input on failure so the failing row can be found. Together the cases
 * fix three rules: only the ASCII space counts as blank, counts are in UTF-16 code units, and a
 * zero or negative count gives an empty result.
 */
#include "database/SharedText.h"

#include <gtest/gtest.h>

namespace {

QString t(const char* texto) {
    return QString::fromUtf8(texto);
}

const QString kTab = QStringLiteral("\t");

// Each row gives the expected result of each helper for one input. For "  x  ", RemoveEspacos
// gives "x", RemoveEspacosEsq gives "x  " and RemoveEspacosDir gives "  x". The 300-space rows
// show that length does not matter.
TEST(SharedText, BlankHandlingTreatsOnlyTheSpaceAsBlank) {
    const struct {
        QString texto;
        QString semEspacos;
        QString semEsquerda;
        QString semDireita;
        bool emBranco;
    } casos[] = {
        {QString(), QString(), QString(), QString(), true},
        {QStringLiteral("   "), QString(), QString(), QString(), true},
        {QString(300, QLatin1Char(' ')), QString(), QString(), QString(), true},
        {QString(300, QLatin1Char(' ')) + QLatin1Char('a'), QStringLiteral("a"), QStringLiteral("a"),
         QString(300, QLatin1Char(' ')) + QLatin1Char('a'), false},
        {QStringLiteral(" a b  c "), QStringLiteral("abc"), QStringLiteral("a b  c "),
         QStringLiteral(" a b  c"), false},
        {QStringLiteral("  x  "), QStringLiteral("x"), QStringLiteral("x  "), QStringLiteral("  x"), false},
        {QStringLiteral("um") + kTab + QStringLiteral("dois"),
         QStringLiteral("um") + kTab + QStringLiteral("dois"),
         QStringLiteral("um") + kTab + QStringLiteral("dois"),
         QStringLiteral("um") + kTab + QStringLiteral("dois"), false},
        // Tabs, line breaks and the no-break space are not blanks.
        {kTab + QStringLiteral(" \n"), kTab + QStringLiteral("\n"), kTab + QStringLiteral(" \n"),
         kTab + QStringLiteral(" \n"), false},
        {t("\u00A0 "), t("\u00A0"), t("\u00A0 "), t("\u00A0"), false},
    };
    for (const auto& caso : casos) {
        // The input is converted to std::string because gtest streams that type and not QString.
        const std::string nome = caso.texto.toStdString();
        EXPECT_EQ(RemoveEspacos(caso.texto), caso.semEspacos) << '"' << nome << '"';
        EXPECT_EQ(RemoveEspacosEsq(caso.texto), caso.semEsquerda) << '"' << nome << '"';
        EXPECT_EQ(RemoveEspacosDir(caso.texto), caso.semDireita) << '"' << nome << '"';
        EXPECT_EQ(EstaEmBranco(caso.texto), caso.emBranco) << '"' << nome << '"';
    }
}

// Direita keeps the last quantidade characters. AlinhaDireita pads on the left with spaces up to
// quantidade, or cuts as Direita does when the text is longer. For example, "123" with 10 gives
// seven spaces then "123", and "123456789012" with 10 gives "3456789012". An empty text with 2
// gives two spaces, and 0 or -1 gives an empty string.
TEST(SharedText, LastCharactersAndRightAlignment) {
    // Cycling a to z makes the last three characters differ from the first three, so a cut from
    // the wrong end would show.
    QString longo;
    for (int i = 0; i < 300; ++i) {
        longo += QChar(u'a' + i % 26);
    }
    const struct {
        QString texto;
        int quantidade;
        QString direita;
        QString alinhado;
    } casos[] = {
        {longo, 3, longo.right(3), longo.right(3)},
        {QStringLiteral("ab"), 3, QStringLiteral("ab"), QStringLiteral(" ab")},
        {QStringLiteral("abc"), 3, QStringLiteral("abc"), QStringLiteral("abc")},
        {QStringLiteral("abc"), 0, QString(), QString()},
        {QString(), 2, QString(), QStringLiteral("  ")},
        {QStringLiteral("123"), 10, QStringLiteral("123"), QStringLiteral("       123")},
        {QStringLiteral("123456789012"), 10, QStringLiteral("3456789012"), QStringLiteral("3456789012")},
        {QStringLiteral("abc"), -1, QString(), QString()},
        // One character is one UTF-16 code unit: half of a pair can be cut off.
        {t("x\U0001F600"), 1, QString(QChar(0xDE00)), QString(QChar(0xDE00))},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(Direita(caso.texto, caso.quantidade), caso.direita)
            << caso.texto.toStdString() << ", " << caso.quantidade;
        EXPECT_EQ(AlinhaDireita(caso.texto, caso.quantidade), caso.alinhado)
            << caso.texto.toStdString() << ", " << caso.quantidade;
    }
}

// Espacos(n) gives n spaces. A count of zero or below gives an empty string instead of failing.
TEST(SharedText, SpacesGiveThatManyBlanks) {
    EXPECT_EQ(Espacos(0), QString());
    EXPECT_EQ(Espacos(-5), QString());
    EXPECT_EQ(Espacos(1), QStringLiteral(" "));
    EXPECT_EQ(Espacos(255), QString(255, QLatin1Char(' ')));
}

// EhLetra is true only for the space and ASCII letters, and EhNumero only for ASCII digits.
// Accented letters, tab and the no-break space are neither. The empty string is neither too.
TEST(SharedText, LettersAreTheBlankAndTheAsciiLetters) {
    const struct {
        const char* texto;
        bool letra;
        bool numero;
    } casos[] = {
        {"", false, false},  {" ", true, false},       {"A", true, false},   {"z", true, false},
        {"W", true, false},  {"0", false, true},       {"9", false, true},   {"ç", false, false},
        {"É", false, false}, {"-", false, false},      {"\t", false, false}, {",", false, false},
        {".", false, false}, {"\u00A0", false, false},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(EhLetra(t(caso.texto)), caso.letra) << '"' << caso.texto << '"';
        EXPECT_EQ(EhNumero(t(caso.texto)), caso.numero) << '"' << caso.texto << '"';
    }
}

// SoLetras keeps spaces and ASCII letters and drops everything else, tabs and the narrow no-break
// space included. For example, "São\tPaulo, 2017!" keeps S, o, P, a, u, l, o and the space before
// 2017, giving "SoPaulo ".
TEST(SharedText, OnlyLettersKeepsBlanksAndAsciiLetters) {
    const struct {
        const char* texto;
        const char* letras;
    } casos[] = {
        {"", ""},
        {"1,024", ""},
        {"1.024", ""},
        {"2 MB", " MB"},
        {"1,024 KB", " KB"},
        {"3 GB", " GB"},
        {"Ação-123", "Ao"},
        {"São\tPaulo, 2017!", "SoPaulo "},
        {"1\u202F024 KB", " KB"},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(SoLetras(t(caso.texto)), t(caso.letras)) << '"' << caso.texto << '"';
    }
}

} // namespace
