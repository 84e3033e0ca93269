#pragma once

#include "JanelaEspera.h"
#include "funcoes.h"

#include "platform/SqlConnection.h"
#include "platform/datasets/ChangeBuffer.h"

#include <QString>

#include <optional>

class Tdm;
struct OperatorContext;

// The failure of CreateDataBase. Its text is "ERROR: CreateDataBase"
// whatever went wrong; the first error's text is kept beside it, so that
// the administrator who asked for the database can be told why.
class ErroCreateDataBase : public ErroTexto {
public:
    explicit ErroCreateDataBase(QString causa)
        : ErroTexto(QStringLiteral("ERROR: CreateDataBase")), m_causa(std::move(causa)) {}
    const QString& causa() const noexcept { return m_causa; }

private:
    QString m_causa;
};

// How the archive store starts, commits and rolls back its transaction.
struct TTransactionDesc {
    enum class Isolation { ReadCommitted };
    int TransactionID = 0;
    Isolation IsolationLevel = Isolation::ReadCommitted;
};

// The archive data module: the connection to "KVRARQUIVOS.FDB", the insert
// chains of images and documents, and the operations that create and
// upgrade the archive schema.
class TDMArq {
public:
    TDMArq();
    ~TDMArq();
    TDMArq(const TDMArq&) = delete;
    TDMArq& operator=(const TDMArq&) = delete;

    // The main data module and the operator the archive module works for:
    // its rows are stamped with the login and the main server's clock, its
    // dialogs go through the main module, and the company decides whether
    // the archive was created. The main window binds them for its lifetime;
    // until then the module only connects and answers schema questions.
    void bind(Tdm& dados, const OperatorContext& contexto);
    void unbind();
    // What is bound now (null: nothing), so that a binding can be put back.
    struct Binding {
        Tdm* dados = nullptr;
        const OperatorContext* contexto = nullptr;
    };
    Binding binding() const { return {m_dm, m_contexto}; }
    void rebind(const Binding& binding);

    void ConARQBeforeConnect(platform::SqlConnection& sender);

    // Executes one statement on the archive; false on any error, silently.
    bool ExecSQLArq(const QString& varSQL);

    // Opens a chain's buffer on its dataset's query text: with the chain's
    // own text the unset ID matches nothing and the set is empty, ready for
    // an insert. Every field of the buffer must be among the columns.
    void abreFT_IMAGENS();
    void abreFT_DOCUMENTO();
    // Applies the pending rows of a chain in the transaction active on
    // ConARQ; answers the number of rows the database refused.
    int aplicaFT_IMAGENS();
    int aplicaFT_DOCUMENTO();
    // Writes the file at `caminho` as a blob in the transaction active on
    // ConARQ, ahead of the row that will hold it: the next apply whose
    // content is that same file takes this blob instead of writing the file
    // again. False, with nothing kept, when the file cannot be read or the
    // blob cannot be written; the apply then writes the file itself.
    bool antecipaConteudo(const QString& caminho);
    // Forgets a blob written ahead and not taken; the server drops it when
    // its transaction ends.
    void descartaConteudoAntecipado() noexcept { m_conteudoAntecipado.reset(); }

    // Schema.
    bool CreateDataBase();
    bool AtualizarBanco();
    bool TableExist(const QString& ATableName);
    bool CriouBancoImagem();
    bool VerSeExisteBancoAnexos();
    // The two checks above behind a wait form: true when the company's
    // archive was created and FT_IMAGENS answers. An error while the form
    // is created or shown frees it and answers false.
    bool VerificaBancoArquivo(JanelaEspera& espera);

    platform::SqlConnection ConARQ;
    QString FT_IMAGENS;   // query text of the image chain's dataset
    QString FT_DOCUMENTO; // query text of the document chain's dataset
    platform::data::ChangeBuffer cdsFT_IMAGENS;
    platform::data::ChangeBuffer cdsFT_DOCUMENTO;
    TTransactionDesc TDArq;

private:
    void DataModuleCreate();
    void DataModuleDestroy();
    void dspBeforeUpdateRecord(platform::data::ChangeBuffer& buffer, int row, platform::data::UpdateKind kind,
                               const QString& suffix);
    void dspFT_IMAGENSUpdateError(const QString& mensagem);
    void openChain(platform::data::ChangeBuffer& buffer, const QString& dataset, const QString& commandText);
    int applyChain(platform::data::ChangeBuffer& buffer);
    // Whether `param` is the file whose blob was written ahead.
    bool conteudoAntecipado(const platform::data::StatementParam& param) const;
    bool DomainExist(const QString& nome);
    bool IndexExist(const QString& nome);
    bool FieldExist(const QString& tabela, const QString& campo);
    Tdm& dados() const;
    const OperatorContext& contexto() const;

    Tdm* m_dm = nullptr;
    const OperatorContext* m_contexto = nullptr;
    struct ConteudoAntecipado {
        QString caminho;
        platform::fb::BlobId blob;
    };
    std::optional<ConteudoAntecipado> m_conteudoAntecipado;
};

// The one instance, created first at start-up and installed by the main
// window for its lifetime.
extern TDMArq* DMArq;
