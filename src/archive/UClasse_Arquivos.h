#pragma once

#include "CadImagemDocs.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class BackupCopies;
class QObject;
class Tdm;
class TDMArq;
struct OperatorContext;

namespace platform::data {
class FetchedDataSet;
}

// The way attachments enter the archive database. One object stores one
// attachment in the import (or serves a whole tool run); its creator frees
// it. Every dialog goes through the main data module's msg; rows are
// stamped with the operator's login and the backup copy follows the
// operator's company.
//
// The index properties follow the product's variant convention: an invalid
// QVariant is "empty" (nothing written or looked up yet), a null one means
// a look-up found nothing, otherwise it holds the index.
class TArquivos {
public:
    // `tela` shows the attachment register for AbrirAnexos.
    TArquivos(Tdm& dados, TDMArq& arquivos, const OperatorContext& contexto,
              TelaCadImagemDocs* tela = nullptr)
        : m_dm(dados), m_dmArq(arquivos), m_contexto(contexto), m_tela(tela) {}

    // Which archive table an attachment goes to: FT_IMAGENS, whose
    // columns end in "_IMG", or FT_DOCUMENTOS, whose columns end in "_DOC".
    enum class Tipo { Imagem, Documento };
    // A column's full name: "CHAVE_KVR" becomes "CHAVE_KVR_IMG" or "CHAVE_KVR_DOC".
    static QString coluna(Tipo tipo, const QString& raiz);

    // The metadata of one attachment, named as the archive columns they
    // fill without their "_IMG"/"_DOC" ending.
    struct DadosAnexo {
        QVariant INDICE; // -1 or 0: a new group
        QVariant CHAVE_KVR;
        QVariant VAR_MODULO; // MODULO
        QVariant FORM;
        QVariant DESCRFORM;
        QVariant DESCRICAO; // images only
        QVariant TIPODOC;
        QVariant OBSERV;
        QVariant NOME_ARQ;
        QVariant EXTENSAO;
        QVariant CAMINHO;
        QVariant ENVIA;
        QVariant ENVIADO;
        QVariant LOGIN_ENVIO;
        QVariant DTA_ENVIO;
        QVariant SITUACAO;
        QVariant DETSITUACAO;
        QVariant COD_CNTPET;
        QVariant PROTOCOLO_TJSP;
        QVariant PATH_SAVE; // the file to store; empty text: the stream
    };

    // Store one attachment; the result is the number of rows the archive
    // refused at the commit (0: stored, and the index property holds the
    // group's index). An error before the commit shows the insert's dialog
    // and answers 0 with the index property unchanged.
    int Insere(Tipo tipo, const DadosAnexo& dados, const QByteArray* STREAM_ANEXO = nullptr);
    int InsereFT_IMAGENS(const DadosAnexo& dados, const QByteArray* STREAM_ANEXO = nullptr) {
        return Insere(Tipo::Imagem, dados, STREAM_ANEXO);
    }
    int InsereFT_DOCUMENTOS(const DadosAnexo& dados, const QByteArray* STREAM_ANEXO = nullptr) {
        return Insere(Tipo::Documento, dados, STREAM_ANEXO);
    }

    QVariant PegaIndiceAtualIMG(const QString& Chave, const QString& NomeForm);
    QVariant PegaIndiceAtualDOC(const QString& Chave, const QString& NomeForm);
    // Whether the archive holds rows of that group for the record's key
    // text and screen: a group an earlier run opened for the record, which
    // its next attachments continue. False when the archive cannot tell.
    bool GrupoDoRegistro(Tipo tipo, qint64 indice, const QString& Chave, const QString& NomeForm);
    int PegaProximaSequenciaIMG(int IndiceAtual);
    int PegaProximaSequenciaDOC(int IndiceAtual);
    int PegaProximaIndiceIMG();
    int PegaProximaIndiceDOC();
    int CommitaIMG();
    int CommitaDOC();

    QString CompactaImagem(const QString& CaminhoIMG, const QString& TipoIMG, int QualidadeIMG);
    QString CompactaDocumento(const QString& CaminhoDOC, const QString& TipoDOC, int QualidadeDOC);
    QString DesCompactaDocumento(const QString& CaminhoDOC, const QString& TipoDOC, int QualidadeDOC);

    // Marks stored rows as deleted or not (the flag as given), the whole
    // index or, when a sequence is given, that row. Index, sequence and flag
    // are text; an empty index or "0" gives false and runs nothing. False
    // also when the archive refuses the statement.
    bool ExcluiFT_IMAGENS(const QVariant& INDICE_IMG, const QVariant& SEQ_IMG, const QVariant& EXCLUIDO_IMG);
    bool ExcluiFT_DOCUMENTOS(const QVariant& INDICE_DOC, const QVariant& SEQ_DOC,
                             const QVariant& EXCLUIDO_DOC);
    // Marks a stored document as sent to the court. Index and sequence are
    // whole numbers; the other texts are plain and quoted here. False after
    // the error dialog, or when the archive refuses the statement.
    bool atualizaAnexosTJ(const QString& indice, const QString& seq, const QString& chave,
                          const QString& protocolo, const QString& obs);
    // Sets the document type (a whole number) of a stored document.
    bool atualizaTipoAnexosTJ(const QString& indice, const QString& seq, const QString& chave,
                              const QString& tipo);
    // Opens the attachment register for the current record of `DataSet`,
    // rows of the main-database table TABELA_KVR; `Form` is the calling
    // window. False after a dialog when there is no current record or the
    // table's key is not found; errors reading the record reach the caller.
    bool AbrirAnexos(platform::data::FetchedDataSet& DataSet, const QVariant& TIPO_ANEXO,
                     const QVariant& TIPO_ABERTURA, const QVariant& TABELA_KVR, const QObject& Form);

    // Backup copies of files go to `copias`, to be written while the caller
    // goes on; the caller waits for them before it touches the files again.
    // Without (nullptr, the default) each copy is written before the insert
    // returns.
    void copiasEmSegundoPlano(BackupCopies* copias) { m_copias = copias; }
    // The import's option: an insert from a file sends the file to the
    // archive before it reads the company's compression switch, so that the
    // transfer goes while the product's database still serves the statements
    // before (the write-back of the previous attachment). Taken when the
    // switch was off at the insert before (`*compactava`, kept by the caller
    // and set here by every insert; empty before the first). When the switch
    // turns out on, the blob written ahead is left to the server to drop and
    // the compressed file is sent as always. The statements each database
    // sees and their order do not change.
    void conteudoAntecipado(std::optional<bool>* compactava) { m_compactava = compactava; }

    QVariant vIndice_IMG;
    QVariant vIndice_DOC;
    // The index property of a table.
    const QVariant& vIndice(Tipo tipo) const { return tipo == Tipo::Imagem ? vIndice_IMG : vIndice_DOC; }

private:
    int commit(bool images);
    QVariant pegaIndiceAtual(const QString& sql, QVariant& into);
    void GravaCopiaBackup(const QString& NomeArquivo, const QString& CaminhoOrigem, const QByteArray* Stream);
    void showError(const QString& message);
    // Writes the content of an insert ahead (see conteudoAntecipado); true
    // when it started the archive's transaction for it.
    bool antecipaConteudo(const QString& caminho);
    bool exclui(const QString& tabela, const QString& sufixo, const QVariant& indice, const QVariant& seq,
                const QVariant& excluido);
    bool atualizaTJ(const std::function<QString()>& comando);

    Tdm& m_dm;
    TDMArq& m_dmArq;
    const OperatorContext& m_contexto;
    TelaCadImagemDocs* m_tela;
    BackupCopies* m_copias = nullptr;
    std::optional<bool>* m_compactava = nullptr;
};
