// The corrections tab of the real window: a log that an import run saved,
// opened after a restart, marked with the mouse and resolved; the tab's
// controls; and a screenshot of the grid with rows in every status.

#include "fixtures/ProductEnvironment.h"

#include "platform/datasets/MemoryTable.h"
#include "workstation/UPrin.h"
#include "workstation/import/ResultLog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

using fixtures::ProductEnvironment;
using platform::DialogButton;

namespace {

// Finds a child by object name. A missing one is recorded as a non-fatal failure that names it.
template <typename W>
W* widget(const TFPrin& window, const char* name) {
    W* found = window.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Runs the whole window on the product environment. The log file path matches the one the
// corrections use.
class CorrectionsWindow : public ::testing::Test {
protected:
    QString logFile() const { return env.root() + QStringLiteral("LOG_ERROS_IMP_ARQ.XML"); }

    // The display text of column 0, the status, for each grid row.
    QStringList statuses(const TFPrin& window) {
        const QAbstractItemModel* model = widget<QTableView>(window, "DBGrid1")->model();
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r) {
            out.append(model->index(r, 0).data().toString());
        }
        return out;
    }

    // A real mouse click at the cell's centre on the grid's viewport. A cell that is not laid out
    // gives an invalid rectangle and fails the test.
    void clickCell(const TFPrin& window, int row, int column) {
        auto* grid = widget<QTableView>(window, "DBGrid1");
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        ASSERT_TRUE(cell.isValid()) << row << "," << column;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    // A log as a run leaves it, with screens of the fixture's requests.
    void writeLog(int rows) {
        // Every row is ERRO with one form. REG_LOG carries the request key and a file name.
        platform::data::MemoryTable log;
        ResultLog::defineCdsLog(log);
        log.createDataSet();
        for (int i = 1; i <= rows; ++i) {
            log.append(
                {{QStringLiteral("TIPO_LOG"), QStringLiteral("ERRO")},
                 {QStringLiteral("FORM_LOG"), QStringLiteral("Solicitação de Serviços")},
                 {QStringLiteral("REG_LOG"),
                  QStringLiteral("Registro nº: 1|%1|2024 - Nome do Arquivo: anexo%1.pdf").arg(i)},
                 {QStringLiteral("MSG_LOG"), QStringLiteral("Arquivo não encontrado na Pasta Origem!")},
                 {QStringLiteral("DAT_LOG"), QStringLiteral("01/02/2024")},
                 {QStringLiteral("PATH_LOG"), QStringLiteral("\\\\servidor\\anexos\\")}});
        }
        log.saveToFile(logFile());
    }

    ProductEnvironment env;
};

} // namespace

TEST_F(CorrectionsWindow, ALogSavedByARunIsOpenedAfterARestartMarkedAndResolved) {
    const QString files = env.root() + QStringLiteral("anexos/");
    ASSERT_TRUE(QDir().mkpath(files));
    // Sets the parameters to the path of the empty folder. The folder holds neither sumiu1.pdf nor
    // sumiu2.pdf, so the run must end with inconsistencies.
    env.main().execute(QStringLiteral("UPDATE GR_PARAMETROS SET V06_PGR = ?, V08_PGR = ?, V12_PGR = 'S'"),
                       {files, files});
    env.main().execute(
        QStringLiteral("INSERT INTO AG_CADSS (COD_EMP_CSS, COD_CSS, EXERC_CSS) VALUES (1, 7, 2024)"));
    for (int a = 1; a <= 2; ++a) {
        env.main().execute(QStringLiteral("INSERT INTO AG_ANEXOS_SS (COD_EMP_ANS, COD_SS_ANS, EXERC_SS_ANS, "
                                          "COD_ANS, ARQUIVO_ANS) VALUES (1, 7, 2024, ?, ?)"),
                           {a, QStringLiteral("sumiu%1.pdf").arg(a)});
    }
    {
        // Runs an import in its own window and destroys it, so the second window starts with only
        // the saved file, as after a restart.
        TFPrin run(env.tdm, env.dmArq, QString());
        run.show();
        widget<QPushButton>(run, "BtnConfirma")->click();
        ASSERT_TRUE(widget<QTextEdit>(run, "MemoReg")
                        ->toPlainText()
                        .contains(QStringLiteral("Importação Finalizada com Inconsistências!")));
        run.close();
    }
    // Drops the run's dialogs so that later checks see only this window's.
    env.dialogs.clear();

    TFPrin window(env.tdm, env.dmArq, QString());
    window.show();
    auto* pg = widget<QTabWidget>(window, "PG");
    auto* tab = widget<QWidget>(window, "tbCorrecao");
    auto* importar = widget<QPushButton>(window, "BtnConfirma");
    auto* grid = widget<QTableView>(window, "DBGrid1");
    // The corrections tab stays hidden until btnErros opens it.
    ASSERT_FALSE(pg->isTabVisible(pg->indexOf(tab)));

    widget<QPushButton>(window, "btnErros")->click();
    EXPECT_TRUE(pg->isTabVisible(pg->indexOf(tab)));
    EXPECT_EQ(pg->currentWidget(), tab);
    // The import button is disabled while the corrections tab is open, and enabled again on
    // leaving it.
    EXPECT_FALSE(importar->isEnabled());
    ASSERT_EQ(statuses(window), QStringList(2, QStringLiteral("ERRO")));
    EXPECT_EQ(grid->currentIndex().row(), 0);
    // Column 2 shows REG_LOG, which carries the missing file's name.
    EXPECT_TRUE(grid->model()->index(0, 2).data().toString().contains(QStringLiteral("sumiu1.pdf")));

    clickCell(window, 1, 0);
    EXPECT_EQ(statuses(window), QStringList({QStringLiteral("ERRO"), QStringLiteral("CORRIGIR")}));
    // Clicks in columns 1 and 4 leave the statuses as they were.
    clickCell(window, 0, 1);
    clickCell(window, 0, 4);
    EXPECT_EQ(statuses(window), QStringList({QStringLiteral("ERRO"), QStringLiteral("CORRIGIR")}))
        << "only the status column toggles";

    auto* todos = widget<QCheckBox>(window, "checkTodos");
    todos->click();
    EXPECT_EQ(todos->text(), QStringLiteral("Desmarcar Todos"));
    EXPECT_EQ(statuses(window), QStringList(2, QStringLiteral("CORRIGIR")));
    todos->click();
    EXPECT_EQ(todos->text(), QStringLiteral("Marcar Todos"));
    EXPECT_EQ(statuses(window), QStringList(2, QStringLiteral("ERRO")));
    EXPECT_FALSE(widget<QWidget>(window, "PCarregando")->isVisible());

    // Only row 1 is marked. Resolving marks one of the two attachments and their shared request.
    clickCell(window, 1, 0);
    env.dialogs.answerNext(DialogButton::Yes);
    env.dialogs.answerNext(DialogButton::Ok);
    widget<QPushButton>(window, "btnCorrige")->click();
    EXPECT_EQ(statuses(window), QStringList({QStringLiteral("ERRO"), QStringLiteral("OK")}));
    EXPECT_EQ(env.dialogs.texts().last(),
              QStringLiteral("Os registros marcados foram corrigidos.\rRefaça a Importação!"));
    EXPECT_EQ(env.main()
                  .select(QStringLiteral("SELECT COUNT(*) FROM AG_ANEXOS_SS WHERE COD_IMP_ARQ = 999999"))
                  .first()[0]
                  .toInt(),
              1);
    EXPECT_EQ(env.main().select(QStringLiteral("SELECT COD_IMP_ARQ FROM AG_CADSS")).first()[0].toInt(),
              999999);
    EXPECT_FALSE(widget<QWidget>(window, "PCarregando")->isVisible());

    // The marks live in memory: the file keeps what the run saved.
    platform::data::MemoryTable saved;
    // The marks live only in memory, so the file still has ERRO.
    saved.loadFromFile(logFile());
    EXPECT_EQ(saved.value(1, QStringLiteral("TIPO_LOG")), QStringLiteral("ERRO"));

    pg->setCurrentWidget(widget<QWidget>(window, "tbMemo"));
    EXPECT_TRUE(importar->isEnabled());
    window.close();
}

TEST_F(CorrectionsWindow, WithoutALogFileNothingHappensAndADamagedOneIsReported) {
    // With no file, btnErros leaves the tab hidden, keeps import enabled and shows nothing.
    QFile::remove(logFile());
    TFPrin window(env.tdm, env.dmArq, QString());
    window.show();
    auto* pg = widget<QTabWidget>(window, "PG");
    auto* tab = widget<QWidget>(window, "tbCorrecao");
    widget<QPushButton>(window, "btnErros")->click();
    EXPECT_FALSE(pg->isTabVisible(pg->indexOf(tab)));
    EXPECT_TRUE(widget<QPushButton>(window, "BtnConfirma")->isEnabled());
    EXPECT_TRUE(env.dialogs.shown().empty());

    // With the log closed and empty the tab's buttons do nothing either.
    auto* todos = widget<QCheckBox>(window, "checkTodos");
    todos->click();
    EXPECT_EQ(todos->text(), QStringLiteral("Marcar todos"));
    widget<QPushButton>(window, "btnCorrige")->click();
    EXPECT_TRUE(env.dialogs.shown().empty());

    QFile damaged(logFile());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Truncated XML: loading it shows one error box and the tab stays hidden.
    damaged.write("<DATAPACKET><METADATA><FIELDS><FIELD attrname=");
    damaged.close();
    env.dialogs.answerNext(DialogButton::Ok);
    widget<QPushButton>(window, "btnErros")->click();
    ASSERT_EQ(env.dialogs.shown().size(), 1u);
    EXPECT_EQ(env.dialogs.shown()[0].kind, platform::DialogKind::ErrorBox);
    EXPECT_FALSE(pg->isTabVisible(pg->indexOf(tab)));
    window.close();
}

// Space toggles the current row whichever cell holds focus. Up and Down move between rows. Tab
// leaves the grid.
TEST_F(CorrectionsWindow, TheKeyboardMarksRowsAndLeavesTheGrid) {
    writeLog(2);
    TFPrin window(env.tdm, env.dmArq, QString());
    window.show();
    widget<QPushButton>(window, "btnErros")->click();
    auto* grid = widget<QTableView>(window, "DBGrid1");
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(1, 2));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(statuses(window), QStringList({QStringLiteral("ERRO"), QStringLiteral("CORRIGIR")}))
        << "Space marks the current row from any of its cells";
    QTest::keyClick(grid, Qt::Key_Up);
    QTest::keyClick(grid, Qt::Key_Space);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(statuses(window), QStringList({QStringLiteral("CORRIGIR"), QStringLiteral("ERRO")}));

    // Tab goes on to the next control, however many cells the grid has.
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_NE(window.focusWidget(), grid);
    window.close();
}

TEST_F(CorrectionsWindow, TheTabAsTheOperatorSeesIt) {
    writeLog(12);
    TFPrin window(env.tdm, env.dmArq, QStringLiteral("joao"));
    window.show();
    widget<QPushButton>(window, "btnErros")->click();
    auto* grid = widget<QTableView>(window, "DBGrid1");
    // The widths of the five shown columns. The sixth column, the date, is hidden.
    const int widths[] = {20, 200, 511, 600, 300};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(grid->columnWidth(c), widths[c]) << c;
        EXPECT_FALSE(grid->isColumnHidden(c));
    }
    EXPECT_TRUE(grid->isColumnHidden(5)) << "the date is not shown";
    auto* pg = widget<QTabWidget>(window, "PG");
    const std::pair<QString, QString> texts[] = {
        {pg->tabText(pg->indexOf(widget<QWidget>(window, "tbCorrecao"))), QStringLiteral("Correções")},
        {widget<QPushButton>(window, "btnErros")->text(), QStringLiteral("&Corrigir Erros")},
        {widget<QPushButton>(window, "btnCorrige")->text(), QStringLiteral("Resolver Erros")},
        {widget<QLabel>(window, "Label9")->text(),
         QStringLiteral("Utilize esta tela para corrigir os anexos que estão faltando para importar. \n"
                        "Copie o arquivo faltante para a pasta de anexos e refaça a importação. \n"
                        "Caso não houver problemas com o registro abaixo listado, marque o anexo como "
                        "resolvido.")},
        {widget<QLabel>(window, "Label8")->text(),
         QStringLiteral(
             "ATENÇÃO: Este procedimento irá somente tirar a obrigatoriedade de importar o documento "
             "faltante.\n"
             "O recomendado é procurar o arquivo faltante e copia-lo para a pasta onde se encontra "
             "os anexos do sistema. \n"
             "Logo após isso executar a importação novamente. Caso não tenha importancia os erros "
             "acima mencionados, basta marca-los e corrigi-los. Logo após refaça a importação.")},
        {widget<QCheckBox>(window, "CheckAgrupado")->text(), QStringLiteral("Update Agrupado.")},
    };
    for (const auto& [shown, expected] : texts) {
        EXPECT_EQ(shown, expected);
    }
    EXPECT_FALSE(widget<QCheckBox>(window, "CheckAgrupado")->isChecked());

    // Rows in the four statuses: marked, resolved, failed, and as imported.
    for (int row : {1, 2, 3, 5, 6, 7, 9, 10, 11}) {
        clickCell(window, row, 0);
    }
    window.CdsLog.setValue(2, QStringLiteral("TIPO_LOG"), QStringLiteral("OK"));
    window.CdsLog.setValue(3, QStringLiteral("TIPO_LOG"), QStringLiteral("XX"));
    window.CdsLog.setValue(6, QStringLiteral("TIPO_LOG"), QStringLiteral("OK"));
    window.CdsLog.setValue(7, QStringLiteral("TIPO_LOG"), QStringLiteral("XX"));
    grid->setCurrentIndex(grid->model()->index(4, 1));
    EXPECT_EQ(statuses(window).count(QStringLiteral("ERRO")), 3);

    // The row indicator marks the current row, and only it.
    const QImage indicator = grid->verticalHeader()->viewport()->grab().toImage();
    auto marked = [&](int row) {
        const int top = grid->verticalHeader()->sectionViewportPosition(row);
        const int height = grid->verticalHeader()->sectionSize(row);
        for (int y = top + 1; y < top + height - 1; ++y) {
            for (int x = 1; x < indicator.width() - 1; ++x) {
                if (indicator.pixelColor(x, y).lightness() < 40) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(marked(4));
    EXPECT_FALSE(marked(3));
    EXPECT_FALSE(marked(5));

    // The screenshot goes to the directory given by CARGA_SCREENSHOT_DIR, which is created if
    // missing.
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(CARGA_SCREENSHOT_DIR)));
    const QPixmap shot = window.grab();
    // The whole window, grabbed at its expected size of 834 by 561.
    EXPECT_EQ(shot.size(), QSize(834, 561));
    const QString file = QStringLiteral(CARGA_SCREENSHOT_DIR "/TFPrin-correcoes-estados.png");
    EXPECT_TRUE(shot.save(file, "PNG")) << file.toStdString();
    window.close();
}
