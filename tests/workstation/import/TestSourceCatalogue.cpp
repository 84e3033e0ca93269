/*
 * These tests run each SQL text built by fontesFixas and fontesFotos directly against a product
 * database with no archive database. They check the column contract, which rows each source
 * returns or leaves out, the key strings, the screen of each source, and how the temporary folder
 * enters the text. catalogo joins the two lists into the 20 sources in run order. executa appends
 * the same ORDER BY that the import uses. linha flattens the columns that identify a row into one
 * string, so expected and actual rows can be compared as sorted string lists. Fixtures seed
 * kAmostras, which puts a pending record and rows that must be left out in every source.
 * kEsperadas then lists the expected lines by source number, and kTelas gives each source's
 * screen.
 */
#include "workstation/import/SourceCatalogue.h"

#include "fixtures/ProductEnvironment.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <QDate>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

using namespace Qt::StringLiterals;
using fixtures::ProductEnvironment;

// Readable failures: gtest finds this through the argument's namespace.
namespace {

// The temporary folder passed to the catalogue. It shows up in CAMINHO_ANT of the rows built from
// stored pictures, for example C:\TEMP\IMAGEM_IMG.jpg.
const QString kTemp = uR"(C:\TEMP\)"_s;
// What the import appends to every source.
const QString kOrdem = u" order by 1,2,3,4 "_s;

// Fixed sources come first and photo sources after them. The tests index this list by run order,
// with position 15 (IP_CAD_IPTU) matching fontesFotos(...).at(0).
QList<Fonte> catalogo(const QString& vDirTemp) {
    return fontesFixas(vDirTemp) + fontesFotos(vDirTemp);
}

// Removes trailing spaces only, so "a b  " becomes "a b" and "   " becomes an empty string.
QString semBrancosFinais(QString texto) {
    while (texto.endsWith(u' ')) {
        texto.chop(1);
    }
    return texto;
}

// A union of string constants of different lengths comes back as a padded
// CHAR; the padding is the server's, not part of the value.
QString texto(const platform::fb::Value& valor) {
    // A NULL becomes the word NULL, so a missing value and an empty string give different lines.
    return valor.isNull() ? u"NULL"_s : semBrancosFinais(valor.toString());
}

// The columns that tell one attachment row from another, in one line.
QString linha(const platform::fb::Row& row) {
    // Eleven columns in a fixed order, joined by " ; ". TABELA_PAI and the three screen columns
    // are left out because they are checked on their own, row by row.
    QStringList campos;
    for (const char* nome :
         {"REGISTRO_PAI", "REGISTRO_FILHO", "TABELA_FILHO", "CHAVE_FILHO", "CHAVE_PAI", "DESCRICAO_IMG",
          "TIPO_DOC", "OBSERVACAO", "NOME_ARQ", "CAMINHO_ANT", "IMG_DOC"}) {
        campos.append(texto(row.value(QLatin1StringView(nome))));
    }
    return campos.join(u" ; "_s);
}

// Every source is run with kOrdem appended, as the import does, so the text must still parse with
// that suffix.
platform::fb::RowSet executa(ProductEnvironment& env, const Fonte& fonte) {
    return env.main().select(fonte.sql + kOrdem);
}

// Turns off the archive database, because these tests only read the main database.
ProductEnvironment::Options semArquivo() {
    ProductEnvironment::Options options;
    options.archiveDatabase = false;
    return options;
}

// The trace names the statement that failed. A failing statement ends the helper, and the inserts
// after it are skipped.
void insere(ProductEnvironment& env, const QStringList& comandos) {
    for (const QString& sql : comandos) {
        SCOPED_TRACE(sql.toStdString());
        ASSERT_NO_THROW(env.main().execute(sql));
    }
}

// The 20 source titles, in the order the import processes them.
const QStringList kTitulos{
    u"AG_CADSS"_s,    u"LI_MOBIL"_s,          u"AG_AGUA"_s,          u"CM_OBITOS"_s,
    u"ES_ALUNO"_s,    u"FI_DVAT_CERTIDAO"_s,  u"GR_CONTRIBUINTES"_s, u"GR_NOTPOSTURA"_s,
    u"GR_OBRAS"_s,    u"FI_DVAT_PROCESSO"_s,  u"RR_CAD_RURAL"_s,     u"GR_CONTROLEDOCUPROCESSO"_s,
    u"ES_VEICULOS"_s, u"AG_CADOS_LEITURAS"_s, u"AG_LEITURAS"_s,      u"IP_CAD_IPTU"_s,
    u"AG_CADOS"_s,    u"OU_INFRACAO"_s,       u"CM_TERRENOS"_s,      u"OU_DIVERSO"_s,
};

// The 15 columns every source returns, by alias and in this order. Two sources add columns to it.
const QStringList kContrato{
    u"REGISTRO_PAI"_s, u"REGISTRO_FILHO"_s, u"TABELA_FILHO"_s, u"CHAVE_FILHO"_s, u"TABELA_PAI"_s,
    u"CHAVE_PAI"_s,    u"MODULO"_s,         u"NOME_FORM"_s,    u"DESCR_FORM"_s,  u"DESCRICAO_IMG"_s,
    u"TIPO_DOC"_s,     u"OBSERVACAO"_s,     u"NOME_ARQ"_s,     u"CAMINHO_ANT"_s, u"IMG_DOC"_s,
};

} // namespace

// Prepares each source's text inside a read-only transaction and compares the column aliases with
// the contract. It then runs the query on a database that holds only company rows.
TEST(SourceCatalogue, EveryTextIsAcceptedAndReturnsTheColumnContractInOrder) {
    ProductEnvironment env(semArquivo());
    const QList<Fonte> fontes = catalogo(kTemp);

    QStringList titulos;
    for (const Fonte& fonte : fontes) {
        titulos.append(fonte.titulo);
    }
    EXPECT_EQ(titulos, kTitulos);

    // The process source keeps the contract and appends nine court columns after it.
    QStringList processo = kContrato;
    processo += {u"ENVIA_JUR"_s,      u"ENVIADO_JUR"_s,        u"LOGIN_ENVIO_JUR"_s,
                 u"DTA_ENVIO_JUR"_s,  u"SITUACAO_JUR"_s,       u"DETSITUACAO_JUR"_s,
                 u"COD_CNTPET_JUR"_s, u"PROTOCOLO_TJSP_JUR"_s, u"TIPODOC_JUR"_s};
    QStringList veiculo = kContrato;
    const QStringList extras{u"EMPRESA"_s,   u"REGISTRO1"_s, u"REGISTRO2"_s,
                             u"REGISTRO3"_s, u"REGISTRO4"_s, u"REGISTRO5"_s};
    // The vehicle source inserts six columns where MODULO stood. MODULO is at index 6, so EMPRESA
    // lands at 6 and REGISTRO5 at 11, which pushes MODULO to 12.
    for (qsizetype i = 0; i < extras.size(); ++i) {
        veiculo.insert(kContrato.indexOf(u"MODULO"_s) + i, extras.at(i));
    }

    for (const Fonte& fonte : fontes) {
        SCOPED_TRACE(fonte.titulo.toStdString());
        QStringList esperadas = kContrato;
        if (fonte.titulo == u"FI_DVAT_PROCESSO"_s) {
            esperadas = processo;
        } else if (fonte.titulo == u"ES_VEICULOS"_s) {
            esperadas = veiculo;
        }
        // A fresh transaction per source, rolled back at the end, so one source's query cannot
        // affect the next.
        platform::fb::Transaction tx(env.main(), platform::fb::Transaction::Access::ReadOnly);
        QStringList colunas;
        try {
            const platform::fb::Statement statement(tx, fonte.sql + kOrdem);
            for (const auto& coluna : statement.columns()) {
                colunas.append(coluna.alias);
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << fonte.sql.toStdString();
            continue;
        }
        EXPECT_EQ(colunas, esperadas);
        // The fixture holds company rows only: nothing to import anywhere.
        EXPECT_TRUE(tx.select(fonte.sql + kOrdem).isEmpty());
        tx.rollback();
    }
}

// Property 160 has a plan, two attachments and three usable photos. The fundos photo counts by its
// path alone, and the photo with a picture but an empty path is left out. Properties 159 and 161
// add 2 plans, 2 attachments and one photo, for 11 rows in all.
TEST(SourceCatalogue, PlanAttachmentsAndPhotosOfOnePropertyAreSixConsecutiveRows) {
    ProductEnvironment env(semArquivo());
    insere(env,
           {
               u"INSERT INTO IP_CAD_IPTU (COD_EMP_IPT, COD_IPT, PLANTA_IPT) VALUES (1, 159, 'p159.pdf')"_s,
               u"INSERT INTO IP_CAD_IPTU (COD_EMP_IPT, COD_IPT, PLANTA_IPT) VALUES (1, 160, 'planta.pdf')"_s,
               u"INSERT INTO IP_CAD_IPTU (COD_EMP_IPT, COD_IPT, PLANTA_IPT) VALUES (1, 161, 'p161.pdf')"_s,
               u"INSERT INTO IP_ANEXOS (COD_EMP_ANI, COD_IPT_ANI, COD_ANI, ARQUIVO_ANI) "
               "VALUES (1, 159, 1, 'a159.pdf')"_s,
               u"INSERT INTO IP_ANEXOS (COD_EMP_ANI, COD_IPT_ANI, COD_ANI, ARQUIVO_ANI) "
               "VALUES (1, 160, 1, 'escritura.pdf')"_s,
               u"INSERT INTO IP_ANEXOS (COD_EMP_ANI, COD_IPT_ANI, COD_ANI, ARQUIVO_ANI) "
               "VALUES (1, 160, 2, 'habitese.pdf')"_s,
               u"INSERT INTO IP_ANEXOS (COD_EMP_ANI, COD_IPT_ANI, COD_ANI, ARQUIVO_ANI) "
               "VALUES (1, 161, 1, 'a161.pdf')"_s,
               // Three photos count: two with their picture, one by its
               // path alone. The fourth has a picture but no path.
               uR"(INSERT INTO IP_CAD_FOTOS (COD_EMP_IPF, COD_IPT_IPF, FACHADA_IPF, CFACHADA_IPF,
                          FUNDOS_IPF, CFUNDOS_IPF, LDIRETIRO_IPF, CLDIRETIRO_IPF, LESQUERDO_IPF, CLESQUERDO_IPF)
                        VALUES (1, 160, 'JPEG-F', 'C:\FOTOS\fachada.jpg', NULL, 'C:\FOTOS\fundos.jpg',
                          'JPEG-D', 'C:\FOTOS\direito.jpg', 'JPEG-E', ''))"_s,
               uR"(INSERT INTO IP_CAD_FOTOS (COD_EMP_IPF, COD_IPT_IPF, CFACHADA_IPF)
                        VALUES (1, 161, 'C:\FOTOS\f161.jpg'))"_s,
           });

    // fontesFotos(...).at(0) is the IP_CAD_IPTU source.
    const auto rows = executa(env, fontesFotos(kTemp).at(0));
    ASSERT_EQ(rows.size(), 11);
    QList<qsizetype> posicoes;
    QStringList doImovel;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).value("REGISTRO_PAI").toString() == u"1|160"_s) {
            posicoes.append(i);
            doImovel.append(linha(rows.at(i)));
        }
    }
    ASSERT_EQ(posicoes.size(), 6);
    // Six positions spanning exactly 5 means no row of another property falls between them, so
    // ORDER BY 1,2,3,4 keeps a property's plan, attachments and photos together.
    EXPECT_EQ(posicoes.last() - posicoes.first(), 5) << "the property's rows are not consecutive";

    QStringList esperado{
        uR"(1|160 ; 1|160 ; IP_CAD_IPTU ; COD_EMP_IPT|COD_IPT ; COD_EMP_IPT|COD_IPT ; PLANTAS ; NULL ; NULL ; planta.pdf ; planta.pdf ; NULL)"_s,
        uR"(1|160 ; 1|160|1 ; IP_ANEXOS ; COD_EMP_ANI|COD_IPT_ANI|COD_ANI ; COD_EMP_IPT|COD_IPT ; ANEXOS ; NULL ; NULL ; escritura.pdf ; NULL ; NULL)"_s,
        uR"(1|160 ; 1|160|2 ; IP_ANEXOS ; COD_EMP_ANI|COD_IPT_ANI|COD_ANI ; COD_EMP_IPT|COD_IPT ; ANEXOS ; NULL ; NULL ; habitese.pdf ; NULL ; NULL)"_s,
        uR"(1|160 ; 1|160 ; IP_CAD_FOTOS ; COD_EMP_IPF|COD_IPT_IPF ; COD_EMP_IPT|COD_IPT ; FACHADA ; NULL ; NULL ; C:\FOTOS\fachada.jpg ; C:\FOTOS\fachada.jpg ; JPEG-F)"_s,
        uR"(1|160 ; 1|160 ; IP_CAD_FOTOS ; COD_EMP_IPF|COD_IPT_IPF ; COD_EMP_IPT|COD_IPT ; FUNDOS ; NULL ; NULL ; C:\FOTOS\fundos.jpg ; C:\FOTOS\fundos.jpg ; NULL)"_s,
        uR"(1|160 ; 1|160 ; IP_CAD_FOTOS ; COD_EMP_IPF|COD_IPT_IPF ; COD_EMP_IPT|COD_IPT ; LADO DIREITO ; NULL ; NULL ; C:\FOTOS\direito.jpg ; C:\FOTOS\direito.jpg ; JPEG-D)"_s,
    };
    // Only adjacency is asserted, not the order inside the property's group, so both lists are
    // sorted before comparison.
    std::sort(esperado.begin(), esperado.end());
    doImovel.sort();
    EXPECT_EQ(doImovel, esperado);
}

namespace {

// For every source a record with attachments still to import, beside rows
// that must stay out: already imported, resolved by a correction (999999),
// an empty or missing file name, an empty picture.
const QStringList kAmostras{
    u"INSERT INTO AG_CADSS (COD_EMP_CSS, COD_CSS, EXERC_CSS) VALUES (1, 10, 2024)"_s,
    uR"(INSERT INTO AG_ANEXOS_SS (COD_EMP_ANS, COD_SS_ANS, EXERC_SS_ANS, COD_ANS, COD_TIPO_ANS, OBS_ANS, ARQUIVO_ANS, CAMINHO_ANS)
        VALUES (1, 10, 2024, 1, 3, 'pedido', 'pedido.pdf', 'C:\OLD\pedido.pdf'))"_s,
    u"INSERT INTO AG_ANEXOS_SS (COD_EMP_ANS, COD_SS_ANS, EXERC_SS_ANS, COD_ANS, ARQUIVO_ANS, COD_IMP_ARQ) "
    "VALUES (1, 10, 2024, 2, 'antigo.pdf', 5)"_s,
    u"INSERT INTO AG_ANEXOS_SS (COD_EMP_ANS, COD_SS_ANS, EXERC_SS_ANS, COD_ANS, ARQUIVO_ANS, COD_IMP_ARQ) "
    "VALUES (1, 10, 2024, 3, 'resolvido.pdf', 999999)"_s,
    u"INSERT INTO AG_ANEXOS_SS (COD_EMP_ANS, COD_SS_ANS, EXERC_SS_ANS, COD_ANS, ARQUIVO_ANS) "
    "VALUES (1, 10, 2024, 4, '')"_s,
    u"INSERT INTO AG_ANEXOS_SS (COD_EMP_ANS, COD_SS_ANS, EXERC_SS_ANS, COD_ANS, ARQUIVO_ANS) "
    "VALUES (1, 10, 2024, 5, NULL)"_s,

    u"INSERT INTO LI_MOBIL (COD_EMP_MBL, COD_MBL) VALUES (1, 20)"_s,
    uR"(INSERT INTO LI_ANEXOS (COD_EMP_ANM, COD_MBL_ANM, COD_ANM, ARQUIVO_ANM, CAMINHO_ANM)
        VALUES (1, 20, 1, 'alvara.jpg', 'C:\OLD\alvara.jpg'))"_s,
    u"INSERT INTO LI_ANEXOS (COD_EMP_ANM, COD_MBL_ANM, COD_ANM, ARQUIVO_ANM, COD_IMP_ARQ) "
    "VALUES (1, 20, 2, 'x.pdf', 999999)"_s,

    u"INSERT INTO AG_AGUA (COD_EMP_CAG, INSTALACAO_CAG) VALUES (1, '07''A-1')"_s,
    u"INSERT INTO AG_ANEXOS_UC (COD_EMP_ANX, INSTALACAO_ANX, COD_ANX, ARQUIVO_ANX) "
    "VALUES (1, '07''A-1', 1, 'hidrometro.png')"_s,

    u"INSERT INTO CM_OBITOS (COD_EMP_OBI, COD_OBI) VALUES (1, 40)"_s,
    u"INSERT INTO CM_OBITOS_ANEXOS (COD_EMP_AOB, COD_OBI_AOB, COD_AOB, COD_TIPO_AOB, OBS_AOB, ARQUIVO_AOB) "
    "VALUES (1, 40, 1, 2, 'óbito registrado', 'certidao.tif')"_s,

    u"INSERT INTO ES_ALUNO (COD_EMP_ALU, COD_ALU) VALUES (1, 50)"_s,
    u"INSERT INTO ES_ALUNO_ANEXOS (COD_EMP_ENX, COD_ALU_ENX, COD_ENX, ARQUIVO_ENX) "
    "VALUES (1, 50, 1, 'matricula.docx')"_s,

    u"INSERT INTO FI_DVAT_CERTIDAO (COD_EMP_FDC, COD_FDC, ANO_FDC, SEQ_FDC) VALUES (1, 60, 2023, 1)"_s,
    u"INSERT INTO FI_DVAT_CERTIDAO_ANEXOS (COD_EMP_ANC, COD_FDC_ANC, ANO_FDC_ANC, SEQ_FDC_ANC, COD_ANC, "
    "ARQUIVO_ANC) VALUES (1, 60, 2023, 1, 1, 'cda.pdf')"_s,

    u"INSERT INTO GR_CONTRIBUINTES (COD_EMP_CNT, COD_CNT) VALUES (1, 70)"_s,
    u"INSERT INTO GR_ANEXOS (COD_EMP_ANG, COD_CNT_ANG, COD_ANG, ARQUIVO_ANG) VALUES (1, 70, 1, 'rg.jpg')"_s,

    u"INSERT INTO GR_NOTPOSTURA (COD_EMP_GNP, COD_GNP, EXERCICIO_GNP) VALUES (1, 80, 2024)"_s,
    u"INSERT INTO GR_NOTPANEXOS (COD_EMP_GNX, COD_NOT_GNX, EXERCICIO_GNX, COD_GNX, ARQUIVO_GNX) "
    "VALUES (1, 80, 2024, 1, 'notificacao.pdf')"_s,

    u"INSERT INTO GR_OBRAS (COD_EMP_OBR, COD_OBR, EXERCICIO_OBR) VALUES (1, 90, 2024)"_s,
    u"INSERT INTO GR_OBRAS_ANEXOS (COD_EMP_OAX, COD_OBR_OAX, EXERCICIO_OAX, COD_OAX, ARQUIVO_OAX) "
    "VALUES (1, 90, 2024, 1, 'planta.dwg')"_s,

    u"INSERT INTO FI_DVAT_PROCESSO (COD_EMP_FDT, COD_PRO_FDT, ANO_PRO_FDT) VALUES (1, 100, 2022)"_s,
    u"INSERT INTO JU_ANEXOS (COD_EMP_JNX, COD_PRO_JNX, ANO_PRO_JNX, COD_JNX, COD_TIPO_JNX, ARQUIVO_JNX, "
    "ENVIA_JNX, ENVIADO_JNX, LOGIN_ENVIO_JNX, DTA_ENVIO_JNX, SITUACAO_JNX, DETSITUACAO_JNX, COD_CNTPET_JXN, "
    "PROTOCOLO_TJSP_JXN) VALUES (1, 100, 2022, 1, 4, 'peticao.pdf', 'S', 1, 'MASTER', '2024-02-01', "
    "'ENVIADO', 'Protocolado', 'CNT-1', 'TJSP-123')"_s,

    u"INSERT INTO RR_CAD_RURAL (COD_EMP_RRR, COD_RRR) VALUES (1, 110)"_s,
    u"INSERT INTO RR_ANEXOS (COD_EMP_ANX, COD_RRR_ANX, COD_ANX, ARQUIVO_ANX) VALUES (1, 110, 1, 'ccir.pdf')"_s,
    uR"(INSERT INTO RR_CAD_FOTOS (COD_EMP_FOT, COD_RRR_FOT, COD_FOT, DESCRICAO_FOT, OBS_FOT, ARQUIVO_FOT, CAMINHO_FOT, IMAGEM_FOT)
        VALUES (1, 110, 1, 'SEDE', 'frente', 'sede.jpg', 'C:\FOTOS\sede.jpg', 'JPEG'))"_s,
    u"INSERT INTO RR_CAD_FOTOS (COD_EMP_FOT, COD_RRR_FOT, COD_FOT, ARQUIVO_FOT, IMAGEM_FOT) "
    "VALUES (1, 110, 2, 'vazia.jpg', '')"_s,
    u"INSERT INTO RR_CAD_FOTOS (COD_EMP_FOT, COD_RRR_FOT, COD_FOT, ARQUIVO_FOT, IMAGEM_FOT, COD_IMP_ARQ) "
    "VALUES (1, 110, 3, 'feita.jpg', 'JPEG', 12)"_s,

    uR"(INSERT INTO GR_CONTROLEDOCUPROCESSO (COD_EMP_CDP, COD_CDP, CAMINHOARQ_CDP)
        VALUES (1, 120, 'C:\DOCS\contrato social.pdf'))"_s,
    u"INSERT INTO GR_CONTROLEDOCUPROCESSO (COD_EMP_CDP, COD_CDP, CAMINHOARQ_CDP) VALUES (1, 121, '')"_s,
    u"INSERT INTO GR_CONTROLEDOCUPROCESSO (COD_EMP_CDP, COD_CDP, CAMINHOARQ_CDP, COD_IMP_ARQ) "
    "VALUES (1, 122, 'x.pdf', 999999)"_s,

    uR"(INSERT INTO ES_VEICULOS (COD_EMP_EVC, COD_EVC, CAMFOTO_EVC) VALUES (1, 130, 'C:\FOTOS\onibus.jpg'))"_s,

    u"INSERT INTO AG_CADOS_LEITURAS (COD_EMP_OSL, COD_SS_OSL, EXERC_SS_OSL, COD_TOS_OSL, COD_OS_OSL, "
    u"FOTO_OSL) "
    "VALUES (1, 10, 2024, 3, 140, 'leitura.jpg')"_s,

    u"INSERT INTO AG_LEITURAS (COD_EMP_ALT, INSTALACAO_ALT, EXERCICIO_ALT, REFER_ALT, DATAREFER_ALT, "
    u"FOTO_ALT) "
    "VALUES (1, '07''A-1', 2024, 1, '2024-01-31', 'relogio.jpg')"_s,
    u"INSERT INTO AG_LEITURAS_IMAGENS (COD_EMP_IMG, INSTALACAO_ALT_IMG, EXERCICIO_ALT_IMG, REFER_ALT_IMG, "
    "DATAREFER_ALT_IMG, IMAGEM_IMG) VALUES (1, '07''A-1', 2024, 1, '2024-01-31', 'JPEG-1')"_s,
    u"INSERT INTO AG_LEITURAS_IMAGENS (COD_EMP_IMG, INSTALACAO_ALT_IMG, EXERCICIO_ALT_IMG, REFER_ALT_IMG, "
    "DATAREFER_ALT_IMG, IMAGEM_IMG) VALUES (1, '07''A-1', 2024, 1, '2024-01-31', 'JPEG-2')"_s,
    u"INSERT INTO AG_LEITURAS_IMAGENS (COD_EMP_IMG, INSTALACAO_ALT_IMG, EXERCICIO_ALT_IMG, REFER_ALT_IMG, "
    "DATAREFER_ALT_IMG, IMAGEM_IMG) VALUES (1, '07''A-1', 2024, 1, '2024-01-31', '')"_s,

    u"INSERT INTO IP_CAD_IPTU (COD_EMP_IPT, COD_IPT, PLANTA_IPT) VALUES (1, 160, 'planta.pdf')"_s,
    uR"(INSERT INTO IP_ANEXOS (COD_EMP_ANI, COD_IPT_ANI, COD_ANI, COD_TIPO_ANI, OBS_ANI, ARQUIVO_ANI, CAMINHO_ANI)
        VALUES (1, 160, 1, 5, 'registro', 'escritura.pdf', 'C:\OLD\escritura.pdf'))"_s,
    u"INSERT INTO IP_ANEXOS (COD_EMP_ANI, COD_IPT_ANI, COD_ANI, ARQUIVO_ANI) VALUES (1, 160, 2, '')"_s,
    uR"(INSERT INTO IP_CAD_FOTOS (COD_EMP_IPF, COD_IPT_IPF, FACHADA_IPF, CFACHADA_IPF, FUNDOS_IPF, CLESQUERDO_IPF)
        VALUES (1, 160, 'JPEG', 'C:\FOTOS\fachada.jpg', 'JPEG-SEM-CAMINHO', 'C:\FOTOS\esquerdo.jpg'))"_s,

    u"INSERT INTO AG_CADOS (COD_EMP_COS, COD_SS_COS, EXERC_SS_COS, COD_TOS_COS, COD_COS) "
    "VALUES (1, 10, 2024, 3, 170)"_s,
    u"INSERT INTO AG_CADOS_FOTOS (COD_EMP_CO5, COD_CSS_CO5, EXERC_CSS_CO5, COD_TOS_CO5, COD_COS_CO5, "
    u"FOTO2_CO5, "
    "FOTO3_CO5, FOTO5_CO5) VALUES (1, 10, 2024, 3, 170, 'f2.jpg', '', 'f5.jpg')"_s,

    u"INSERT INTO OU_INFRACAO (COD_EMP_OIF, COD_OIF, CAMFOTO1_OIF, CAMFOTO3_OIF) "
    "VALUES (1, 180, 'a1.jpg', 'a3.jpg')"_s,
    u"INSERT INTO OU_INFRACAO (COD_EMP_OIF, COD_OIF, CAMFOTO2_OIF, COD_IMP_ARQ) "
    "VALUES (1, 181, 'b2.jpg', 999999)"_s,

    u"INSERT INTO CM_TERRENOS (COD_EMP_TCM, COD_TCM, COD_CMI_TCM, FOTO1_TCM, FOTO2_TCM, FOTO3_TCM) "
    "VALUES (1, 190, 2, 'JPEG-T1', '', 'JPEG-T3')"_s,

    u"INSERT INTO OU_DIVERSO (COD_EMP_ODV, COD_SEQ_ODV) VALUES (1, 200)"_s,
    u"INSERT INTO OU_REL_GUIAS_FOTOS (COD_EMP_OGF, COD_SEQ_OGF, FOTO2_OGF, FOTO4_OGF) "
    "VALUES (1, 200, 'JPEG-G2', 'JPEG-G4')"_s,
    u"INSERT INTO OU_DIVERSO (COD_EMP_ODV, COD_SEQ_ODV) VALUES (1, 201)"_s,
    u"INSERT INTO OU_REL_GUIAS_FOTOS (COD_EMP_OGF, COD_SEQ_OGF, FOTO1_OGF, COD_IMP_ARQ) "
    "VALUES (1, 201, 'JPEG', 999999)"_s,
};

// The three screen columns, MODULO, NOME_FORM and DESCR_FORM, that every row of one source
// carries. Entries 14 and 17 name the same screen.
struct Tela {
    QString modulo;
    QString nomeForm;
    QString descrForm;
};

// The product screen of each source, in run order.
const Tela kTelas[] = {
    {u"IMOBILIARIO"_s, u"FCadSS"_s, u"Solicitações de Serviço"_s},
    {u"MOBILIARIO"_s, u"FCadEmpre"_s, u"Manutenção dos Cadastros"_s},
    {u"AGUA"_s, u"FCadUC"_s, u"Cadastro das Unidades Consumidoras"_s},
    {u"CEMITERIO"_s, u"FCadObitos"_s, u"Cadastro de Óbitos"_s},
    {u"ESCOLA"_s, u"FCadAlunos"_s, u"Cadastro de Alunos"_s},
    {u"FINANCEIRO"_s, u"FAJCadCertidoes"_s, u"Cadastro de Certidões da Dívida Ativa"_s},
    {u"PRINCIPAL"_s, u"FCadContribuintes"_s, u"Cadastro de Contribuintes"_s},
    {u"SERVIÇOS"_s, u"FCadNotPostura"_s, u"Cadastro Notificações Postura"_s},
    {u"SERVIÇOS"_s, u"FCadObra"_s, u"Cadastro de Obras"_s},
    {u"JURIDICO"_s, u"FCadAJProcessos"_s, u"Controle de Processos"_s},
    {u"RURAL"_s, u"FCadRural"_s, u"Cadastro das Propriedades"_s},
    {u"MOBILIARIO"_s, u"FCadControleDocumentosProcesso"_s, u"Controle de Documentos do Processo"_s},
    {u"ESCOLA"_s, u"FCadVeicEsc"_s, u"Cadastro de Veículos"_s},
    {u"AGUA"_s, u"FGOSLeitura"_s, u"Visualizador de Serviços de Leitura"_s},
    {u"AGUA"_s, u"FGRetorno"_s, u"Retorno das Leituras"_s},
    {u"IMOBILIARIO"_s, u"FCadImoveis"_s, u"Cadastro de Imóveis"_s},
    {u"AGUA"_s, u"FGOSLeitura"_s, u"Visualizador de Serviços de Leitura"_s},
    {u"DIVERSOS"_s, u"FCadInfracao"_s, u"Cadastro de Auto de Infração"_s},
    {u"CEMITERIO"_s, u"FCadTerrenoCemi"_s, u"Cadastro de Terrenos"_s},
    {u"IMOBILIARIO"_s, u"FCadDiversas"_s, u"Cadastro Diversas"_s},
};

struct Esperada {
    int fonte; // 1 to 20, in run order
    // The row as linha() formats it.
    QString linha;
};

// The rows each source must return on kAmostras with the folder C:\TEMP\:
// REGISTRO_PAI ; REGISTRO_FILHO ; TABELA_FILHO ; CHAVE_FILHO ; CHAVE_PAI ;
// DESCRICAO_IMG ; TIPO_DOC ; OBSERVACAO ; NOME_ARQ ; CAMINHO_ANT ; IMG_DOC
const Esperada
    kEsperadas
        [] =
            {
                {1,
                 uR"(1|10|2024 ; 1|10|2024|1 ; AG_ANEXOS_SS ; COD_EMP_ANS|COD_SS_ANS|EXERC_SS_ANS|COD_ANS ; COD_EMP_CSS|COD_CSS|EXERC_CSS ; NULL ; 3 ; pedido ; pedido.pdf ; C:\OLD\pedido.pdf ; NULL)"_s},
                {2,
                 uR"(1|20 ; 1|20|1 ; LI_ANEXOS ; COD_EMP_ANM|COD_MBL_ANM|COD_ANM ; COD_EMP_MBL|COD_MBL ; NULL ; NULL ; NULL ; alvara.jpg ; C:\OLD\alvara.jpg ; NULL)"_s},
                {3,
                 uR"(1|07'A-1 ; 1|07'A-1|1 ; AG_ANEXOS_UC ; COD_EMP_ANX|INSTALACAO_ANX|COD_ANX ; COD_EMP_CAG|INSTALACAO_CAG ; NULL ; NULL ; NULL ; hidrometro.png ; NULL ; NULL)"_s},
                {4,
                 uR"(1|40 ; 1|40|1 ; CM_OBITOS_ANEXOS ; COD_EMP_AOB|COD_OBI_AOB|COD_AOB ; COD_EMP_OBI|COD_OBI ; NULL ; 2 ; óbito registrado ; certidao.tif ; NULL ; NULL)"_s},
                {5,
                 uR"(1|50 ; 1|50|1 ; ES_ALUNO_ANEXOS ; COD_EMP_ENX|COD_ALU_ENX|COD_ENX ; COD_EMP_ALU|COD_ALU ; NULL ; NULL ; NULL ; matricula.docx ; NULL ; NULL)"_s},
                {6,
                 uR"(1|60|2023|1 ; 1|60|2023|1|1 ; FI_DVAT_CERTIDAO_ANEXOS ; COD_EMP_ANC|COD_FDC_ANC|ANO_FDC_ANC|SEQ_FDC_ANC|COD_ANC ; COD_EMP_FDC|COD_FDC|ANO_FDC|SEQ_FDC ; NULL ; NULL ; NULL ; cda.pdf ; NULL ; NULL)"_s},
                {7,
                 uR"(1|70 ; 1|70|1 ; GR_ANEXOS ; COD_EMP_ANG|COD_CNT_ANG|COD_ANG ; COD_EMP_CNT|COD_CNT ; NULL ; NULL ; NULL ; rg.jpg ; NULL ; NULL)"_s},
                {8,
                 uR"(1|80|2024 ; 1|80|2024|1 ; GR_NOTPANEXOS ; COD_EMP_GNX|COD_NOT_GNX|EXERCICIO_GNX|COD_GNX ; COD_EMP_GNP|COD_GNP|EXERCICIO_GNP ; NULL ; NULL ; NULL ; notificacao.pdf ; NULL ; NULL)"_s},
                {9,
                 uR"(1|90|2024 ; 1|90|2024|1 ; GR_OBRAS_ANEXOS ; COD_EMP_OAX|COD_OBR_OAX|EXERCICIO_OAX|COD_OAX ; COD_EMP_OBR|COD_OBR|EXERCICIO_OBR ; NULL ; NULL ; NULL ; planta.dwg ; NULL ; NULL)"_s},
                {10,
                 uR"(1|100|2022 ; 1|100|2022|1 ; JU_ANEXOS ; COD_EMP_JNX|COD_PRO_JNX|ANO_PRO_JNX|COD_JNX ; COD_EMP_FDT|COD_PRO_FDT|ANO_PRO_FDT ; NULL ; 4 ; NULL ; peticao.pdf ; NULL ; NULL)"_s},
                {11,
                 uR"(1|110 ; 1|110|1 ; RR_ANEXOS ; COD_EMP_ANX|COD_RRR_ANX|COD_ANX ; COD_EMP_RRR|COD_RRR ; NULL ; NULL ; NULL ; ccir.pdf ; NULL ; NULL)"_s},
                {11,
                 uR"(1|110 ; 1|110|1 ; RR_CAD_FOTOS ; COD_EMP_FOT|COD_RRR_FOT|COD_FOT ; COD_EMP_RRR|COD_RRR ; SEDE ; NULL ; frente ; sede.jpg ; C:\FOTOS\sede.jpg ; JPEG)"_s},
                {12,
                 uR"(1|120 ; 1|120 ; GR_CONTROLEDOCUPROCESSO ; COD_EMP_CDP|COD_CDP ; COD_EMP_CDP|COD_CDP ; NULL ; NULL ; NULL ; C:\DOCS\contrato social.pdf ; C:\DOCS\contrato social.pdf ; NULL)"_s},
                {13,
                 uR"(1|130 ; 1|130 ; ES_VEICULOS ; COD_EMP_EVC|COD_EVC ; COD_EMP_EVC|COD_EVC ; NULL ; NULL ; NULL ; C:\FOTOS\onibus.jpg ; C:\FOTOS\onibus.jpg ; NULL)"_s},
                {14,
                 uR"(1|10|2024|3|140 ; 1|10|2024|3|140 ; AG_CADOS_LEITURAS ; COD_EMP_OSL|COD_SS_OSL|EXERC_SS_OSL|COD_TOS_OSL|COD_OS_OSL ; COD_EMP_OSL|COD_SS_OSL|EXERC_SS_OSL|COD_TOS_OSL|COD_OS_OSL ; NULL ; NULL ; NULL ; leitura.jpg ; leitura.jpg ; NULL)"_s},
                {15,
                 uR"(1|07'A-1|2024|1|2024-01-31 ; 1|07'A-1|2024|1|2024-01-31 ; AG_LEITURAS ; COD_EMP_ALT|INSTALACAO_ALT|EXERCICIO_ALT|REFER_ALT|DATAREFER_ALT ; COD_EMP_ALT|INSTALACAO_ALT|EXERCICIO_ALT|REFER_ALT|DATAREFER_ALT ; NULL ; NULL ; NULL ; relogio.jpg ; relogio.jpg ; NULL)"_s},
                {15,
                 uR"(1|07'A-1|2024|1|2024-01-31 ; 1|07'A-1|2024|1|2024-01-31 ; AG_LEITURAS_IMAGENS ; COD_EMP_IMG|INSTALACAO_ALT_IMG|EXERCICIO_ALT_IMG|REFER_ALT_IMG|DATAREFER_ALT_IMG ; COD_EMP_ALT|INSTALACAO_ALT|EXERCICIO_ALT|REFER_ALT|DATAREFER_ALT ; NULL ; NULL ; NULL ; IMAGEM_IMG.jpg ; C:\TEMP\IMAGEM_IMG.jpg ; JPEG-1)"_s},
                {15,
                 uR"(1|07'A-1|2024|1|2024-01-31 ; 1|07'A-1|2024|1|2024-01-31 ; AG_LEITURAS_IMAGENS ; COD_EMP_IMG|INSTALACAO_ALT_IMG|EXERCICIO_ALT_IMG|REFER_ALT_IMG|DATAREFER_ALT_IMG ; COD_EMP_ALT|INSTALACAO_ALT|EXERCICIO_ALT|REFER_ALT|DATAREFER_ALT ; NULL ; NULL ; NULL ; IMAGEM_IMG.jpg ; C:\TEMP\IMAGEM_IMG.jpg ; JPEG-2)"_s},
                {16,
                 uR"(1|160 ; 1|160 ; IP_CAD_IPTU ; COD_EMP_IPT|COD_IPT ; COD_EMP_IPT|COD_IPT ; PLANTAS ; NULL ; NULL ; planta.pdf ; planta.pdf ; NULL)"_s},
                {16,
                 uR"(1|160 ; 1|160|1 ; IP_ANEXOS ; COD_EMP_ANI|COD_IPT_ANI|COD_ANI ; COD_EMP_IPT|COD_IPT ; ANEXOS ; 5 ; registro ; escritura.pdf ; C:\OLD\escritura.pdf ; NULL)"_s},
                {16,
                 uR"(1|160 ; 1|160 ; IP_CAD_FOTOS ; COD_EMP_IPF|COD_IPT_IPF ; COD_EMP_IPT|COD_IPT ; FACHADA ; NULL ; NULL ; C:\FOTOS\fachada.jpg ; C:\FOTOS\fachada.jpg ; JPEG)"_s},
                {16,
                 uR"(1|160 ; 1|160 ; IP_CAD_FOTOS ; COD_EMP_IPF|COD_IPT_IPF ; COD_EMP_IPT|COD_IPT ; LADO ESQUERDO ; NULL ; NULL ; C:\FOTOS\esquerdo.jpg ; C:\FOTOS\esquerdo.jpg ; NULL)"_s},
                {17,
                 uR"(1|10|2024|3|170 ; 1|10|2024|3|170 ; AG_CADOS_FOTOS ; COD_EMP_CO5|COD_CSS_CO5|EXERC_CSS_CO5|COD_TOS_CO5|COD_COS_CO5 ; COD_EMP_COS|COD_SS_COS|EXERC_SS_COS|COD_TOS_COS|COD_COS ; FOTO 2 ; NULL ; NULL ; f2.jpg ; f2.jpg ; NULL)"_s},
                {17,
                 uR"(1|10|2024|3|170 ; 1|10|2024|3|170 ; AG_CADOS_FOTOS ; COD_EMP_CO5|COD_CSS_CO5|EXERC_CSS_CO5|COD_TOS_CO5|COD_COS_CO5 ; COD_EMP_COS|COD_SS_COS|EXERC_SS_COS|COD_TOS_COS|COD_COS ; FOTO 5 ; NULL ; NULL ; f5.jpg ; f5.jpg ; NULL)"_s},
                {18,
                 uR"(1|180 ; 1|180 ; OU_INFRACAO ; COD_EMP_OIF|COD_OIF ; COD_EMP_OIF|COD_OIF ; FOTO 1 ; NULL ; NULL ; a1.jpg ; a1.jpg ; NULL)"_s},
                {18,
                 uR"(1|180 ; 1|180 ; OU_INFRACAO ; COD_EMP_OIF|COD_OIF ; COD_EMP_OIF|COD_OIF ; FOTO 3 ; NULL ; NULL ; a3.jpg ; a3.jpg ; NULL)"_s},
                {19,
                 uR"(1|190|2 ; 1|190|2 ; CM_TERRENOS ; COD_EMP_TCM|COD_TCM|COD_CMI_TCM ; COD_EMP_TCM|COD_TCM|COD_CMI_TCM ; FOTO 1 ; NULL ; NULL ; FOTO1_TCM.jpg ; C:\TEMP\FOTO1_TCM.jpg ; JPEG-T1)"_s},
                {19,
                 uR"(1|190|2 ; 1|190|2 ; CM_TERRENOS ; COD_EMP_TCM|COD_TCM|COD_CMI_TCM ; COD_EMP_TCM|COD_TCM|COD_CMI_TCM ; FOTO 3 ; NULL ; NULL ; FOTO3_TCM.jpg ; C:\TEMP\FOTO3_TCM.jpg ; JPEG-T3)"_s},
                {20,
                 uR"(1|200 ; 1|200 ; OU_REL_GUIAS_FOTOS ; COD_EMP_OGF|COD_SEQ_OGF ; COD_EMP_ODV|COD_SEQ_ODV ; FOTO 2 ; NULL ; NULL ; FOTO2_OGF.jpg ; C:\TEMP\FOTO2_OGF.jpg ; JPEG-G2)"_s},
                {20,
                 uR"(1|200 ; 1|200 ; OU_REL_GUIAS_FOTOS ; COD_EMP_OGF|COD_SEQ_OGF ; COD_EMP_ODV|COD_SEQ_ODV ; FOTO 4 ; NULL ; NULL ; FOTO4_OGF.jpg ; C:\TEMP\FOTO4_OGF.jpg ; JPEG-G4)"_s},
};

// Every test gets a fresh environment with kAmostras inserted by SetUp, so tests do not see each
// other's rows.
class SourceCatalogueRows : public ::testing::Test {
protected:
    void SetUp() override { insere(env, kAmostras); }
    ProductEnvironment env{semArquivo()};
};

} // namespace

// Source 1 shows how rows are filtered. Of its five AG_ANEXOS_SS rows, only COD_ANS 1 comes back.
// COD_ANS 2 is already imported (code 5), 3 is resolved (999999), 4 has an empty name and 5 has a
// NULL name.
TEST_F(SourceCatalogueRows, EachSourceReturnsItsAttachmentsWithTheirKeysAndScreen) {
    const QList<Fonte> fontes = catalogo(kTemp);
    // One screen entry per source, so kTelas[i] lines up with fontes.at(i).
    ASSERT_EQ(fontes.size(), static_cast<qsizetype>(std::size(kTelas)));
    for (qsizetype i = 0; i < fontes.size(); ++i) {
        const Fonte& fonte = fontes.at(i);
        // Source numbers start at 1 to match Esperada::fonte.
        const int numero = static_cast<int>(i) + 1;
        SCOPED_TRACE(u"source %1 %2"_s.arg(numero).arg(fonte.titulo).toStdString());
        QStringList esperadas;
        for (const Esperada& e : kEsperadas) {
            if (e.fonte == numero) {
                esperadas.append(e.linha);
            }
        }
        platform::fb::RowSet rows;
        ASSERT_NO_THROW(rows = executa(env, fonte)) << fonte.sql.toStdString();
        QStringList obtidas;
        for (const auto& row : rows) {
            obtidas.append(linha(row));
            const Tela& tela = kTelas[i];
            // The parent table column always equals the source's title, for every source.
            EXPECT_EQ(row.value("TABELA_PAI").toString(), fonte.titulo);
            EXPECT_EQ(row.value("MODULO").toString(), tela.modulo);
            EXPECT_EQ(row.value("NOME_FORM").toString(), tela.nomeForm);
            EXPECT_EQ(row.value("DESCR_FORM").toString(), tela.descrForm);
        }
        // The ORDER BY sorts only by the first four columns, so rows tied on those can come in any
        // order. Sorting both lists removes that.
        esperadas.sort();
        obtidas.sort();
        EXPECT_EQ(obtidas, esperadas);
    }
}

TEST_F(SourceCatalogueRows, ProcessAndVehicleRowsCarryTheirOwnExtraColumns) {
    const QList<Fonte> fontes = fontesFixas(kTemp);

    // Index 9 of the fixed list is FI_DVAT_PROCESSO. Its single row copies the court columns from
    // the JU_ANEXOS insert, and TIPODOC_JUR comes from COD_TIPO_JNX 4.
    const auto processo = executa(env, fontes.at(9));
    ASSERT_EQ(processo.size(), 1);
    const struct {
        const char* coluna;
        QString valor;
    } tribunal[] = {
        {"ENVIA_JUR", u"S"_s},
        {"ENVIADO_JUR", u"1"_s},
        {"LOGIN_ENVIO_JUR", u"MASTER"_s},
        {"SITUACAO_JUR", u"ENVIADO"_s},
        {"DETSITUACAO_JUR", u"Protocolado"_s},
        {"COD_CNTPET_JUR", u"CNT-1"_s},
        {"PROTOCOLO_TJSP_JUR", u"TJSP-123"_s},
        {"TIPODOC_JUR", u"4"_s},
    };
    for (const auto& c : tribunal) {
        EXPECT_EQ(texto(processo.first().value(QLatin1StringView(c.coluna))), c.valor) << c.coluna;
    }
    // The send date is compared as a date, not as text.
    EXPECT_EQ(processo.first().value("DTA_ENVIO_JUR").toDate(), QDate(2024, 2, 1));

    // Index 12 is ES_VEICULOS. EMPRESA and REGISTRO1 hold the record's company and code, and
    // REGISTRO2 to REGISTRO5 are NULL.
    const auto veiculo = executa(env, fontes.at(12));
    ASSERT_EQ(veiculo.size(), 1);
    EXPECT_EQ(veiculo.first().value("EMPRESA").toInt(), 1);
    EXPECT_EQ(veiculo.first().value("REGISTRO1").toInt(), 130);
    for (const char* coluna : {"REGISTRO2", "REGISTRO3", "REGISTRO4", "REGISTRO5"}) {
        EXPECT_TRUE(veiculo.first().value(QLatin1StringView(coluna)).isNull()) << coluna;
    }
}

// The temporary folder goes into the text as an SQL string: a quote in the
// folder's name neither breaks the query nor changes what the rows carry.
TEST_F(SourceCatalogueRows, PictureRowsCarryTheTemporaryFolderWhateverItsName) {
    // The names are a single quote inside a path, doubled and trailing quotes, and a quote
    // followed by SQL words and a comment marker.
    const QString pastas[] = {
        uR"(C:\Users\D'Avila\AppData\Local\Temp\)"_s,
        uR"(/tmp/a''b'/)"_s,
        uR"(C:\x' AS CAMINHO_ANT FROM RDB$DATABASE --\)"_s,
    };
    for (const QString& pasta : pastas) {
        SCOPED_TRACE(pasta.toStdString());
        const QList<Fonte> fontes = catalogo(pasta);
        QStringList figuras;
        // The sources at indices 14, 18 and 19 (AG_LEITURAS, CM_TERRENOS, OU_DIVERSO) name stored
        // pictures after their column plus .jpg. Their CAMINHO_ANT is the folder followed by that
        // name.
        for (const int indice : {14, 18, 19}) {
            platform::fb::RowSet rows;
            ASSERT_NO_THROW(rows = executa(env, fontes.at(indice))) << fontes.at(indice).sql.toStdString();
            for (const auto& row : rows) {
                // Rows without a stored picture, such as the AG_LEITURAS row with relogio.jpg,
                // carry no folder and are skipped.
                if (!row.value("IMG_DOC").isNull()) {
                    figuras.append(row.value("NOME_ARQ").toString() + u" <- "_s +
                                   row.value("CAMINHO_ANT").toString());
                }
            }
        }
        // The six pictures come from two non-empty images on the reading, two filled photos of the
        // plot and two photos of record 200. The two reading images share the name IMAGEM_IMG.jpg,
        // so that line appears twice.
        figuras.sort();
        const QStringList esperadas{
            u"FOTO1_TCM.jpg <- "_s + pasta + u"FOTO1_TCM.jpg"_s,
            u"FOTO2_OGF.jpg <- "_s + pasta + u"FOTO2_OGF.jpg"_s,
            u"FOTO3_TCM.jpg <- "_s + pasta + u"FOTO3_TCM.jpg"_s,
            u"FOTO4_OGF.jpg <- "_s + pasta + u"FOTO4_OGF.jpg"_s,
            u"IMAGEM_IMG.jpg <- "_s + pasta + u"IMAGEM_IMG.jpg"_s,
            u"IMAGEM_IMG.jpg <- "_s + pasta + u"IMAGEM_IMG.jpg"_s,
        };
        EXPECT_EQ(figuras, esperadas);
    }
}
