/*
 * Tests the index adjustment that AjustaIndices runs and the SQL text that ComandosAjusteIndices
 * builds, on a ProductEnvironment with a main database, an archive database and recorded dialogs.
 * The fixture helpers insert attachment rows into a kind's archive table and product records with
 * their image and document index columns, then read back rows and single index values. A test
 * fills both databases, calls executa with a set of ticked registers, and checks the returned
 * count, the dialogs shown and the stored rows. Several tests repeat for images and documents,
 * clearing the tables and restarting the kind's sequence at 100 on each pass, so the first fresh
 * index they expect is 101.
 */
#include "workstation/UPrin.h"
#include "workstation/tools/AjustaIndices.h"
#include "workstation/tools/ComandosAjusteIndices.h"

#include "fixtures/ProductEnvironment.h"
#include "fixtures/TiposAnexo.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

using fixtures::ProductEnvironment;
using platform::DialogKind;
using platform::fb::Value;

namespace {

using Tipo = fixtures::TipoAnexo;
using fixtures::kDocumentos;
using fixtures::kImagens;

// FORM_ values that tie an attachment row to a register's screen: processes, real estate and
// businesses in turn; a row with another form value is never counted as a record's row.
const QString kProcessos = QStringLiteral("FCadAJProcessos");
const QString kImoveis = QStringLiteral("FCadImoveis");
const QString kEmpresas = QStringLiteral("FCadEmpre");

// Each test gets its own ProductEnvironment, so databases and recorded dialogs start fresh per
// test.
class AjusteDeIndices : public ::testing::Test {
protected:
    // Every box the run opens is answered with Ok, so a run with several messages never waits for
    // input.
    void SetUp() override { env.dialogs.answerAnyWith(platform::DialogButton::Ok); }

    // One stored attachment, told apart by its file name.
    void anexo(const Tipo& tipo, int indice, int seq, const QString& chave, const QString& form,
               const QString& arquivo) {
        // The kind's table and column suffix fill %1 and %2, so one helper writes image or
        // document rows; the five values are bound as parameters in column order.
        env.archive().execute(QStringLiteral("INSERT INTO %1 (INDICE_%2, SEQ_%2, CHAVE_KVR_%2, FORM_%2, "
                                             "NOME_ARQ_%2) VALUES (?, ?, ?, ?, ?)")
                                  .arg(tipo.tabela, tipo.sufixo),
                              {Value(indice), Value(seq), Value(chave), Value(form), Value(arquivo)});
    }

    // The stored rows as "index/sequence file", in key order.
    QStringList anexos(const Tipo& tipo) {
        QStringList linhas;
        // Sorting by index, then sequence, gives a fixed order that can be compared with literal
        // lists such as "7/1 a".
        const auto rows =
            env.archive().select(QStringLiteral("SELECT INDICE_%2, SEQ_%2, NOME_ARQ_%2 FROM %1 ORDER BY 1, 2")
                                     .arg(tipo.tabela, tipo.sufixo));
        for (const auto& row : rows) {
            linhas << QStringLiteral("%1/%2 %3")
                          .arg(row.at(0).toString(), row.at(1).toString(), row.at(2).toString());
        }
        return linhas;
    }

    // A product record with its two index columns (null when 0).
    void registro(const QString& tabela, const QString& colunas, const QList<int>& chave, int img, int doc) {
        // Key parts are written as numbers in the order given, so colunas must list the key
        // columns first and the image and document index columns last.
        QStringList valores;
        for (int parte : chave) {
            valores << QString::number(parte);
        }
        // Index 0 becomes SQL NULL: processo(35, 2017, 7, 0) inserts VALUES (1, 35, 2017, 7,
        // NULL).
        auto indice = [](int i) {
            return i == 0 ? QStringLiteral("NULL") : QString::number(i);
        };
        env.main().execute(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3, %4, %5)")
                .arg(tabela, colunas, valores.join(QStringLiteral(", ")), indice(img), indice(doc)));
    }
    // Company is always 1, so the key matches attachment keys such as "1|35|2017".
    void processo(int cod, int ano, int img, int doc) {
        registro(QStringLiteral("FI_DVAT_PROCESSO"),
                 QStringLiteral("COD_EMP_FDT, COD_PRO_FDT, ANO_PRO_FDT, INDICE_IMG_FDT, INDICE_DOC_FDT"),
                 {1, cod, ano}, img, doc);
    }
    void imovel(int cod, int img, int doc) {
        registro(QStringLiteral("IP_CAD_IPTU"),
                 QStringLiteral("COD_EMP_IPT, COD_IPT, INDICE_IMG_IPT, INDICE_DOC_IPT"), {1, cod}, img, doc);
    }
    void empresa(int cod, int img, int doc) {
        registro(QStringLiteral("LI_MOBIL"),
                 QStringLiteral("COD_EMP_MBL, COD_MBL, INDICE_IMG_MBL, INDICE_DOC_MBL"), {1, cod}, img, doc);
    }

    // A record's index column as text, "NULL" for null.
    QString indiceDe(const QString& tabela, const QString& coluna, const QString& condicao) {
        // Takes the first row, so the condition must match at least one record.
        const Value v =
            env.main()
                .select(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(coluna, tabela, condicao))
                .first()
                .at(0);
        return v.isNull() ? QStringLiteral("NULL") : v.toString();
    }

    // Builds a new AjustaIndices on the environment's connections for each call, so two calls in
    // one test share no state other than the databases.
    int ajusta(AjustaIndices::Cadastros marcados) {
        return AjustaIndices(env.tdm, env.dmArq, env.contexto).executa(marcados);
    }

    // Empty text when no dialog has been shown yet.
    QString ultimaMensagem() const {
        const auto& shown = env.dialogs.shown();
        return shown.empty() ? QString() : shown.back().text;
    }

    ProductEnvironment env;
};

// One flag per register, in the order the constant names suggest: processes, real estate,
// businesses.
const AjustaIndices::Cadastros kProcessosMarcados{true, false, false};
const AjustaIndices::Cadastros kImoveisMarcados{false, true, false};
const AjustaIndices::Cadastros kEmpresasMarcadas{false, false, true};

// Record 1|35|2017 registers index 7; its rows under 9 must move under 7 after the last sequence
// there, while a row of another key and a row of another screen stay put.
TEST_F(AjusteDeIndices, ProcessRowsUnderAnotherIndexJoinTheRegisteredOneAfterItsLastSequence) {
    for (const Tipo* tipo : {&kImagens, &kDocumentos}) {
        SCOPED_TRACE(tipo->nome);
        // Both tables are cleared so the second kind starts with no rows from the first pass.
        env.main().execute(QStringLiteral("DELETE FROM FI_DVAT_PROCESSO"));
        env.archive().execute(QStringLiteral("DELETE FROM ") + tipo->tabela);
        const bool imagens = tipo == &kImagens;
        // The registered index goes only in the column of the kind under test; the other column
        // stays NULL.
        processo(35, 2017, imagens ? 7 : 0, imagens ? 0 : 7);
        anexo(*tipo, 7, 1, QStringLiteral("1|35|2017"), kProcessos, QStringLiteral("a"));
        anexo(*tipo, 7, 2, QStringLiteral("1|35|2017"), kProcessos, QStringLiteral("b"));
        anexo(*tipo, 9, 1, QStringLiteral("1|35|2017"), kProcessos, QStringLiteral("c"));
        anexo(*tipo, 9, 2, QStringLiteral("1|35|2017"), kProcessos, QStringLiteral("d"));
        // Not the record's: another record, and the same key of another screen.
        anexo(*tipo, 9, 3, QStringLiteral("1|36|2017"), kProcessos, QStringLiteral("outro"));
        anexo(*tipo, 11, 1, QStringLiteral("1|35|2017"), kEmpresas, QStringLiteral("outra tela"));

        env.dialogs.clear();
        // The count is one per moved row, here c and d.
        EXPECT_EQ(ajusta(kProcessosMarcados), 2);
        EXPECT_EQ(ultimaMensagem(), QStringLiteral("2 Registros Ajustado! "));
        const QStringList depois = anexos(*tipo);
        ASSERT_EQ(depois.size(), 6);
        EXPECT_EQ(depois.mid(0, 2), (QStringList{QStringLiteral("7/1 a"), QStringLiteral("7/2 b")}));
        // The moved rows take sequences 3 and 4 in whichever order they came.
        QStringList movidos = depois.mid(2, 2);
        EXPECT_TRUE(movidos == (QStringList{QStringLiteral("7/3 c"), QStringLiteral("7/4 d")}) ||
                    movidos == (QStringList{QStringLiteral("7/3 d"), QStringLiteral("7/4 c")}))
            << movidos.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(depois.mid(4),
                  (QStringList{QStringLiteral("9/3 outro"), QStringLiteral("11/1 outra tela")}));

        // A second run finds nothing out of place and changes nothing.
        EXPECT_EQ(ajusta(kProcessosMarcados), 0);
        EXPECT_EQ(ultimaMensagem(), QStringLiteral("0 Registros Ajustado! "));
        EXPECT_EQ(anexos(*tipo), depois);
    }
}

// Businesses 10 and 11 both register 40, and each has rows there; one of them gets a fresh index
// and its rows follow it.
TEST_F(AjusteDeIndices, BusinessSharingItsIndexWithAnotherGetsAFreshOne) {
    for (const Tipo* tipo : {&kImagens, &kDocumentos}) {
        SCOPED_TRACE(tipo->nome);
        env.main().execute(QStringLiteral("DELETE FROM LI_MOBIL"));
        env.archive().execute(QStringLiteral("DELETE FROM ") + tipo->tabela);
        // Restarting at 100 makes the fresh index 101 on each pass.
        env.archive().execute(QStringLiteral("ALTER SEQUENCE %1 RESTART WITH 100").arg(tipo->gerador));
        const bool imagens = tipo == &kImagens;
        const QString coluna = imagens ? QStringLiteral("INDICE_IMG_MBL") : QStringLiteral("INDICE_DOC_MBL");
        empresa(10, imagens ? 40 : 0, imagens ? 0 : 40);
        empresa(11, imagens ? 40 : 0, imagens ? 0 : 40);
        anexo(*tipo, 40, 1, QStringLiteral("1|10"), kEmpresas, QStringLiteral("dez"));
        anexo(*tipo, 40, 2, QStringLiteral("1|11"), kEmpresas, QStringLiteral("onze"));
        anexo(*tipo, 40, 3, QStringLiteral("1|10"), kEmpresas, QStringLiteral("dez-b"));

        env.dialogs.clear();
        // Only one business counts: once the first has moved, index 40 holds rows of the other
        // alone.
        EXPECT_EQ(ajusta(kEmpresasMarcadas), 1);
        EXPECT_EQ(ultimaMensagem(), QStringLiteral("1 Registros Ajustado! "));

        // The record the query returned first moved; the other kept 40, and
        // when its turn came its index held only its own rows.
        const QString dez = indiceDe(QStringLiteral("LI_MOBIL"), coluna, QStringLiteral("COD_MBL = 10"));
        const QString onze = indiceDe(QStringLiteral("LI_MOBIL"), coluna, QStringLiteral("COD_MBL = 11"));
        // Which business moves depends on the order the query returned them, so both outcomes are
        // accepted.
        if (dez == QStringLiteral("101")) {
            EXPECT_EQ(onze, QStringLiteral("40"));
            EXPECT_EQ(anexos(*tipo), (QStringList{QStringLiteral("40/2 onze"), QStringLiteral("101/1 dez"),
                                                  QStringLiteral("101/3 dez-b")}));
        } else {
            EXPECT_EQ(dez, QStringLiteral("40"));
            EXPECT_EQ(onze, QStringLiteral("101"));
            EXPECT_EQ(anexos(*tipo), (QStringList{QStringLiteral("40/1 dez"), QStringLiteral("40/3 dez-b"),
                                                  QStringLiteral("101/2 onze")}));
        }
        // After the split no index is shared, so a rerun adjusts nothing.
        EXPECT_EQ(ajusta(kEmpresasMarcadas), 0);
    }
}

// With processes or real estate ticked along with businesses, the register's two records keep
// sharing their index and only the stray row joins it, while the businesses still split.
TEST_F(AjusteDeIndices, OnlyBusinessesGetAnIndexOfTheirOwnWhenAnotherRegisterIsTickedWithThem) {
    struct Caso {
        const char* nome;
        AjustaIndices::Cadastros marcados;
        QString form;
        QString tabela;
        QString sufixo; // of the index columns
        QString codigo; // the key column that tells the two records apart
        std::function<void(int cod, int img, int doc)> registra;
        std::function<QString(int cod)> chave;
    };
    // Each case gives the register's form, table, index suffix, key column, an insert helper and
    // the attachment key built from a code.
    const Caso casos[] = {
        {"processos",
         {true, false, true},
         kProcessos,
         QStringLiteral("FI_DVAT_PROCESSO"),
         QStringLiteral("FDT"),
         QStringLiteral("COD_PRO_FDT"),
         [this](int cod, int img, int doc) { processo(cod, 2017, img, doc); },
         [](int cod) {
             return QStringLiteral("1|%1|2017").arg(cod);
         }},
        {"imobiliário",
         {false, true, true},
         kImoveis,
         QStringLiteral("IP_CAD_IPTU"),
         QStringLiteral("IPT"),
         QStringLiteral("COD_IPT"),
         [this](int cod, int img, int doc) { imovel(cod, img, doc); },
         [](int cod) {
             return QStringLiteral("1|%1").arg(cod);
         }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // All three product tables are cleared because each case fills a different register.
        for (const QString& tabela : {QStringLiteral("FI_DVAT_PROCESSO"), QStringLiteral("IP_CAD_IPTU"),
                                      QStringLiteral("LI_MOBIL")}) {
            env.main().execute(QStringLiteral("DELETE FROM ") + tabela);
        }
        // Each kind's sequence restarts so the business's fresh index is 101 for images and for
        // documents.
        for (const Tipo* tipo : {&kImagens, &kDocumentos}) {
            env.archive().execute(QStringLiteral("DELETE FROM ") + tipo->tabela);
            env.archive().execute(QStringLiteral("ALTER SEQUENCE %1 RESTART WITH 100").arg(tipo->gerador));
        }
        // Two records of the register share image index 50 and document
        // index 60; the first also has a row of each kind elsewhere.
        caso.registra(1, 50, 60);
        caso.registra(2, 50, 60);
        // Two businesses share image index 40 and document index 41.
        empresa(10, 40, 41);
        empresa(11, 40, 41);
        for (const Tipo* tipo : {&kImagens, &kDocumentos}) {
            // 50 for images and 60 for documents; the row "um-b" sits one above, under 51 or 61.
            const int indice = tipo == &kImagens ? 50 : 60;
            anexo(*tipo, indice, 1, caso.chave(1), caso.form, QStringLiteral("um"));
            anexo(*tipo, indice, 2, caso.chave(2), caso.form, QStringLiteral("dois"));
            anexo(*tipo, indice + 1, 1, caso.chave(1), caso.form, QStringLiteral("um-b"));
            const int daEmpresa = tipo == &kImagens ? 40 : 41;
            anexo(*tipo, daEmpresa, 1, QStringLiteral("1|10"), kEmpresas, QStringLiteral("dez"));
            anexo(*tipo, daEmpresa, 2, QStringLiteral("1|11"), kEmpresas, QStringLiteral("onze"));
        }

        // Clearing here leaves only the dialogs of this run to check.
        env.dialogs.clear();
        // Per kind: one row of the register moved under the index it
        // registers, and one business given an index of its own.
        EXPECT_EQ(ajusta(caso.marcados), 4);
        EXPECT_EQ(ultimaMensagem(), QStringLiteral("4 Registros Ajustado! "));

        for (const Tipo* tipo : {&kImagens, &kDocumentos}) {
            SCOPED_TRACE(tipo->nome);
            const QString indice = QString::number(tipo == &kImagens ? 50 : 60);
            // The register's records keep the index they share.
            QStringList doCadastro;
            // Rows are told apart by file name: any line naming dez or onze belongs to a business.
            for (const QString& linha : anexos(*tipo)) {
                if (!linha.contains(QStringLiteral("dez")) && !linha.contains(QStringLiteral("onze"))) {
                    doCadastro << linha;
                }
            }
            EXPECT_EQ(doCadastro,
                      (QStringList{indice + QStringLiteral("/1 um"), indice + QStringLiteral("/2 dois"),
                                   indice + QStringLiteral("/3 um-b")}));
            // Yields columns such as INDICE_IMG_FDT from the kind's suffix and the case's.
            const QString coluna = QStringLiteral("INDICE_%1_%2").arg(tipo->sufixo, caso.sufixo);
            for (int cod : {1, 2}) {
                EXPECT_EQ(
                    indiceDe(caso.tabela, coluna, caso.codigo + QStringLiteral(" = ") + QString::number(cod)),
                    indice)
                    << cod;
            }
            // One of the businesses took a fresh index.
            const QString daEmpresa = QStringLiteral("INDICE_%1_MBL").arg(tipo->sufixo);
            QStringList empresas{
                indiceDe(QStringLiteral("LI_MOBIL"), daEmpresa, QStringLiteral("COD_MBL = 10")),
                indiceDe(QStringLiteral("LI_MOBIL"), daEmpresa, QStringLiteral("COD_MBL = 11"))};
            // Sorting removes the dependence on which business moved; as text "101" sorts before
            // "40" or "41".
            empresas.sort();
            EXPECT_EQ(empresas,
                      (QStringList{QStringLiteral("101"),
                                   tipo == &kImagens ? QStringLiteral("40") : QStringLiteral("41")}));
        }
    }
}

// The product refuses any update of LI_MOBIL, yet the run neither shows a box nor undoes the
// archive move.
TEST_F(AjusteDeIndices, ABusinessIndexTheProductRefusesIsPassedOverSilently) {
    env.archive().execute(QStringLiteral("ALTER SEQUENCE GEN_FT_IMAGENS_ID RESTART WITH 100"));
    empresa(10, 40, 0);
    empresa(11, 40, 0);
    anexo(kImagens, 40, 1, QStringLiteral("1|10"), kEmpresas, QStringLiteral("dez"));
    anexo(kImagens, 40, 2, QStringLiteral("1|11"), kEmpresas, QStringLiteral("onze"));
    // The exception and trigger make every UPDATE of LI_MOBIL fail.
    env.main().execute(QStringLiteral("CREATE EXCEPTION PRESO 'preso'"));
    env.main().execute(
        QStringLiteral("CREATE TRIGGER MBL_PRESO FOR LI_MOBIL BEFORE UPDATE AS BEGIN EXCEPTION PRESO; END"));

    // The business whose archive rows moved is counted even though its record kept 40.
    EXPECT_EQ(ajusta(kEmpresasMarcadas), 1);

    // No box for the refusal: only the closing message.
    EXPECT_EQ(env.dialogs.texts(), QStringList{QStringLiteral("1 Registros Ajustado! ")});
    for (int cod : {10, 11}) {
        EXPECT_EQ(indiceDe(QStringLiteral("LI_MOBIL"), QStringLiteral("INDICE_IMG_MBL"),
                           QStringLiteral("COD_MBL = %1").arg(cod)),
                  QStringLiteral("40"));
    }
    // The archive's move had taken effect on its own.
    const QStringList depois = anexos(kImagens);
    // Either business's row may be the one that moved to 101.
    EXPECT_TRUE(depois == (QStringList{QStringLiteral("40/1 dez"), QStringLiteral("101/2 onze")}) ||
                depois == (QStringList{QStringLiteral("40/2 onze"), QStringLiteral("101/1 dez")}))
        << depois.join(QLatin1Char(',')).toStdString();
}

// Real-estate records are not split: an index with no rows is cleared, and one whose rows lie
// elsewhere is pointed there.
TEST_F(AjusteDeIndices, RealEstateIndicesAreClearedOrPointedWhereTheRowsAre) {
    // 1: registers 15 with no row of its own. 2: its rows lie under 22 and
    // the archive refuses to move them. 3: both indices set, image rows in
    // place, no document row: only the image index is examined. 4: the
    // product refuses the change. 5: like 1, after the refusal.
    imovel(1, 15, 0);
    imovel(2, 20, 0);
    imovel(3, 30, 31);
    imovel(4, 16, 0);
    imovel(5, 17, 0);
    anexo(kImagens, 22, 1, QStringLiteral("1|2"), kImoveis, QStringLiteral("dois"));
    anexo(kImagens, 30, 1, QStringLiteral("1|3"), kImoveis, QStringLiteral("tres"));
    // This trigger refuses updates of the archive rows of key 1|2 only.
    env.archive().execute(QStringLiteral("CREATE EXCEPTION PRESO 'preso'"));
    env.archive().execute(
        QStringLiteral("CREATE TRIGGER FT_IMAGENS_PRESO FOR FT_IMAGENS BEFORE UPDATE AS BEGIN "
                       "IF (OLD.CHAVE_KVR_IMG = '1|2') THEN EXCEPTION PRESO; END"));
    env.main().execute(QStringLiteral("CREATE EXCEPTION PRESO 'preso'"));
    // This trigger refuses updates of record 4 only, which raises the one error box.
    env.main().execute(QStringLiteral("CREATE TRIGGER IPT_PRESO FOR IP_CAD_IPTU BEFORE UPDATE AS BEGIN "
                                      "IF (OLD.COD_IPT = 4) THEN EXCEPTION PRESO; END"));

    // The refused archive statement still counts.
    EXPECT_EQ(ajusta(kImoveisMarcados), 1);

    // Reads one record's image index as text, "NULL" when empty.
    const auto imagem = [this](int cod) {
        return indiceDe(QStringLiteral("IP_CAD_IPTU"), QStringLiteral("INDICE_IMG_IPT"),
                        QStringLiteral("COD_IPT = ") + QString::number(cod));
    };
    EXPECT_EQ(imagem(1), QStringLiteral("NULL"));
    EXPECT_EQ(imagem(2), QStringLiteral("22"));
    EXPECT_EQ(imagem(3), QStringLiteral("30"));
    EXPECT_EQ(indiceDe(QStringLiteral("IP_CAD_IPTU"), QStringLiteral("INDICE_DOC_IPT"),
                       QStringLiteral("COD_IPT = 3")),
              QStringLiteral("31"));
    // The refused clear leaves 16, and the run carries on to record 5.
    EXPECT_EQ(imagem(4), QStringLiteral("16"));
    EXPECT_EQ(imagem(5), QStringLiteral("NULL"));

    // The product refusal for record 4 shows one box; the archive refusal for record 2 shows none.
    const auto& shown = env.dialogs.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, DialogKind::SystemMessageBox);
    EXPECT_EQ(shown[0].caption, QStringLiteral("Atenção"));
    EXPECT_EQ(shown[0].text, QStringLiteral("Erro no processo de gravação do registro.\rTente Novamente!"));
    EXPECT_EQ(shown[1].kind, DialogKind::SimpleMessageBox);
    EXPECT_EQ(shown[1].text, QStringLiteral("1 Registros Ajustado! "));
}

// With no image index, the document index is judged the same way: 44 has no rows and is cleared,
// 45 has its row and stays; neither counts.
TEST_F(AjusteDeIndices, RealEstateDocumentIndexIsExaminedWhenThereIsNoImageIndex) {
    imovel(6, 0, 44);
    imovel(7, 0, 45);
    anexo(kDocumentos, 45, 1, QStringLiteral("1|7"), kImoveis, QStringLiteral("sete"));
    EXPECT_EQ(ajusta(kImoveisMarcados), 0);
    const auto documento = [this](int cod) {
        return indiceDe(QStringLiteral("IP_CAD_IPTU"), QStringLiteral("INDICE_DOC_IPT"),
                        QStringLiteral("COD_IPT = ") + QString::number(cod));
    };
    EXPECT_EQ(documento(6), QStringLiteral("NULL"));
    EXPECT_EQ(documento(7), QStringLiteral("45"));
}

// With nothing ticked, neither database is opened, but the closing message still shows with 0.
TEST(AjusteDeIndicesSemBancos, NothingTickedReadsNothing) {
    ProductEnvironment::Options semBancos;
    semBancos.mainDatabase = false;
    semBancos.archiveDatabase = false;
    ProductEnvironment env(semBancos);
    // No fixture here, so the single expected box is answered directly.
    env.dialogs.answerNext(platform::DialogButton::Ok);
    EXPECT_EQ(AjustaIndices(env.tdm, env.dmArq, env.contexto).executa({}), 0);
    ASSERT_EQ(env.dialogs.shown().size(), 1u);
    EXPECT_EQ(env.dialogs.shown()[0].kind, DialogKind::SimpleMessageBox);
    EXPECT_EQ(env.dialogs.shown()[0].text, QStringLiteral("0 Registros Ajustado! "));
    EXPECT_FALSE(env.tdm.Conexao.connected());
    EXPECT_FALSE(env.dmArq.ConARQ.connected());
}

// The process step runs first and its move of 9/1 to 7/1 stays; the business step then fails on
// the dropped table and the run ends in an error box, with no closing message.
TEST_F(AjusteDeIndices, MissingRegisterTableEndsTheRunInTheErrorBoxKeepingWhatRan) {
    processo(35, 2017, 7, 0);
    anexo(kImagens, 9, 1, QStringLiteral("1|35|2017"), kProcessos, QStringLiteral("c"));
    env.main().execute(QStringLiteral("DROP TABLE LI_ANEXOS"));
    env.main().execute(QStringLiteral("DROP TABLE LI_MOBIL"));

    // The run is started from the window: the ticked boxes choose the registers and the button
    // starts it.
    TFPrin janela(env.tdm, env.dmArq, QString());
    janela.findChild<QCheckBox*>(QStringLiteral("checkPro"))->setChecked(true);
    janela.findChild<QCheckBox*>(QStringLiteral("checkMBL"))->setChecked(true);
    janela.findChild<QPushButton*>(QStringLiteral("btnAjustaProc"))->click();

    const auto& shown = env.dialogs.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, DialogKind::ErrorBox);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("LI_MOBIL"))) << shown[0].text.toStdString();
    EXPECT_EQ(anexos(kImagens), QStringList{QStringLiteral("7/1 c")});
}

// The window opens with all three registers unticked and the fixed button and label texts.
TEST(AjusteDeIndicesNaJanela, ButtonLabelAndUntickedRegisters) {
    ProductEnvironment::Options semBancos;
    semBancos.mainDatabase = false;
    semBancos.archiveDatabase = false;
    ProductEnvironment env(semBancos);
    TFPrin janela(env.tdm, env.dmArq, QString());
    EXPECT_EQ(janela.findChild<QPushButton*>(QStringLiteral("btnAjustaProc"))->text(),
              QStringLiteral("Ajustar Indices"));
    const auto* rotulo = janela.findChild<QLabel*>(QStringLiteral("Label12"));
    ASSERT_NE(rotulo, nullptr);
    EXPECT_EQ(rotulo->text(),
              QStringLiteral(
                  "Ajusta os Indices do cadastro de Processos e IPTU.  (Verifica se ha anexos sem vinculo)"));
    EXPECT_TRUE(rotulo->font().bold());
    // The label's text is drawn in green.
    EXPECT_EQ(rotulo->palette().color(QPalette::WindowText), QColor(0x00, 0x80, 0x00));
    const std::pair<const char*, const char*> marcas[] = {
        {"checkPro", "Processos"}, {"checkIPT", "Imobiliário"}, {"checkMBL", "Mobiliário"}};
    for (const auto& [nome, titulo] : marcas) {
        const auto* marca = janela.findChild<QCheckBox*>(QString::fromLatin1(nome));
        ASSERT_NE(marca, nullptr) << nome;
        EXPECT_EQ(marca->text(), QString::fromUtf8(titulo));
        EXPECT_FALSE(marca->isChecked()) << nome;
    }
}

// Each builder must give exactly this statement text, spacing included; the key's apostrophe is
// doubled inside the literal, and indices in WHERE clauses are compared as quoted text.
TEST(ComandosDoAjuste, StatementsOfEachPieceFamily) {
    const auto& img = ComandosAjusteIndices::imagens();
    const auto& doc = ComandosAjusteIndices::documentos();
    const QString chave = QStringLiteral("1|O'Brien");
    const std::pair<QString, QString> casos[] = {
        {img.moveLinha(7, 3, QStringLiteral("9"), QStringLiteral("1")),
         QStringLiteral("UPDATE   FT_IMAGENS SET   INDICE_IMG = 7,   SEQ_IMG = 3 WHERE   INDICE_IMG = 9  AND "
                        "SEQ_IMG = 1")},
        {doc.linhasEmOutroIndice(kProcessos, chave, 7),
         QStringLiteral("SELECT   doc.INDICE_doc,   doc.SEQ_doc,   doc.CHAVE_KVR_doc AS CHAVE FROM   "
                        "FT_DOCUMENTOS doc WHERE   doc.FORM_doc = 'FCadAJProcessos'  AND doc.CHAVE_KVR_doc = "
                        "'1|O''Brien'  AND doc.INDICE_doc <> '7'")},
        {doc.outrosRegistrosNoIndice(kEmpresas, chave, 40),
         QStringLiteral("SELECT   DOC.INDICE_DOC,   DOC.SEQ_DOC,   DOC.CHAVE_KVR_DOC AS CHAVE FROM   "
                        "FT_DOCUMENTOS DOC WHERE   DOC.FORM_DOC = 'FCadEmpre'  AND DOC.CHAVE_KVR_DOC <> "
                        "'1|O''Brien'  AND DOC.INDICE_DOC = '40'")},
        {doc.moveRegistro(101, chave, kEmpresas),
         QStringLiteral(
             "UPDATE   FT_DOCUMENTOS SET   INDICE_DOC = 101 WHERE   CHAVE_KVR_DOC = '1|O''Brien'  AND "
             "FORM_DOC = 'FCadEmpre'")},
        {img.apontaEmpresa(101, chave, 40),
         QStringLiteral("UPDATE   LI_MOBIL MBL SET   MBL.INDICE_IMG_MBL = 101 WHERE   "
                        "MBL.COD_EMP_MBL||'|'||MBL.COD_MBL = '1|O''Brien'  AND MBL.INDICE_IMG_MBL = '40'")},
        {img.limpaImovel(chave, 15),
         QStringLiteral("UPDATE   IP_CAD_IPTU IPT SET   IPT.INDICE_IMG_IPT = NULL WHERE   "
                        "IPT.COD_EMP_IPT||'|'||IPT.COD_IPT = '1|O''Brien'  AND IPT.INDICE_IMG_IPT = '15'")},
        {doc.apontaImovel(QStringLiteral("22"), chave, 20),
         QStringLiteral("UPDATE   IP_CAD_IPTU IPT SET   IPT.INDICE_DOC_IPT = '22'WHERE   "
                        "IPT.COD_EMP_IPT||'|'||IPT.COD_IPT = '1|O''Brien'  AND IPT.INDICE_DOC_IPT = '20'")},
    };
    for (const auto& [construido, esperado] : casos) {
        EXPECT_EQ(construido, esperado);
    }
}

} // namespace
