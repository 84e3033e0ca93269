#pragma once

#include <QDateTime>
#include <QString>

// The statements of the operations on stored attachments, as texts.
namespace ComandosAnexos {

// Soft delete of the rows of one index of `tabela` (FT_IMAGENS with
// sufixo "IMG", FT_DOCUMENTOS with "DOC"), or of one row when `seq` is not
// empty, stamped with the login and the time given.
QString exclusao(const QString& tabela, const QString& sufixo, const QString& indice, const QString& seq,
                 const QString& excluido, const QString& login, const QDateTime& quando);

// A document marked as sent to the court. Index and sequence go in bare
// and must be whole numbers (ErroConversao otherwise); the protocol loses
// its leading and trailing blanks and control characters.
QString envioTJ(const QString& indice, const QString& seq, const QString& chave, const QString& protocolo,
                const QString& obs, const QString& login);

// A document's type; type, index and sequence must be whole numbers.
QString tipoTJ(const QString& indice, const QString& seq, const QString& chave, const QString& tipo);

// The columns of a main-database table that locate a record's attachments,
// as POSICAO and CAMPO ordered by POSICAO: the image-index columns (-2), the
// document-index columns (-1), then the primary-key columns by their place
// in the key (0, 1, ...).
QString definicoesRegistro(const QString& tabela);

} // namespace ComandosAnexos
