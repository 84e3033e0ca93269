// The Base64 text of the document tools, against texts made elsewhere.

#include "support/TempDir.h"

#include "workstation/tools/CodificacaoBase64.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks the Base64 coder of the document tools against fixed texts and against the system's
// base64 program. CodificaStreamBase64 and CodificaArquivoBase64 must give the same text, breaking
// lines with CRLF after each full 76 characters but leaving a shorter last line without a break,
// and DecodificaStreamBase64 must give the bytes back. The incremental CodificadorBase64 and
// DecodificadorBase64 are driven through codifica or decodifica calls followed by a single
// finaliza, and the line layout must not depend on how the input is split. Decoding skips anything
// outside the alphabet, and missing files raise without creating a destination.
QByteArray padrao(qsizetype tamanho) {
    QByteArray bytes(tamanho, Qt::Uninitialized);
    for (qsizetype i = 0; i < tamanho; ++i) {
        // 37 shares no factor with 256, so 256 consecutive indices give all 256 byte values; for
        // example, i = 0 gives 11 and i = 1 gives 48.
        bytes[i] = static_cast<char>((i * 37 + 11) % 256);
    }
    return bytes;
}

QByteArray aleatorio(qsizetype tamanho, quint32 semente) {
    QByteArray bytes(tamanho, Qt::Uninitialized);
    // Seeded, so each run sees the same bytes.
    QRandomGenerator gerador(semente);
    for (qsizetype i = 0; i < tamanho; ++i) {
        bytes[i] = static_cast<char>(gerador.bounded(256));
    }
    return bytes;
}

void grava(const QString& caminho, const QByteArray& bytes) {
    QFile arquivo(caminho);
    // ASSERT in a void helper returns only from the helper; the calling test goes on and fails at
    // its own comparisons.
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    ASSERT_EQ(arquivo.write(bytes), bytes.size());
}

QByteArray le(const QString& caminho) {
    QFile arquivo(caminho);
    EXPECT_TRUE(arquivo.open(QIODevice::ReadOnly)) << caminho.toStdString();
    return arquivo.readAll();
}

// Feeds the bytes in pieces of pedaco, the last one shorter: 10,000 bytes in pieces of 56 make 178
// full pieces and one of 32. The single finaliza at the end flushes any partial group and its
// padding.
QByteArray codificaEmPedacos(const QByteArray& bytes, qsizetype pedaco) {
    CodificadorBase64 codificador;
    QByteArray texto;
    for (qsizetype i = 0; i < bytes.size(); i += pedaco) {
        codificador.codifica(QByteArrayView(bytes.constData() + i, std::min(pedaco, bytes.size() - i)),
                             texto);
    }
    codificador.finaliza(texto);
    return texto;
}

// One decodifica call over the whole text, then finaliza, which yields the bytes of an unpadded
// last group.
QByteArray decodifica(const QByteArray& texto) {
    DecodificadorBase64 decodificador;
    QByteArray bytes;
    decodificador.decodifica(texto, bytes);
    decodificador.finaliza(bytes);
    return bytes;
}

} // namespace

TEST(CodificacaoBase64, LinesBreakAfterEvery76thCharacterOnly) {
    struct Caso {
        qsizetype bytes;
        const char* texto;
    };
    // 57 bytes are 19 groups of three, or exactly 76 characters. 76 bytes round up to 26 groups,
    // or 104 characters. 0 bytes give empty text.
    const Caso casos[] = {
        {0, ""},
        {1, "Cw=="},
        {2, "CzA="},
        {3, "CzBV"},
        // Exactly one line: the break that completes it is written.
        {57, "CzBVep/E6Q4zWH2ix+wRNluApcrvFDleg6jN8hc8YYar0PUaP2SJrtP4HUJnjLHW+yBFao+02f4j\r\n"},
        // 104 characters: a full line, then 28 without a break at the end.
        {76, "CzBVep/E6Q4zWH2ix+wRNluApcrvFDleg6jN8hc8YYar0PUaP2SJrtP4HUJnjLHW+yBFao+02f4j\r\n"
             "SG2St9wBJktwlbrfBClOc5i94g=="},
    };
    testsupport::TempDir pasta;
    for (const auto& caso : casos) {
        const QByteArray bytes = padrao(caso.bytes);
        // The same two files are reused for every case; grava overwrites the source each time.
        const QString origem = pasta.file(QStringLiteral("origem.bin"));
        const QString destino = pasta.file(QStringLiteral("destino.txt"));
        grava(origem, bytes);
        CodificaStreamBase64(origem, destino);
        EXPECT_EQ(le(destino), QByteArray(caso.texto)) << caso.bytes << " bytes";
        EXPECT_EQ(CodificaArquivoBase64(origem), QString::fromLatin1(caso.texto)) << caso.bytes << " bytes";
        // Decodes back over the source, so the next check reads what the decoder wrote.
        DecodificaStreamBase64(destino, origem);
        EXPECT_EQ(le(origem), bytes) << caso.bytes << " bytes";
    }
}

TEST(CodificacaoBase64, TheLineLayoutDoesNotDependOnHowTheBytesArrive) {
    const QByteArray bytes = aleatorio(10'000, 7);
    // The whole input in a single piece is the reference layout.
    const QByteArray inteiro = codificaEmPedacos(bytes, bytes.size());
    // 1, 2 and 4 split three-byte groups; 56, 57 and 58 fall on either side of the 57 bytes that
    // fill one line.
    for (const qsizetype pedaco : {1, 2, 4, 56, 57, 58, 1000}) {
        EXPECT_EQ(codificaEmPedacos(bytes, pedaco), inteiro) << "pieces of " << pedaco;
    }
}

TEST(CodificacaoBase64, AFileOfManyBlocksGivesTheTextOfTheSystemCoderWithCrLf) {
    testsupport::TempDir pasta;
    // Several blocks of the stream routines, the last one partial and the
    // last line too; one size ends on a full line.
    for (const qsizetype tamanho : {qsizetype{300'001}, qsizetype{57 * 4000}}) {
        const QByteArray bytes = aleatorio(tamanho, 11);
        const QString origem = pasta.file(QStringLiteral("grande.bin"));
        const QString destino = pasta.file(QStringLiteral("grande.txt"));
        grava(origem, bytes);
        QProcess base64;
        // -w 76 wraps at 76 columns, the same width as the coder.
        base64.start(QStringLiteral("/usr/bin/base64"), {QStringLiteral("-w"), QStringLiteral("76"), origem});
        ASSERT_TRUE(base64.waitForFinished(60'000));
        QByteArray esperado = base64.readAllStandardOutput();
        // That coder ends every line, the last partial one included.
        if (tamanho % 57 != 0) {
            // Drops the final newline only when the last line is partial; a full last line keeps
            // it, matching the coder's closing CRLF.
            esperado.chop(1);
        }
        // The system tool ends lines with LF; the coder ends them with CRLF.
        esperado.replace("\n", "\r\n");

        CodificaStreamBase64(origem, destino);
        EXPECT_EQ(le(destino), esperado) << tamanho;
        EXPECT_EQ(CodificaArquivoBase64(origem).toLatin1(), esperado) << tamanho;
        DecodificaStreamBase64(destino, origem);
        EXPECT_EQ(le(origem), bytes) << tamanho;
    }
}

TEST(CodificacaoBase64, DecodingSkipsWhatIsNotOfTheAlphabet) {
    struct Caso {
        QByteArray texto;
        QByteArray bytes;
    };
    // Each case must decode to the given bytes. A lone leftover character yields no byte, and
    // padding alone yields nothing.
    const Caso casos[] = {
        {"QUJD", "ABC"},
        {"Q\r\nU J\tD", "ABC"},
        {"QU*J!D~", "ABC"},
        {"\xe9QUJD\x81", "ABC"},
        // Padding closes a group; what follows is a group of its own.
        {"QQ==QUI=", "AAB"},
        // A last group without padding still gives its bytes.
        {"QUJDQUI", "ABCAB"},
        {"QUJDQQ", "ABCA"},
        {"QUJDQ", "ABC"},
        {"====", ""},
        {"", ""},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(decodifica(caso.texto), caso.bytes) << caso.texto.toStdString();
    }
}

TEST(CodificacaoBase64, MissingFilesRaiseAndLeaveNoDestination) {
    testsupport::TempDir pasta;
    const QString ausente = pasta.file(QStringLiteral("ausente.bin"));
    const QString destino = pasta.file(QStringLiteral("destino.txt"));
    // Each entry point raises on a missing source, and none of them creates the destination.
    EXPECT_ANY_THROW(CodificaStreamBase64(ausente, destino));
    EXPECT_ANY_THROW(DecodificaStreamBase64(ausente, destino));
    EXPECT_ANY_THROW(CodificaArquivoBase64(ausente));
    EXPECT_FALSE(QFile::exists(destino));

    const QString origem = pasta.file(QStringLiteral("origem.bin"));
    grava(origem, "abc");
    // A destination inside a folder that does not exist also raises.
    EXPECT_ANY_THROW(CodificaStreamBase64(origem, pasta.file(QStringLiteral("sem/pasta.txt"))));
}
