// "Compactar Anexos" on a real archive: which rows it recompresses, what it
// writes, and that a run is stored whole or not at all.

#include "archive/CompressionTestSupport.h"
#include "fixtures/ProductEnvironment.h"
#include "support/TempDir.h"

#include "database/OperatorContext.h"
#include "workstation/JanelaDeTeste.h"
#include "workstation/ProgressoPartes.h"
#include "workstation/tools/CompactaAnexos.h"

#include <QDir>
#include <QFrame>
#include <QImage>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

using archivetest::readBytes;
using fixtures::ProductEnvironment;
using platform::DialogButton;
using platform::DialogKind;

namespace {

// Tests "Compactar Anexos" on a real archive. CompactaAnexos walks the FT_IMAGENS rows that are
// not yet flagged, writes each one's bytes to a work file TEMP_ANX.<ext> in the folder it is
// given, recompresses images above one mebibyte, and sets COMPACTA_IMG, LOGIN_ALT_IMG and
// DTA_ALT_IMG on them. The fixture stores rows with guarda, sets the company option in
// GR_CAD_EMPRESA, and records the tool's callbacks on each executa: the event pump count, the
// progress pairs and the panel's show and hide calls. The tests check when the tool runs at all,
// which rows change, and that a refused row or a thrown error leaves every row as it was. Through
// the TFPrin window they also check the progress bar, the busy panel, button presses during a run
// and closing the window mid-run.
constexpr qsizetype kMiB = 1024 * 1024;
// The expected warning when the company option switches compression off; \r is the line break
// inside the message.
const QString kDesligada = QStringLiteral(
    "Esta entidade não foi parametrizada para compactar as Imagens.\rVerifique a opção no Modulo Principal - "
    "Cadastro de Empresa - Aba Anexos!");
// The tool's own message after the database refuses a row.
const QString kRecusada = QStringLiteral("Erro ao gravar o Registro no Banco de Arquivos!");

// A real JPEG padded after its end marker to exactly `tamanho` bytes: the
// decoder stops at the marker, the size test sees every byte.
QByteArray jpegDe(qsizetype tamanho) {
    // A 640×480 picture at quality 95 must come out smaller than tamanho for the padding to bring
    // it up to the size asked for.
    QByteArray bytes = archivetest::encoded(archivetest::testPicture(640, 480), "jpeg", 95);
    EXPECT_LT(bytes.size(), tamanho);
    // Zero padding makes the size exact, so kMiB and kMiB + 1 differ only in one trailing byte,
    // yet only the second is above the limit.
    bytes.append(QByteArray(tamanho - bytes.size(), '\0'));
    return bytes;
}

class Compactacao : public ::testing::Test {
protected:
    // Compression is on ("S") unless a test changes it; the user name lets LOGIN_ALT_IMG be
    // checked.
    Compactacao() {
        env.contexto.vUsuario = QStringLiteral("joao");
        ligaCompressao(QStringLiteral("S"));
        // Every dialog is asserted by its text.
        env.dialogs.answerAnyWith(DialogButton::Ok);
    }

    // With linha false, deletes the company row entirely; otherwise sets COMPACTA_IMG_EMP on every
    // company row, to valor or to NULL.
    void ligaCompressao(const std::optional<QString>& valor, bool linha = true) {
        if (!linha) {
            env.main().execute(QStringLiteral("DELETE FROM GR_CAD_EMPRESA"));
            return;
        }
        env.main().execute(QStringLiteral("UPDATE GR_CAD_EMPRESA SET COMPACTA_IMG_EMP = ?"),
                           {valor ? platform::fb::Value(*valor) : platform::fb::Value()});
    }

    // Every row carries a remark and other columns that the tool must
    // leave as they are (see esperaIntocadas).
    void guarda(int indice, int seq, const QString& extensao, const QByteArray& conteudo) {
        // Each row gets its own remark and file name "foto<indice>-<seq>.<ext>", with an inclusion
        // time in ten-thousandths of a second, so esperaIntocadas can spot any rewrite.
        env.archive().execute(
            QStringLiteral(
                "INSERT INTO FT_IMAGENS (INDICE_IMG, SEQ_IMG, CHAVE_KVR_IMG, EXTENSAO_IMG, IMAGEM_IMG, "
                "LOGIN_INC_IMG, OBSERV_IMG, FORM_IMG, DESCRICAO_IMG, NOME_ARQ_IMG, DTA_INC_IMG) "
                "VALUES (?, ?, '1|2017|35', ?, ?, 'ana', ?, 'FCadAJProcessos', 'ANEXOS', ?, "
                "'2024-03-05 14:07:09.1234')"),
            {indice, seq, extensao, conteudo, observacao(indice, seq),
             QStringLiteral("foto%1-%2.%3").arg(indice).arg(seq).arg(extensao)});
    }
    // The remark differs from row to row, so a value moved between rows would show.
    static QString observacao(int indice, int seq) {
        return QStringLiteral("vistoria nº %1-%2, fachada").arg(indice).arg(seq);
    }
    void esperaIntocadas(int indice, int seq) {
        const auto row = linha(indice, seq);
        const QString onde = QStringLiteral("%1-%2").arg(indice).arg(seq);
        EXPECT_EQ(row[QStringLiteral("OBSERV_IMG")].toString(), observacao(indice, seq))
            << onde.toStdString();
        EXPECT_EQ(row[QStringLiteral("FORM_IMG")].toString(), QStringLiteral("FCadAJProcessos"))
            << onde.toStdString();
        EXPECT_EQ(row[QStringLiteral("DESCRICAO_IMG")].toString(), QStringLiteral("ANEXOS"))
            << onde.toStdString();
        // Only the "foto<indice>-<seq>" prefix is checked; the extension after it is not part of
        // this check.
        EXPECT_TRUE(row[QStringLiteral("NOME_ARQ_IMG")].toString().startsWith(QStringLiteral("foto") + onde))
            << onde.toStdString();
        EXPECT_EQ(row[QStringLiteral("LOGIN_INC_IMG")].toString(), QStringLiteral("ana"))
            << onde.toStdString();
        // To the ten-thousandth of a second, finer than the client's time
        // values: a column written back through them would lose it.
        EXPECT_EQ(env.archive()
                      .select(QStringLiteral(
                                  "SELECT COUNT(*) FROM FT_IMAGENS WHERE INDICE_IMG = ? AND SEQ_IMG = ? AND "
                                  "DTA_INC_IMG = '2024-03-05 14:07:09.1234'"),
                              {indice, seq})
                      .first()[0]
                      .toInt(),
                  1)
            << onde.toStdString();
    }

    platform::fb::Row linha(int indice, int seq) {
        return env.archive()
            .select(QStringLiteral("SELECT * FROM FT_IMAGENS WHERE INDICE_IMG = ? AND SEQ_IMG = ?"),
                    {indice, seq})
            .first();
    }

    // Runs the tool; what it did to the progress bar and the busy panel.
    void executa() {
        // Work files go to the temporary folder trabalho. Each event pump adds one to bombeadas,
        // each progress report appends a (done, total) pair, and each panel call appends true for
        // shown or false for hidden.
        CompactaAnexos ferramenta(
            env.tdm, env.dmArq, env.contexto, env.dialogs, [this] { ++bombeadas; }, trabalho.folder(),
            [this](int feitos, int total) { progresso.emplace_back(feitos, total); },
            [this](bool mostra) { painel.push_back(mostra); });
        ferramenta.executa();
    }

    // Clears everything recorded, so a second run within one test is judged on its own callbacks
    // and dialogs.
    void esqueceExecucao() {
        env.dialogs.clear();
        progresso.clear();
        painel.clear();
        bombeadas = 0;
    }

    // The chain is left as the archive store needs it for its inserts.
    void esperaCadeiaComoAntes() {
        // The image dataset's SQL text is back to its query by INDICE_IMG, the dataset is closed
        // and no archive transaction is left open.
        EXPECT_EQ(env.dmArq.FT_IMAGENS, QStringLiteral("select * from FT_IMAGENS where INDICE_IMG = :ID"));
        EXPECT_FALSE(env.dmArq.cdsFT_IMAGENS.isOpen());
        EXPECT_FALSE(env.dmArq.ConARQ.inTransaction());
    }

    ProductEnvironment env;
    testsupport::TempDir trabalho;
    std::vector<std::pair<int, int>> progresso;
    std::vector<bool> painel;
    int bombeadas = 0;
};

} // namespace

TEST_F(Compactacao, RunsOnlyWhenTheCompanyHasNotSwitchedCompressionOff) {
    struct Caso {
        std::optional<QString> valor;
        bool linha;
        bool executa;
    };
    // Only NULL and an upper-case "N" stop the run. "S", "X", a lower-case "n", or no company row
    // at all let it run.
    const Caso casos[] = {
        {std::nullopt, true, false},       {QStringLiteral("N"), true, false},
        {QStringLiteral("S"), true, true}, {QStringLiteral("X"), true, true},
        {QStringLiteral("n"), true, true}, {std::nullopt, false, true},
    };
    // The row is one byte above the limit, so any run that goes ahead recompresses it.
    const QByteArray grande = jpegDe(kMiB + 1);
    for (const auto& caso : casos) {
        const QString nome =
            caso.linha ? caso.valor.value_or(QStringLiteral("(null)")) : QStringLiteral("no row");
        // A fresh, unflagged row for each case, so a flag set in an earlier case cannot hide the
        // result of this one.
        env.archive().execute(QStringLiteral("DELETE FROM FT_IMAGENS"));
        guarda(1, 1, QStringLiteral("JPG"), grande);
        ligaCompressao(caso.valor, caso.linha);
        esqueceExecucao();

        executa();

        const auto row = linha(1, 1);
        ASSERT_EQ(env.dialogs.shown().size(), 1U) << nome.toStdString();
        const auto& dialogo = env.dialogs.shown().front();
        if (caso.executa) {
            EXPECT_EQ(dialogo.kind, DialogKind::SimpleMessageBox) << nome.toStdString();
            EXPECT_EQ(dialogo.text, QStringLiteral("Feito!"));
            EXPECT_EQ(row[QStringLiteral("COMPACTA_IMG")].toString(), QStringLiteral("S"))
                << nome.toStdString();
            // The busy panel is shown once and hidden once.
            EXPECT_EQ(painel, (std::vector<bool>{true, false}));
        } else {
            EXPECT_EQ(dialogo.kind, DialogKind::StandardDialog) << nome.toStdString();
            EXPECT_EQ(dialogo.icon, platform::DialogIcon::Warning);
            EXPECT_EQ(dialogo.text, kDesligada);
            EXPECT_TRUE(row[QStringLiteral("COMPACTA_IMG")].isNull()) << nome.toStdString();
            EXPECT_EQ(row[QStringLiteral("IMAGEM_IMG")].toByteArray(), grande);
            // When compression is switched off the run stops before any row: neither the panel nor
            // the progress bar is touched.
            EXPECT_TRUE(painel.empty());
            EXPECT_TRUE(progresso.empty());
        }
        esperaCadeiaComoAntes();
    }
}

TEST_F(Compactacao, ImagesAboveOneMebibyteAreRecompressedFlaggedAndStamped) {
    // Exactly one mebibyte is not above the limit and stays as it was.
    const QByteArray limite = jpegDe(kMiB);
    const QByteArray acima = jpegDe(kMiB + 1);
    QByteArray danificada = acima;
    // Overwrites the first 4096 bytes so the image no longer decodes; the row is left untouched
    // and no error is shown.
    danificada.replace(0, 4096, QByteArray(4096, 'x'));
    guarda(1, 1, QStringLiteral("JPG"), limite);
    guarda(1, 2, QStringLiteral("JPG"), acima);
    guarda(2, 1, QStringLiteral("jpg"), acima);
    guarda(3, 1, QStringLiteral("PNG"), danificada);
    // A small image, far below the limit.
    guarda(4, 1, QStringLiteral("JPG"), archivetest::encoded(archivetest::testPicture(40, 30), "jpeg"));

    executa();

    EXPECT_EQ(env.dialogs.texts(), QStringList{QStringLiteral("Feito!")});
    // The total counts all five unflagged rows, not only the large ones. The six reports are one
    // before the first row and one after each row, and the pump runs as often.
    EXPECT_EQ(progresso.front(), std::make_pair(0, 5));
    EXPECT_EQ(progresso.back(), std::make_pair(5, 5));
    EXPECT_EQ(progresso.size(), 6U);
    EXPECT_EQ(bombeadas, 6);
    EXPECT_EQ(painel, (std::vector<bool>{true, false}));
    esperaCadeiaComoAntes();

    struct Esperado {
        int indice;
        int seq;
        bool compactada;
    };
    for (const Esperado e : {Esperado{1, 1, false}, Esperado{1, 2, true}, Esperado{2, 1, true},
                             Esperado{3, 1, false}, Esperado{4, 1, false}}) {
        const auto row = linha(e.indice, e.seq);
        const QString onde = QStringLiteral("%1-%2").arg(e.indice).arg(e.seq);
        esperaIntocadas(e.indice, e.seq);
        if (!e.compactada) {
            EXPECT_TRUE(row[QStringLiteral("COMPACTA_IMG")].isNull()) << onde.toStdString();
            EXPECT_TRUE(row[QStringLiteral("LOGIN_ALT_IMG")].isNull()) << onde.toStdString();
            EXPECT_TRUE(row[QStringLiteral("DTA_ALT_IMG")].isNull()) << onde.toStdString();
            continue;
        }
        EXPECT_EQ(row[QStringLiteral("COMPACTA_IMG")].toString(), QStringLiteral("S")) << onde.toStdString();
        EXPECT_EQ(row[QStringLiteral("LOGIN_ALT_IMG")].toString(), QStringLiteral("joao"))
            << onde.toStdString();
        EXPECT_FALSE(row[QStringLiteral("DTA_ALT_IMG")].isNull()) << onde.toStdString();
        const QByteArray novo = row[QStringLiteral("IMAGEM_IMG")].toByteArray();
        // The new bytes are smaller than the original, and the image keeps its 640×480 size.
        EXPECT_LT(novo.size(), acima.size()) << onde.toStdString();
        QImage imagem;
        EXPECT_TRUE(imagem.loadFromData(novo, "JPEG")) << onde.toStdString();
        EXPECT_EQ(imagem.size(), QSize(640, 480));
    }
    EXPECT_EQ(linha(1, 1)[QStringLiteral("IMAGEM_IMG")].toByteArray(), limite);
    EXPECT_EQ(linha(3, 1)[QStringLiteral("IMAGEM_IMG")].toByteArray(), danificada);
    // The work file keeps the extension as stored; the compression got it
    // in capitals.
    EXPECT_EQ(readBytes(trabalho.file(QStringLiteral("TEMP_ANX.jpg"))), acima);
    EXPECT_EQ(readBytes(trabalho.file(QStringLiteral("TEMP_ANX.PNG"))), danificada);
    // Only the upper-case TMP_ANX.JPG exists in the system's temporary folder.
    EXPECT_TRUE(QFile::exists(QDir::temp().filePath(QStringLiteral("TMP_ANX.JPG"))));
    EXPECT_FALSE(QFile::exists(QDir::temp().filePath(QStringLiteral("TMP_ANX.jpg"))));

    // A second run sees only what the first left unflagged, and changes none of it.
    esqueceExecucao();
    executa();
    // The second run counts only rows 1-1, 3-1 and 4-1, the three left unflagged, and flags none
    // of them.
    EXPECT_EQ(progresso.front(), std::make_pair(0, 3));
    EXPECT_EQ(progresso.back(), std::make_pair(3, 3));
    EXPECT_EQ(env.dialogs.texts(), QStringList{QStringLiteral("Feito!")});
    EXPECT_TRUE(linha(1, 1)[QStringLiteral("COMPACTA_IMG")].isNull());
}

TEST_F(Compactacao, ARefusedRowUndoesTheWholeRunAndStillEndsDone) {
    const QByteArray acima = jpegDe(kMiB + 1);
    for (int indice = 1; indice <= 3; ++indice) {
        guarda(indice, 1, QStringLiteral("JPG"), acima);
    }
    env.archive().execute(QStringLiteral("CREATE EXCEPTION RECUSA_TESTE 'linha recusada'"));
    // The trigger refuses every update of INDICE_IMG 2, the second of the three rows.
    env.archive().execute(QStringLiteral("CREATE TRIGGER RECUSA_TESTE FOR FT_IMAGENS BEFORE UPDATE AS BEGIN "
                                         "IF (NEW.INDICE_IMG = 2) THEN EXCEPTION RECUSA_TESTE; END"));

    executa();

    const QStringList textos = env.dialogs.texts();
    // Only the first message and the last two are pinned: the database error, the tool's message,
    // then "Feito!".
    ASSERT_GE(textos.size(), 3);
    EXPECT_TRUE(textos.front().contains(QStringLiteral("linha recusada"))) << textos.front().toStdString();
    EXPECT_EQ(textos.at(textos.size() - 2), kRecusada);
    EXPECT_EQ(textos.back(), QStringLiteral("Feito!"));
    // Row 1 was updated before the refusal, yet it too keeps its image and NULL flags: the whole
    // run is undone.
    for (int indice = 1; indice <= 3; ++indice) {
        const auto row = linha(indice, 1);
        EXPECT_EQ(row[QStringLiteral("IMAGEM_IMG")].toByteArray(), acima) << indice;
        EXPECT_TRUE(row[QStringLiteral("COMPACTA_IMG")].isNull()) << indice;
        EXPECT_TRUE(row[QStringLiteral("LOGIN_ALT_IMG")].isNull()) << indice;
    }
    EXPECT_EQ(painel, (std::vector<bool>{true, false}));
    esperaCadeiaComoAntes();
}

TEST_F(Compactacao, AnErrorInTheWalkLeavesTheArchiveAsItWasAndHidesThePanel) {
    const QByteArray acima = jpegDe(kMiB + 1);
    // The row whose work file cannot be written: the second, before any
    // replacement was made, or the third, once the first row's replacement
    // was written.
    for (const int falha : {2, 3}) {
        SCOPED_TRACE(falha);
        env.archive().execute(QStringLiteral("DELETE FROM FT_IMAGENS"));
        esqueceExecucao();
        for (int seq = 1; seq <= 4; ++seq) {
            // The failing row is stored as BMP, so its work file TEMP_ANX.BMP collides with the
            // folder made just below.
            guarda(1, seq, seq == falha ? QStringLiteral("BMP") : QStringLiteral("JPG"), acima);
        }
        // A folder with the work file's name makes writing that file fail.
        ASSERT_TRUE(QDir(trabalho.path()).mkdir(QStringLiteral("TEMP_ANX.BMP")));

        // The error leaves executa as a thrown std::exception and shows no dialog; showing it is
        // left to the caller, as the button test shows.
        EXPECT_THROW(executa(), std::exception);

        // Removed before the checks so the next case, and the final run, can write the file again.
        ASSERT_TRUE(QDir(trabalho.path()).rmdir(QStringLiteral("TEMP_ANX.BMP")));
        EXPECT_TRUE(env.dialogs.shown().empty());
        // The panel is hidden again, even though the run threw.
        EXPECT_EQ(painel, (std::vector<bool>{true, false}));
        for (int seq = 1; seq <= 4; ++seq) {
            const auto row = linha(1, seq);
            EXPECT_EQ(row[QStringLiteral("IMAGEM_IMG")].toByteArray(), acima) << seq;
            EXPECT_TRUE(row[QStringLiteral("COMPACTA_IMG")].isNull()) << seq;
            EXPECT_TRUE(row[QStringLiteral("LOGIN_ALT_IMG")].isNull()) << seq;
        }
        esperaCadeiaComoAntes();
    }

    // The archive store's next insert finds the chain empty again.
    esqueceExecucao();
    // A normal run afterwards succeeds and flags row 1-4, so nothing was left behind by the
    // failures.
    executa();
    EXPECT_EQ(env.dialogs.texts(), QStringList{QStringLiteral("Feito!")});
    EXPECT_EQ(linha(1, 4)[QStringLiteral("COMPACTA_IMG")].toString(), QStringLiteral("S"));
}

TEST_F(Compactacao, TheButtonDrivesTheProgressBarAndTheBusyPanelAndReportsAnError) {
    // One large row and one small one make a total of two parts for the progress bar.
    guarda(1, 1, QStringLiteral("JPG"), jpegDe(kMiB + 1));
    guarda(1, 2, QStringLiteral("JPG"), archivetest::encoded(archivetest::testPicture(40, 30), "jpeg"));
    TFPrin janela(env.tdm, env.dmArq, QString());
    auto* botao = testsupport::controle<QPushButton>(janela, "btnCompacta");
    auto* barra = testsupport::controle<ProgressoPartes>(janela, "ProgressoComp");
    auto* carregando = testsupport::controle<QFrame>(janela, "PCarregando");
    auto* relogio = testsupport::controle<QTimer>(janela, "Timer1");

    botao->click();
    EXPECT_EQ(env.dialogs.texts(), QStringList{QStringLiteral("Feito!")});
    // Both parts are reported complete, the panel is hidden again and the timer is stopped.
    EXPECT_EQ(barra->totalParts(), 2);
    EXPECT_EQ(barra->partsComplete(), 2);
    EXPECT_TRUE(carregando->isHidden());
    EXPECT_FALSE(relogio->isActive());

    // The remaining row's work file, in the system's temporary folder, cannot be written.
    QDir temporaria = QDir::temp();
    // The window's tool works in the system's temporary folder; the first click left TEMP_ANX.JPG
    // there, and a folder now takes its place.
    ASSERT_TRUE(temporaria.remove(QStringLiteral("TEMP_ANX.JPG")));
    ASSERT_TRUE(temporaria.mkdir(QStringLiteral("TEMP_ANX.JPG")));
    env.dialogs.clear();
    // The second click walks only the small row 1-2, left unflagged by the first run, and fails to
    // write its work file.
    botao->click();
    // The folder is removed before the ASSERT below, so a failing check does not leave it behind.
    temporaria.rmdir(QStringLiteral("TEMP_ANX.JPG"));
    ASSERT_EQ(env.dialogs.shown().size(), 1U);
    // The button turns the thrown error into one ErrorBox naming the work file.
    EXPECT_EQ(env.dialogs.shown().front().kind, DialogKind::ErrorBox);
    EXPECT_TRUE(env.dialogs.shown().front().text.contains(QStringLiteral("TEMP_ANX.JPG")));
    EXPECT_TRUE(carregando->isHidden());
    EXPECT_FALSE(relogio->isActive());
    esperaCadeiaComoAntes();
}

// The recompression pumps window events between its rows. "&Importar"
// pressed meanwhile would close the archive connection under it (its work
// silently rolled back) and open the image chain it walks; another long run
// would share its connections too. Each press is ignored, and the
// recompression ends and commits as it would have.
TEST_F(Compactacao, AnotherRunPressedDuringTheRecompressionChangesNothing) {
    const QByteArray acima = jpegDe(kMiB + 1);
    TFPrin janela(env.tdm, env.dmArq, QString());
    auto* resultado = testsupport::controle<QTextEdit>(janela, "MemoReg");
    // "Ajustar Indices" with nothing ticked would still tell its count.
    for (const char* nome : {"BtnConfirma", "btnAjustaProc", "btnCompacta"}) {
        SCOPED_TRACE(nome);
        env.archive().execute(QStringLiteral("DELETE FROM FT_IMAGENS"));
        for (int indice = 1; indice <= 3; ++indice) {
            guarda(indice, 1, QStringLiteral("JPG"), acima);
        }
        esqueceExecucao();
        auto* outro = testsupport::controle<QPushButton>(janela, nome);
        int pressionado = 0;
        // A zero-delay timer fires the first time the recompression pumps events, that is, while
        // the run is in progress.
        QTimer::singleShot(0, &janela, [&] {
            EXPECT_TRUE(janela.emExecucao());
            outro->click();
            ++pressionado;
        });

        // click runs the whole recompression before it returns.
        testsupport::controle<QPushButton>(janela, "btnCompacta")->click();

        // The timer fired exactly once, and the window is no longer running when the click
        // returns.
        EXPECT_EQ(pressionado, 1);
        EXPECT_FALSE(janela.emExecucao());
        EXPECT_EQ(env.dialogs.texts(), QStringList{QStringLiteral("Feito!")});
        // MemoReg stays empty, so "Ajustar Indices" reported nothing.
        EXPECT_TRUE(resultado->toPlainText().isEmpty());
        for (int indice = 1; indice <= 3; ++indice) {
            // All three rows are flagged: the recompression committed despite the other press.
            EXPECT_EQ(linha(indice, 1)[QStringLiteral("COMPACTA_IMG")].toString(), QStringLiteral("S"))
                << indice;
        }
        esperaCadeiaComoAntes();
    }
}

// Closing the window during the recompression stops it before its next
// row; all or nothing, the archive keeps every image as it was. The window
// then closes and saves its settings, as on "&Sair".
TEST_F(Compactacao, ClosingTheWindowDuringTheRecompressionStopsItThenCloses) {
    const QByteArray acima = jpegDe(kMiB + 1);
    for (int indice = 1; indice <= 3; ++indice) {
        guarda(indice, 1, QStringLiteral("JPG"), acima);
    }
    TFPrin janela(env.tdm, env.dmArq, QString());
    janela.show();
    // Showing the window must not raise a dialog of its own.
    ASSERT_TRUE(env.dialogs.shown().empty()) << env.dialogs.texts().join(u'\n').toStdString();
    const QString ini = env.root() + QStringLiteral("CargaAnexos.ini");
    // Removing the settings file first means that finding it afterwards shows the close saved its
    // settings.
    QFile::remove(ini);
    // Counts the close events that reach the window.
    testsupport::ContaFechamentos fechamentos(janela);
    // The close is queued to fire when the recompression first pumps events.
    QTimer::singleShot(0, &janela, [&] { janela.close(); });

    testsupport::controle<QPushButton>(janela, "btnCompacta")->click();

    EXPECT_TRUE(env.dialogs.shown().empty()) << env.dialogs.texts().join(u'\n').toStdString();
    EXPECT_FALSE(janela.isVisible());
    // Two close events arrive: the one sent during the run, and the one that closes the window
    // once the run has stopped.
    EXPECT_EQ(fechamentos.vezes, 2);
    EXPECT_TRUE(QFile::exists(ini));
    for (int indice = 1; indice <= 3; ++indice) {
        const auto row = linha(indice, 1);
        // Every row keeps its original image and a NULL flag: nothing from the stopped run was
        // kept.
        EXPECT_TRUE(row[QStringLiteral("COMPACTA_IMG")].isNull()) << indice;
        EXPECT_EQ(row[QStringLiteral("IMAGEM_IMG")].toByteArray(), acima) << indice;
    }
    esperaCadeiaComoAntes();
}
