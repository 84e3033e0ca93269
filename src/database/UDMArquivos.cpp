/*
 * Manages the attachment archive KVRARQUIVOS.FDB on its own connection, ConARQ. openChain fills
 * two change buffers, one for images and one for documents, and applyChain writes their changes
 * back. applyChain turns each statement's parameters into Firebird values, streaming blobs that
 * are backed by a file or reusing one preloaded by antecipaConteudo. Before each row is written,
 * the operator's login and the main server's clock are stamped into it, which needs bind to have
 * been called first. The rest of the module creates the archive and brings its schema up to date
 * through checks on the system catalogue.
 */
#include "UDMArquivos.h"

#include "ArchiveSchema.h"
#include "OperatorContext.h"
#include "PercursoCadeia.h"
#include "SharedText.h"
#include "TrataErros.h"
#include "UDM.h"
#include "funcoes.h"

#include "platform/LocalPath.h"
#include "platform/firebird/Blob.h"
#include "platform/firebird/FbError.h"

#include <QFile>

using platform::data::FieldDef;
using platform::data::FieldKind;
using platform::data::UpdateKind;

TDMArq* DMArq = nullptr;

namespace {

// key gives an integer field with both flags true. text gives a text field of the given width,
// required only when asked. field gives any other kind with both flags false.
FieldDef key(const char* name) {
    return {QString::fromLatin1(name), FieldKind::Integer, 0, true, true};
}
FieldDef text(const char* name, int width, bool required = false) {
    return {QString::fromLatin1(name), FieldKind::Text, width, required, false};
}
FieldDef field(const char* name, FieldKind kind) {
    return {QString::fromLatin1(name), kind, 0, false, false};
}

// Every name must also be a column of the query result, or openChain throws fieldNotFound. The
// order here fixes the order of each row's values in the buffer.
std::vector<FieldDef> imageFields() {
    return {key("INDICE_IMG"),
            key("SEQ_IMG"),
            text("CHAVE_KVR_IMG", 255, true),
            text("MODULO_IMG", 30),
            text("FORM_IMG", 150),
            text("DESCRFORM_IMG", 255),
            text("DESCRICAO_IMG", 150),
            field("OBSERV_IMG", FieldKind::Memo),
            field("IMAGEM_IMG", FieldKind::Blob),
            text("NOME_ARQ_IMG", 150),
            text("EXTENSAO_IMG", 6),
            text("CAMINHO_IMG", 255),
            text("EXCLUIDO_IMG", 1),
            text("LOGIN_INC_IMG", 30),
            field("DTA_INC_IMG", FieldKind::Timestamp),
            text("LOGIN_ALT_IMG", 30),
            field("DTA_ALT_IMG", FieldKind::Timestamp),
            text("ENVIA_IMG", 1),
            field("ENVIADO_IMG", FieldKind::Integer),
            text("LOGIN_ENVIO_IMG", 30),
            field("DTA_ENVIO_IMG", FieldKind::Date),
            text("SITUACAO_IMG", 30),
            text("DETSITUACAO_IMG", 256),
            text("COD_CNTPET_IMG", 25),
            text("PROTOCOLO_TJSP_IMG", 50),
            field("TIPODOC_IMG", FieldKind::Integer),
            text("COMPACTA_IMG", 1)};
}

std::vector<FieldDef> documentFields() {
    return {key("INDICE_DOC"),
            key("SEQ_DOC"),
            text("CHAVE_KVR_DOC", 255, true),
            text("MODULO_DOC", 30),
            text("FORM_DOC", 150),
            text("DESCRFORM_DOC", 255),
            field("TIPODOC_DOC", FieldKind::Integer),
            field("OBSERV_DOC", FieldKind::Memo),
            field("DOCUMENTO_DOC", FieldKind::Blob),
            text("NOME_ARQ_DOC", 150),
            text("EXTENSAO_DOC", 6),
            text("CAMINHO_DOC", 255),
            text("EXCLUIDO_DOC", 1),
            text("LOGIN_INC_DOC", 30),
            field("DTA_INC_DOC", FieldKind::Timestamp),
            text("LOGIN_ALT_DOC", 30),
            field("DTA_ALT_DOC", FieldKind::Timestamp),
            text("ENVIA_DOC", 1),
            field("ENVIADO_DOC", FieldKind::Integer),
            text("LOGIN_ENVIO_DOC", 30),
            field("DTA_ENVIO_DOC", FieldKind::Date),
            text("SITUACAO_DOC", 30),
            text("DETSITUACAO_DOC", 256),
            text("COD_CNTPET_DOC", 25),
            text("PROTOCOLO_TJSP_DOC", 50),
            text("COMPACTA_DOC", 1)};
}

// Converts one statement parameter by its field kind; a null QVariant becomes an empty Value
// whatever the kind. A blob is written through the given transaction before its Value is returned,
// so the statement has to run in that same transaction.
platform::fb::Value toParam(const platform::data::StatementParam& param,
                            platform::fb::Transaction& transaction) {
    using platform::fb::Value;
    const QVariant& v = param.value;
    if (v.isNull()) {
        return Value();
    }
    switch (param.kind) {
    case FieldKind::Integer:
        return Value(v.toLongLong());
    case FieldKind::Text:
    case FieldKind::Memo:
        return Value(v.toString());
    case FieldKind::Timestamp:
        return Value(v.toDateTime());
    case FieldKind::Date:
        return Value(v.toDate());
    case FieldKind::Blob:
        // The stored type must be exactly BlobFile; any other blob value is written from its
        // bytes.
        if (v.canConvert<platform::data::BlobFile>() &&
            v.userType() == qMetaTypeId<platform::data::BlobFile>()) {
            // Streamed from the file so a large attachment is never held whole.
            const QString path = v.value<platform::data::BlobFile>().path;
            QFile file(platform::localPath(path));
            if (!file.open(QIODevice::ReadOnly)) {
                throw platform::fb::FbError::client(
                    QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(path, file.errorString()));
            }
            return Value(platform::fb::writeBlob(transaction, file));
        }
        return Value(platform::fb::writeBlob(transaction, v.toByteArray()));
    }
    return Value();
}

} // namespace

TDMArq::TDMArq()
    : FT_IMAGENS(QStringLiteral("select * from FT_IMAGENS where INDICE_IMG = :ID")),
      FT_DOCUMENTO(QStringLiteral("select * from FT_DOCUMENTOS where INDICE_DOC = :ID")),
      cdsFT_IMAGENS(imageFields(), QStringLiteral("cdsFT_IMAGENS")),
      cdsFT_DOCUMENTO(documentFields(), QStringLiteral("cdsFT_DOCUMENTO")) {
    ConARQ.setBeforeConnect([this](platform::SqlConnection& sender) { ConARQBeforeConnect(sender); });
    cdsFT_IMAGENS.setTableName(QStringLiteral("FT_IMAGENS"));
    cdsFT_DOCUMENTO.setTableName(QStringLiteral("FT_DOCUMENTOS"));
    cdsFT_IMAGENS.setBeforeUpdate([this](platform::data::ChangeBuffer& b, int row, UpdateKind kind) {
        dspBeforeUpdateRecord(b, row, kind, QStringLiteral("_IMG"));
    });
    cdsFT_DOCUMENTO.setBeforeUpdate([this](platform::data::ChangeBuffer& b, int row, UpdateKind kind) {
        dspBeforeUpdateRecord(b, row, kind, QStringLiteral("_DOC"));
    });
    cdsFT_IMAGENS.setUpdateError([this](const QString& m, UpdateKind) { dspFT_IMAGENSUpdateError(m); });
    cdsFT_DOCUMENTO.setUpdateError([this](const QString& m, UpdateKind) { dspFT_IMAGENSUpdateError(m); });
    DataModuleCreate();
}

TDMArq::~TDMArq() {
    DataModuleDestroy();
}

void TDMArq::DataModuleCreate() {
    TDArq.TransactionID = 1;
    TDArq.IsolationLevel = TTransactionDesc::Isolation::ReadCommitted;
}

void TDMArq::DataModuleDestroy() {
    ConARQ.close();
}

// Must be called before any row is written or the database is created, since the update hooks, the
// error handler and CreateDataBase all reach the main module and the operator through these
// pointers. Neither object is owned, so both must outlive the binding.
void TDMArq::bind(Tdm& dados, const OperatorContext& contexto) {
    m_dm = &dados;
    m_contexto = &contexto;
}

void TDMArq::unbind() {
    // A default Binding holds null pointers, so afterwards dados() and contexto() throw ErroTexto.
    rebind({});
}

void TDMArq::rebind(const Binding& binding) {
    m_dm = binding.dados;
    m_contexto = binding.contexto;
}

Tdm& TDMArq::dados() const {
    if (m_dm == nullptr) {
        throw ErroTexto(QStringLiteral("The archive data module is not bound to the main data module"));
    }
    return *m_dm;
}

const OperatorContext& TDMArq::contexto() const {
    if (m_contexto == nullptr) {
        throw ErroTexto(QStringLiteral("The archive data module is not bound to an operator"));
    }
    return *m_contexto;
}

// The path and the client library are read from PegaCaminhoArq at every connect.
void TDMArq::ConARQBeforeConnect(platform::SqlConnection& sender) {
    const QString banco = PegaCaminhoArq(QStringLiteral("B")) + QStringLiteral("KVRARQUIVOS.FDB");
    sender.setVendorLib(PegaCaminhoArq(QStringLiteral("DLLFB")));
    // The archive always uses the application login: no probe is made.
    sender.setParam(QStringLiteral("User_Name"), QStringLiteral("OPRKVR"));
    sender.setParam(QStringLiteral("Password"), QStringLiteral("wobnul"));
    sender.setParam(QStringLiteral("SQLDialect"), QStringLiteral("3"));
    sender.setParam(QStringLiteral("ServerCharSet"), QStringLiteral("WIN1252"));
    sender.setParam(QStringLiteral("DataBase"), banco);
}

void TDMArq::dspBeforeUpdateRecord(platform::data::ChangeBuffer& buffer, int row, UpdateKind kind,
                                   const QString& suffix) {
    // An insert stamps the INC pair and every other kind the ALT pair. With suffix "_IMG", an
    // insert sets LOGIN_INC_IMG and DTA_INC_IMG.
    const QString which = kind == UpdateKind::Insert ? QStringLiteral("INC") : QStringLiteral("ALT");
    buffer.setRowValue(row, QStringLiteral("LOGIN_%1%2").arg(which, suffix), contexto().vUsuario);
    // The time comes from the main database through dados(), so Conexao must be reachable. An
    // unbound module throws here, after the login has already been set.
    buffer.setRowValue(row, QStringLiteral("DTA_%1%2").arg(which, suffix), dados().PegaDataHoraServidor());
}

void TDMArq::dspFT_IMAGENSUpdateError(const QString& mensagem) {
    // Errors of both buffers arrive here and are shown through the main module's dialogs, so the
    // module must be bound.
    TrataErroGravacao(dados().msg, mensagem);
}

bool TDMArq::ExecSQLArq(const QString& varSQL) {
    try {
        ConARQ.execute(varSQL);
        return true;
    } catch (const std::exception&) {
        // Any std::exception gives false with no message. AtualizarBanco ignores the result, so a
        // failed step there is silent and the next step still runs.
        return false;
    }
}

void TDMArq::openChain(platform::data::ChangeBuffer& buffer, const QString& dataset,
                       const QString& commandText) {
    // Closed first, so a failure below leaves the buffer closed instead of holding old rows.
    buffer.close();
    // The chain's own query has an ID parameter that is never given a value,
    // so it matches no row.
    QString sql = commandText;
    platform::fb::Params params;
    if (sql.contains(QStringLiteral(":ID"), Qt::CaseInsensitive)) {
        sql.replace(QStringLiteral(":ID"), QStringLiteral("?"), Qt::CaseInsensitive);
        params.append(platform::fb::Value());
    }
    const platform::fb::RowSet rows = ConARQ.select(sql, params);
    // columns[i] is the position in the result of the buffer's i-th field, found by name. SELECT *
    // may therefore return the columns in any order, and extra columns are ignored.
    std::vector<qsizetype> columns;
    for (const FieldDef& f : buffer.fields()) {
        const qsizetype index = rows.columns().indexOf(f.name);
        if (index < 0) {
            throw platform::data::DatabaseError::fieldNotFound(dataset, f.name);
        }
        columns.push_back(index);
    }
    std::vector<std::vector<QVariant>> values;
    for (const auto& row : rows) {
        std::vector<QVariant> v;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            v.push_back(valorDoCampo(row.at(columns[i]), buffer.fields()[i].kind));
        }
        values.push_back(std::move(v));
    }
    // The buffer opens only after every row has been converted.
    buffer.open(std::move(values));
}

void TDMArq::abreFT_IMAGENS() {
    openChain(cdsFT_IMAGENS, QStringLiteral("FT_IMAGENS"), FT_IMAGENS);
}
void TDMArq::abreFT_DOCUMENTO() {
    // "FT_DOCUMENTO", not the table name, is what appears in a fieldNotFound error; openChain uses
    // the name for nothing else.
    openChain(cdsFT_DOCUMENTO, QStringLiteral("FT_DOCUMENTO"), FT_DOCUMENTO);
}

// Writes the buffer's pending changes and returns the number of rows that failed. When the caller
// already has a transaction open, the statements join it and the caller decides the outcome.
// Otherwise a transaction is opened here and committed only when no row failed; if any row failed,
// it is rolled back, undoing every row of the call.
int TDMArq::applyChain(platform::data::ChangeBuffer& buffer) {
    const bool ownTransaction = !ConARQ.inTransaction();
    if (ownTransaction) {
        ConARQ.startTransaction();
    }
    platform::fb::Transaction& transaction = *ConARQ.activeTransaction();
    const int errors = buffer.applyUpdates(
        [&](const QString& sql, const std::vector<platform::data::StatementParam>& params) {
            platform::fb::Params values;
            for (const auto& p : params) {
                // A blob preloaded by antecipaConteudo for the same path is sent as it is, instead
                // of the file being read again.
                values.append(conteudoAntecipado(p) ? platform::fb::Value(m_conteudoAntecipado->blob)
                                                    : toParam(p, transaction));
            }
            // Cleared once each statement's parameters are built, so a preload serves at most one
            // statement; later statements stream the file afresh.
            m_conteudoAntecipado.reset();
            transaction.execute(sql, values);
        });
    if (ownTransaction) {
        if (errors == 0) {
            ConARQ.commit();
        } else {
            ConARQ.rollback();
        }
    }
    return errors;
}

// True only for a file-backed blob parameter whose path string is exactly the preloaded one:
// "a/b.pdf" and "a\b.pdf" do not match.
bool TDMArq::conteudoAntecipado(const platform::data::StatementParam& param) const {
    if (!m_conteudoAntecipado || param.kind != FieldKind::Blob ||
        param.value.userType() != qMetaTypeId<platform::data::BlobFile>()) {
        return false;
    }
    return param.value.value<platform::data::BlobFile>().path == m_conteudoAntecipado->caminho;
}

// Writes the file as a blob into ConARQ's open transaction ahead of applyChain, so the caller must
// have started that transaction and must apply within it. Any earlier preload is dropped first.
// The result is false, with nothing preloaded, when there is no transaction, the file cannot be
// opened or the write throws.
bool TDMArq::antecipaConteudo(const QString& caminho) {
    m_conteudoAntecipado.reset();
    platform::fb::Transaction* transaction = ConARQ.activeTransaction();
    if (transaction == nullptr) {
        return false;
    }
    QFile file(platform::localPath(caminho));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    try {
        m_conteudoAntecipado = ConteudoAntecipado{caminho, platform::fb::writeBlob(*transaction, file)};
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

int TDMArq::aplicaFT_IMAGENS() {
    return applyChain(cdsFT_IMAGENS);
}
int TDMArq::aplicaFT_DOCUMENTO() {
    return applyChain(cdsFT_DOCUMENTO);
}

// --- Schema ----------------------------------------------------------------

namespace {} // namespace

// Creates the archive file, builds its schema and marks the company in the main database. It never
// returns false: every caught failure leaves as ErroCreateDataBase with its text. That includes an
// unbound module, which fails only after the file already exists.
bool TDMArq::CreateDataBase() {
    try {
        const QString banco = PegaCaminhoArq(QStringLiteral("B")) + QStringLiteral("KVRARQUIVOS.FDB");
        {
            // The creation attaches the new database; detaching at once leaves ConARQ to open its
            // own attachment for the schema steps.
            auto created = platform::fb::Connection::create(
                banco, QStringLiteral("OPRKVR"), QStringLiteral("wobnul"), 16384, QStringLiteral("WIN1252"));
            created.detach();
        }
        AtualizarBanco();
        // The flag is set only while it is still NULL, and ExecSQLPrin's result is ignored, so a
        // failure here still ends in true.
        dados().ExecSQLPrin(
            QStringLiteral("UPDATE GR_CAD_EMPRESA SET CRIOU_BCOANX_EMP = 'S' WHERE COD_EMP = ") +
            contexto().vEmpresa + QStringLiteral(" AND CRIOU_BCOANX_EMP IS NULL "));
        return true;
    } catch (const platform::fb::FbError& e) {
        throw ErroCreateDataBase(e.message());
    } catch (const ErroTexto& e) {
        throw ErroCreateDataBase(e.mensagem());
    } catch (const std::exception& e) {
        throw ErroCreateDataBase(QString::fromUtf8(e.what()));
    }
}

bool TDMArq::AtualizarBanco() {
    // No role named SYSDBA: on Firebird 3 such a role locks every login out
    // of the database after the next server restart (the server's own
    // mapping check attaches as SYSDBA and is refused), so the archive
    // would become unreachable.
    for (const auto& domain : ArchiveSchema::domains()) {
        // Each step is guarded by a catalogue check, so running this again only adds what is
        // missing. Domains come first, then tables, then the columns and indexes added to them.
        if (!DomainExist(domain.name)) {
            ExecSQLArq(domain.statement);
        }
    }
    // TableExist counts an unreachable archive as having the table, so nothing is created then.
    // The other checks count an error as missing, so their statements are still tried and fail
    // silently.
    if (!TableExist(QStringLiteral("FT_IMAGENS"))) {
        for (const QString& statement : ArchiveSchema::imagesTable()) {
            ExecSQLArq(statement);
        }
    }
    if (!TableExist(QStringLiteral("FT_DOCUMENTOS"))) {
        for (const QString& statement : ArchiveSchema::documentsTable()) {
            ExecSQLArq(statement);
        }
    }
    if (!FieldExist(QStringLiteral("FT_DOCUMENTOS"), QStringLiteral("ENVIA_DOC"))) {
        ExecSQLArq(ArchiveSchema::documentCourtColumns());
    }
    if (!FieldExist(QStringLiteral("FT_IMAGENS"), QStringLiteral("ENVIA_IMG"))) {
        ExecSQLArq(ArchiveSchema::imageCourtColumns());
    }
    if (!TableExist(QStringLiteral("FT_CAD_EMPRESA"))) {
        for (const QString& statement : ArchiveSchema::companyTable()) {
            ExecSQLArq(statement);
        }
    }
    if (!FieldExist(QStringLiteral("FT_DOCUMENTOS"), QStringLiteral("COMPACTA_DOC"))) {
        ExecSQLArq(ArchiveSchema::documentCompressedColumn());
    }
    if (!FieldExist(QStringLiteral("FT_IMAGENS"), QStringLiteral("COMPACTA_IMG"))) {
        ExecSQLArq(ArchiveSchema::imageCompressedColumn());
    }
    for (const auto& index : {ArchiveSchema::imageLookupIndex(), ArchiveSchema::documentLookupIndex()}) {
        if (!IndexExist(index.name)) {
            ExecSQLArq(index.statement);
        }
    }
    return true;
}

// Lists every user table, leaving out system tables and views. Each stored name is trimmed of its
// padding, and both names are upper-cased before they are compared.
bool TDMArq::TableExist(const QString& ATableName) {
    bool found = false;
    try {
        const auto rows =
            ConARQ.select(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE "
                                         "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL"));
        for (const auto& row : rows) {
            if (row.at(0).toString().trimmed().toUpper() == ATableName.toUpper()) {
                found = true;
            }
        }
    } catch (const std::exception&) {
        // An archive that cannot be reached counts the table as present, so
        // that nothing is created blindly.
        found = true;
    }
    // Closed on both paths, so the next statement on ConARQ reconnects and runs
    // ConARQBeforeConnect again.
    ConARQ.close();
    return found;
}

namespace {

// Whether a catalogue query finds the object's name; an error counts as not
// found.
bool achaNome(platform::SqlConnection& conexao, const QString& sql) {
    try {
        const auto rows = conexao.select(sql);
        // The unquoted alias Nome comes back as NOME, the key read here. A name that is blank once
        // its blanks are removed counts as not found.
        return !rows.isEmpty() && !RemoveEspacos(rows.first()[QStringLiteral("NOME")].toString()).isEmpty();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool TDMArq::DomainExist(const QString& nome) {
    // The name is compared by SQL equality, so it must be given in the case stored in the
    // catalogue.
    return achaNome(ConARQ,
                    QStringLiteral("select rdb$field_name as Nome from rdb$fields where rdb$field_name = ") +
                        LiteralSQL(nome));
}

bool TDMArq::IndexExist(const QString& nome) {
    return achaNome(ConARQ,
                    QStringLiteral("select rdb$index_name as Nome from rdb$indices where rdb$index_name = ") +
                        LiteralSQL(nome));
}

bool TDMArq::FieldExist(const QString& tabela, const QString& campo) {
    return achaNome(ConARQ, QStringLiteral("SELECT   RDB$RELATION_NAME AS NOME FROM   "
                                           "RDB$RELATION_FIELDS WHERE   RDB$RELATION_NAME = ") +
                                LiteralSQL(tabela) + QStringLiteral(" ") +
                                QStringLiteral("  AND RDB$FIELD_NAME = ") + LiteralSQL(campo));
}

// Reads the company's flag from the main database. NULL reads as 'N', and a missing company row or
// any error gives false.
bool TDMArq::CriouBancoImagem() {
    try {
        const auto rows = dados().Conexao.select(
            QStringLiteral("SELECT COALESCE(CRIOU_BCOANX_EMP, 'N') AS CRIOU FROM GR_CAD_EMPRESA "
                           "WHERE COD_EMP = ") +
            contexto().vEmpresa);
        return !rows.isEmpty() && rows.first()[QStringLiteral("CRIOU")].toString() == QStringLiteral("S");
    } catch (const std::exception&) {
        return false;
    }
}

bool TDMArq::VerSeExisteBancoAnexos() {
    try {
        // This query matches no row: success only shows that ConARQ connects and that FT_IMAGENS
        // exists.
        ConARQ.select(QStringLiteral("SELECT INDICE_IMG FROM FT_IMAGENS where INDICE_IMG = 0 "));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TDMArq::VerificaBancoArquivo(JanelaEspera& espera) {
    try {
        espera.mostra(QStringLiteral("Verificando Banco de Anexos..."));
    } catch (const std::exception&) {
        // A wait window that cannot be shown is released, and the check is skipped with false.
        espera.libera();
        return false;
    }
    // The test short-circuits: when the main database has no 'S' flag, the archive is not
    // contacted at all.
    const bool existe = CriouBancoImagem() && VerSeExisteBancoAnexos();
    espera.libera();
    return existe;
}
