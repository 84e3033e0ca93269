/*
 * Walks a query's rows through a ChangeBuffer one at a time. The constructor opens a cursor that
 * fetches blob ids instead of contents, maps each buffer field to its column, and closes the
 * buffer. Each proximo call closes the buffer again and reopens it holding just the next row.
 * copiaBlob reads a blob or memo field's content through the same transaction, using the current
 * row's blob id.
 */
#include "PercursoCadeia.h"

#include "platform/firebird/Blob.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Transaction.h"

using platform::data::FieldDef;
using platform::data::FieldKind;

// A null column gives an invalid QVariant whatever the field kind; integers come back as 64-bit.
QVariant valorDoCampo(const platform::fb::Value& valor, FieldKind tipo) {
    if (valor.isNull()) {
        return {};
    }
    switch (tipo) {
    case FieldKind::Integer:
        return QVariant::fromValue(valor.toInt64());
    case FieldKind::Text:
    case FieldKind::Memo:
        return valor.toString();
    case FieldKind::Blob:
        return valor.toByteArray();
    case FieldKind::Timestamp:
        return valor.toDateTime();
    case FieldKind::Date:
        return valor.toDate();
    }
    return {};
}

std::vector<qsizetype> colunasDoBuffer(const platform::fb::Columns& colunas,
                                       const platform::data::ChangeBuffer& buffer) {
    // The indices follow the buffer's field order, so m_colunas[i] is the column of field i.
    std::vector<qsizetype> indices;
    for (const FieldDef& campo : buffer.fields()) {
        const qsizetype indice = colunas.indexOf(campo.name);
        if (indice < 0) {
            // Raised as a client error, which ErrosAplicacao::trata passes to trataOutro to be
            // read by its words.
            throw platform::fb::FbError::client(QStringLiteral("Field '%1' not found").arg(campo.name));
        }
        indices.push_back(indice);
    }
    return indices;
}

namespace {

bool guardadoNoArquivo(FieldKind tipo) {
    return tipo == FieldKind::Blob || tipo == FieldKind::Memo;
}

} // namespace

// m_colunas is built from m_cursor, so the two members must stay declared in this order.
PercursoCadeia::PercursoCadeia(platform::fb::Transaction& transacao, platform::data::ChangeBuffer& buffer,
                               const QString& textoComando)
    : m_transacao(transacao), m_buffer(buffer),
      m_cursor(transacao.open(textoComando, {}, platform::fb::BlobFetch::Id)),
      m_colunas(colunasDoBuffer(m_cursor.columns(), buffer)) {
    m_buffer.close();
}

int PercursoCadeia::conta(platform::fb::Transaction& transacao, const QString& textoComando) {
    // Wrapping the text as a derived table counts its rows without fetching them. COUNT(*) always
    // yields one row, so first() has something to read.
    const auto linhas = transacao.select(QStringLiteral("SELECT COUNT(*) AS TOTAL FROM (") + textoComando +
                                         QStringLiteral(")"));
    return static_cast<int>(linhas.first()[QStringLiteral("TOTAL")].toInt64());
}

bool PercursoCadeia::proximo() {
    m_buffer.close();
    if (!m_cursor.next()) {
        m_buffer.open();
        return false;
    }
    const auto& campos = m_buffer.fields();
    std::vector<QVariant> valores;
    valores.reserve(campos.size());
    for (std::size_t i = 0; i < campos.size(); ++i) {
        valores.push_back(guardadoNoArquivo(campos[i].kind)
                              ? QVariant()
                              : valorDoCampo(m_cursor.row().at(m_colunas[i]), campos[i].kind));
    }
    std::vector<std::vector<QVariant>> linhas;
    linhas.push_back(std::move(valores));
    m_buffer.open(std::move(linhas));
    return true;
}

void PercursoCadeia::copiaBlob(const QString& campo, QIODevice& destino) {
    const int indice = m_buffer.fieldIndex(campo);
    if (indice < 0) {
        throw platform::fb::FbError::client(QStringLiteral("Field '%1' not found").arg(campo));
    }
    // Reads from the row the cursor currently holds, so it needs a prior proximo call that
    // returned true.
    const platform::fb::Value& valor = m_cursor.row().at(m_colunas[static_cast<std::size_t>(indice)]);
    if (!valor.isNull()) {
        platform::fb::readBlob(m_transacao, valor.toBlobId(), destino);
    }
}
