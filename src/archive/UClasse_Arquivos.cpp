#include "UClasse_Arquivos.h"

#include "BackupCopies.h"
#include "Compression.h"
#include "MensagemErro.h"

#include "database/OperatorContext.h"
#include "database/SharedFiles.h"
#include "database/SharedText.h"
#include "database/UClasse_Principal.h"
#include "database/UDM.h"
#include "database/UDMArquivos.h"
#include "database/funcoes.h"
#include "platform/LocalPath.h"
#include "platform/firebird/FbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace {

using platform::DialogIcon;
using platform::DialogKind;

QString text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// The name and folder come as the product wrote them, on Windows: "/" is
// part of a name there.
// A record met again in a later run may hold several groups of one screen;
// the group just numbered is the newest, since the generator only grows.
const QString kNewestFirst = QStringLiteral(" order by %1 desc");

QString fileNamePart(const QString& path) {
    return path.mid(platform::lastDataSeparator(path) + 1);
}
QString folderPart(const QString& path) {
    return path.left(platform::lastDataSeparator(path) + 1);
}

// An integer of a variant that may hold a number or its text; anything else
// is a conversion error, as the product's variant conversion raises.
qint64 toInteger(const QVariant& value) {
    bool ok = false;
    const qint64 n = value.toString().trimmed().toLongLong(&ok);
    if (!ok) {
        throw ErroConversao(value.toString());
    }
    return n;
}

QVariant nullWhenEmpty(const QVariant& value) {
    return value.isValid() && !value.isNull() && value.toString().isEmpty() ? QVariant() : value;
}

QVariant asInteger(const QVariant& value) {
    return !value.isValid() || value.isNull() ? QVariant() : QVariant::fromValue(toInteger(value));
}

QVariant asDate(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    if (value.typeId() == QMetaType::QDate) {
        return value;
    }
    if (value.typeId() == QMetaType::QDateTime) {
        return value.toDateTime().date();
    }
    const QString t = value.toString().trimmed();
    for (const QString& format : {QStringLiteral("dd/MM/yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate d = QDate::fromString(t, format);
        if (d.isValid()) {
            return d;
        }
    }
    throw ErroConversao(t, ErroConversao::Tipo::Data);
}

// A value for a text column: handed over as it came.
QVariant asText(const QVariant& value) {
    return !value.isValid() || value.isNull() ? QVariant() : QVariant(value.toString());
}

} // namespace

void TArquivos::showError(const QString& message) {
    // The box comes after the result-log lines of what went before it.
    m_dm.Conexao.passGate();
    m_dm.msg.inform(DialogKind::MessageComponent, QStringLiteral("Erro"), message, DialogIcon::Error);
}

namespace {

// How a value of the metadata becomes the value of its column.
enum class Conversao {
    Texto,       // handed over as it came
    NomeArquivo, // the name after the last separator
    Extensao,    // in capitals
    Pasta,       // the folder up to the last separator
    Inteiro,     // an empty text is null
    Data,        // an empty text is null
};

struct Coluna {
    const char* raiz; // the column's name without its "_IMG"/"_DOC" ending
    QVariant TArquivos::DadosAnexo::*campo;
    Conversao conversao;
    std::optional<TArquivos::Tipo> somente; // a column of one table only
};

using Anexo = TArquivos::DadosAnexo;
constexpr auto kImagem = TArquivos::Tipo::Imagem;
constexpr auto kDocumento = TArquivos::Tipo::Documento;

// The metadata columns in the tables' order, after the index and sequence.
const std::array<Coluna, 19> kColunas = {{
    {"CHAVE_KVR", &Anexo::CHAVE_KVR, Conversao::Texto, {}},
    {"MODULO", &Anexo::VAR_MODULO, Conversao::Texto, {}},
    {"FORM", &Anexo::FORM, Conversao::Texto, {}},
    {"DESCRFORM", &Anexo::DESCRFORM, Conversao::Texto, {}},
    {"DESCRICAO", &Anexo::DESCRICAO, Conversao::Texto, kImagem},
    {"TIPODOC", &Anexo::TIPODOC, Conversao::Inteiro, kDocumento},
    {"OBSERV", &Anexo::OBSERV, Conversao::Texto, {}},
    {"NOME_ARQ", &Anexo::NOME_ARQ, Conversao::NomeArquivo, {}},
    {"EXTENSAO", &Anexo::EXTENSAO, Conversao::Extensao, {}},
    {"CAMINHO", &Anexo::CAMINHO, Conversao::Pasta, {}},
    {"ENVIA", &Anexo::ENVIA, Conversao::Texto, {}},
    {"ENVIADO", &Anexo::ENVIADO, Conversao::Inteiro, {}},
    {"LOGIN_ENVIO", &Anexo::LOGIN_ENVIO, Conversao::Texto, {}},
    {"DTA_ENVIO", &Anexo::DTA_ENVIO, Conversao::Data, {}},
    {"SITUACAO", &Anexo::SITUACAO, Conversao::Texto, {}},
    {"DETSITUACAO", &Anexo::DETSITUACAO, Conversao::Texto, {}},
    {"COD_CNTPET", &Anexo::COD_CNTPET, Conversao::Texto, {}},
    {"PROTOCOLO_TJSP", &Anexo::PROTOCOLO_TJSP, Conversao::Texto, {}},
    {"TIPODOC", &Anexo::TIPODOC, Conversao::Inteiro, kImagem},
}};

QVariant converte(Conversao conversao, const QVariant& value) {
    switch (conversao) {
    case Conversao::Texto:
        return asText(value);
    case Conversao::NomeArquivo:
        return fileNamePart(text(value));
    case Conversao::Extensao:
        return MaiusculasAscii(text(value));
    case Conversao::Pasta:
        return folderPart(text(value));
    case Conversao::Inteiro:
        return asInteger(nullWhenEmpty(value));
    case Conversao::Data:
        return asDate(nullWhenEmpty(value));
    }
    return value;
}

} // namespace

QString TArquivos::coluna(Tipo tipo, const QString& raiz) {
    return raiz + (tipo == Tipo::Imagem ? QStringLiteral("_IMG") : QStringLiteral("_DOC"));
}

int TArquivos::Insere(Tipo tipo, const DadosAnexo& d, const QByteArray* STREAM_ANEXO) {
    const bool image = tipo == Tipo::Imagem;
    auto& buffer = image ? m_dmArq.cdsFT_IMAGENS : m_dmArq.cdsFT_DOCUMENTO;
    const QString extensao = text(d.EXTENSAO);
    QString pathSave = text(d.PATH_SAVE);
    bool committed = false;
    bool antecipou = false; // the transaction was started here for the content written ahead
    int result = 0;
    const auto semConteudoAntecipado = qScopeGuard([this] { m_dmArq.descartaConteudoAntecipado(); });
    try {
        // Numbering: a new group is written with index 0 and numbered by
        // the table's trigger; an existing group continues its sequence.
        qint64 indice = d.INDICE.isValid() && !d.INDICE.isNull() ? toInteger(d.INDICE) : 0;
        if (indice == -1) {
            indice = 0;
        }
        int seq = 1;
        if (indice != 0) {
            seq = image ? PegaProximaSequenciaIMG(static_cast<int>(indice))
                        : PegaProximaSequenciaDOC(static_cast<int>(indice));
        }

        // A fresh buffer: whatever an earlier insert left is discarded.
        if (image) {
            m_dmArq.abreFT_IMAGENS();
        } else {
            m_dmArq.abreFT_DOCUMENTO();
        }
        antecipou = antecipaConteudo(pathSave);

        // The company's compression switch, read afresh for every insert.
        const auto switchRows = m_dm.Conexao.select(
            QStringLiteral("SELECT COALESCE(COMPACTA_IMG_EMP, 'N') as COMPACTA_IMG_EMP FROM GR_CAD_EMPRESA"));
        const bool compress =
            !switchRows.isEmpty() &&
            switchRows.first()[QStringLiteral("COMPACTA_IMG_EMP")].toString() == QStringLiteral("S");
        if (m_compactava) {
            *m_compactava = compress;
        }

        // The row, column by column.
        buffer.append();
        buffer.setValue(coluna(tipo, QStringLiteral("INDICE")), QVariant::fromValue(indice));
        buffer.setValue(coluna(tipo, QStringLiteral("SEQ")), seq);
        for (const Coluna& c : kColunas) {
            if (c.somente && *c.somente != tipo) {
                continue;
            }
            const QString raiz = QLatin1String(c.raiz);
            buffer.setValue(coluna(tipo, raiz), converte(c.conversao, d.*c.campo));
            if (raiz == QStringLiteral("CAMINHO")) {
                buffer.setValue(coluna(tipo, QStringLiteral("LOGIN_INC")), m_contexto.vUsuario);
                buffer.setValue(coluna(tipo, QStringLiteral("DTA_INC")), m_dm.PegaDataHoraServidor());
            }
        }

        // The content: the file (or its compressed version), or the stream.
        const QString contentColumn = image ? QStringLiteral("IMAGEM_IMG") : QStringLiteral("DOCUMENTO_DOC");
        if (!pathSave.isEmpty()) {
            if (compress) {
                const QString tipoArquivo = MaiusculasAscii(extensao);
                QString compressed;
                if (image) {
                    const QString unit = RemoveEspacos(SoLetras(TamanhoArquivo(pathSave)));
                    if (!unit.isEmpty() && QStringLiteral("MB,GB").contains(unit)) {
                        compressed = CompactaImagem(pathSave, tipoArquivo, 50);
                    }
                } else {
                    compressed = CompactaDocumento(pathSave, tipoArquivo, 50);
                }
                if (!EstaEmBranco(compressed)) {
                    pathSave = compressed;
                    buffer.setValue(coluna(tipo, QStringLiteral("COMPACTA")), QStringLiteral("S"));
                }
            }
            // The content is streamed from the file when the row is written;
            // a file that cannot be read must end the insert here, before
            // anything is applied.
            QFile file(platform::localPath(pathSave));
            if (!file.open(QIODevice::ReadOnly)) {
                throw ErroTexto(QStringLiteral("Não foi possível abrir o arquivo %1: %2")
                                    .arg(pathSave, file.errorString()));
            }
            buffer.setValue(contentColumn, QVariant::fromValue(platform::data::BlobFile{pathSave}));
        } else {
            buffer.setValue(contentColumn, STREAM_ANEXO ? *STREAM_ANEXO : QByteArray());
        }

        // The group of a new row is looked up by the key and screen as they
        // are stored, cut to their columns.
        const QString chave = buffer.editValue(coluna(tipo, QStringLiteral("CHAVE_KVR"))).toString();
        const QString form = buffer.editValue(coluna(tipo, QStringLiteral("FORM"))).toString();

        // Posted and committed at once.
        buffer.post();
        result = image ? CommitaIMG() : CommitaDOC();
        committed = true;
        if (result != 0 && indice == 0) {
            // Nothing of the new group was stored. A look-up would answer an
            // earlier group of the record, and the backup copy would then
            // overwrite that group's own.
            return result;
        }

        // The group's index: the given one, or the one the trigger gave.
        QVariant& held = image ? vIndice_IMG : vIndice_DOC;
        if (indice != 0) {
            held = QVariant::fromValue(indice);
        } else if (image) {
            PegaIndiceAtualIMG(chave, form);
        } else {
            PegaIndiceAtualDOC(chave, form);
        }

        // The backup copy.
        if (held.isNull()) {
            throw ErroTexto(QStringLiteral("Could not convert variant of type (Null) into type (Integer)"));
        }
        const QString nome = (image ? QStringLiteral("IMG-") : QStringLiteral("DOC-")) +
                             QString::number(held.toLongLong()) + QLatin1Char('-') + QString::number(seq) +
                             QLatin1Char('.') + MaiusculasAscii(extensao);
        GravaCopiaBackup(nome, pathSave, STREAM_ANEXO);
    } catch (const std::exception& e) {
        if (antecipou && !committed) {
            m_dmArq.ConARQ.rollback();
        }
        if (image) {
            showError(QStringLiteral("Erro ao gravar a imagem no Banco de Anexos."));
        } else {
            showError(QStringLiteral("Erro ao gravar o documento no Banco de Anexos.\rErro: ") +
                      MensagemErro(e));
        }
        return committed ? result : 0;
    }
    return result;
}

bool TArquivos::antecipaConteudo(const QString& caminho) {
    if (m_compactava == nullptr || m_compactava->value_or(false) || caminho.isEmpty()) {
        return false;
    }
    // Started here as the insert's commit would start it; the statements
    // before (the sequence, the buffer's query) ran outside it as always.
    bool iniciou = false;
    try {
        if (!m_dmArq.ConARQ.inTransaction()) {
            m_dmArq.ConARQ.startTransaction();
            iniciou = true;
        }
        if (m_dmArq.antecipaConteudo(caminho)) {
            return iniciou;
        }
    } catch (const std::exception&) {
        // The insert goes on as without the content written ahead, and
        // meets the same fault where it always did.
    }
    if (iniciou) {
        m_dmArq.ConARQ.rollback();
    }
    return false;
}

QVariant TArquivos::pegaIndiceAtual(const QString& sql, QVariant& into) {
    const auto rows = m_dmArq.ConARQ.select(sql);
    if (rows.isEmpty() || rows.first()[QStringLiteral("SEQ")].isNull()) {
        into = QVariant::fromValue(nullptr);
    } else {
        into = QVariant::fromValue(rows.first()[QStringLiteral("SEQ")].toInt64());
    }
    return into;
}

QVariant TArquivos::PegaIndiceAtualIMG(const QString& Chave, const QString& NomeForm) {
    return pegaIndiceAtual(QStringLiteral("select INDICE_IMG SEQ from FT_IMAGENS where CHAVE_KVR_IMG = ") +
                               LiteralSQL(Chave) + QStringLiteral("  AND FORM_IMG = ") +
                               LiteralSQL(NomeForm) + kNewestFirst.arg(QStringLiteral("INDICE_IMG")),
                           vIndice_IMG);
}

QVariant TArquivos::PegaIndiceAtualDOC(const QString& Chave, const QString& NomeForm) {
    return pegaIndiceAtual(QStringLiteral("select INDICE_DOC SEQ from FT_DOCUMENTOS where CHAVE_KVR_DOC = ") +
                               LiteralSQL(Chave) + QStringLiteral("  AND FORM_DOC = ") +
                               LiteralSQL(NomeForm) + kNewestFirst.arg(QStringLiteral("INDICE_DOC")),
                           vIndice_DOC);
}

bool TArquivos::GrupoDoRegistro(Tipo tipo, qint64 indice, const QString& Chave, const QString& NomeForm) {
    try {
        const QString tabela =
            tipo == Tipo::Imagem ? QStringLiteral("FT_IMAGENS") : QStringLiteral("FT_DOCUMENTOS");
        return !m_dmArq.ConARQ
                    .select(QStringLiteral("select first 1 %1 from %2 where %1 = %3 and %4 = %5 and %6 = %7")
                                .arg(coluna(tipo, QStringLiteral("INDICE")), tabela, QString::number(indice),
                                     coluna(tipo, QStringLiteral("CHAVE_KVR")), LiteralSQL(Chave),
                                     coluna(tipo, QStringLiteral("FORM")), LiteralSQL(NomeForm)))
                    .isEmpty();
    } catch (const std::exception&) {
        return false;
    }
}

int TArquivos::PegaProximaSequenciaIMG(int IndiceAtual) {
    return m_dmArq.ConARQ
        .select(QStringLiteral(
                    "SELECT coalesce(Max(SEQ_IMG), 0) + 1 as SEQ FROM FT_IMAGENS where INDICE_IMG = ") +
                QString::number(IndiceAtual))
        .first()[QStringLiteral("SEQ")]
        .toInt();
}

int TArquivos::PegaProximaSequenciaDOC(int IndiceAtual) {
    return m_dmArq.ConARQ
        .select(QStringLiteral(
                    "SELECT coalesce(Max(SEQ_DOC), 0) + 1 as SEQ FROM FT_DOCUMENTOS where INDICE_DOC = ") +
                QString::number(IndiceAtual))
        .first()[QStringLiteral("SEQ")]
        .toInt();
}

int TArquivos::PegaProximaIndiceIMG() {
    return m_dmArq.ConARQ
        .select(
            QStringLiteral("SELECT CAST(GEN_ID(GEN_FT_IMAGENS_ID, 1) AS INTEGER) AS SEQ FROM RDB$DATABASE"))
        .first()[QStringLiteral("SEQ")]
        .toInt();
}

int TArquivos::PegaProximaIndiceDOC() {
    return m_dmArq.ConARQ
        .select(QStringLiteral(
            "SELECT CAST(GEN_ID(GEN_FT_DOCUMENTOS_ID, 1) AS INTEGER) AS SEQ FROM RDB$DATABASE"))
        .first()[QStringLiteral("SEQ")]
        .toInt();
}

int TArquivos::commit(bool images) {
    if (!m_dmArq.ConARQ.inTransaction()) {
        m_dmArq.ConARQ.startTransaction();
    }
    auto& buffer = images ? m_dmArq.cdsFT_IMAGENS : m_dmArq.cdsFT_DOCUMENTO;
    int count = 0;
    if (buffer.pendingCount() > 0) {
        count = images ? m_dmArq.aplicaFT_IMAGENS() : m_dmArq.aplicaFT_DOCUMENTO();
    }
    if (count == 0) {
        m_dmArq.ConARQ.commit();
    } else {
        m_dmArq.ConARQ.rollback();
        showError(QStringLiteral("Erro ao gravar o Registro no Banco de Arquivos!"));
    }
    return count;
}

int TArquivos::CommitaIMG() {
    return commit(true);
}
int TArquivos::CommitaDOC() {
    return commit(false);
}

void TArquivos::GravaCopiaBackup(const QString& NomeArquivo, const QString& CaminhoOrigem,
                                 const QByteArray* Stream) {
    try {
        QString v06;
        QString v12;
        {
            TGeral geral(m_dm);
            geral.VerConfig_PRIN(m_contexto.vEmpresa);
            v06 = geral.v06;
            v12 = geral.v12;
        }
        if (v12 == QStringLiteral("S")) {
            return;
        }
        if (v06.isEmpty() || !QFileInfo(platform::localPath(v06)).isDir()) {
            m_dm.msg.inform(
                DialogKind::MessageComponent, QStringLiteral("Informação"),
                QStringLiteral("O Diretório onde serão salvos os ARQUIVOS não está configurado.\r\r"
                               "Para configurá-lo acesse o Módulo Principal, menu Parâmetros, opção 4.2 - "
                               "Gerais \r"
                               "e informe o [Diretorio no Servidor onde serão armazenados os arquivos].\r\r"
                               "oBS.: O Sistema irá continuar a anexar o arquivo no banco de dados, porem "
                               "não salvará \r"
                               "uma copia do anexo no Computador."),
                DialogIcon::Information);
            return;
        }
        // The folder text and the name are joined as they stand.
        const QString destino = v06 + NomeArquivo;
        if (!CaminhoOrigem.isEmpty()) {
            if (m_copias) {
                m_copias->copia(CaminhoOrigem, destino);
            } else {
                CopiaArquivo(CaminhoOrigem, destino, false);
            }
            return;
        }
        QSaveFile file(platform::localPath(destino));
        if (!file.open(QIODevice::WriteOnly)) {
            throw ErroTexto(file.errorString());
        }
        if (Stream) {
            file.write(*Stream);
        }
        if (!file.commit()) {
            throw ErroTexto(file.errorString());
        }
    } catch (const std::exception&) {
        showError(QStringLiteral("Erro ao Salvar o Anexo de Backup no Diretorio."));
    }
}

QString TArquivos::CompactaImagem(const QString& CaminhoIMG, const QString& TipoIMG, int QualidadeIMG) {
    return ::CompactaImagem(CaminhoIMG, TipoIMG, QualidadeIMG);
}

QString TArquivos::CompactaDocumento(const QString& CaminhoDOC, const QString& TipoDOC, int QualidadeDOC) {
    return ::CompactaDocumento(CaminhoDOC, TipoDOC, QualidadeDOC);
}

QString TArquivos::DesCompactaDocumento(const QString& CaminhoDOC, const QString& TipoDOC, int QualidadeDOC) {
    return ::DesCompactaDocumento(CaminhoDOC, TipoDOC, QualidadeDOC);
}
