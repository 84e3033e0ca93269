#pragma once

#include <QString>
#include <QtGlobal>

// The queries and statements of the index adjustment, built from fixed
// pieces. Each kind of attachment has two families of pieces: those of the
// step that moves rows under the registered index, and those of the steps
// that give a record an index of its own or correct a registered one. The
// documents' moving family differs from the other only in the case of its
// alias, and the stored rows are read by name without regard to case.
//
// Text values (form names, key texts, indices compared with a register)
// are written as quoted literals; index and sequence numbers that come from
// the archive go in bare.
class ComandosAjusteIndices {
public:
    // The pieces of the moving step.
    struct PecasMovimento {
        QString consulta;       // the rows of a form: "SELECT ... WHERE ... FORM = "
        QString chave;          // "  AND ... CHAVE_KVR = "
        QString outroIndice;    // "  AND ... INDICE <> "
        QString atualiza;       // "UPDATE ... SET   INDICE = "
        QString sequencia;      // "  SEQ = "
        QString indiceLinha;    // "  INDICE = "
        QString sequenciaLinha; // "  AND SEQ = "
    };
    // The pieces of the steps that link records and indices.
    struct PecasVinculo {
        QString consulta;
        QString chave;
        QString atualiza;
        QString outraChave;    // "  AND ... CHAVE_KVR <> "
        QString mesmoIndice;   // "  AND ... INDICE = "
        QString chaveArquivo;  // "  CHAVE_KVR = " of the archive's UPDATE
        QString formArquivo;   // "  AND FORM = " of the archive's UPDATE
        QString apontaEmpresa; // "UPDATE   LI_MOBIL MBL SET   MBL.INDICE_..._MBL = "
        QString indiceEmpresa; // "  AND MBL.INDICE_..._MBL = "
        QString limpaImovel;   // "UPDATE   IP_CAD_IPTU IPT SET ... = NULL WHERE ... = "
        QString indiceImovel;  // "  AND IPT.INDICE_..._IPT = "
        QString apontaImovel;  // "UPDATE   IP_CAD_IPTU IPT SET   IPT.INDICE_..._IPT = "
    };

    static const ComandosAjusteIndices& imagens();
    static const ComandosAjusteIndices& documentos();

    // Step A1/A3: the record's rows under any index but its own.
    QString linhasEmOutroIndice(const QString& nomeForm, const QString& chave, qint64 indice) const;
    // Step A1/A3: one row moved under the record's index with a new sequence.
    QString moveLinha(qint64 indice, qint64 sequencia, const QString& indiceLinha,
                      const QString& sequenciaLinha) const;

    // Step A2/A4: rows of other records of the form under the record's index.
    QString outrosRegistrosNoIndice(const QString& nomeForm, const QString& chave, qint64 indice) const;
    // Step A2/A4: every row of the record moved under a new index.
    QString moveRegistro(qint64 novoIndice, const QString& chave, const QString& nomeForm) const;
    // Step A2/A4: the business record pointed at its new index, while it
    // still holds the old one.
    QString apontaEmpresa(qint64 novoIndice, const QString& chave, qint64 indice) const;

    // Step B: every row of the record.
    QString linhasDoRegistro(const QString& nomeForm, const QString& chave) const;
    // Step B: the real-estate record's index cleared, while it holds `indice`.
    QString limpaImovel(const QString& chave, qint64 indice) const;
    // Step B: the real-estate record's index set to where its rows are.
    QString apontaImovel(const QString& indiceAchado, const QString& chave, qint64 indice) const;

private:
    ComandosAjusteIndices(PecasMovimento movimento, PecasVinculo vinculo);

    PecasMovimento m_movimento;
    PecasVinculo m_vinculo;
};
