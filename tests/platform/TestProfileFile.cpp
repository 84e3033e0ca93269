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

// One write and what it does to the file's bytes: `before` becomes `after`,
// or, when `before` is empty, `after` is appended.
struct Write {
    const char* section;
    const char* key;
    QString value;
    QByteArray before, after;
};

// Writes through one reader, checking the whole file after every write.
void checkWrites(const QString& path, QByteArray expected, std::initializer_list<Write> writes) {
    ProfileFile ini(path);
    for (const Write& w : writes) {
        ASSERT_TRUE(ini.writeString(QString::fromLatin1(w.section), QString::fromLatin1(w.key), w.value))
            << w.key;
        if (w.before.isEmpty()) {
            expected.append(w.after);
        } else {
            expected.replace(w.before, w.after);
        }
        EXPECT_EQ(readBytes(path), expected) << w.key;
    }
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

    checkWrites(path, kSample,
                {{"kvr", "servidor", QStringLiteral("novo"), "Servidor = srv01 \r\n", "servidor=novo\r\n"},
                 // A new key goes to the end of its section, before the blank line.
                 {"KVR", "EXTIMG", QStringLiteral("jpg,png"), "PORTACON=9999\r\n\r\n",
                  "PORTACON=9999\r\nEXTIMG=jpg,png\r\n\r\n"},
                 // A new section goes to the end of the file.
                 {"NOVA", "Pasta", QStringLiteral("C:\\KVR7\\"), {}, "\r\n[NOVA]\r\nPasta=C:\\KVR7\\\r\n"}});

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

// An editor that saves UTF-8 puts a byte-order mark first; the mark is no
// part of the first line and stays. A file converted only half-way keeps
// the mark over Windows-1252 text: when what follows the mark is not valid
// UTF-8 the whole of it is Windows-1252, as without the mark, and a written
// key takes the same encoding so that the next read agrees. The other
// lines come back byte for byte.
TEST(ProfileFile, AByteOrderMarkIsKeptAndTheTextAfterItDecidesTheEncoding) {
    const QByteArray mark = "\xEF\xBB\xBF";
    const QByteArray utf8Cidade = "S\xC3\xA3o Paulo";
    const QByteArray utf8Pasta = "C:\\Certid\xC3\xB5"
                                 "es\\";
    const QByteArray winCidade = "S\xE3o Paulo";
    const QByteArray winPasta = "C:\\Certid\xF5"
                                "es\\";
    const QString certidoes = QStringLiteral("C:\\Certidões\\");
    struct Case {
        const char* description;
        QByteArray cidade, pasta;      // the bytes of the two values in the file
        QString cidadeRead, pastaRead; // what they read
        QByteArray written;            // the bytes of the written value "Jundiaí"
    };
    const Case cases[] = {
        {"valid UTF-8 after the mark", utf8Cidade, utf8Pasta, QStringLiteral("São Paulo"), certidoes,
         "Jundia\xC3\xAD"},
        {"Windows-1252 after the mark", winCidade, winPasta, QStringLiteral("São Paulo"), certidoes,
         "Jundia\xED"},
        {"UTF-8 and Windows-1252 lines mixed", utf8Cidade, winPasta, QStringLiteral("SÃ£o Paulo"), certidoes,
         "Jundia\xED"},
        {"a UTF-8 sequence cut short at the end", winCidade, "C:\\\xC3", QStringLiteral("São Paulo"),
         QStringLiteral("C:\\Ã"), "Jundia\xED"},
        {"plain ASCII after the mark", "Sao Paulo", "C:\\", QStringLiteral("Sao Paulo"),
         QStringLiteral("C:\\"), "Jundia\xC3\xAD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        testsupport::TempDir dir;
        const QString path = dir.file(QStringLiteral("CargaAnexos.ini"));
        const QByteArray original =
            mark + "[KVR]\r\nCidade=" + c.cidade + "\r\nServidor=antigo\r\nPATHORIGEM=" + c.pasta;
        writeBytes(path, original);

        const ProfileFile ini(path);
        EXPECT_TRUE(ini.hasSection(QStringLiteral("KVR")));
        EXPECT_EQ(ini.readString(QStringLiteral("KVR"), QStringLiteral("Cidade")), c.cidadeRead);
        EXPECT_EQ(ini.readString(QStringLiteral("KVR"), QStringLiteral("PATHORIGEM")), c.pastaRead);

        checkWrites(
            path, original,
            {{"KVR", "Servidor", QStringLiteral("Jundiaí"), "Servidor=antigo", "Servidor=" + c.written}});

        const ProfileFile reread(path);
        EXPECT_EQ(reread.readString(QStringLiteral("KVR"), QStringLiteral("Servidor")),
                  QStringLiteral("Jundiaí"));
        EXPECT_EQ(reread.readString(QStringLiteral("KVR"), QStringLiteral("Cidade")), c.cidadeRead);
        EXPECT_EQ(reread.readString(QStringLiteral("KVR"), QStringLiteral("PATHORIGEM")), c.pastaRead);
    }

    // Only the first three bytes are a mark; the same bytes later are text.
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("kvr.ini"));
    writeBytes(path, "[KVR]\r\nMarca=\xEF\xBB\xBF\r\n");
    EXPECT_EQ(ProfileFile(path).readString(QStringLiteral("KVR"), QStringLiteral("Marca")),
              QStringLiteral("ï»¿"));
}

// Writing a key rewrites that line alone: lines the reader makes nothing of,
// comments, blanks around names and values, a lone CR and the line ends
// of a file saved with LF stay as they were. A replaced line keeps its line
// end, a new line ends like the file's first line, and a last line without
// a line end gets one only when a line comes after it.
TEST(ProfileFile, LinesThatAreNotWrittenKeepTheirBytesAndLineEnds) {
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("kvr.ini"));
    const QByteArray original = "[KVR]\n"
                                "texto sem igual \xE9 ignorado\n"
                                ";coment\xE1rio\r\n"
                                "  Servidor = srv01 \n"
                                "  Ano =\t2016\t\r\n"
                                "um\rdois\n"
                                "\n"
                                "[OUTRA]\n"
                                "Chave=valor";
    writeBytes(path, original);

    checkWrites(path, original,
                {{"KVR", "Servidor", QStringLiteral("novo"), "  Servidor = srv01 \n", "Servidor=novo\n"},
                 {"KVR", "Nova", QStringLiteral("1"), "um\rdois\n", "um\rdois\nNova=1\n"},
                 {"OUTRA", "Outra", QStringLiteral("2"), {}, "\nOutra=2\n"}});

    const ProfileFile reread(path);
    EXPECT_EQ(reread.readString(QStringLiteral("KVR"), QStringLiteral("Ano")), QStringLiteral("2016"));
    EXPECT_EQ(reread.readString(QStringLiteral("OUTRA"), QStringLiteral("Chave")), QStringLiteral("valor"));
}
