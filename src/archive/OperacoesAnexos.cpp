// The archive store's operations on attachments already stored and on the
// product's records: soft delete, the court marks and the attachment
// register of a record.

#include "ComandosAnexos.h"
#include "MensagemErro.h"
#include "UClasse_Arquivos.h"

#include "database/OperatorContext.h"
#include "database/SharedText.h"
#include "database/UDM.h"
#include "database/UDMArquivos.h"
#include "platform/datasets/FetchedDataSet.h"

#include <QObject>

#include <stdexcept>

namespace {

using platform::DialogIcon;
using platform::DialogKind;

// A null variant becomes an empty QString, which exclui and AbrirAnexos then treat as a missing
// value.
QString texto(const QVariant& valor) {
    return valor.isNull() ? QString() : valor.toString();
}

} // namespace

// Shared by both soft deletes: the table and its column suffix pick FT_IMAGENS with IMG or
// FT_DOCUMENTOS with DOC. ComandosAnexos::exclusao builds the statement with the operator and the
// server's date and time, and the answer is whatever ExecSQLArq returns.
bool TArquivos::exclui(const QString& tabela, const QString& sufixo, const QVariant& indice,
                       const QVariant& seq, const QVariant& excluido) {
    const QString textoIndice = texto(indice);
    // An empty or "0" index names no group, so no statement runs and the answer is false; a null
    // index becomes "" here and is refused the same way.
    if (textoIndice.isEmpty() || textoIndice == QStringLiteral("0")) {
        return false;
    }
    return m_dmArq.ExecSQLArq(ComandosAnexos::exclusao(tabela, sufixo, textoIndice, texto(seq),
                                                       texto(excluido), m_contexto.vUsuario,
                                                       m_dm.PegaDataHoraServidor()));
}

bool TArquivos::ExcluiFT_IMAGENS(const QVariant& INDICE_IMG, const QVariant& SEQ_IMG,
                                 const QVariant& EXCLUIDO_IMG) {
    return exclui(QStringLiteral("FT_IMAGENS"), QStringLiteral("IMG"), INDICE_IMG, SEQ_IMG, EXCLUIDO_IMG);
}

bool TArquivos::ExcluiFT_DOCUMENTOS(const QVariant& INDICE_DOC, const QVariant& SEQ_DOC,
                                    const QVariant& EXCLUIDO_DOC) {
    return exclui(QStringLiteral("FT_DOCUMENTOS"), QStringLiteral("DOC"), INDICE_DOC, SEQ_DOC, EXCLUIDO_DOC);
}

// The command is built inside the try, so an exception from building it, as well as from running
// it, ends in the error box and false instead of leaving the method.
bool TArquivos::atualizaTJ(const std::function<QString()>& comando) {
    try {
        return m_dmArq.ExecSQLArq(comando());
    } catch (const std::exception& e) {
        m_dm.msg.inform(DialogKind::MessageComponent, QStringLiteral("Erro"),
                        QStringLiteral("Erro na atualização de valores.\rErro: ") + MensagemErro(e),
                        DialogIcon::Error);
        return false;
    }
}

bool TArquivos::atualizaAnexosTJ(const QString& indice, const QString& seq, const QString& chave,
                                 const QString& protocolo, const QString& obs) {
    // The lambda captures by reference; this is sound because atualizaTJ calls it before
    // returning, while these arguments are still alive.
    return atualizaTJ(
        [&] { return ComandosAnexos::envioTJ(indice, seq, chave, protocolo, obs, m_contexto.vUsuario); });
}

bool TArquivos::atualizaTipoAnexosTJ(const QString& indice, const QString& seq, const QString& chave,
                                     const QString& tipo) {
    return atualizaTJ([&] { return ComandosAnexos::tipoTJ(indice, seq, chave, tipo); });
}

// Builds the attachment register's values from the record under the cursor, shows the register
// modally, then refetches the data set when that loses nothing. Answers false, after a message,
// when there is no record or the definitions yield no key.
bool TArquivos::AbrirAnexos(platform::data::FetchedDataSet& DataSet, const QVariant& TIPO_ANEXO,
                            const QVariant& TIPO_ABERTURA, const QVariant& TABELA_KVR, const QObject& Form) {
    if (DataSet.isEmpty()) {
        m_dm.msg.inform(DialogKind::MessageComponent, QStringLiteral("Aviso"),
                        QStringLiteral("Escolha um registro antes de Visualizar/Inserir os Anexos!"),
                        DialogIcon::Warning);
        return false;
    }

    ValoresCadImagemDocs valores;
    QString chavePai;
    QString registroPai;
    {
        const auto definicoes = m_dm.Conexao.select(ComandosAnexos::definicoesRegistro(texto(TABELA_KVR)));
        // Each definition row names a field of the record and a position. Positions -1 and -2 mark
        // the document and image index fields; every other position adds a field to the parent
        // key.
        for (const auto& definicao : definicoes) {
            // The system tables pad names with blanks.
            const QString campo = RemoveEspacos(definicao[QStringLiteral("CAMPO")].toString());
            const qint64 posicao = definicao[QStringLiteral("POSICAO")].toInt64();
            // A definition with POSICAO -1 sets INDICE_DOC to that field's text, or to "0" when
            // the text is blank, and sets ANEXO_PAI_DOC to the field's name; -2 does the same for
            // the image values.
            if (posicao == -1 || posicao == -2) {
                QString valor = DataSet.fieldAsText(campo);
                if (valor.isEmpty()) {
                    valor = QStringLiteral("0");
                }
                (posicao == -1 ? valores.INDICE_DOC : valores.INDICE_IMG) = valor;
                (posicao == -1 ? valores.ANEXO_PAI_DOC : valores.ANEXO_PAI_IMG) = campo;
                continue;
            }
            // The key is an SQL concatenation of the fields with '|' between them, and the record
            // is their values joined by '|'. Fields A and B holding 7 and 12 give A||'|'||B and
            // 7|12.
            if (!chavePai.isEmpty()) {
                chavePai += QStringLiteral("||'|'||");
            }
            chavePai += campo;
            const QString valor = DataSet.fieldAsText(campo);
            if (!registroPai.isEmpty()) {
                registroPai += QLatin1Char('|');
            }
            registroPai += valor;
        }
    }

    // Also reached when the only key field holds empty text; two empty fields still give "|" and
    // pass.
    if (chavePai.isEmpty() || registroPai.isEmpty()) {
        m_dm.msg.inform(DialogKind::MessageComponent, QStringLiteral("Erro"),
                        QStringLiteral("Erro ao carregar as definições do Registro. Contate o Suporte!"),
                        DialogIcon::Error);
        return false;
    }

    // This is thrown, not shown: a missing window escapes to the caller as logic_error instead of
    // becoming a dialog.
    if (m_tela == nullptr) {
        throw std::logic_error("TArquivos::AbrirAnexos needs the attachment register's window");
    }
    valores.TABELA_PAI = TABELA_KVR;
    valores.CHAVE_PAI = chavePai;
    valores.REGISTRO_PAI = registroPai;
    valores.NovoAtend = TIPO_ABERTURA;
    valores.TipoAba = TIPO_ANEXO;
    valores.VAR_FORM = Form.objectName();
    // Every window has this property; reading it by name keeps the store
    // free of widget classes.
    valores.VAR_TIT_FORM = Form.property("windowTitle").toString();
    // Blocks until the register closes, so the refresh below runs only after it.
    m_tela->mostraModal(valores);

    // A screen with unsaved work keeps it: fetching again would lose it.
    if (DataSet.state() == platform::data::FetchedDataSet::State::Browse && DataSet.changeCount() == 0) {
        DataSet.refresh();
    }
    return true;
}
