/*
 * Builds the texts of SQL statements on stored attachments by concatenation, without running them.
 * Quoted values go through LiteralSQL. Values placed bare go first through inteiro, which throws
 * ErroConversao unless the text parses as a whole number, so a bad index aborts the call before
 * any text is returned. apara trims the protocol of envioTJ.
 */
#include "ComandosAnexos.h"

#include "database/SharedText.h"
#include "database/funcoes.h"

namespace ComandosAnexos {

namespace {

// A value written bare: a whole number, or the statement could be anything.
QString inteiro(const QString& texto) {
    // The parsed number is discarded and the text itself is returned unchanged: "42" yields "42",
    // while "4x" or an empty text throws.
    bool ok = false;
    texto.toLongLong(&ok);
    if (!ok) {
        throw ErroConversao(texto);
    }
    return texto;
}

// Leading and trailing blanks and control characters removed.
QString apara(const QString& texto) {
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    // Every code point up to 0x20 counts, which is the space and the C0 controls. For example, "
    // 123\t" gives "123", and an all-blank text gives an empty one.
    while (inicio < fim && texto.at(inicio).unicode() <= 0x20) {
        ++inicio;
    }
    while (fim > inicio && texto.at(fim - 1).unicode() <= 0x20) {
        --fim;
    }
    return texto.mid(inicio, fim - inicio);
}

} // namespace

QString exclusao(const QString& tabela, const QString& sufixo, const QString& indice, const QString& seq,
                 const QString& excluido, const QString& login, const QDateTime& quando) {
    // With sufixo "IMG" the columns become EXCLUIDO_IMG, LOGIN_ALT_IMG, DTA_ALT_IMG, INDICE_IMG
    // and SEQ_IMG. The index is quoted here, unlike in envioTJ and tipoTJ.
    const QString s = QLatin1Char('_') + sufixo;
    // The leading blanks keep the added condition apart from the index literal before it.
    const QString condicaoSeq =
        seq.isEmpty() ? QString() : QStringLiteral("  AND SEQ") + s + QStringLiteral(" = ") + LiteralSQL(seq);
    return QStringLiteral("UPDATE ") + tabela + QStringLiteral(" SET EXCLUIDO") + s + QStringLiteral(" = ") +
           LiteralSQL(excluido) + QStringLiteral(", ") + QStringLiteral(" LOGIN_ALT") + s +
           QStringLiteral(" = ") + LiteralSQL(login) + QStringLiteral(", ") + QStringLiteral(" DTA_ALT") + s +
           QStringLiteral(" = ") + LiteralSQL(quando.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))) +
           QStringLiteral(" ") + QStringLiteral("WHERE ") + QStringLiteral("   INDICE") + s +
           QStringLiteral(" = ") + LiteralSQL(indice) + condicaoSeq;
}

QString envioTJ(const QString& indice, const QString& seq, const QString& chave, const QString& protocolo,
                const QString& obs, const QString& login) {
    // DTA_ENVIO_DOC takes CURRENT_DATE, evaluated by the server, rather than a time passed in as
    // exclusao does.
    return QStringLiteral("UPDATE FT_DOCUMENTOS SET ENVIA_DOC = ") + LiteralSQL(QStringLiteral("S")) +
           QStringLiteral(", ") + QStringLiteral("ENVIADO_DOC = 1, ") + QStringLiteral("LOGIN_ENVIO_DOC = ") +
           LiteralSQL(login) + QStringLiteral(", ") + QStringLiteral("DTA_ENVIO_DOC = CURRENT_DATE, ") +
           QStringLiteral("PROTOCOLO_TJSP_DOC = ") + LiteralSQL(apara(protocolo)) + QStringLiteral(", ") +
           QStringLiteral("OBSERV_DOC = ") + LiteralSQL(obs) + QStringLiteral(" WHERE INDICE_DOC = ") +
           inteiro(indice) + QStringLiteral(" AND SEQ_DOC = ") + inteiro(seq) +
           QStringLiteral(" AND CHAVE_KVR_DOC = ") + LiteralSQL(chave);
}

QString tipoTJ(const QString& indice, const QString& seq, const QString& chave, const QString& tipo) {
    return QStringLiteral("UPDATE FT_DOCUMENTOS SET TIPODOC_DOC = ") + inteiro(tipo) +
           QStringLiteral(" WHERE INDICE_DOC = ") + inteiro(indice) + QStringLiteral(" AND SEQ_DOC = ") +
           inteiro(seq) + QStringLiteral(" AND CHAVE_KVR_DOC = ") + LiteralSQL(chave);
}

QString definicoesRegistro(const QString& tabela) {
    const QString nome = LiteralSQL(tabela);
    // Three queries are joined by UNION ALL. ORDER BY 1 sorts by POSICAO, so the -2 rows come
    // first, then the -1 rows, then the key columns by RDB$FIELD_POSITION. LIKE matches any column
    // name containing the text, so one table can yield several -1 or -2 rows. The table name is
    // compared exactly as given.
    return QStringLiteral("SELECT   RDB$INDEX_SEGMENTS.RDB$FIELD_POSITION AS POSICAO,   "
                          "RDB$INDEX_SEGMENTS.RDB$FIELD_NAME AS "
                          "CAMPO FROM   RDB$RELATION_CONSTRAINTS, RDB$INDICES, RDB$INDEX_SEGMENTS WHERE   "
                          "RDB$RELATION_CONSTRAINTS.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'   AND "
                          "RDB$RELATION_CONSTRAINTS.RDB$INDEX_NAME = RDB$INDICES.RDB$INDEX_NAME   AND "
                          "RDB$INDEX_SEGMENTS.RDB$INDEX_NAME = RDB$INDICES.RDB$INDEX_NAME   AND "
                          "RDB$RELATION_CONSTRAINTS.RDB$RELATION_NAME = ") +
           nome + QStringLiteral(" ") + QStringLiteral("UNION ALL ") + QStringLiteral("SELECT ") +
           QStringLiteral("  -1 AS POSICAO, ") +
           QStringLiteral("  RDB$RELATION_FIELDS.RDB$FIELD_NAME AS CAMPO ") + QStringLiteral("FROM ") +
           QStringLiteral("  RDB$RELATION_FIELDS ") + QStringLiteral("WHERE ") +
           QStringLiteral("  RDB$RELATION_FIELDS.RDB$RELATION_NAME = ") + nome + QStringLiteral(" ") +
           QStringLiteral("  AND RDB$RELATION_FIELDS.RDB$FIELD_NAME LIKE '%INDICE_DOC%' ") +
           QStringLiteral("UNION ALL ") + QStringLiteral("SELECT ") + QStringLiteral("  -2 AS POSICAO, ") +
           QStringLiteral("  RDB$RELATION_FIELDS.RDB$FIELD_NAME AS CAMPO ") + QStringLiteral("FROM ") +
           QStringLiteral("  RDB$RELATION_FIELDS ") + QStringLiteral("WHERE ") +
           QStringLiteral("  RDB$RELATION_FIELDS.RDB$RELATION_NAME = ") + nome + QStringLiteral(" ") +
           QStringLiteral("  AND RDB$RELATION_FIELDS.RDB$FIELD_NAME LIKE '%INDICE_IMG%' ") +
           QStringLiteral("ORDER BY 1");
}

} // namespace ComandosAnexos
