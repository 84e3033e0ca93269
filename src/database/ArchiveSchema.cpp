/*
 * Produces the statements that build the archive database, one function per group of objects.
 * Domains come first, since every table column is declared with one of them. Each attachment table
 * gets a primary key on its index and sequence, a sequence generator, a before-insert trigger that
 * draws an index from it when none is given, and a procedure that returns the next value. The
 * functions that add columns and indices alter those two tables, so they run only after the tables
 * exist.
 */
#include "ArchiveSchema.h"

namespace ArchiveSchema {

QString createRole() {
    return QStringLiteral("CREATE ROLE SYSDBA");
}

const std::vector<Domain>& domains() {
    // The static lambda builds the list once, on the first call; C++ makes that initialisation
    // thread-safe, and every later call returns the same vector.
    static const std::vector<Domain> list = [] {
        std::vector<Domain> out;
        for (int width : {1, 6, 15, 25, 30, 50, 70, 150, 255, 256}) {
            // Each width gives a name and a VARCHAR of that length: 255 yields VC255, VARCHAR(255)
            // in WIN1252 with the WIN_PTBR collation, the type of the key and path columns.
            const QString name = QStringLiteral("VC%1").arg(width);
            out.push_back({name, QStringLiteral(
                                     "CREATE DOMAIN %1 AS VARCHAR(%2) CHARACTER SET WIN1252 COLLATE WIN_PTBR")
                                     .arg(name)
                                     .arg(width)});
        }
        // These six follow the ten VC domains, giving sixteen in all, in the order the vector
        // keeps.
        out.push_back({QStringLiteral("INTER"), QStringLiteral("CREATE DOMAIN INTER AS INTEGER")});
        out.push_back({QStringLiteral("DATAHORA"), QStringLiteral("CREATE DOMAIN DATAHORA AS TIMESTAMP")});
        out.push_back({QStringLiteral("DATA"), QStringLiteral("CREATE DOMAIN DATA AS DATE")});
        out.push_back({QStringLiteral("FOTO"),
                       QStringLiteral("CREATE DOMAIN FOTO AS BLOB SUB_TYPE 0 SEGMENT SIZE 4096")});
        // SUB_TYPE 0 is a binary blob, the type of the column that holds the attachment bytes.
        out.push_back({QStringLiteral("DOCS"),
                       QStringLiteral("CREATE DOMAIN DOCS AS BLOB SUB_TYPE 0 SEGMENT SIZE 4096")});
        out.push_back({QStringLiteral("MEMO80"),
                       QStringLiteral(
                           "CREATE DOMAIN MEMO80 AS BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET WIN1252")});
        return out;
    }();
    return list;
}

QStringList imagesTable() {
    // The order matters: the key needs the table, and the trigger and procedure need the sequence
    // they call.
    return {
        QStringLiteral("CREATE TABLE FT_IMAGENS ( "
                       "INDICE_IMG INTER NOT NULL, "
                       "SEQ_IMG INTER NOT NULL, "
                       "CHAVE_KVR_IMG VC255 NOT NULL COLLATE WIN_PTBR, "
                       "MODULO_IMG VC30 COLLATE WIN_PTBR, "
                       "FORM_IMG VC150 COLLATE WIN_PTBR, "
                       "DESCRFORM_IMG VC255 COLLATE WIN_PTBR, "
                       "DESCRICAO_IMG VC150 COLLATE WIN_PTBR, "
                       "OBSERV_IMG MEMO80, "
                       "IMAGEM_IMG DOCS, "
                       "NOME_ARQ_IMG VC150 COLLATE WIN_PTBR, "
                       "EXTENSAO_IMG VC6 COLLATE WIN_PTBR, "
                       "CAMINHO_IMG VC255 COLLATE WIN_PTBR, "
                       "EXCLUIDO_IMG VC1 COLLATE WIN_PTBR, "
                       "LOGIN_INC_IMG VC30 COLLATE WIN_PTBR, "
                       "DTA_INC_IMG DATAHORA, "
                       "LOGIN_ALT_IMG VC30 COLLATE WIN_PTBR, "
                       "DTA_ALT_IMG DATAHORA)"),
        QStringLiteral(
            "ALTER TABLE FT_IMAGENS ADD CONSTRAINT PK_FT_IMAGENS PRIMARY KEY (INDICE_IMG, SEQ_IMG) "),
        QStringLiteral("CREATE SEQUENCE GEN_FT_IMAGENS_ID "),
        QStringLiteral(
            "create trigger FT_IMAGENS_BI for FT_IMAGENS active before insert position 0 as begin   "
            "if ((new.INDICE_IMG is null) or (new.INDICE_IMG = 0)) then     "
            "new.INDICE_IMG = gen_id(GEN_FT_IMAGENS_ID,1); end; "),
        QStringLiteral("create procedure SP_GEN_FT_IMAGENS_ID returns (ID integer) as begin   "
                       "ID = gen_id(GEN_FT_IMAGENS_ID, 1);   suspend; end; "),
    };
}

QStringList documentsTable() {
    // The same shape as the images table, but with the integer TIPODOC_DOC and the DOCUMENTO_DOC
    // blob where images have DESCRICAO_IMG and IMAGEM_IMG.
    return {
        QStringLiteral("CREATE TABLE FT_DOCUMENTOS ( "
                       "INDICE_DOC INTER NOT NULL, "
                       "SEQ_DOC INTER NOT NULL, "
                       "CHAVE_KVR_DOC VC255 NOT NULL COLLATE WIN_PTBR, "
                       "MODULO_DOC VC30 COLLATE WIN_PTBR, "
                       "FORM_DOC VC150 COLLATE WIN_PTBR, "
                       "DESCRFORM_DOC VC255 COLLATE WIN_PTBR, "
                       "TIPODOC_DOC INTER, "
                       "OBSERV_DOC MEMO80, "
                       "DOCUMENTO_DOC DOCS, "
                       "NOME_ARQ_DOC VC150 COLLATE WIN_PTBR, "
                       "EXTENSAO_DOC VC6 COLLATE WIN_PTBR, "
                       "CAMINHO_DOC VC255 COLLATE WIN_PTBR, "
                       "EXCLUIDO_DOC VC1 COLLATE WIN_PTBR, "
                       "LOGIN_INC_DOC VC30 COLLATE WIN_PTBR, "
                       "DTA_INC_DOC DATAHORA, "
                       "LOGIN_ALT_DOC VC30 COLLATE WIN_PTBR, "
                       "DTA_ALT_DOC DATAHORA)"),
        QStringLiteral(
            "ALTER TABLE FT_DOCUMENTOS ADD CONSTRAINT PK_FT_DOCUMENTOS PRIMARY KEY (INDICE_DOC, SEQ_DOC) "),
        QStringLiteral("CREATE SEQUENCE GEN_FT_DOCUMENTOS_ID "),
        QStringLiteral(
            "create trigger FT_DOCUMENTOS_BI for FT_DOCUMENTOS active before insert position 0 as begin   "
            "if ((new.INDICE_DOC is null) or (new.INDICE_DOC = 0)) then     "
            "new.INDICE_DOC = gen_id(GEN_FT_DOCUMENTOS_ID,1); end; "),
        QStringLiteral("create procedure SP_GEN_FT_DOCUMENTOS_ID returns (ID integer) as begin   "
                       "ID = gen_id(GEN_FT_DOCUMENTOS_ID, 1);   suspend; end; "),
    };
}

QString documentCourtColumns() {
    // All court columns come in one ALTER; ENVIA_DOC defaults to 'N', so rows inserted without a
    // value read as not to be sent.
    return QStringLiteral(
        "ALTER TABLE FT_DOCUMENTOS ADD ENVIA_DOC           VC1 DEFAULT 'N', ADD ENVIADO_DOC         "
        "INTER, ADD LOGIN_ENVIO_DOC     VC30, ADD DTA_ENVIO_DOC       DATA, ADD SITUACAO_DOC        "
        "VC30, ADD DETSITUACAO_DOC     VC256, ADD COD_CNTPET_DOC      VC25, ADD PROTOCOLO_TJSP_DOC  "
        "VC50; ");
}

QString imageCourtColumns() {
    // Images also get TIPODOC_IMG here, which documents have had since their table was created, so
    // both tables end with the same court columns.
    return QStringLiteral(
        "ALTER TABLE FT_IMAGENS ADD TIPODOC_IMG         INTER, ADD ENVIA_IMG           VC1 DEFAULT "
        "'N', ADD ENVIADO_IMG         INTER, ADD LOGIN_ENVIO_IMG     VC30, ADD DTA_ENVIO_IMG       "
        "DATA, ADD SITUACAO_IMG        VC30, ADD DETSITUACAO_IMG     VC256, ADD COD_CNTPET_IMG      "
        "VC25, ADD PROTOCOLO_TJSP_IMG  VC50; ");
}

QStringList companyTable() {
    return {
        QStringLiteral(
            "CREATE TABLE FT_CAD_EMPRESA (   COD_EMP                  INTER NOT NULL,   CNPJ_EMP        "
            "         VC30 NOT NULL,   NOME_EMP                 VC70  ) "),
        QStringLiteral("ALTER TABLE FT_CAD_EMPRESA ADD CONSTRAINT PK_FT_CAD_EMPRESA PRIMARY KEY (COD_EMP) "),
    };
}

QString documentCompressedColumn() {
    // A one-character flag per row, each a statement of its own that runs apart from the court
    // columns.
    return QStringLiteral("ALTER TABLE FT_DOCUMENTOS ADD COMPACTA_DOC VC1; ");
}
QString imageCompressedColumn() {
    return QStringLiteral("ALTER TABLE FT_IMAGENS ADD COMPACTA_IMG VC1; ");
}

Index imageLookupIndex() {
    // The name is returned with the statement so that a caller can look the index up by name; the
    // key column comes first, so a filter on the key alone can also use it.
    return {QStringLiteral("IX_FT_IMAGENS_CHAVE_FORM"),
            QStringLiteral("CREATE INDEX IX_FT_IMAGENS_CHAVE_FORM ON FT_IMAGENS (CHAVE_KVR_IMG, FORM_IMG)")};
}
Index documentLookupIndex() {
    // The same two columns, in the same order, as the images index.
    return {QStringLiteral("IX_FT_DOCUMENTOS_CHAVE_FORM"),
            QStringLiteral(
                "CREATE INDEX IX_FT_DOCUMENTOS_CHAVE_FORM ON FT_DOCUMENTOS (CHAVE_KVR_DOC, FORM_DOC)")};
}

} // namespace ArchiveSchema
