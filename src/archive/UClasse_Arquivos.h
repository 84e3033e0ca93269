#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

class Tdm;
class TDMArq;
struct OperatorContext;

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
    TArquivos(Tdm& dados, TDMArq& arquivos, const OperatorContext& contexto)
        : m_dm(dados), m_dmArq(arquivos), m_contexto(contexto) {}

    // The metadata of one image, named as the archive columns they fill.
    struct DadosImagem {
        QVariant INDICE_IMG; // -1 or 0: a new group
        QVariant CHAVE_KVR_IMG;
        QVariant VAR_MODULO;
        QVariant FORM_IMG;
        QVariant DESCRFORM_IMG;
        QVariant DESCRICAO_IMG;
        QVariant OBSERV_IMG;
        QVariant NOME_ARQ_IMG;
        QVariant EXTENSAO_IMG;
        QVariant CAMINHO_IMG;
        QVariant ENVIA_IMG;
        QVariant ENVIADO_IMG;
        QVariant LOGIN_ENVIO_IMG;
        QVariant DTA_ENVIO_IMG;
        QVariant SITUACAO_IMG;
        QVariant DETSITUACAO_IMG;
        QVariant COD_CNTPET_IMG;
        QVariant PROTOCOLO_TJSP_IMG;
        QVariant TIPODOC_IMG;
        QVariant PATH_SAVE_IMG; // the file to store; empty text: the stream
    };
    struct DadosDocumento {
        QVariant INDICE_DOC;
        QVariant CHAVE_KVR_DOC;
        QVariant VAR_MODULO;
        QVariant FORM_DOC;
        QVariant DESCRFORM_DOC;
        QVariant TIPODOC_DOC;
        QVariant OBSERV_DOC;
        QVariant NOME_ARQ_DOC;
        QVariant EXTENSAO_DOC;
        QVariant CAMINHO_DOC;
        QVariant ENVIA_DOC;
        QVariant ENVIADO_DOC;
        QVariant LOGIN_ENVIO_DOC;
        QVariant DTA_ENVIO_DOC;
        QVariant SITUACAO_DOC;
        QVariant DETSITUACAO_DOC;
        QVariant COD_CNTPET_DOC;
        QVariant PROTOCOLO_TJSP_DOC;
        QVariant PATH_SAVE_DOC;
    };

    // Store one attachment; the result is the number of rows the archive
    // refused at the commit (0: stored, and the index property holds the
    // group's index). An error before the commit shows the insert's dialog
    // and answers 0 with the index property unchanged.
    int InsereFT_IMAGENS(const DadosImagem& dados, const QByteArray* STREAM_ANEXO = nullptr);
    int InsereFT_DOCUMENTOS(const DadosDocumento& dados, const QByteArray* STREAM_ANEXO = nullptr);

    QVariant PegaIndiceAtualIMG(const QString& Chave, const QString& NomeForm);
    QVariant PegaIndiceAtualDOC(const QString& Chave, const QString& NomeForm);
    int PegaProximaSequenciaIMG(int IndiceAtual);
    int PegaProximaSequenciaDOC(int IndiceAtual);
    int PegaProximaIndiceIMG();
    int PegaProximaIndiceDOC();
    int CommitaIMG();
    int CommitaDOC();

    QString CompactaImagem(const QString& CaminhoIMG, const QString& TipoIMG, int QualidadeIMG);
    QString CompactaDocumento(const QString& CaminhoDOC, const QString& TipoDOC, int QualidadeDOC);
    QString DesCompactaDocumento(const QString& CaminhoDOC, const QString& TipoDOC, int QualidadeDOC);

    QVariant vIndice_IMG;
    QVariant vIndice_DOC;

private:
    struct Insert;
    int insere(Insert& insert);
    int commit(bool images);
    QVariant pegaIndiceAtual(const QString& sql, QVariant& into);
    void GravaCopiaBackup(const QString& NomeArquivo, const QString& CaminhoOrigem, const QByteArray* Stream);
    void showError(const QString& message);

    Tdm& m_dm;
    TDMArq& m_dmArq;
    const OperatorContext& m_contexto;
};
