/*
 * Base64 encoding and decoding that work piece by piece. The encoder turns each 3 bytes into 4
 * characters, carries up to two leftover bytes and the line column between calls, and pads in
 * finaliza. The decoder gathers four 6-bit values into three bytes and carries a partial group
 * between calls. transforma drives either coder over a file in 64 KiB blocks, while
 * CodificaArquivoBase64 encodes a whole file in memory. finaliza must be called once after the
 * last piece, or the tail is lost.
 */
#include "CodificacaoBase64.h"

#include "database/funcoes.h"
#include "platform/LocalPath.h"

#include <QFile>

#include <array>

namespace {

constexpr int kLinha = 76;
// 64 KiB read per block.
constexpr qint64 kBloco = 64 * 1024;
constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Markers in the reverse table: kFora is a character to skip, kIgual is padding.
constexpr signed char kFora = -1;
constexpr signed char kIgual = -2;

// Built at compile time: every byte starts as kFora, then each alphabet character maps to its
// position ('A' to 0, '/' to 63), and '=' maps to kIgual.
constexpr std::array<signed char, 256> tabelaInversa() {
    std::array<signed char, 256> tabela{};
    for (auto& valor : tabela) {
        valor = kFora;
    }
    for (int i = 0; i < 64; ++i) {
        tabela[static_cast<unsigned char>(kAlfabeto[i])] = static_cast<signed char>(i);
    }
    tabela[static_cast<unsigned char>('=')] = kIgual;
    return tabela;
}
constexpr std::array<signed char, 256> kInversa = tabelaInversa();

void abre(QFile& arquivo, QIODevice::OpenMode modo) {
    if (!arquivo.open(modo)) {
        // Picks the verb for the message: "abrir" when reading, "criar" otherwise.
        const bool leitura = modo.testFlag(QIODevice::ReadOnly);
        throw ErroTexto(QStringLiteral("Não foi possível %1 o arquivo %2: %3")
                            .arg(leitura ? QStringLiteral("abrir") : QStringLiteral("criar"),
                                 arquivo.fileName(), arquivo.errorString()));
    }
}

void grava(QFile& arquivo, const QByteArray& dados) {
    // A short write counts as a failure and throws.
    if (arquivo.write(dados) != dados.size()) {
        throw ErroTexto(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                            .arg(arquivo.fileName(), arquivo.errorString()));
    }
}

// Reads `origem` in blocks and writes what `passo` makes of each into
// `destino`; `fim` gives what is left when the source ends.
template <typename Passo, typename Fim>
void transforma(const QString& origem, const QString& destino, Passo&& passo, Fim&& fim) {
    QFile entrada(platform::localPath(origem));
    abre(entrada, QIODevice::ReadOnly);
    QFile saida(platform::localPath(destino));
    abre(saida, QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray bloco(kBloco, Qt::Uninitialized);
    QByteArray texto;
    for (;;) {
        // read gives -1 on error and 0 at end of file; only the first `lidos` bytes of the block
        // are passed on.
        const qint64 lidos = entrada.read(bloco.data(), kBloco);
        if (lidos < 0) {
            throw ErroTexto(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                                .arg(entrada.fileName(), entrada.errorString()));
        }
        if (lidos == 0) {
            break;
        }
        // Cleared per block so that each block's output is written only once.
        texto.clear();
        passo(QByteArrayView(bloco.constData(), lidos), texto);
        grava(saida, texto);
    }
    texto.clear();
    // Flushes whatever the coder still holds after the last block. Both files are closed by their
    // destructors, including when something throws.
    fim(texto);
    grava(saida, texto);
    if (!saida.flush()) {
        throw ErroTexto(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                            .arg(saida.fileName(), saida.errorString()));
    }
}

} // namespace

void CodificadorBase64::escreve(const char* quatro, QByteArray& saida) {
    for (int i = 0; i < 4; ++i) {
        saida.append(quatro[i]);
        // m_coluna lasts across calls, so a break falls after each 76th character, even in the
        // middle of a group or at a block boundary.
        if (++m_coluna == kLinha) {
            saida.append("\r\n", 2);
            m_coluna = 0;
        }
    }
}

void CodificadorBase64::escreveGrupo(unsigned char a, unsigned char b, unsigned char c, QByteArray& saida) {
    // Splits 24 bits into four 6-bit values: "Man" (0x4D 0x61 0x6E) gives 19, 22, 5, 46, that is
    // "TWFu".
    const char quatro[4] = {kAlfabeto[a >> 2], kAlfabeto[((a & 0x03) << 4) | (b >> 4)],
                            kAlfabeto[((b & 0x0F) << 2) | (c >> 6)], kAlfabeto[c & 0x3F]};
    escreve(quatro, saida);
}

void CodificadorBase64::codifica(QByteArrayView bytes, QByteArray& saida) {
    // Room for four characters per group, the line-break share, and a small slack.
    saida.reserve(saida.size() + (bytes.size() + m_quantosResto) / 3 * 4 * (kLinha + 2) / kLinha + 8);
    qsizetype i = 0;
    const auto* dados = reinterpret_cast<const unsigned char*>(bytes.data());
    // Complete the group left over from the previous block first.
    while (m_quantosResto > 0 && m_quantosResto < 3 && i < bytes.size()) {
        if (m_quantosResto == 2) {
            escreveGrupo(m_resto[0], m_resto[1], dados[i++], saida);
            m_quantosResto = 0;
        } else {
            m_resto[m_quantosResto++] = dados[i++];
        }
    }
    for (; i + 3 <= bytes.size(); i += 3) {
        escreveGrupo(dados[i], dados[i + 1], dados[i + 2], saida);
    }
    // Fewer than three bytes remain here, so at most two are carried.
    for (; i < bytes.size(); ++i) {
        m_resto[m_quantosResto++] = dados[i];
    }
}

void CodificadorBase64::finaliza(QByteArray& saida) {
    // One byte gives two characters plus "==" ("M" gives "TQ=="); two bytes give three plus "=".
    // With none carried, nothing is written.
    if (m_quantosResto == 1) {
        const unsigned char a = m_resto[0];
        const char quatro[4] = {kAlfabeto[a >> 2], kAlfabeto[(a & 0x03) << 4], '=', '='};
        escreve(quatro, saida);
    } else if (m_quantosResto == 2) {
        const unsigned char a = m_resto[0];
        const unsigned char b = m_resto[1];
        const char quatro[4] = {kAlfabeto[a >> 2], kAlfabeto[((a & 0x03) << 4) | (b >> 4)],
                                kAlfabeto[(b & 0x0F) << 2], '='};
        escreve(quatro, saida);
    }
    m_quantosResto = 0;
}

void DecodificadorBase64::esvazia(QByteArray& saida) {
    // Two characters carry one byte, three carry two, four carry three.
    if (m_quantos >= 2) {
        saida.append(static_cast<char>((m_grupo[0] << 2) | (m_grupo[1] >> 4)));
    }
    if (m_quantos >= 3) {
        saida.append(static_cast<char>(((m_grupo[1] & 0x0F) << 4) | (m_grupo[2] >> 2)));
    }
    if (m_quantos == 4) {
        saida.append(static_cast<char>(((m_grupo[2] & 0x03) << 6) | m_grupo[3]));
    }
    m_quantos = 0;
}

void DecodificadorBase64::decodifica(QByteArrayView texto, QByteArray& saida) {
    saida.reserve(saida.size() + texto.size() / 4 * 3 + 3);
    for (const char c : texto) {
        // Line breaks and any other character outside the table map to kFora.
        const signed char valor = kInversa[static_cast<unsigned char>(c)];
        if (valor == kFora) {
            continue;
        }
        // In "TQ==", the first '=' writes "M"; the second finds an empty group and writes nothing.
        if (valor == kIgual) {
            // Padding closes the group: what it holds so far is all there is.
            esvazia(saida);
            continue;
        }
        m_grupo[m_quantos++] = static_cast<unsigned char>(valor);
        // Four values give three bytes, and the group starts over.
        if (m_quantos == 4) {
            esvazia(saida);
        }
    }
}

void DecodificadorBase64::finaliza(QByteArray& saida) {
    // Handles text that ends without padding, such as "TQ".
    esvazia(saida);
}

QString CodificaArquivoBase64(const QString& arquivo) {
    QFile entrada(platform::localPath(arquivo));
    abre(entrada, QIODevice::ReadOnly);
    // The whole file is held in memory, unlike the streaming functions below.
    const QByteArray conteudo = entrada.readAll();
    CodificadorBase64 codificador;
    QByteArray texto;
    codificador.codifica(conteudo, texto);
    codificador.finaliza(texto);
    // The output holds only ASCII, so Latin-1 converts it exactly.
    return QString::fromLatin1(texto);
}

void CodificaStreamBase64(const QString& origem, const QString& destino) {
    CodificadorBase64 codificador;
    // The coder lives across every block, so groups and columns carry over correctly.
    transforma(
        origem, destino, [&](QByteArrayView bloco, QByteArray& saida) { codificador.codifica(bloco, saida); },
        [&](QByteArray& saida) { codificador.finaliza(saida); });
}

void DecodificaStreamBase64(const QString& origem, const QString& destino) {
    DecodificadorBase64 decodificador;
    // The decoder lives across every block, so a group split between blocks is completed.
    transforma(
        origem, destino,
        [&](QByteArrayView bloco, QByteArray& saida) { decodificador.decodifica(bloco, saida); },
        [&](QByteArray& saida) { decodificador.finaliza(saida); });
}
