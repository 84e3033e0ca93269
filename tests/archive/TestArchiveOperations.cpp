/*
 * Exercises `TArquivos`' writes to the archive tables for images and documents: soft delete and
 * restore, marking a document as sent to the court, and setting its document type. It also checks
 * the text `ComandosAnexos::exclusao` builds. The fixture seeds each table with rows 5/1, 5/2 and
 * 6/1 under one key. `linhas` reads rows back as "index/sequence: values" strings so each test
 * compares the whole table at once. `exclui` picks the image or document delete by the type's
 * address. Each test builds a fresh `TArquivos` from the shared connections and operator context.
 */
#include "archive/ComandosAnexos.h"
#include "archive/UClasse_Arquivos.h"

#include "fixtures/ProductEnvironment.h"
#include "fixtures/TiposAnexo.h"

#include <gtest/gtest.h>

using fixtures::ProductEnvironment;
using platform::DialogButton;
using platform::DialogKind;
using platform::fb::Value;

namespace {

using Tipo = fixtures::TipoAnexo;
using fixtures::kDocumentos;
using fixtures::kImagens;

// The apostrophe checks that the key is quoted correctly wherever it reaches SQL.
const QString kChave = QStringLiteral("1|O'Brien");

class OperacoesDoArquivo : public ::testing::Test {
protected:
    void SetUp() override {
        for (const Tipo* tipo : {&kImagens, &kDocumentos}) {
            for (const auto& [indice, seq] : {std::pair{5, 1}, std::pair{5, 2}, std::pair{6, 1}}) {
                env.archive().execute(
                    QStringLiteral(
                        "INSERT INTO %1 (INDICE_%2, SEQ_%2, CHAVE_KVR_%2, FORM_%2) VALUES (?, ?, ?, ?)")
                        .arg(tipo->tabela, tipo->sufixo),
                    {Value(indice), Value(seq), Value(kChave), Value(QStringLiteral("FCadTeste"))});
            }
        }
    }

    // Built without a screen; these operations show only message dialogs.
    TArquivos arquivos() { return TArquivos(env.tdm, env.dmArq, contexto); }

    // "index/sequence: columns" of every row, the columns joined by ";".
    QStringList linhas(const Tipo& tipo, const QString& colunas) {
        // NULL is spelled out so a null can be told apart from an empty string; a row reads, for
        // example, "5/2: S;" followed by the login.
        QStringList saida;
        const auto rows =
            env.archive().select(QStringLiteral("SELECT INDICE_%2, SEQ_%2, %3 FROM %1 ORDER BY 1, 2")
                                     .arg(tipo.tabela, tipo.sufixo, colunas));
        for (const auto& row : rows) {
            QStringList valores;
            for (qsizetype i = 2; i < row.size(); ++i) {
                valores << (row.at(i).isNull() ? QStringLiteral("NULL") : row.at(i).toString());
            }
            saida << row.at(0).toString() + QLatin1Char('/') + row.at(1).toString() + QStringLiteral(": ") +
                         valores.join(QLatin1Char(';'));
        }
        return saida;
    }

    bool exclui(const Tipo& tipo, const QVariant& indice, const QVariant& seq, const QVariant& flag) {
        TArquivos a = arquivos();
        // Compares addresses, so only the fixture's own `kImagens` object selects the image
        // delete.
        return &tipo == &kImagens ? a.ExcluiFT_IMAGENS(indice, seq, flag)
                                  : a.ExcluiFT_DOCUMENTOS(indice, seq, flag);
    }

    ProductEnvironment env;
    OperatorContext contexto{QStringLiteral("joao"), QStringLiteral("1"), {}, {}, {}};
};

TEST_F(OperacoesDoArquivo, SoftDeleteOfIndexZeroOrEmptyRunsNothing) {
    for (const Tipo* tipo : {&kImagens, &kDocumentos}) {
        for (const QVariant& indice : {QVariant(QStringLiteral("0")), QVariant(QString()), QVariant()}) {
            SCOPED_TRACE(std::string(tipo->nome) + " '" + indice.toString().toStdString() + "'");
            // An index of "0", empty or null returns false before any work is done.
            EXPECT_FALSE(exclui(*tipo, indice, QString(), QStringLiteral("S")));
        }
    }
    // Neither the server's time nor the archive was asked for.
    EXPECT_FALSE(env.tdm.Conexao.connected());
    EXPECT_FALSE(env.dmArq.ConARQ.connected());
}

TEST_F(OperacoesDoArquivo, SoftDeleteMarksTheIndexOrOneRowWithTheLoginAndTheServersTime) {
    for (const Tipo* tipo : {&kImagens, &kDocumentos}) {
        SCOPED_TRACE(tipo->nome);
        const QString colunas = QStringLiteral("EXCLUIDO_%1, LOGIN_ALT_%1").arg(tipo->sufixo);
        const QDateTime antes = env.main()
                                    .select(QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE"))
                                    .first()
                                    .at(0)
                                    .toDateTime();

        // With a sequence, only row 5/2 is marked, with the flag and the context's login.
        EXPECT_TRUE(exclui(*tipo, QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("S")));
        EXPECT_EQ(linhas(*tipo, colunas),
                  (QStringList{QStringLiteral("5/1: NULL;NULL"), QStringLiteral("5/2: S;joao"),
                               QStringLiteral("6/1: NULL;NULL")}));

        // With an empty sequence, every row of index 5 is marked; the apostrophe flag is stored as
        // given, which shows it was quoted.
        EXPECT_TRUE(exclui(*tipo, QStringLiteral("5"), QString(), QStringLiteral("'")));
        EXPECT_EQ(linhas(*tipo, colunas),
                  (QStringList{QStringLiteral("5/1: ';joao"), QStringLiteral("5/2: ';joao"),
                               QStringLiteral("6/1: NULL;NULL")}));

        // The same operation restores, by the flag it is given.
        EXPECT_TRUE(exclui(*tipo, QStringLiteral("6"), QString(), QStringLiteral("N")));
        EXPECT_EQ(linhas(*tipo, QStringLiteral("EXCLUIDO_") + tipo->sufixo).last(), QStringLiteral("6/1: N"));

        // The server time after the calls; the stamp must fall between the two readings.
        const QDateTime depois = env.main()
                                     .select(QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE"))
                                     .first()
                                     .at(0)
                                     .toDateTime();
        // Row 6/1 was the last one written, so its stamp is checked.
        const QDateTime marcado = env.archive()
                                      .select(QStringLiteral("SELECT DTA_ALT_%2 FROM %1 WHERE INDICE_%2 = 6")
                                                  .arg(tipo->tabela, tipo->sufixo))
                                      .first()
                                      .at(0)
                                      .toDateTime();
        // Written to the second.
        EXPECT_GE(marcado, antes.addMSecs(-antes.time().msec()));
        EXPECT_LE(marcado, depois);
    }
}

TEST_F(OperacoesDoArquivo, SoftDeleteRefusedByTheArchiveGivesFalse) {
    // Two characters do not fit the one-character flag.
    EXPECT_FALSE(exclui(kImagens, QStringLiteral("5"), QString(), QStringLiteral("SS")));
    // The refusal gives false with no dialog.
    EXPECT_TRUE(env.dialogs.shown().empty());
}

TEST(ComandosDeAnexos, SoftDeleteStatementTexts) {
    const QDateTime quando(QDate(2017, 3, 5), QTime(14, 7, 9));
    // The date is written as dd.MM.yyyy hh:mm:ss. The spacing is compared exactly, so changing the
    // builder's whitespace breaks this test.
    EXPECT_EQ(
        ComandosAnexos::exclusao(QStringLiteral("FT_IMAGENS"), QStringLiteral("IMG"), QStringLiteral("12"),
                                 QStringLiteral("3"), QStringLiteral("S"), QStringLiteral("MASTER"), quando),
        QStringLiteral("UPDATE FT_IMAGENS SET EXCLUIDO_IMG = 'S',  LOGIN_ALT_IMG = 'MASTER',  DTA_ALT_IMG = "
                       "'05.03.2017 14:07:09' WHERE    INDICE_IMG = '12'  AND SEQ_IMG = '3'"));
    // An empty sequence drops the SEQ condition, and the apostrophe in the login is doubled.
    EXPECT_EQ(ComandosAnexos::exclusao(QStringLiteral("FT_DOCUMENTOS"), QStringLiteral("DOC"),
                                       QStringLiteral("7"), QString(), QStringLiteral("N"),
                                       QStringLiteral("d'Ávila"),
                                       QDateTime(QDate(2020, 12, 1), QTime(8, 0, 0))),
              QStringLiteral(
                  "UPDATE FT_DOCUMENTOS SET EXCLUIDO_DOC = 'N',  LOGIN_ALT_DOC = 'd''Ávila',  DTA_ALT_DOC = "
                  "'01.12.2020 08:00:00' WHERE    INDICE_DOC = '7'"));
}

TEST_F(OperacoesDoArquivo, SentToTheCourtWithTrimmedProtocolAndTheRemarkAsWritten) {
    // The protocol is trimmed of spaces, tabs and line ends; the remark is stored as written,
    // apostrophe included.
    EXPECT_TRUE(arquivos().atualizaAnexosTJ(QStringLiteral("5"), QStringLiteral("2"), kChave,
                                            QStringLiteral(" \t 2024/0001-7  \r\n"),
                                            QStringLiteral("copia d'agua")));
    // The send date is the archive server's current date.
    const QString hoje = env.archive()
                             .select(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE"))
                             .first()
                             .at(0)
                             .toString();
    // Only row 5/2 is matched by index, sequence and key. It gets ENVIA 'S', ENVIADO 1, the login
    // and the date; the other rows keep 'N' and NULLs.
    EXPECT_EQ(linhas(kDocumentos, QStringLiteral("ENVIA_DOC, ENVIADO_DOC, LOGIN_ENVIO_DOC, DTA_ENVIO_DOC, "
                                                 "PROTOCOLO_TJSP_DOC, OBSERV_DOC")),
              (QStringList{QStringLiteral("5/1: N;NULL;NULL;NULL;NULL;NULL"),
                           QStringLiteral("5/2: S;1;joao;%1;2024/0001-7;copia d'agua").arg(hoje),
                           QStringLiteral("6/1: N;NULL;NULL;NULL;NULL;NULL")}));
    EXPECT_TRUE(env.dialogs.shown().empty());
}

TEST_F(OperacoesDoArquivo, DocumentTypeSetOnTheRightRowOnly) {
    // Sets the type on row 5/1 only.
    EXPECT_TRUE(arquivos().atualizaTipoAnexosTJ(QStringLiteral("5"), QStringLiteral("1"), kChave,
                                                QStringLiteral("3")));
    // Another key under the same index and sequence is not that document.
    EXPECT_TRUE(arquivos().atualizaTipoAnexosTJ(QStringLiteral("6"), QStringLiteral("1"),
                                                QStringLiteral("1|Outro"), QStringLiteral("4")));
    EXPECT_EQ(
        linhas(kDocumentos, QStringLiteral("TIPODOC_DOC")),
        (QStringList{QStringLiteral("5/1: 3"), QStringLiteral("5/2: NULL"), QStringLiteral("6/1: NULL")}));
}

TEST_F(OperacoesDoArquivo, CourtOperationsRefusedOrGivenBadNumbers) {
    // The archive refuses: a protocol longer than its column, a type out of
    // the integer range. No dialog, and false.
    EXPECT_FALSE(arquivos().atualizaAnexosTJ(QStringLiteral("5"), QStringLiteral("1"), kChave,
                                             QString(60, u'9'), QString()));
    // The value exceeds the range of a 32-bit integer.
    EXPECT_FALSE(arquivos().atualizaTipoAnexosTJ(QStringLiteral("5"), QStringLiteral("1"), kChave,
                                                 QStringLiteral("99999999999")));
    EXPECT_TRUE(env.dialogs.shown().empty());

    // What goes in bare must be a number: anything else never reaches the
    // archive and shows the operation's error.
    env.dialogs.answerAnyWith(DialogButton::Ok);
    // Index and type are checked to be integers before any SQL is built; the dialog text repeats
    // the rejected value.
    EXPECT_FALSE(arquivos().atualizaAnexosTJ(QStringLiteral("5 OR 1=1"), QStringLiteral("1"), kChave,
                                             QStringLiteral("1"), QString()));
    EXPECT_FALSE(arquivos().atualizaTipoAnexosTJ(QStringLiteral("5"), QStringLiteral("1"), kChave,
                                                 QStringLiteral("3, OBSERV_DOC = 'x'")));
    const auto& shown = env.dialogs.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, DialogKind::MessageComponent);
    EXPECT_EQ(
        shown[0].text,
        QStringLiteral("Erro na atualização de valores.\rErro: '5 OR 1=1' is not a valid integer value"));
    EXPECT_EQ(shown[1].text,
              QStringLiteral("Erro na atualização de valores.\rErro: '3, OBSERV_DOC = 'x'' is not a "
                             "valid integer value"));
    // None of the calls above changed a row: every row still has its seeded defaults.
    EXPECT_EQ(linhas(kDocumentos, QStringLiteral("ENVIA_DOC, TIPODOC_DOC, OBSERV_DOC")),
              (QStringList{QStringLiteral("5/1: N;NULL;NULL"), QStringLiteral("5/2: N;NULL;NULL"),
                           QStringLiteral("6/1: N;NULL;NULL")}));
}

} // namespace
