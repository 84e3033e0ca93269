#pragma once

#include "platform/datasets/ChangeBuffer.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Value.h"

#include <QString>

#include <vector>

class QIODevice;

namespace platform::fb {
class Transaction;
}

// The value a chain's field holds for a fetched column.
QVariant valorDoCampo(const platform::fb::Value& valor, platform::data::FieldKind tipo);

// For each field of the buffer, the index of the column of that name; a
// field that the columns lack fails as opening the chain fails.
std::vector<qsizetype> colunasDoBuffer(const platform::fb::Columns& colunas,
                                       const platform::data::ChangeBuffer& buffer);

// Walks the rows that a chain's query text selects one at a time, for the
// maintenance tools that edit stored rows: an archive of several gigabytes
// cannot be fetched into the buffer at once. At every step the buffer holds
// the current row alone, ready to be edited and applied; its blob and memo
// fields stay null there, their content left in the archive until a caller
// copies it out with copiaBlob.
class PercursoCadeia {
public:
    // The cursor runs in `transacao`, which must outlive the walk.
    PercursoCadeia(platform::fb::Transaction& transacao, platform::data::ChangeBuffer& buffer,
                   const QString& textoComando);

    // How many rows the query text selects.
    static int conta(platform::fb::Transaction& transacao, const QString& textoComando);

    // Reopens the buffer holding the next row alone; false (and the buffer
    // empty) after the last.
    bool proximo();

    // Streams the content of a blob or memo field of the current row into
    // the device, as stored (a memo as its WIN1252 bytes). Nothing is
    // written for a null content.
    void copiaBlob(const QString& campo, QIODevice& destino);

private:
    platform::fb::Transaction& m_transacao;
    platform::data::ChangeBuffer& m_buffer;
    platform::fb::Cursor m_cursor;
    std::vector<qsizetype> m_colunas;
};
