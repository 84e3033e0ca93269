/*
 * Tests ConfigCargaAnexos against INI bytes written into a temporary folder: reads check the four
 * values of section KVR, and writes check the exact bytes on disk. The cases show that the section
 * and keys match case-insensitively, that spaces around a value are trimmed, and that the folder
 * is read only in mode 1. They also show that a write changes existing keys on their own lines and
 * adds missing ones at the end of the section.
 */
#include "support/TempDir.h"

#include "workstation/ConfigCargaAnexos.h"
#include "workstation/ValoresPrin.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

void escreve(const QString& caminho, const QByteArray& conteudo) {
    QFile arquivo(caminho);
    // ASSERT_TRUE here returns only from escreve, so a failed open does not stop the calling test.
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write(conteudo);
}

QByteArray le(const QString& caminho) {
    QFile arquivo(caminho);
    // An unreadable file reads as empty, which fails the comparison instead of throwing.
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

} // namespace

TEST(ConfigCargaAnexos, ReadsTheFourKeysWithTheirDefaults) {
    struct Caso {
        const char* nome;
        QByteArray conteudo; // nothing: no file at all
        int combo;
        std::optional<QString> pasta;
        QString img;
        QString doc;
    };
    // In "a mode out of range is kept", COMBOORIGEM=5 comes back as 5, yet the folder stays unset,
    // as it does in mode 0.
    const Caso casos[] = {
        {"no file", {}, 0, std::nullopt, ExtIMGPadrao, ExtDOCPadrao},
        {"section without keys", "[KVR]\r\n", 0, std::nullopt, ExtIMGPadrao, ExtDOCPadrao},
        {"chosen mode reads the folder",
         "[kvr]\r\ncomboorigem = 1\r\nPATHORIGEM=\\\\srv\\anexos\\ \r\nEXTIMG=jpg\r\nEXTDOC=pdf\r\n", 1,
         QStringLiteral("\\\\srv\\anexos\\"), QStringLiteral("jpg"), QStringLiteral("pdf")},
        {"system mode ignores the folder", "[KVR]\r\nCOMBOORIGEM=0\r\nPATHORIGEM=/srv/anexos/\r\n", 0,
         std::nullopt, ExtIMGPadrao, ExtDOCPadrao},
        {"a mode that is no number reads as 0", "[KVR]\r\nCOMBOORIGEM=um\r\nPATHORIGEM=/srv/\r\n", 0,
         std::nullopt, ExtIMGPadrao, ExtDOCPadrao},
        {"a mode out of range is kept", "[KVR]\r\nCOMBOORIGEM=5\r\nPATHORIGEM=/srv/\r\n", 5, std::nullopt,
         ExtIMGPadrao, ExtDOCPadrao},
        {"empty lists stay empty", "[KVR]\r\nEXTIMG=\r\nEXTDOC=\r\n", 0, std::nullopt, QString(), QString()},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A fresh folder for each case, so the no-file case never sees a file left by an earlier
        // case.
        testsupport::TempDir pasta;
        const QString caminho = pasta.file(QStringLiteral("CargaAnexos.ini"));
        // A default-constructed conteudo is null, and that means no file is written.
        if (!caso.conteudo.isNull()) {
            escreve(caminho, caso.conteudo);
        }
        const ConfiguracaoCarga lida = ConfigCargaAnexos(caminho).le();
        EXPECT_EQ(lida.comboOrigem, caso.combo);
        EXPECT_EQ(lida.pathOrigem, caso.pasta);
        EXPECT_EQ(lida.extImg, caso.img);
        EXPECT_EQ(lida.extDoc, caso.doc);
    }
}

TEST(ConfigCargaAnexos, WritesTheFourKeysInPlaceAndLeavesTheRestAlone) {
    testsupport::TempDir pasta;
    const QString caminho = pasta.file(QStringLiteral("CargaAnexos.ini"));
    // Traced: EXTDOC=doc becomes EXTDOC=pdf on its own line, OUTRA=1 stays, the three missing keys
    // follow it before the blank line, and EXTIMG under [OUTRA] is left as x.
    escreve(caminho, "; feito pelo suporte\r\n[KVR]\r\nEXTDOC=doc\r\nOUTRA=1\r\n\r\n[OUTRA]\r\nEXTIMG=x\r\n");
    ConfigCargaAnexos config(caminho);
    ASSERT_TRUE(
        config.grava({1, QStringLiteral("C:\\Anexos\\"), QStringLiteral("jpg,png"), QStringLiteral("pdf")}));
    EXPECT_EQ(le(caminho),
              QByteArray("; feito pelo suporte\r\n[KVR]\r\nEXTDOC=pdf\r\nOUTRA=1\r\nCOMBOORIGEM=1\r\n"
                         "PATHORIGEM=C:\\Anexos\\\r\nEXTIMG=jpg,png\r\n\r\n[OUTRA]\r\nEXTIMG=x\r\n"));

    // A new file gets the keys in their order; an unset folder is written empty.
    const QString novo = pasta.file(QStringLiteral("novo.ini"));
    ASSERT_TRUE(
        ConfigCargaAnexos(novo).grava({0, std::nullopt, QStringLiteral("jpg"), QStringLiteral("pdf")}));
    EXPECT_EQ(le(novo), QByteArray("[KVR]\r\nCOMBOORIGEM=0\r\nPATHORIGEM=\r\nEXTIMG=jpg\r\nEXTDOC=pdf\r\n"));
}

TEST(ConfigCargaAnexos, SaysWhyItCouldNotWrite) {
    testsupport::TempDir pasta;
    // A folder where the file should be.
    const QString caminho = pasta.file(QStringLiteral("CargaAnexos.ini"));
    // A directory at the file's path makes the write fail, so grava returns false and erro names
    // the path.
    ASSERT_TRUE(QDir().mkpath(caminho));
    ConfigCargaAnexos config(caminho);
    EXPECT_FALSE(config.grava({0, QString(), QStringLiteral("jpg"), QStringLiteral("pdf")}));
    EXPECT_TRUE(config.erro().startsWith(QStringLiteral("Não foi possível gravar em ") + caminho))
        << config.erro().toStdString();
}

// Saved by an editor as UTF-8: the byte-order mark does not hide the first
// section, and writing back keeps the mark, the encoding and one section.
TEST(ConfigCargaAnexos, AFileWithAByteOrderMarkIsReadAndWrittenBackWhole) {
    testsupport::TempDir pasta;
    const QString caminho = pasta.file(QStringLiteral("CargaAnexos.ini"));
    escreve(caminho,
            "\xEF\xBB\xBF[KVR]\r\nCOMBOORIGEM=1\r\nPATHORIGEM=D:\\Anexos\\Jo\xC3\xA3o\\\r\nEXTIMG=jpg\r\n");
    ConfigCargaAnexos config(caminho);
    const ConfiguracaoCarga lida = config.le();
    EXPECT_EQ(lida.comboOrigem, 1);
    EXPECT_EQ(lida.pathOrigem, QStringLiteral("D:\\Anexos\\João\\"));
    EXPECT_EQ(lida.extImg, QStringLiteral("jpg"));
    // The file has no EXTDOC key, so the default applies.
    EXPECT_EQ(lida.extDoc, ExtDOCPadrao);

    ASSERT_TRUE(config.grava({1, lida.pathOrigem, QStringLiteral("png"), QStringLiteral("pdf")}));
    // EXTDOC, which was absent, is added after EXTIMG at the end of the section.
    EXPECT_EQ(le(caminho),
              QByteArray("\xEF\xBB\xBF[KVR]\r\nCOMBOORIGEM=1\r\nPATHORIGEM=D:\\Anexos\\Jo\xC3\xA3o\\\r\n"
                         "EXTIMG=png\r\nEXTDOC=pdf\r\n"));
    // Reading the written file again gives the same folder, so the encoding survived the round
    // trip.
    EXPECT_EQ(config.le().pathOrigem, QStringLiteral("D:\\Anexos\\João\\"));
}
