#include "platform/ProfileFile.h"
#include "platform/Win1252.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

using platform::ProfileFile;

namespace {

QByteArray readBytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const QByteArray kSample = "; product configuration\r\n"
                           "[KVR]\r\n"
                           "Servidor = srv01 \r\n"
                           "Caminho_Base_Dados=C:\\KVR7\\\r\n"
                           "PORTACON=3050\r\n"
                           "Vazio=\r\n"
                           "Cidade=S\xE3o Paulo\r\n"
                           "PORTACON=9999\r\n"
                           "\r\n"
                           "[kvr_anexo]\r\n"
                           "servidor=arq\r\n";

} // namespace

TEST(ProfileFile, ReadsWithWindowsSemantics) {
    testsupport::TempDir dir;
    writeBytes(dir.file(QStringLiteral("kvr.ini")), kSample);
    const ProfileFile ini(dir.file(QStringLiteral("kvr.ini")));
    ASSERT_TRUE(ini.exists());

    struct Case {
        const char* section;
        const char* key;
        QString expected;
    };
    const Case cases[] = {
        {"KVR", "Servidor", QStringLiteral("srv01")},                // value trimmed
        {"kvr", "SERVIDOR", QStringLiteral("srv01")},                // names without case
        {" KVR ", " Servidor", QStringLiteral("srv01")},             // names trimmed
        {"KVR", "Caminho_Base_Dados", QStringLiteral("C:\\KVR7\\")}, // backslashes kept
        {"KVR", "PORTACON", QStringLiteral("3050")},                 // the first match wins
        {"KVR", "Vazio", QString()},                                 // present and empty
        {"KVR", "Cidade", QStringLiteral("São Paulo")},              // Windows-1252 text
        {"KVR_ANEXO", "Servidor", QStringLiteral("arq")},
        {"KVR", "Ausente", QStringLiteral("padrão")},    // missing key: default
        {"OUTRA", "Servidor", QStringLiteral("padrão")}, // missing section: default
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini.readString(QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                                 QStringLiteral("padrão")),
                  c.expected)
            << c.section << "/" << c.key;
    }
    EXPECT_TRUE(ini.hasKey(QStringLiteral("KVR"), QStringLiteral("vazio")));
    EXPECT_FALSE(ini.hasKey(QStringLiteral("KVR"), QStringLiteral("Ausente")));
    // A key of another section is not found in this one.
    EXPECT_FALSE(ini.hasKey(QStringLiteral("KVR_ANEXO"), QStringLiteral("PORTACON")));
}

TEST(ProfileFile, MissingFileReadsAsEmpty) {
    testsupport::TempDir dir;
    const ProfileFile ini(dir.file(QStringLiteral("none.ini")));
    EXPECT_FALSE(ini.exists());
    EXPECT_EQ(ini.readString(QStringLiteral("KVR"), QStringLiteral("PORTACON"), QStringLiteral("3050")),
              QStringLiteral("3050"));
}

TEST(ProfileFile, WritingOneKeyKeepsTheRestOfTheFile) {
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("kvr.ini"));
    writeBytes(path, kSample);

    ProfileFile ini(path);
    ASSERT_TRUE(ini.writeString(QStringLiteral("kvr"), QStringLiteral("servidor"), QStringLiteral("novo")));
    QByteArray expected = kSample;
    expected.replace("Servidor = srv01 \r\n", "servidor=novo\r\n");
    EXPECT_EQ(readBytes(path), expected);

    // A new key goes to the end of its section, before the blank line.
    ASSERT_TRUE(ini.writeString(QStringLiteral("KVR"), QStringLiteral("EXTIMG"), QStringLiteral("jpg,png")));
    expected.replace("PORTACON=9999\r\n\r\n", "PORTACON=9999\r\nEXTIMG=jpg,png\r\n\r\n");
    EXPECT_EQ(readBytes(path), expected);

    // A new section goes to the end of the file.
    ASSERT_TRUE(
        ini.writeString(QStringLiteral("NOVA"), QStringLiteral("Pasta"), QStringLiteral("C:\\KVR7\\")));
    expected.append("\r\n[NOVA]\r\nPasta=C:\\KVR7\\\r\n");
    EXPECT_EQ(readBytes(path), expected);

    const ProfileFile reread(path);
    EXPECT_EQ(reread.readString(QStringLiteral("nova"), QStringLiteral("pasta")),
              QStringLiteral("C:\\KVR7\\"));
    EXPECT_EQ(reread.readString(QStringLiteral("KVR"), QStringLiteral("Cidade")),
              QStringLiteral("São Paulo"));
}

TEST(ProfileFile, WritingCreatesAMissingFile) {
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("CargaAnexos.ini"));
    ProfileFile ini(path);
    ASSERT_TRUE(
        ini.writeString(QStringLiteral("KVR"), QStringLiteral("PATHORIGEM"), QStringLiteral("D:\\Anexos\\")));
    EXPECT_EQ(readBytes(path), QByteArray("[KVR]\r\nPATHORIGEM=D:\\Anexos\\\r\n"));
}

TEST(ProfileFile, TextOutsideWin1252IsRefusedAndTheFileKept) {
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("kvr.ini"));
    writeBytes(path, kSample);
    ProfileFile ini(path);
    EXPECT_FALSE(ini.writeString(QStringLiteral("KVR"), QStringLiteral("Servidor"), QString(QChar(0x4E2D))));
    EXPECT_FALSE(ini.errorString().isEmpty());
    EXPECT_EQ(readBytes(path), kSample);
    EXPECT_EQ(ini.readString(QStringLiteral("KVR"), QStringLiteral("Servidor")), QStringLiteral("srv01"));
}

// An editor that saves UTF-8 puts a byte-order mark first. The mark is no
// part of the first line, the text after it is UTF-8, and writing keeps
// both, so that the same editor opens the file as it left it.
TEST(ProfileFile, AByteOrderMarkIsSkippedAndKeptOnWriting) {
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("kvr.ini"));
    const QByteArray original = "\xEF\xBB\xBF[KVR]\r\nCidade=S\xC3\xA3o Paulo\r\n";
    writeBytes(path, original);

    ProfileFile ini(path);
    EXPECT_TRUE(ini.hasSection(QStringLiteral("KVR")));
    EXPECT_EQ(ini.readString(QStringLiteral("KVR"), QStringLiteral("Cidade")), QStringLiteral("São Paulo"));

    ASSERT_TRUE(
        ini.writeString(QStringLiteral("KVR"), QStringLiteral("Servidor"), QStringLiteral("Jundiaí")));
    EXPECT_EQ(readBytes(path), original + "Servidor=Jundia\xC3\xAD\r\n");

    // Only the first three bytes are a mark; the same bytes later are text.
    writeBytes(path, "[KVR]\r\nMarca=\xEF\xBB\xBF\r\n");
    EXPECT_EQ(ProfileFile(path).readString(QStringLiteral("KVR"), QStringLiteral("Marca")),
              QStringLiteral("ï»¿"));
}
