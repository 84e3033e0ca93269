/*
 * Exercises the shared file routines on real files in a fresh temporary folder per test:
 * TamanhoArquivo's size text, CopiaArquivo's copy, replace and move cases, ApagaArquivos's pattern
 * deletion, and the temporary folder and version text. Most calls get their paths rewritten with
 * backslashes by comBarras, so each routine is checked reading that form on the local disk. Sparse
 * files let the multi-gigabyte thresholds be reached without writing that much data. No state is
 * shared between tests, since every TempDir is created inside the test that uses it.
 */
#include "database/SharedFiles.h"
#include "database/SharedText.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Binary units: the size thresholds are powers of 1024, so MiB is 1,048,576 bytes and GiB is
// 1,073,741,824.
constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * KiB;
constexpr qint64 GiB = 1024 * MiB;

// An unreadable or missing file yields an empty array, so a destination that was never written
// compares unequal to any nonempty expected content.
QByteArray le(const QString& caminho) {
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

// These ASSERTs only return from this helper; the failure is recorded, but the calling test keeps
// running.
void grava(const QString& caminho, const QByteArray& conteudo) {
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(caminho);
    ASSERT_EQ(arquivo.write(conteudo), conteudo.size());
}

// A file of the given size whose content is a hole: big sizes cost no disk.
void criaEsparso(const QString& caminho, qint64 tamanho) {
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The error string is streamed so a filesystem that cannot extend the file explains why.
    ASSERT_TRUE(arquivo.resize(tamanho)) << qPrintable(arquivo.errorString());
}

// The product's way of writing a path, with backslashes, for a file of a
// test folder; the routines must read it on the local disk all the same.
QString comBarras(const QString& caminho) {
    // The copy is needed because replace changes the string it is called on, and the parameter is
    // const.
    QString texto = caminho;
    return texto.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// Thresholds are strict: 1024 bytes stays a plain number and 1025 becomes KB. Rounding is half up:
// 1536/1024 is 1.5 and gives 2 KB, while 1535 is about 1.499 and gives 1 KB; 4.5 GiB gives 5 GB.
TEST(TamanhoArquivo, ChoosesTheUnitByStrictThresholdsAndRoundsHalfUp) {
    const struct {
        qint64 bytes;
        const char* texto; // "," stands for the locale's group separator
    } casos[] = {
        {0, "0"},
        {1000, "1,000"},
        {1024, "1,024"},
        {1025, "1 KB"},
        {1535, "1 KB"},
        {1536, "2 KB"},
        {MiB - 1, "1,024 KB"},
        {MiB, "1,024 KB"},
        {MiB + 1, "1 MB"},
        {MiB + MiB / 2, "2 MB"},
        {GiB, "1,024 MB"},
        {GiB + 1, "1 GB"},
        {3 * GiB, "3 GB"},
        // Above 4 GiB the whole 64-bit size counts, not its low 32 bits.
        {4 * GiB + GiB / 2, "5 GB"},
    };
    testsupport::TempDir pasta;
    // German uses "." as group separator and English uses ",", so 1024 must read "1.024" and
    // "1,024" respectively.
    const QLocale locais[] = {QLocale::system(), QLocale(QLocale::German), QLocale(QLocale::English)};
    for (const auto& caso : casos) {
        const QString caminho = pasta.file(QStringLiteral("f%1.bin").arg(caso.bytes));
        criaEsparso(caminho, caso.bytes);
        for (const QLocale& local : locais) {
            QString esperado = QString::fromLatin1(caso.texto);
            esperado.replace(QLatin1Char(','), local.groupSeparator());
            // The backslash form of the path must reach the same file.
            EXPECT_EQ(TamanhoArquivo(comBarras(caminho), local), esperado)
                << caso.bytes << " bytes, " << local.name().toStdString();
        }
        // The one-argument form must match an explicit system locale.
        EXPECT_EQ(TamanhoArquivo(caminho), TamanhoArquivo(caminho, QLocale::system()));
        // Removing each file at once keeps several huge sparse files from sitting in the folder
        // together.
        QFile::remove(caminho);
    }
}

TEST(TamanhoArquivo, AFolderOrAMissingPathIsZero) {
    testsupport::TempDir pasta;
    // A folder and a missing path both give "0", the same text as an empty file.
    EXPECT_EQ(TamanhoArquivo(pasta.path()), QStringLiteral("0"));
    EXPECT_EQ(TamanhoArquivo(pasta.file(QStringLiteral("nada.bin"))), QStringLiteral("0"));
}

// The archive store tells a file above 1 MiB by the letters of its size.
TEST(TamanhoArquivo, OnlyLettersOfTheSizeTextGiveTheUnit) {
    testsupport::TempDir pasta;
    const struct {
        qint64 bytes;
        const char* letras;
    } casos[] = {{1000, ""}, {1024, ""}, {MiB, " KB"}, {MiB + 1, " MB"}, {3 * GiB, " GB"}};
    for (const auto& caso : casos) {
        const QString caminho = pasta.file(QStringLiteral("f.bin"));
        criaEsparso(caminho, caso.bytes);
        for (const QLocale& local : {QLocale::system(), QLocale(QLocale::German), QLocale(QLocale::French)}) {
            // The expectations require an empty result for plain byte counts even under French,
            // whose group separator is a space, while the unit keeps its leading space, as in "
            // KB".
            EXPECT_EQ(SoLetras(TamanhoArquivo(caminho, local)), QString::fromLatin1(caso.letras))
                << caso.bytes << " bytes, " << local.name().toStdString();
        }
    }
}

TEST(CopiaArquivo, ReplacesAReadOnlyDestination) {
    testsupport::TempDir pasta;
    const QString origem = pasta.file(QStringLiteral("origem.jpg"));
    const QString destino = pasta.file(QStringLiteral("destino.jpg"));
    grava(origem, QByteArrayLiteral("conteudo novo"));
    grava(destino, QByteArrayLiteral("conteudo antigo e mais longo"));
    // With owner and group read permission only, the copy must still overwrite the file and leave
    // it writable.
    ASSERT_TRUE(QFile::setPermissions(destino, QFileDevice::ReadOwner | QFileDevice::ReadGroup));

    // With false as the third argument the source stays, as checked below; with true it is
    // deleted.
    EXPECT_TRUE(CopiaArquivo(comBarras(origem), comBarras(destino), false));
    EXPECT_EQ(le(destino), QByteArrayLiteral("conteudo novo"));
    EXPECT_TRUE(QFile::permissions(destino) & QFileDevice::WriteOwner) << "the read-only mark is cleared";
    EXPECT_EQ(le(origem), QByteArrayLiteral("conteudo novo"));
}

TEST(CopiaArquivo, AMissingSourceCreatesNothing) {
    testsupport::TempDir pasta;
    const QString origem = pasta.file(QStringLiteral("ausente.pdf"));
    const QString novo = pasta.file(QStringLiteral("novo.pdf"));
    const QString existente = pasta.file(QStringLiteral("existente.pdf"));
    grava(existente, QByteArrayLiteral("fica"));

    EXPECT_FALSE(CopiaArquivo(origem, novo, false));
    EXPECT_FALSE(QFile::exists(novo));
    // A failed copy must leave an existing destination untouched even when the source was to be
    // deleted.
    EXPECT_FALSE(CopiaArquivo(origem, existente, true));
    EXPECT_EQ(le(existente), QByteArrayLiteral("fica"));
}

TEST(CopiaArquivo, CopiesALargeFileWholeAndDeletesTheSourceWhenAsked) {
    testsupport::TempDir pasta;
    QByteArray conteudo;
    for (int i = 0; i < 700001; ++i) {
        // An odd length and a pattern that shifts every 251 bytes mean any dropped, repeated or
        // reordered block changes the compared content.
        conteudo.append(static_cast<char>((i * 7 + i / 251) & 0xFF));
    }
    const QString origem = pasta.file(QStringLiteral("grande.tif"));
    const QString destino = pasta.file(QStringLiteral("copia.tif"));
    grava(origem, conteudo);

    EXPECT_TRUE(CopiaArquivo(origem, destino, true));
    EXPECT_EQ(le(destino), conteudo);
    EXPECT_FALSE(QFile::exists(origem));
}

TEST(CopiaArquivo, RefusesToCopyAFileOntoItself) {
    testsupport::TempDir pasta;
    const QString arquivo = pasta.file(QStringLiteral("unico.png"));
    grava(arquivo, QByteArrayLiteral("imagem"));
    // The same file spelled with backslashes must still be recognised as the source, so the call
    // fails and the content is unchanged.
    EXPECT_FALSE(CopiaArquivo(arquivo, comBarras(arquivo), false));
    EXPECT_EQ(le(arquivo), QByteArrayLiteral("imagem"));
}

TEST(CopiaArquivo, FailsWhenTheDestinationFolderIsMissing) {
    testsupport::TempDir pasta;
    const QString origem = pasta.file(QStringLiteral("a.txt"));
    grava(origem, QByteArrayLiteral("a"));
    // The missing subfolder "falta" is not created, so the copy fails.
    EXPECT_FALSE(CopiaArquivo(origem, pasta.file(QStringLiteral("falta/a.txt")), true));
    EXPECT_TRUE(QFile::exists(origem)) << "the source stays when the copy failed";
}

// Where names may hold "?" and "*", deleting the source must not delete
// the files its name would match as a pattern.
TEST(CopiaArquivo, DeletesOnlyTheSourceItself) {
    testsupport::TempDir pasta;
    const QString origem = pasta.file(QStringLiteral("a?.txt"));
    QFile teste(origem);
    // Filesystems that reject "?" in names cannot hold this case, so the test is skipped there.
    if (!teste.open(QIODevice::WriteOnly)) {
        GTEST_SKIP() << "this disk does not allow \"?\" in names";
    }
    teste.close();
    // "ab.txt" is what "a?.txt" would match as a pattern, so it must survive the move.
    grava(pasta.file(QStringLiteral("ab.txt")), QByteArrayLiteral("vizinho"));

    EXPECT_TRUE(CopiaArquivo(origem, pasta.file(QStringLiteral("copia.txt")), true));
    EXPECT_FALSE(QFile::exists(origem));
    EXPECT_TRUE(QFile::exists(pasta.file(QStringLiteral("ab.txt"))));
}

TEST(ApagaArquivos, DeletesTheMatchingFilesOnly) {
    const QStringList todos = {QStringLiteral("a.tmp"),       QStringLiteral("b.tmp"),
                               QStringLiteral("ab.tmp"),      QStringLiteral("c.txt"),
                               QStringLiteral("semponto"),    QStringLiteral("[ab].tmp"),
                               QStringLiteral(".oculto.tmp"), QStringLiteral("ro.tmp")};
    const struct {
        const char* padrao;
        QStringList restam;
    } casos[] = {
        {"*.tmp", {QStringLiteral("c.txt"), QStringLiteral("semponto")}},
        {"?.tmp",
         {QStringLiteral("ab.tmp"), QStringLiteral("c.txt"), QStringLiteral("semponto"),
          QStringLiteral("[ab].tmp")}},
        {"*.*", {}},
        {"*", {}},
        {"a*",
         {QStringLiteral("b.tmp"), QStringLiteral("c.txt"), QStringLiteral("semponto"),
          QStringLiteral("[ab].tmp")}},
        // Brackets are plain characters in a name.
        {"[ab].tmp",
         {QStringLiteral("a.tmp"), QStringLiteral("b.tmp"), QStringLiteral("ab.tmp"), QStringLiteral("c.txt"),
          QStringLiteral("semponto")}},
        {"c.txt",
         {QStringLiteral("a.tmp"), QStringLiteral("b.tmp"), QStringLiteral("ab.tmp"),
          QStringLiteral("semponto"), QStringLiteral("[ab].tmp")}},
        {"*.jpg",
         {QStringLiteral("a.tmp"), QStringLiteral("b.tmp"), QStringLiteral("ab.tmp"), QStringLiteral("c.txt"),
          QStringLiteral("semponto"), QStringLiteral("[ab].tmp")}},
    };
    for (const auto& caso : casos) {
        testsupport::TempDir pasta;
        for (const QString& nome : todos) {
            grava(pasta.file(nome), QByteArrayLiteral("x"));
        }
        // A read-only file and a folder named "pasta.tmp" both match "*.tmp"; neither may be
        // deleted.
        ASSERT_TRUE(QFile::setPermissions(pasta.file(QStringLiteral("ro.tmp")), QFileDevice::ReadOwner));
        ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("pasta.tmp")));

        // The pattern is joined to the backslash form of the folder with one more backslash.
        ApagaArquivos(comBarras(pasta.path()) + QLatin1Char('\\') + QString::fromLatin1(caso.padrao));

        QStringList esperados = caso.restam;
        // Hidden files, read-only files and folders always stay.
        esperados << QStringLiteral(".oculto.tmp") << QStringLiteral("ro.tmp") << QStringLiteral("pasta.tmp");
        esperados.sort();
        // Hidden is needed in the listing or ".oculto.tmp" would not show up, and its staying
        // would go unchecked.
        QStringList restam =
            QDir(pasta.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        restam.sort();
        EXPECT_EQ(restam, esperados) << caso.padrao;
    }
}

TEST(SharedFiles, TemporaryFolderAndVersionText) {
    const QString temp = PegaDiretorioTemp();
    // The folder text must end with the native separator, so callers can append a file name
    // directly.
    EXPECT_TRUE(temp.endsWith(QDir::separator())) << temp.toStdString();
    EXPECT_TRUE(QDir(temp).exists()) << temp.toStdString();
    // The version text must be exactly four dot-separated numbers with nothing around them.
    static const QRegularExpression quatroNumeros(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"));
    EXPECT_TRUE(quatroNumeros.match(PegaVersaoExe()).hasMatch()) << PegaVersaoExe().toStdString();
}

} // namespace
