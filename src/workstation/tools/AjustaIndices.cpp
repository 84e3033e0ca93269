/*
 * Re-links archive rows to the indices that process, real-estate and business records register.
 * executa runs ajustaRegistros for each ticked register. For every record with a nonzero image or
 * document index, moveParaIndice gathers rows that sit under other indices into the registered
 * one. For business records, daIndiceProprio then gives a record that shares its index with
 * another record a new index. For real estate, corrigeImoveis runs last and points each record at
 * the index its rows are actually under. One TArquivos hands out sequences and indices for the
 * whole run, and m_contador counts every moved row and every new index.
 */
#include "AjustaIndices.h"

#include "ComandosAjusteIndices.h"

#include "archive/UClasse_Arquivos.h"
#include "database/UDM.h"
#include "database/UDMArquivos.h"

namespace {

// The three record queries give the same four columns: NomeForm as a constant, CHAVE as the key
// fields joined by "|", and IMG and DOC with null turned into 0, so 0 means "no index". Records
// with neither index set are left out.
const QString kProcessos = QStringLiteral(
    "SELECT   'FCadAJProcessos' NomeForm,   FDT.COD_EMP_FDT||'|'||FDT.COD_PRO_FDT||'|'||FDT.ANO_PRO_FDT AS "
    "CHAVE,   Coalesce(FDT.INDICE_IMG_FDT, 0) as IMG,   Coalesce(FDT.INDICE_DOC_FDT, 0) as DOC FROM   "
    "FI_DVAT_PROCESSO FDT WHERE   (FDT.INDICE_IMG_FDT IS not NULL   or FDT.INDICE_DOC_FDT IS not NULL) ");
const QString kImoveis = QStringLiteral(
    "SELECT   'FCadImoveis' NomeForm,   IPT.COD_EMP_IPT||'|'||IPT.COD_IPT AS CHAVE,   "
    "Coalesce(IPT.INDICE_IMG_IPT, 0) as IMG,   Coalesce(IPT.INDICE_DOC_IPT, 0) as DOC FROM   IP_CAD_IPTU IPT "
    "WHERE   (IPT.INDICE_IMG_IPT IS not NULL   or IPT.INDICE_DOC_IPT IS not NULL) ");
const QString kEmpresas = QStringLiteral(
    "SELECT   'FCadEmpre' NomeForm,   MBL.COD_EMP_MBL||'|'||MBL.COD_MBL AS CHAVE,   "
    "Coalesce(MBL.INDICE_IMG_MBL, 0) as IMG,   Coalesce(MBL.INDICE_DOC_MBL, 0) as DOC FROM   LI_MOBIL MBL "
    "WHERE   (MBL.INDICE_IMG_MBL IS not NULL   or MBL.INDICE_DOC_MBL IS not NULL) ");

// The form name and the key are passed together to every archive command to pick out one record's
// rows.
QString nomeForm(const platform::fb::Row& registro) {
    return registro[QStringLiteral("NomeForm")].toString();
}
QString chave(const platform::fb::Row& registro) {
    return registro[QStringLiteral("CHAVE")].toString();
}

} // namespace

// One attachment kind: its commands, the columns to read, and the TArquivos members that give the
// next sequence within an index and the next free index. These are called through member pointers,
// so a single code path serves both images and documents.
struct TipoAnexoAjuste {
    const ComandosAjusteIndices& comandos;
    QString indiceRegistro; // the record query's column: IMG or DOC
    QString indice;         // the archive's index and sequence columns
    QString sequencia;
    int (TArquivos::*proximaSequencia)(int);
    int (TArquivos::*proximoIndice)();

    // Reads IMG or DOC; the queries coalesce nulls, so a record without this kind's index gives 0.
    qint64 indiceDe(const platform::fb::Row& registro) const { return registro[indiceRegistro].toInt64(); }
};

namespace {

// kImagens and kDocumentos are the only kinds; ajustaRegistros tries images first, then documents.
const TipoAnexoAjuste kImagens{ComandosAjusteIndices::imagens(),    QStringLiteral("IMG"),
                               QStringLiteral("INDICE_IMG"),        QStringLiteral("SEQ_IMG"),
                               &TArquivos::PegaProximaSequenciaIMG, &TArquivos::PegaProximaIndiceIMG};
const TipoAnexoAjuste kDocumentos{ComandosAjusteIndices::documentos(), QStringLiteral("DOC"),
                                  QStringLiteral("INDICE_DOC"),        QStringLiteral("SEQ_DOC"),
                                  &TArquivos::PegaProximaSequenciaDOC, &TArquivos::PegaProximaIndiceDOC};

} // namespace

AjustaIndices::AjustaIndices(Tdm& modulo, TDMArq& moduloArq, const OperatorContext& contexto)
    : m_dm(modulo), m_dmArq(moduloArq), m_contexto(contexto) {}

int AjustaIndices::executa(const Cadastros& marcados) {
    // Reset so that a second run reports only its own adjustments.
    m_contador = 0;
    // A single store serves every register of this run for next sequences and indices.
    TArquivos arquivos(m_dm, m_dmArq, m_contexto);
    if (marcados.processos) {
        ajustaRegistros({kProcessos, false}, arquivos);
    }
    if (marcados.imobiliario) {
        ajustaRegistros({kImoveis, false}, arquivos);
    }
    if (marcados.mobiliario) {
        // Only the business register passes true, so only its records may be given an index of
        // their own.
        ajustaRegistros({kEmpresas, true}, arquivos);
    }
    // Runs after every register's moves above, so it looks at the rows where they ended up.
    if (marcados.imobiliario) {
        corrigeImoveis();
    }
    // Shows the total: for example, five moved rows plus one new index read "6 Registros Ajustado!
    // ".
    m_dm.msg.inform(platform::DialogKind::SimpleMessageBox, QStringLiteral("CargaAnexos"),
                    QString::number(m_contador) + QStringLiteral(" Registros Ajustado! "),
                    platform::DialogIcon::None);
    return m_contador;
}

void AjustaIndices::ajustaRegistros(const Cadastro& cadastro, TArquivos& arquivos) {
    const auto registros = m_dm.Conexao.select(cadastro.consulta);
    for (const auto& registro : registros) {
        // Checked before each record; records handled before a stop stay adjusted.
        paraSePedido(m_interrupcao);
        for (const TipoAnexoAjuste* tipo : {&kImagens, &kDocumentos}) {
            // A kind whose index is 0 is skipped: with IMG 0 and DOC 17, only the documents are
            // handled.
            if (tipo->indiceDe(registro) == 0) {
                continue;
            }
            moveParaIndice(*tipo, registro, arquivos);
            if (cadastro.indiceProprio) {
                daIndiceProprio(*tipo, registro, arquivos);
            }
        }
    }
}

// The record's rows under other indices join its registered index, each
// after the last sequence already there.
void AjustaIndices::moveParaIndice(const TipoAnexoAjuste& tipo, const platform::fb::Row& registro,
                                   TArquivos& arquivos) {
    const qint64 indice = tipo.indiceDe(registro);
    const auto linhas =
        m_dmArq.ConARQ.select(tipo.comandos.linhasEmOutroIndice(nomeForm(registro), chave(registro), indice));
    for (const auto& linha : linhas) {
        // Each moved row gets the next sequence asked for the registered index, so rows never
        // collide there. The index is narrowed to int because the member takes int.
        const int sequencia = (arquivos.*tipo.proximaSequencia)(static_cast<int>(indice));
        // The row is found by its current index and sequence, read as text from the archive row.
        m_dmArq.ExecSQLArq(tipo.comandos.moveLinha(indice, sequencia, linha[tipo.indice].toString(),
                                                   linha[tipo.sequencia].toString()));
        ++m_contador;
    }
}

// A business record whose index also holds another record's rows takes
// its rows to a new index of its own.
void AjustaIndices::daIndiceProprio(const TipoAnexoAjuste& tipo, const platform::fb::Row& registro,
                                    TArquivos& arquivos) {
    const qint64 indice = tipo.indiceDe(registro);
    const auto outros = m_dmArq.ConARQ.select(
        tipo.comandos.outrosRegistrosNoIndice(nomeForm(registro), chave(registro), indice));
    // No other record uses this index, so nothing changes and nothing is counted.
    if (outros.isEmpty()) {
        return;
    }
    // The archive rows move to the new index first; then the main database record is pointed from
    // the old index to the new one. Each record given its own index counts as one adjustment,
    // however many rows move.
    const qint64 novo = (arquivos.*tipo.proximoIndice)();
    m_dmArq.ExecSQLArq(tipo.comandos.moveRegistro(novo, chave(registro), nomeForm(registro)));
    m_dm.ExecSQLPrin(tipo.comandos.apontaEmpresa(novo, chave(registro), indice));
    ++m_contador;
}

// A real-estate record's registered index must lead to its rows: cleared
// when it has none, moved to where they are. Only the image index is looked
// at when the record has one.
void AjustaIndices::corrigeImoveis() {
    const auto registros = m_dm.Conexao.select(kImoveis);
    for (const auto& registro : registros) {
        paraSePedido(m_interrupcao);
        // The image index wins when nonzero: IMG 12, DOC 30 checks images at 12; IMG 0, DOC 30
        // checks documents at 30.
        const TipoAnexoAjuste& tipo = kImagens.indiceDe(registro) != 0 ? kImagens : kDocumentos;
        const qint64 indice = tipo.indiceDe(registro);
        // Both indices can be stored as 0 rather than null; such a record passes the query but is
        // skipped here.
        if (indice == 0) {
            continue;
        }
        const auto linhas =
            m_dmArq.ConARQ.select(tipo.comandos.linhasDoRegistro(nomeForm(registro), chave(registro)));
        // A record with no rows of this kind has its registered index cleared.
        if (linhas.isEmpty()) {
            m_dm.ExecSQLPrinAviso(tipo.comandos.limpaImovel(chave(registro), indice));
            continue;
        }
        // Only the first row's index is used, compared as text: a record registered at 12 whose
        // rows sit under 40 is pointed to "40".
        const QString achado = linhas.first()[tipo.indice].toString();
        if (achado != QString::number(indice)) {
            m_dm.ExecSQLPrinAviso(tipo.comandos.apontaImovel(achado, chave(registro), indice));
        }
    }
}
