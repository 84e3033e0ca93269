#include "UClasse_Arquivos.h"

#include "Compression.h"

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

#include <utility>
#include <vector>

namespace {

using platform::DialogIcon;
using platform::DialogKind;

QString quoted(const QString& text) {
    QString inner = text;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QString text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

QString fileNamePart(const QString& path) {
    return path.mid(platform::lastSeparator(path, true) + 1);
}
QString folderPart(const QString& path) {
    return path.left(platform::lastSeparator(path, true) + 1);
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
    throw ErroTexto(QStringLiteral("'%1' is not a valid date").arg(t));
}

// A value for a text column: handed over as it came.
QVariant asText(const QVariant& value) {
    return !value.isValid() || value.isNull() ? QVariant() : QVariant(value.toString());
}

QString errorText(const std::exception& e) {
    if (const auto* fb = dynamic_cast<const platform::fb::FbError*>(&e)) {
        return fb->message();
    }
    if (const auto* t = dynamic_cast<const ErroTexto*>(&e)) {
        return t->mensagem();
    }
    return QString::fromUtf8(e.what());
}

void showError(const QString& message) {
    dm->msg.inform(DialogKind::MessageComponent, QStringLiteral("Erro"), message, DialogIcon::Error);
}

} // namespace

// What differs between an image and a document insert.
struct TArquivos::Insert {
    bool image = true;
    QString suffix; // "_IMG" or "_DOC"
    QVariant indice;
    QString chave;
    QString form;
    QString extensao;
    QString pathSave;
    const QByteArray* stream = nullptr;
    std::vector<std::pair<QString, QVariant>> columns; // in the table's order, after the index and sequence
};

int TArquivos::InsereFT_IMAGENS(const DadosImagem& d, const QByteArray* STREAM_ANEXO) {
    Insert insert;
    insert.image = true;
    insert.suffix = QStringLiteral("_IMG");
    insert.indice = d.INDICE_IMG;
    insert.chave = text(d.CHAVE_KVR_IMG);
    insert.form = text(d.FORM_IMG);
    insert.extensao = text(d.EXTENSAO_IMG);
    insert.pathSave = text(d.PATH_SAVE_IMG);
    insert.stream = STREAM_ANEXO;
    insert.columns = {
        {QStringLiteral("CHAVE_KVR_IMG"), asText(d.CHAVE_KVR_IMG)},
        {QStringLiteral("MODULO_IMG"), asText(d.VAR_MODULO)},
        {QStringLiteral("FORM_IMG"), asText(d.FORM_IMG)},
        {QStringLiteral("DESCRFORM_IMG"), asText(d.DESCRFORM_IMG)},
        {QStringLiteral("DESCRICAO_IMG"), asText(d.DESCRICAO_IMG)},
        {QStringLiteral("OBSERV_IMG"), asText(d.OBSERV_IMG)},
        {QStringLiteral("NOME_ARQ_IMG"), fileNamePart(text(d.NOME_ARQ_IMG))},
        {QStringLiteral("EXTENSAO_IMG"), MaiusculasAscii(text(d.EXTENSAO_IMG))},
        {QStringLiteral("CAMINHO_IMG"), folderPart(text(d.CAMINHO_IMG))},
        {QStringLiteral("ENVIA_IMG"), asText(d.ENVIA_IMG)},
        {QStringLiteral("ENVIADO_IMG"), nullWhenEmpty(d.ENVIADO_IMG)},
        {QStringLiteral("LOGIN_ENVIO_IMG"), asText(d.LOGIN_ENVIO_IMG)},
        {QStringLiteral("DTA_ENVIO_IMG"), nullWhenEmpty(d.DTA_ENVIO_IMG)},
        {QStringLiteral("SITUACAO_IMG"), asText(d.SITUACAO_IMG)},
        {QStringLiteral("DETSITUACAO_IMG"), asText(d.DETSITUACAO_IMG)},
        {QStringLiteral("COD_CNTPET_IMG"), asText(d.COD_CNTPET_IMG)},
        {QStringLiteral("PROTOCOLO_TJSP_IMG"), asText(d.PROTOCOLO_TJSP_IMG)},
        {QStringLiteral("TIPODOC_IMG"), nullWhenEmpty(d.TIPODOC_IMG)},
    };
    return insere(insert);
}

int TArquivos::InsereFT_DOCUMENTOS(const DadosDocumento& d, const QByteArray* STREAM_ANEXO) {
    Insert insert;
    insert.image = false;
    insert.suffix = QStringLiteral("_DOC");
    insert.indice = d.INDICE_DOC;
    insert.chave = text(d.CHAVE_KVR_DOC);
    insert.form = text(d.FORM_DOC);
    insert.extensao = text(d.EXTENSAO_DOC);
    insert.pathSave = text(d.PATH_SAVE_DOC);
    insert.stream = STREAM_ANEXO;
    insert.columns = {
        {QStringLiteral("CHAVE_KVR_DOC"), asText(d.CHAVE_KVR_DOC)},
        {QStringLiteral("MODULO_DOC"), asText(d.VAR_MODULO)},
        {QStringLiteral("FORM_DOC"), asText(d.FORM_DOC)},
        {QStringLiteral("DESCRFORM_DOC"), asText(d.DESCRFORM_DOC)},
        {QStringLiteral("TIPODOC_DOC"), nullWhenEmpty(d.TIPODOC_DOC)},
        {QStringLiteral("OBSERV_DOC"), asText(d.OBSERV_DOC)},
        {QStringLiteral("NOME_ARQ_DOC"), fileNamePart(text(d.NOME_ARQ_DOC))},
        {QStringLiteral("EXTENSAO_DOC"), MaiusculasAscii(text(d.EXTENSAO_DOC))},
        {QStringLiteral("CAMINHO_DOC"), folderPart(text(d.CAMINHO_DOC))},
        {QStringLiteral("ENVIA_DOC"), asText(d.ENVIA_DOC)},
        {QStringLiteral("ENVIADO_DOC"), nullWhenEmpty(d.ENVIADO_DOC)},
        {QStringLiteral("LOGIN_ENVIO_DOC"), asText(d.LOGIN_ENVIO_DOC)},
        {QStringLiteral("DTA_ENVIO_DOC"), nullWhenEmpty(d.DTA_ENVIO_DOC)},
        {QStringLiteral("SITUACAO_DOC"), asText(d.SITUACAO_DOC)},
        {QStringLiteral("DETSITUACAO_DOC"), asText(d.DETSITUACAO_DOC)},
        {QStringLiteral("COD_CNTPET_DOC"), asText(d.COD_CNTPET_DOC)},
        {QStringLiteral("PROTOCOLO_TJSP_DOC"), asText(d.PROTOCOLO_TJSP_DOC)},
    };
    return insere(insert);
}

int TArquivos::insere(Insert& in) {
    auto& buffer = in.image ? DMArq->cdsFT_IMAGENS : DMArq->cdsFT_DOCUMENTO;
    const QString s = in.suffix;
    bool committed = false;
    int result = 0;
    try {
        // 1. Numbering: a new group is written with index 0 and numbered by
        // the table's trigger; an existing group continues its sequence.
        qint64 indice = in.indice.isValid() && !in.indice.isNull() ? toInteger(in.indice) : 0;
        if (indice == -1) {
            indice = 0;
        }
        int seq = 1;
        if (indice != 0) {
            seq = in.image ? PegaProximaSequenciaIMG(static_cast<int>(indice))
                           : PegaProximaSequenciaDOC(static_cast<int>(indice));
        }

        // 2. The company's compression switch, read afresh for every insert.
        const auto switchRows = dm->Conexao.select(
            QStringLiteral("SELECT COALESCE(COMPACTA_IMG_EMP, 'N') as COMPACTA_IMG_EMP FROM GR_CAD_EMPRESA"));
        const bool compress =
            !switchRows.isEmpty() &&
            switchRows.first()[QStringLiteral("COMPACTA_IMG_EMP")].toString() == QStringLiteral("S");

        // 3. A fresh buffer: whatever an earlier insert left is discarded.
        if (in.image) {
            DMArq->abreFT_IMAGENS();
        } else {
            DMArq->abreFT_DOCUMENTO();
        }

        // 4 and 5. The row, column by column.
        buffer.append();
        buffer.setValue(QStringLiteral("INDICE") + s, QVariant::fromValue(indice));
        buffer.setValue(QStringLiteral("SEQ") + s, seq);
        for (const auto& [column, value] : in.columns) {
            QVariant v = value;
            if (column.startsWith(QStringLiteral("ENVIADO")) ||
                column.startsWith(QStringLiteral("TIPODOC"))) {
                v = asInteger(v);
            } else if (column.startsWith(QStringLiteral("DTA_ENVIO"))) {
                v = asDate(v);
            }
            buffer.setValue(column, v);
            if (column == QStringLiteral("CAMINHO") + s) {
                buffer.setValue(QStringLiteral("LOGIN_INC") + s, vUsuario);
                buffer.setValue(QStringLiteral("DTA_INC") + s, PegaDataHoraServidor());
            }
        }

        // 6. The content: the file (or its compressed version), or the stream.
        const QString contentColumn =
            in.image ? QStringLiteral("IMAGEM_IMG") : QStringLiteral("DOCUMENTO_DOC");
        if (!in.pathSave.isEmpty()) {
            if (compress) {
                const QString tipo = MaiusculasAscii(in.extensao);
                QString compressed;
                if (in.image) {
                    const QString unit = RemoveEspacos(SoLetras(TamanhoArquivo(in.pathSave)));
                    if (!unit.isEmpty() && QStringLiteral("MB,GB").contains(unit)) {
                        compressed = CompactaImagem(in.pathSave, tipo, 50);
                    }
                } else {
                    compressed = CompactaDocumento(in.pathSave, tipo, 50);
                }
                if (!EstaEmBranco(compressed)) {
                    in.pathSave = compressed;
                    buffer.setValue(QStringLiteral("COMPACTA") + s, QStringLiteral("S"));
                }
            }
            // The content is streamed from the file when the row is written;
            // a file that cannot be read must end the insert here, before
            // anything is applied.
            QFile file(platform::localPath(in.pathSave));
            if (!file.open(QIODevice::ReadOnly)) {
                throw ErroTexto(QStringLiteral("Não foi possível abrir o arquivo %1: %2")
                                    .arg(in.pathSave, file.errorString()));
            }
            buffer.setValue(contentColumn, QVariant::fromValue(platform::data::BlobFile{in.pathSave}));
        } else {
            buffer.setValue(contentColumn, in.stream ? *in.stream : QByteArray());
        }

        // 7 and 8.
        buffer.post();
        result = in.image ? CommitaIMG() : CommitaDOC();
        committed = true;

        // 9. The group's index: the given one, or the one the trigger gave.
        QVariant& held = in.image ? vIndice_IMG : vIndice_DOC;
        if (indice != 0) {
            held = QVariant::fromValue(indice);
        } else if (in.image) {
            PegaIndiceAtualIMG(in.chave, in.form);
        } else {
            PegaIndiceAtualDOC(in.chave, in.form);
        }

        // 10. The backup copy.
        if (held.isNull()) {
            throw ErroTexto(QStringLiteral("Could not convert variant of type (Null) into type (Integer)"));
        }
        const QString nome = (in.image ? QStringLiteral("IMG-") : QStringLiteral("DOC-")) +
                             QString::number(held.toLongLong()) + QLatin1Char('-') + QString::number(seq) +
                             QLatin1Char('.') + MaiusculasAscii(in.extensao);
        GravaCopiaBackup(nome, in.pathSave, in.stream);
    } catch (const std::exception& e) {
        if (in.image) {
            showError(QStringLiteral("Erro ao gravar a imagem no Banco de Anexos."));
        } else {
            showError(QStringLiteral("Erro ao gravar o documento no Banco de Anexos.\rErro: ") +
                      errorText(e));
        }
        return committed ? result : 0;
    }
    return result;
}

QVariant TArquivos::pegaIndiceAtual(const QString& sql, QVariant& into) {
    const auto rows = DMArq->ConARQ.select(sql);
    if (rows.isEmpty() || rows.first()[QStringLiteral("SEQ")].isNull()) {
        into = QVariant::fromValue(nullptr);
    } else {
        into = QVariant::fromValue(rows.first()[QStringLiteral("SEQ")].toInt64());
    }
    return into;
}

QVariant TArquivos::PegaIndiceAtualIMG(const QString& Chave, const QString& NomeForm) {
    return pegaIndiceAtual(QStringLiteral("select INDICE_IMG SEQ from FT_IMAGENS where CHAVE_KVR_IMG = ") +
                               quoted(Chave) + QStringLiteral("  AND FORM_IMG = ") + quoted(NomeForm),
                           vIndice_IMG);
}

QVariant TArquivos::PegaIndiceAtualDOC(const QString& Chave, const QString& NomeForm) {
    return pegaIndiceAtual(QStringLiteral("select INDICE_DOC SEQ from FT_DOCUMENTOS where CHAVE_KVR_DOC = ") +
                               quoted(Chave) + QStringLiteral("  AND FORM_DOC = ") + quoted(NomeForm),
                           vIndice_DOC);
}

int TArquivos::PegaProximaSequenciaIMG(int IndiceAtual) {
    return DMArq->ConARQ
        .select(QStringLiteral(
                    "SELECT coalesce(Max(SEQ_IMG), 0) + 1 as SEQ FROM FT_IMAGENS where INDICE_IMG = ") +
                QString::number(IndiceAtual))
        .first()[QStringLiteral("SEQ")]
        .toInt();
}

int TArquivos::PegaProximaSequenciaDOC(int IndiceAtual) {
    return DMArq->ConARQ
        .select(QStringLiteral(
                    "SELECT coalesce(Max(SEQ_DOC), 0) + 1 as SEQ FROM FT_DOCUMENTOS where INDICE_DOC = ") +
                QString::number(IndiceAtual))
        .first()[QStringLiteral("SEQ")]
        .toInt();
}

int TArquivos::PegaProximaIndiceIMG() {
    return DMArq->ConARQ
        .select(
            QStringLiteral("SELECT CAST(GEN_ID(GEN_FT_IMAGENS_ID, 1) AS INTEGER) AS SEQ FROM RDB$DATABASE"))
        .first()[QStringLiteral("SEQ")]
        .toInt();
}

int TArquivos::PegaProximaIndiceDOC() {
    return DMArq->ConARQ
        .select(QStringLiteral(
            "SELECT CAST(GEN_ID(GEN_FT_DOCUMENTOS_ID, 1) AS INTEGER) AS SEQ FROM RDB$DATABASE"))
        .first()[QStringLiteral("SEQ")]
        .toInt();
}

int TArquivos::commit(bool images) {
    if (!DMArq->ConARQ.inTransaction()) {
        DMArq->ConARQ.startTransaction();
    }
    auto& buffer = images ? DMArq->cdsFT_IMAGENS : DMArq->cdsFT_DOCUMENTO;
    int count = 0;
    if (buffer.pendingCount() > 0) {
        count = images ? DMArq->aplicaFT_IMAGENS() : DMArq->aplicaFT_DOCUMENTO();
    }
    if (count == 0) {
        DMArq->ConARQ.commit();
    } else {
        DMArq->ConARQ.rollback();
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
            TGeral geral;
            geral.VerConfig_PRIN(vEmpresa);
            v06 = geral.v06;
            v12 = geral.v12;
        }
        if (v12 == QStringLiteral("S")) {
            return;
        }
        if (v06.isEmpty() || !QFileInfo(platform::localPath(v06)).isDir()) {
            dm->msg.inform(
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
            CopiaArquivo(CaminhoOrigem, destino, false);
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
