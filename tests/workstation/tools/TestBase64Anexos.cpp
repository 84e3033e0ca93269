// The hidden document tools on a real archive: the encode run's files and
// rows, and the decode run giving the documents back.

#include "Base64EmLinhas.h"

#include "fixtures/ProductEnvironment.h"
#include "support/TempDir.h"

#include "database/OperatorContext.h"
#include "platform/Win1252.h"
#include "workstation/JanelaDeTeste.h"
#include "workstation/tools/Base64Anexos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

using fixtures::ProductEnvironment;
using platform::DialogButton;
using platform::DialogKind;
using testsupport::base64EmLinhas;

namespace {

// Tests the two hidden document tools against a real archive. Rows stored in FT_DOCUMENTOS through
// guarda go through Base64Anexos::codifica, which must leave each original as <indice>-<seq>.<ext>
// in the chosen folder, with its Base64 text beside it as <indice>-<seq>-NOVO.<ext>, and put that
// text into both the content and remark columns. decodifica then reads the rows back into the
// folder's ret subfolder. The fixture builds the environment, answers every dialog with Ok and
// creates ret before any run. The tests check the dialogs shown, the files written, the columns
// changed and the columns that esperaIntocadas says no run may touch. Further cases cover a row
// refused by a trigger in mid-run, a remark in the Windows code page, a missing folder and the
// window's hidden buttons.
QByteArray le(const QString& caminho) {
    QFile arquivo(caminho);
    // EXPECT rather than ASSERT, so a missing file records a failure that names the path and still
    // returns empty bytes; the caller's comparison then fails as well.
    EXPECT_TRUE(arquivo.open(QIODevice::ReadOnly)) << caminho.toStdString();
    return arquivo.readAll();
}

QByteArray aleatorio(qsizetype tamanho) {
    QByteArray bytes(tamanho, Qt::Uninitialized);
    // A fixed seed gives the same bytes on every run, so a failure can be reproduced.
    QRandomGenerator gerador(5);
    for (qsizetype i = 0; i < tamanho; ++i) {
        // bounded(256) yields 0 to 255, so every byte value can occur.
        bytes[i] = static_cast<char>(gerador.bounded(256));
    }
    return bytes;
}

class DocumentosBase64 : public ::testing::Test {
protected:
    // Sets the operator's user name so LOGIN_ALT_DOC can be checked, answers Ok to any dialog so
    // that no run waits on a modal box, and creates ret, where the decode run writes.
    DocumentosBase64() {
        env.contexto.vUsuario = QStringLiteral("joao");
        env.dialogs.answerAnyWith(DialogButton::Ok);
        // mkpath creates the ret subfolder inside the temporary folder; the decode run writes its
        // files there.
        QDir().mkpath(pasta.file(QStringLiteral("ret")));
    }

    // Every row also carries columns that no run may change (see
    // esperaIntocadas).
    void guarda(int indice, int seq, const QString& extensao, const std::optional<QByteArray>& conteudo,
                const QString& observacao, const std::optional<QString>& marca = std::nullopt) {
        // A null content becomes an SQL NULL in DOCUMENTO_DOC, and marca goes into COD_CNTPET_DOC.
        // The file name is "peça <indice>-<seq>", so esperaIntocadas can tell rows apart by it.
        // The inclusion time carries ten-thousandths of a second.
        env.archive().execute(
            QStringLiteral(
                "INSERT INTO FT_DOCUMENTOS (INDICE_DOC, SEQ_DOC, CHAVE_KVR_DOC, EXTENSAO_DOC, "
                "DOCUMENTO_DOC, OBSERV_DOC, COD_CNTPET_DOC, LOGIN_INC_DOC, FORM_DOC, DESCRFORM_DOC, "
                "TIPODOC_DOC, NOME_ARQ_DOC, DTA_INC_DOC) VALUES (?, ?, '7', ?, ?, ?, ?, 'ana', "
                "'FCadAJProcessos', 'Processos', 3, ?, '2024-03-05 14:07:09.1234')"),
            {indice, seq, extensao, conteudo ? platform::fb::Value(*conteudo) : platform::fb::Value(),
             observacao, marca ? platform::fb::Value(*marca) : platform::fb::Value(),
             QStringLiteral("peça %1-%2").arg(indice).arg(seq)});
    }

    void esperaIntocadas(int indice, int seq) {
        // Each check compares a column against the fixed value that guarda wrote, and tags any
        // failure with "<indice>-<seq>".
        const auto row = linha(indice, seq);
        const QString onde = QStringLiteral("%1-%2").arg(indice).arg(seq);
        EXPECT_EQ(row[QStringLiteral("FORM_DOC")].toString(), QStringLiteral("FCadAJProcessos"))
            << onde.toStdString();
        EXPECT_EQ(row[QStringLiteral("DESCRFORM_DOC")].toString(), QStringLiteral("Processos"))
            << onde.toStdString();
        EXPECT_EQ(row[QStringLiteral("TIPODOC_DOC")].toString(), QStringLiteral("3")) << onde.toStdString();
        EXPECT_EQ(row[QStringLiteral("NOME_ARQ_DOC")].toString(), QStringLiteral("peça ") + onde)
            << onde.toStdString();
        EXPECT_EQ(row[QStringLiteral("LOGIN_INC_DOC")].toString(), QStringLiteral("ana"))
            << onde.toStdString();
        // To the ten-thousandth of a second, finer than the client's time
        // values: a column written back through them would lose it.
        EXPECT_EQ(
            env.archive()
                .select(QStringLiteral(
                            "SELECT COUNT(*) FROM FT_DOCUMENTOS WHERE INDICE_DOC = ? AND SEQ_DOC = ? AND "
                            "DTA_INC_DOC = '2024-03-05 14:07:09.1234'"),
                        {indice, seq})
                .first()[0]
                .toInt(),
            1)
            << onde.toStdString();
    }

    // first() takes one row; every test stores each INDICE_DOC/SEQ_DOC pair only once.
    platform::fb::Row linha(int indice, int seq) {
        return env.archive()
            .select(QStringLiteral("SELECT * FROM FT_DOCUMENTOS WHERE INDICE_DOC = ? AND SEQ_DOC = ?"),
                    {indice, seq})
            .first();
    }

    // A new tool for each run, sharing the environment's data modules, operator context and dialog
    // recorder; onde is the folder its files go to.
    Base64Anexos ferramenta(const QString& onde) {
        return Base64Anexos(env.tdm, env.dmArq, env.contexto, env.dialogs, onde);
    }

    QString arquivo(const QString& nome) const { return pasta.file(nome); }

    // After any run, including one that throws, the shared dataset's SQL text must be back to its
    // query by INDICE_DOC, and the dataset must be closed.
    void esperaCadeiaComoAntes() {
        EXPECT_EQ(env.dmArq.FT_DOCUMENTO,
                  QStringLiteral("select * from FT_DOCUMENTOS where INDICE_DOC = :ID"));
        EXPECT_FALSE(env.dmArq.cdsFT_DOCUMENTO.isOpen());
    }

    ProductEnvironment env;
    testsupport::TempDir pasta;
};

} // namespace

TEST_F(DocumentosBase64, EncodingReplacesContentAndRemarkAndDecodingGivesTheDocumentsBack) {
    // 200,000 random bytes span many Base64 lines and every byte value.
    const QByteArray pdf = aleatorio(200'000);
    // 76 bytes encode to 104 characters: one full line, then 28 characters.
    const QByteArray curto(76, 'k');
    guarda(5, 1, QStringLiteral("PDF"), pdf, QStringLiteral("certidão"));
    // A row with no content: its files and its encoded text are all empty.
    guarda(5, 2, QStringLiteral("TXT"), std::nullopt, QString());
    guarda(6, 1, QStringLiteral("doc"), curto, QStringLiteral("ofício"));

    ferramenta(pasta.folder()).codifica();

    // Exactly one dialog, the closing message; the rows themselves prompt nothing.
    ASSERT_EQ(env.dialogs.shown().size(), 1U);
    EXPECT_EQ(env.dialogs.shown().front().kind, DialogKind::SimpleMessageBox);
    EXPECT_EQ(env.dialogs.shown().front().text, QStringLiteral("Codificado!!!!!!"));
    esperaCadeiaComoAntes();
    struct Caso {
        int indice;
        int seq;
        const char* nome;
        QByteArray conteudo;
    };
    // File names are <indice>-<seq>.<ext>, with the extension in the case it was stored ("doc"
    // stays lower-case).
    const Caso casos[] = {
        {5, 1, "5-1.PDF", pdf},
        {5, 2, "5-2.TXT", {}},
        {6, 1, "6-1.doc", curto},
    };
    for (const auto& caso : casos) {
        const QString nome = QString::fromLatin1(caso.nome);
        // The reference line layout from the test support; empty content gives empty text.
        const QByteArray texto = base64EmLinhas(caso.conteudo);
        EXPECT_EQ(le(arquivo(nome)), caso.conteudo) << caso.nome;
        // Inserts "-NOVO" before the first dot: "5-1.PDF" becomes "5-1-NOVO.PDF".
        const QString novo = nome.section(QLatin1Char('.'), 0, 0) + QStringLiteral("-NOVO.") +
                             nome.section(QLatin1Char('.'), 1);
        EXPECT_EQ(le(arquivo(novo)), texto) << caso.nome;
        const auto row = linha(caso.indice, caso.seq);
        EXPECT_EQ(row[QStringLiteral("DOCUMENTO_DOC")].toByteArray(), texto) << caso.nome;
        // The remark gets the same Base64 text as the content; it is compared as Latin-1 bytes
        // because Base64 text is plain ASCII.
        EXPECT_EQ(row[QStringLiteral("OBSERV_DOC")].toString().toLatin1(), texto) << caso.nome;
        // "S" marks the row as encoded; the second run below depends on this mark.
        EXPECT_EQ(row[QStringLiteral("COD_CNTPET_DOC")].toString(), QStringLiteral("S")) << caso.nome;
        EXPECT_EQ(row[QStringLiteral("LOGIN_ALT_DOC")].toString(), QStringLiteral("joao")) << caso.nome;
        EXPECT_FALSE(row[QStringLiteral("DTA_ALT_DOC")].isNull()) << caso.nome;
        esperaIntocadas(caso.indice, caso.seq);
    }

    // A second encode run finds nothing left to do.
    for (const auto& caso : casos) {
        // Removes the exported originals, so a second run that exported any row again would show
        // up at the check on file 5-1.PDF.
        QFile::remove(arquivo(QString::fromLatin1(caso.nome)));
    }
    env.dialogs.clear();
    ferramenta(pasta.folder()).codifica();
    EXPECT_EQ(env.dialogs.texts(), QStringList{QStringLiteral("Codificado!!!!!!")});
    EXPECT_FALSE(QFile::exists(arquivo(QStringLiteral("5-1.PDF"))));
    // The content still holds a single encoding, not the text encoded twice.
    EXPECT_EQ(linha(5, 1)[QStringLiteral("DOCUMENTO_DOC")].toByteArray(), base64EmLinhas(pdf));

    // The decode run writes into "ret" and changes no row.
    const QString alteracoes = QStringLiteral(
        "SELECT LOGIN_ALT_DOC, DTA_ALT_DOC, OBSERV_DOC FROM FT_DOCUMENTOS ORDER BY INDICE_DOC, "
        "SEQ_DOC");
    // A snapshot of the columns an encode run changes, ordered so that rows compare pairwise after
    // the decode.
    const auto antes = env.archive().select(alteracoes);
    env.dialogs.clear();
    ferramenta(pasta.folder()).decodifica();
    EXPECT_EQ(env.dialogs.texts(), QStringList{QStringLiteral("DECodificado!!!!!!")});
    esperaCadeiaComoAntes();
    for (const auto& caso : casos) {
        const QString nome = QStringLiteral("ret/") + QString::fromLatin1(caso.nome);
        // section splits at the first dot: "ret/5-1.PDF" gives "ret/5-1" and "PDF".
        const QString base = nome.section(QLatin1Char('.'), 0, 0);
        const QString extensao = nome.section(QLatin1Char('.'), 1);
        // In ret, the plain name holds the stored Base64 content, -NOVO the decoded content and
        // -MEMO the decoded remark. The encode run gave both columns the same text, so both decode
        // to the original.
        EXPECT_EQ(le(arquivo(nome)), base64EmLinhas(caso.conteudo)) << caso.nome;
        EXPECT_EQ(le(arquivo(base + QStringLiteral("-NOVO.") + extensao)), caso.conteudo) << caso.nome;
        EXPECT_EQ(le(arquivo(base + QStringLiteral("-MEMO.") + extensao)), caso.conteudo) << caso.nome;
    }
    const auto depois = env.archive().select(alteracoes);
    ASSERT_EQ(depois.size(), antes.size());
    // Login, change time and remark all match the snapshot, row by row: the decode run wrote no
    // row.
    for (qsizetype i = 0; i < antes.size(); ++i) {
        EXPECT_EQ(depois[static_cast<int>(i)][0].toString(), antes[static_cast<int>(i)][0].toString());
        EXPECT_EQ(depois[static_cast<int>(i)][1].toDateTime(), antes[static_cast<int>(i)][1].toDateTime());
        EXPECT_EQ(depois[static_cast<int>(i)][2].toString(), antes[static_cast<int>(i)][2].toString());
    }
    for (const auto& caso : casos) {
        esperaIntocadas(caso.indice, caso.seq);
    }
}

TEST_F(DocumentosBase64, ARowRefusedInTheMiddleShowsItsMessageAndTheLaterRowsAreStillEncoded) {
    guarda(5, 1, QStringLiteral("TXT"), QByteArray("um"), QStringLiteral("a"));
    guarda(6, 1, QStringLiteral("TXT"), QByteArray("dois"), QStringLiteral("b"));
    guarda(7, 1, QStringLiteral("TXT"), QByteArray("tres"), QStringLiteral("c"));
    // The trigger raises this exception's text for every update of INDICE_DOC 6, so only the
    // middle row fails.
    env.archive().execute(QStringLiteral("CREATE EXCEPTION RECUSA_TESTE 'linha recusada'"));
    env.archive().execute(
        QStringLiteral("CREATE TRIGGER RECUSA_TESTE FOR FT_DOCUMENTOS BEFORE UPDATE AS BEGIN "
                       "IF (NEW.INDICE_DOC = 6) THEN EXCEPTION RECUSA_TESTE; END"));

    ferramenta(pasta.folder()).codifica();

    const QStringList textos = env.dialogs.texts();
    // The refused row costs two dialogs, the database error and the tool's own message, and the
    // run still goes on to its closing message.
    ASSERT_EQ(textos.size(), 3);
    EXPECT_TRUE(textos[0].contains(QStringLiteral("linha recusada"))) << textos[0].toStdString();
    EXPECT_EQ(textos[1], QStringLiteral("Erro ao gravar o Registro no Banco de Arquivos!"));
    EXPECT_EQ(textos[2], QStringLiteral("Codificado!!!!!!"));
    const auto recusada = linha(6, 1);
    // The refused row keeps its NULL mark, its content and its remark: none of its update was
    // applied.
    EXPECT_TRUE(recusada[QStringLiteral("COD_CNTPET_DOC")].isNull());
    EXPECT_EQ(recusada[QStringLiteral("DOCUMENTO_DOC")].toByteArray(), QByteArray("dois"));
    EXPECT_EQ(recusada[QStringLiteral("OBSERV_DOC")].toString(), QStringLiteral("b"));
    // The rows before and after the refused one are both encoded, so a refusal neither stops the
    // run nor undoes earlier rows.
    for (const auto& [indice, conteudo] :
         {std::pair{5, QByteArray("um")}, std::pair{7, QByteArray("tres")}}) {
        const auto row = linha(indice, 1);
        EXPECT_EQ(row[QStringLiteral("COD_CNTPET_DOC")].toString(), QStringLiteral("S")) << indice;
        EXPECT_EQ(row[QStringLiteral("DOCUMENTO_DOC")].toByteArray(), base64EmLinhas(conteudo)) << indice;
    }
    esperaCadeiaComoAntes();
}

TEST_F(DocumentosBase64, TheRemarkIsDecodedInTheWindowsCodePage) {
    // The text holds characters outside Latin-1 (the dash, the curly quotes, the euro sign),
    // encoded into Windows-1252 bytes.
    const QByteArray texto = platform::win1252::encode(QStringLiteral("Certidão nº 5 – “válida” € ok"));
    // The remark's Base64 text has a CRLF inserted after 8 characters, so the decoder must skip
    // the break. Marking the row "S" makes it an encoded row, and "QUJD" decodes to "ABC".
    guarda(9, 1, QStringLiteral("TXT"), QByteArray("QUJD"),
           QString::fromLatin1(texto.toBase64()).insert(8, QStringLiteral("\r\n")), QStringLiteral("S"));

    ferramenta(pasta.folder()).decodifica();

    // The MEMO file must hold exactly the Windows-1252 bytes, not a re-encoding of them in another
    // code page.
    EXPECT_EQ(le(arquivo(QStringLiteral("ret/9-1-MEMO.TXT"))), texto);
    EXPECT_EQ(le(arquivo(QStringLiteral("ret/9-1-NOVO.TXT"))), QByteArray("ABC"));
}

TEST_F(DocumentosBase64, AMissingFolderEndsTheRunWithoutItsClosingMessage) {
    guarda(5, 1, QStringLiteral("PDF"), QByteArray("%PDF-1.4"), QStringLiteral("obs"));
    guarda(6, 1, QStringLiteral("PDF"), QByteArray("QUJD"), QStringLiteral("QUJD"), QStringLiteral("S"));
    // A trailing slash makes this a folder path that does not exist.
    const QString ausente = pasta.file(QStringLiteral("ausente")) + QLatin1Char('/');

    // Both runs raise out of the tool, for an unencoded row (5-1) and an encoded one (6-1) alike.
    EXPECT_ANY_THROW(ferramenta(ausente).codifica());
    EXPECT_ANY_THROW(ferramenta(ausente).decodifica());

    // No dialog is shown, not even the closing message, and the missing folder is not created.
    EXPECT_TRUE(env.dialogs.shown().empty());
    EXPECT_FALSE(QFileInfo::exists(ausente));
    // Row 5-1 keeps its NULL mark and its raw content: nothing was written before the failure.
    EXPECT_TRUE(linha(5, 1)[QStringLiteral("COD_CNTPET_DOC")].isNull());
    EXPECT_EQ(linha(5, 1)[QStringLiteral("DOCUMENTO_DOC")].toByteArray(), QByteArray("%PDF-1.4"));
    esperaCadeiaComoAntes();
}

TEST_F(DocumentosBase64, TheHiddenButtonsShowAnErrorThatEndsARunInTheErrorBox) {
    guarda(5, 1, QStringLiteral("PDF"), QByteArray("%PDF-1.4"), QStringLiteral("obs"));
    guarda(6, 1, QStringLiteral("PDF"), QByteArray("QUJD"), QStringLiteral("QUJD"), QStringLiteral("S"));
    const QString ausente = pasta.file(QStringLiteral("ausente")) + QLatin1Char('/');
    // The window itself; definePastaBase64 points both hidden buttons at the missing folder.
    TFPrin janela(env.tdm, env.dmArq, QString());
    janela.definePastaBase64(ausente);
    // Each hidden button is pressed in turn, with the recorder cleared first so each press is
    // judged on its own dialogs.
    for (const char* botao : {"btnEncriptar", "btnDecrip"}) {
        env.dialogs.clear();
        testsupport::controle<QPushButton>(janela, botao)->click();
        ASSERT_EQ(env.dialogs.shown().size(), 1U) << botao;
        // The exception that ends the run reaches the user as one ErrorBox that names the missing
        // path.
        EXPECT_EQ(env.dialogs.shown().front().kind, DialogKind::ErrorBox) << botao;
        EXPECT_TRUE(env.dialogs.shown().front().text.contains(ausente)) << botao;
    }
    EXPECT_TRUE(linha(5, 1)[QStringLiteral("COD_CNTPET_DOC")].isNull());
}
