/*
 * Runs the two document Base64 tools over FT_DOCUMENTOS rows. percorre puts a selection in place
 * of the data module's query text and walks the rows in a read-only transaction through
 * PercursoCadeia. It hands each row to a step, then closes the buffer and restores the text on
 * every exit. The encode step dumps the stored document, writes its Base64 file, and stores that
 * file as content and its text as remark, marking the row; each row is committed on its own. The
 * decode step dumps the stored text and writes both the decoded document and the decoded remark
 * into "ret".
 */
#include "Base64Anexos.h"

#include "CodificacaoBase64.h"

#include "archive/UClasse_Arquivos.h"
#include "database/PercursoCadeia.h"
#include "database/UDM.h"
#include "database/UDMArquivos.h"
#include "database/funcoes.h"
#include "platform/LocalPath.h"
#include "platform/firebird/Transaction.h"

#include <QFile>
#include <QScopeGuard>

using platform::DialogIcon;
using platform::DialogKind;

namespace {

// The two selections split the rows by the mark that codifica writes: null is not yet encoded, 'S'
// is encoded. An encoded row is therefore never picked again by the encode run. Both sort by the
// first two columns.
const QString kCodifica =
    QStringLiteral("SELECT * FROM FT_DOCUMENTOS WHERE COD_CNTPET_DOC is null order by 1,2 ");
const QString kDecodifica =
    QStringLiteral("SELECT * FROM FT_DOCUMENTOS WHERE COD_CNTPET_DOC = 'S' order by 1,2  ");

QString texto(const QVariant& valor) {
    return valor.isNull() ? QString() : valor.toString();
}

// INDICE_DOC, "-" and SEQ_DOC of the current row.
QString nomeDaLinha(const platform::data::ChangeBuffer& buffer) {
    return texto(buffer.value(0, QStringLiteral("INDICE_DOC"))) + QLatin1Char('-') +
           texto(buffer.value(0, QStringLiteral("SEQ_DOC")));
}

void criaArquivo(QFile& arquivo, const QString& caminho) {
    arquivo.setFileName(platform::localPath(caminho));
    // Truncate replaces any file of the same name left from an earlier run; a failure names the
    // path.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw ErroTexto(
            QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(caminho, arquivo.errorString()));
    }
}

void fechaArquivo(QFile& arquivo, const QString& caminho) {
    // QFile::close reports no failure, so write errors are caught by checking the flush first.
    if (!arquivo.flush()) {
        throw ErroTexto(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, arquivo.errorString()));
    }
    arquivo.close();
}

// A blob of the current row into a new file, as stored.
void salvaConteudo(PercursoCadeia& percurso, const QString& campo, const QString& caminho) {
    QFile arquivo;
    criaArquivo(arquivo, caminho);
    percurso.copiaBlob(campo, arquivo);
    fechaArquivo(arquivo, caminho);
}

// Takes Base64 text as it is written and passes the bytes it stands for on
// to another device, so a remark is decoded without being held whole.
class SaidaDecodificada : public QIODevice {
public:
    // Opened at construction so that the blob copy can write into it straight away.
    explicit SaidaDecodificada(QIODevice& destino) : m_destino(destino) { open(QIODevice::WriteOnly); }
    // Writes the bytes of a last unpadded group; true only if the destination took all of them.
    bool termina() {
        QByteArray bytes;
        m_decodificador.finaliza(bytes);
        return m_destino.write(bytes) == bytes.size();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Answers the full input size whenever the destination took every decoded byte, although fewer
    // bytes went out; four characters give three bytes.
    qint64 writeData(const char* dados, qint64 tamanho) override {
        QByteArray bytes;
        m_decodificador.decodifica(QByteArrayView(dados, tamanho), bytes);
        if (m_destino.write(bytes) != bytes.size()) {
            setErrorString(m_destino.errorString());
            return -1;
        }
        return tamanho;
    }

private:
    QIODevice& m_destino;
    DecodificadorBase64 m_decodificador;
};

} // namespace

Base64Anexos::Base64Anexos(Tdm& dados, TDMArq& arquivos, const OperatorContext& contexto,
                           platform::Dialogs& dialogos, QString pasta)
    : m_dm(dados), m_dmArq(arquivos), m_contexto(contexto), m_dialogos(dialogos), m_pasta(std::move(pasta)) {}

// Each run builds its own TArquivos and drops it when the run ends.
std::unique_ptr<TArquivos> Base64Anexos::criaArquivos() {
    return std::make_unique<TArquivos>(m_dm, m_dmArq, m_contexto);
}

void Base64Anexos::percorre(const QString& selecao, const QString& pasta, const Passo& passo) {
    const QString textoProprio = m_dmArq.FT_DOCUMENTO;
    m_dmArq.FT_DOCUMENTO = selecao;
    // The guard restores the query text and closes the buffer even when a step throws.
    const auto fim = qScopeGuard([&] {
        m_dmArq.cdsFT_DOCUMENTO.close();
        m_dmArq.FT_DOCUMENTO = textoProprio;
    });
    auto& buffer = m_dmArq.cdsFT_DOCUMENTO;
    // The rows are read in a transaction of their own: the encode run
    // commits every row's change as soon as it is made.
    platform::fb::Transaction leitura =
        m_dmArq.ConARQ.newTransaction(platform::fb::Transaction::Access::ReadOnly);
    PercursoCadeia percurso(leitura, buffer, m_dmArq.FT_DOCUMENTO);
    while (percurso.proximo()) {
        // Checked before each row; rows already handled keep their files and, for encoding, their
        // committed changes.
        paraSePedido(m_interrupcao);
        passo(percurso, pasta + nomeDaLinha(buffer), texto(buffer.value(0, QStringLiteral("EXTENSAO_DOC"))));
    }
    leitura.commit();
}

void Base64Anexos::codifica() {
    {
        // The store lives only for the walk, so it is gone before the message is shown.
        const std::unique_ptr<TArquivos> loja = criaArquivos();
        auto& buffer = m_dmArq.cdsFT_DOCUMENTO;
        percorre(kCodifica, m_pasta,
                 [&](PercursoCadeia& percurso, const QString& nome, const QString& extensao) {
                     // For row 17-3 with extension "pdf": "17-3.pdf" gets the stored content, and
                     // "17-3-NOVO.pdf" gets its Base64 text.
                     const QString documento = nome + QLatin1Char('.') + extensao;
                     const QString novo = nome + QStringLiteral("-NOVO.") + extensao;
                     salvaConteudo(percurso, QStringLiteral("DOCUMENTO_DOC"), documento);
                     CodificaStreamBase64(documento, novo);
                     // The same file is encoded again, whole and in memory, to give the remark
                     // text; it matches the file written just above.
                     const QString base64 = CodificaArquivoBase64(documento);
                     // Row 0 of the buffer is the current row of the walk; the post makes the edit
                     // ready for CommitaDOC.
                     buffer.edit(0);
                     buffer.setValue(QStringLiteral("DOCUMENTO_DOC"),
                                     QVariant::fromValue(platform::data::BlobFile{novo}));
                     buffer.setValue(QStringLiteral("OBSERV_DOC"), base64);
                     buffer.setValue(QStringLiteral("COD_CNTPET_DOC"), QStringLiteral("S"));
                     buffer.post();
                     // A refused row is reported by the commit itself; the run goes on.
                     loja->CommitaDOC();
                 });
    }
    m_dialogos.inform(DialogKind::SimpleMessageBox, QStringLiteral("CargaAnexos"),
                      QStringLiteral("Codificado!!!!!!"), DialogIcon::None);
}

void Base64Anexos::decodifica() {
    // Reads from and writes to the "ret/" subfolder, which must already exist.
    percorre(kDecodifica, m_pasta + QStringLiteral("ret/"),
             [](PercursoCadeia& percurso, const QString& nome, const QString& extensao) {
                 const QString guardado = nome + QLatin1Char('.') + extensao;
                 // The stored content here is the Base64 text written by codifica; "-NOVO" gets
                 // the document decoded from it.
                 salvaConteudo(percurso, QStringLiteral("DOCUMENTO_DOC"), guardado);
                 DecodificaStreamBase64(guardado, nome + QStringLiteral("-NOVO.") + extensao);
                 // The remark is stored as WIN1252 text, so its bytes are those
                 // that the code page gives; decoded, they go out in that page.
                 const QString memo = nome + QStringLiteral("-MEMO.") + extensao;
                 QFile arquivo;
                 criaArquivo(arquivo, memo);
                 // The remark is decoded while it is copied, so it is never held whole in memory.
                 SaidaDecodificada saida(arquivo);
                 percurso.copiaBlob(QStringLiteral("OBSERV_DOC"), saida);
                 // A failed write of the last bytes throws and names the memo file.
                 if (!saida.termina()) {
                     throw ErroTexto(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                         .arg(memo, arquivo.errorString()));
                 }
                 fechaArquivo(arquivo, memo);
             });
    {
        // The only use of this store is one CommitaDOC after the walk.
        const std::unique_ptr<TArquivos> loja = criaArquivos();
        loja->CommitaDOC();
    }
    m_dialogos.inform(DialogKind::SimpleMessageBox, QStringLiteral("CargaAnexos"),
                      QStringLiteral("DECodificado!!!!!!"), DialogIcon::None);
}
