/*
 * Builds SQL text for the index adjustment by joining fixed pieces with literals, and runs nothing
 * itself. Each public method reads one of the two piece families of the object it is called on and
 * appends its arguments in a set order. The image and document objects are function-local statics,
 * so each is built once on its first call and lives until the program ends. Callers run the
 * returned text themselves and choose the order of the steps.
 */
#include "ComandosAjusteIndices.h"

#include "database/SharedText.h"

namespace {

// Pieces that serve both kinds.
const QString kVirgula = QStringLiteral(", ");
// Separates the last bare number of a SET clause from the following WHERE.
const QString kBranco = QStringLiteral(" ");
const QString kOnde = QStringLiteral("WHERE ");
// The key a caller passes must have the form company code, '|', record code, because it is
// compared with these two columns joined by '|'.
const QString kChaveEmpresa = QStringLiteral("  MBL.COD_EMP_MBL||'|'||MBL.COD_MBL = ");
const QString kChaveImovel = QStringLiteral("  IPT.COD_EMP_IPT||'|'||IPT.COD_IPT = ");

// Every argument that goes through either Q overload is written as a literal by LiteralSQL.
QString Q(const QString& valor) {
    return LiteralSQL(valor);
}
// A number given here is first turned into text, so it is compared as a literal, unlike the bare
// numbers other methods append.
QString Q(qint64 valor) {
    return LiteralSQL(QString::number(valor));
}

} // namespace

// Both families are taken by value and moved in, and only the two static factories below call this
// constructor.
ComandosAjusteIndices::ComandosAjusteIndices(PecasMovimento movimento, PecasVinculo vinculo)
    : m_movimento(std::move(movimento)), m_vinculo(std::move(vinculo)) {}

// The select, key and update pieces are shared by both families here, since the image table is
// written with the same case in both.
const ComandosAjusteIndices& ComandosAjusteIndices::imagens() {
    static const QString consulta = QStringLiteral(
        "SELECT   IMG.INDICE_IMG,   IMG.SEQ_IMG,   IMG.CHAVE_KVR_IMG AS CHAVE FROM   FT_IMAGENS IMG WHERE   "
        "IMG.FORM_IMG = ");
    static const QString chave = QStringLiteral("  AND IMG.CHAVE_KVR_IMG = ");
    static const QString atualiza = QStringLiteral("UPDATE   FT_IMAGENS SET   INDICE_IMG = ");
    // Aggregate initialisation is positional, so each brace list must follow the member order of
    // its struct in the header, or pieces land in the wrong clause.
    static const ComandosAjusteIndices comandos(
        PecasMovimento{
            consulta,
            chave,
            QStringLiteral("  AND IMG.INDICE_IMG <> "),
            atualiza,
            QStringLiteral("  SEQ_IMG = "),
            QStringLiteral("  INDICE_IMG = "),
            QStringLiteral("  AND SEQ_IMG = "),
        },
        PecasVinculo{
            consulta,
            chave,
            atualiza,
            QStringLiteral("  AND IMG.CHAVE_KVR_IMG <> "),
            QStringLiteral("  AND IMG.INDICE_IMG = "),
            QStringLiteral("  CHAVE_KVR_IMG = "),
            QStringLiteral("  AND FORM_IMG = "),
            QStringLiteral("UPDATE   LI_MOBIL MBL SET   MBL.INDICE_IMG_MBL = "),
            QStringLiteral("  AND MBL.INDICE_IMG_MBL") + QStringLiteral(" = "),
            QStringLiteral("UPDATE   IP_CAD_IPTU IPT SET   IPT.INDICE_IMG_IPT = NULL WHERE   "
                           "IPT.COD_EMP_IPT||'|'||IPT.COD_IPT = "),
            QStringLiteral("  AND IPT.INDICE_IMG_IPT = "),
            QStringLiteral("UPDATE   IP_CAD_IPTU IPT SET   IPT.INDICE_IMG_IPT = "),
        });
    return comandos;
}

const ComandosAjusteIndices& ComandosAjusteIndices::documentos() {
    // Unlike imagens(), the two families repeat their select, key and update pieces, because their
    // aliases differ in case.
    static const ComandosAjusteIndices comandos(
        PecasMovimento{
            QStringLiteral("SELECT   doc.INDICE_doc,   doc.SEQ_doc,   doc.CHAVE_KVR_doc AS CHAVE FROM   "
                           "FT_DOCUMENTOS doc WHERE   doc.FORM_doc = "),
            QStringLiteral("  AND doc.CHAVE_KVR_doc = "),
            QStringLiteral("  AND doc.INDICE_doc <> "),
            QStringLiteral("UPDATE   FT_DOCUMENTOS SET   INDICE_doc = "),
            QStringLiteral("  SEQ_doc = "),
            QStringLiteral("  INDICE_doc = "),
            QStringLiteral("  AND SEQ_doc = "),
        },
        PecasVinculo{
            QStringLiteral("SELECT   DOC.INDICE_DOC,   DOC.SEQ_DOC,   DOC.CHAVE_KVR_DOC AS CHAVE FROM   "
                           "FT_DOCUMENTOS DOC WHERE   DOC.FORM_DOC = "),
            QStringLiteral("  AND DOC.CHAVE_KVR_DOC = "),
            QStringLiteral("UPDATE   FT_DOCUMENTOS SET   INDICE_DOC = "),
            QStringLiteral("  AND DOC.CHAVE_KVR_DOC <> "),
            QStringLiteral("  AND DOC.INDICE_DOC = "),
            QStringLiteral("  CHAVE_KVR_DOC = "),
            QStringLiteral("  AND FORM_DOC = "),
            QStringLiteral("UPDATE   LI_MOBIL MBL SET   MBL.INDICE_DOC_MBL = "),
            QStringLiteral("  AND MBL.INDICE_DOC_MBL") + QStringLiteral(" = "),
            QStringLiteral("UPDATE   IP_CAD_IPTU IPT SET   IPT.INDICE_DOC_IPT = NULL WHERE   "
                           "IPT.COD_EMP_IPT||'|'||IPT.COD_IPT = "),
            QStringLiteral("  AND IPT.INDICE_DOC_IPT = "),
            QStringLiteral("UPDATE   IP_CAD_IPTU IPT SET   IPT.INDICE_DOC_IPT = "),
        });
    return comandos;
}

// For example, nomeForm "F", chave "1|2" and indice 5 give the form's select, then "  AND
// IMG.CHAVE_KVR_IMG = " and the literal of "1|2", then "  AND IMG.INDICE_IMG <> " and the literal
// of 5.
QString ComandosAjusteIndices::linhasEmOutroIndice(const QString& nomeForm, const QString& chave,
                                                   qint64 indice) const {
    const PecasMovimento& p = m_movimento;
    return p.consulta + Q(nomeForm) + p.chave + Q(chave) + p.outroIndice + Q(indice);
}

// indiceLinha and sequenciaLinha are appended unquoted, exactly as given. For images, moveLinha(7,
// 3, "5", "1") yields "UPDATE   FT_IMAGENS SET   INDICE_IMG = 7,   SEQ_IMG = 3 WHERE   INDICE_IMG
// = 5  AND SEQ_IMG = 1".
QString ComandosAjusteIndices::moveLinha(qint64 indice, qint64 sequencia, const QString& indiceLinha,
                                         const QString& sequenciaLinha) const {
    const PecasMovimento& p = m_movimento;
    return p.atualiza + QString::number(indice) + kVirgula + p.sequencia + QString::number(sequencia) +
           kBranco + kOnde + p.indiceLinha + indiceLinha + p.sequenciaLinha + sequenciaLinha;
}

// Uses the "<>" key piece and the "=" index piece, so the result is the opposite filter to
// linhasEmOutroIndice.
QString ComandosAjusteIndices::outrosRegistrosNoIndice(const QString& nomeForm, const QString& chave,
                                                       qint64 indice) const {
    const PecasVinculo& p = m_vinculo;
    return p.consulta + Q(nomeForm) + p.outraChave + Q(chave) + p.mesmoIndice + Q(indice);
}

// Only the new index is bare. The key and form are literals, and no index condition is added, so
// every row of that key and form is matched.
QString ComandosAjusteIndices::moveRegistro(qint64 novoIndice, const QString& chave,
                                            const QString& nomeForm) const {
    const PecasVinculo& p = m_vinculo;
    return p.atualiza + QString::number(novoIndice) + kBranco + kOnde + p.chaveArquivo + Q(chave) +
           p.formArquivo + Q(nomeForm);
}

// The WHERE clause joins the company key with the old index, so the update matches nothing once
// the record points elsewhere.
QString ComandosAjusteIndices::apontaEmpresa(qint64 novoIndice, const QString& chave, qint64 indice) const {
    const PecasVinculo& p = m_vinculo;
    return p.apontaEmpresa + QString::number(novoIndice) + kBranco + kOnde + kChaveEmpresa + Q(chave) +
           p.indiceEmpresa + Q(indice);
}

// No index condition is added, so the result lists the record's rows under any index.
QString ComandosAjusteIndices::linhasDoRegistro(const QString& nomeForm, const QString& chave) const {
    const PecasVinculo& p = m_vinculo;
    return p.consulta + Q(nomeForm) + p.chave + Q(chave);
}

// The piece already holds the SET … NULL and the start of the key comparison, so only the key and
// the index literal follow.
QString ComandosAjusteIndices::limpaImovel(const QString& chave, qint64 indice) const {
    const PecasVinculo& p = m_vinculo;
    return p.limpaImovel + Q(chave) + p.indiceImovel + Q(indice);
}

// The found index arrives as text and is quoted, whereas apontaEmpresa's new index is a bare
// number.
QString ComandosAjusteIndices::apontaImovel(const QString& indiceAchado, const QString& chave,
                                            qint64 indice) const {
    const PecasVinculo& p = m_vinculo;
    // The quoted index runs into WHERE without a blank; the closing quote
    // ends the literal, so the server still reads two words.
    return p.apontaImovel + Q(indiceAchado) + kOnde + kChaveImovel + Q(chave) + p.indiceImovel + Q(indice);
}
