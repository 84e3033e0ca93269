// The corrections grid as a view of the error log: the model follows every
// change of the log (checked by Qt's model tester), one refresh for a long
// edit, the cell colours and the status pictures.

#include "platform/datasets/MemoryTable.h"
#include "workstation/errorlog/LogGridDelegate.h"
#include "workstation/errorlog/LogTableModel.h"
#include "workstation/errorlog/StatusIcons.h"
#include "workstation/import/ResultLog.h"

#include "support/TempDir.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTableView>

#include <gtest/gtest.h>

using platform::data::MemoryTable;

namespace {

void addRow(MemoryTable& log, const QString& status, const QString& form, const QString& record) {
    // Only status, screen and record vary between rows; message, date and path are the same for
    // every row.
    log.append({{QStringLiteral("TIPO_LOG"), status},
                {QStringLiteral("FORM_LOG"), form},
                {QStringLiteral("REG_LOG"), record},
                {QStringLiteral("MSG_LOG"), QStringLiteral("Arquivo não encontrado na Pasta Origem!")},
                {QStringLiteral("DAT_LOG"), QStringLiteral("01/02/2024")},
                {QStringLiteral("PATH_LOG"), QStringLiteral("C:\\anexos\\")}});
}

QStringList column(const QAbstractItemModel& model, int c) {
    // The display text of column c for every row, in the model's current order.
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) {
        out.append(model.index(r, c).data().toString());
    }
    return out;
}

} // namespace

TEST(LogTableModel, FollowsEveryChangeOfTheLogItShows) {
    MemoryTable log;
    ResultLog::defineCdsLog(log);
    LogTableModel model(log);
    // In Fatal mode the tester aborts as soon as the model breaks an item-model rule during any of
    // the log changes below.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Built while the log is closed; the model must still report its six columns.
    EXPECT_EQ(model.rowCount(), 0) << "a closed log shows no rows";
    EXPECT_EQ(model.columnCount(), 6);

    log.createDataSet();
    log.setIndexName(QStringLiteral("CdsLogIndex1"));
    // "Óbitos" is inserted first but sorts after "Alunos" under index 1.
    addRow(log, QStringLiteral("ERRO"), QStringLiteral("Óbitos"), QStringLiteral("Registro nº: 2"));
    addRow(log, QStringLiteral("ERRO"), QStringLiteral("Alunos"), QStringLiteral("Registro nº: 9"));
    addRow(log, QStringLiteral("ERRO"), QStringLiteral("Alunos"), QStringLiteral("Registro nº: 1"));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(column(model, 1),
              QStringList({QStringLiteral("Alunos"), QStringLiteral("Alunos"), QStringLiteral("Óbitos")}));
    EXPECT_EQ(column(model, 2),
              QStringList({QStringLiteral("Registro nº: 9"), QStringLiteral("Registro nº: 1"),
                           QStringLiteral("Registro nº: 2")}))
        << "index 1 orders by status, then screen; equal keys keep their insertion order";

    // Changing the index on the log alone reorders the model's rows; nothing is called on the
    // model.
    log.setIndexName(QStringLiteral("CdsLogIndex2"));
    EXPECT_EQ(column(model, 2),
              QStringList({QStringLiteral("Registro nº: 1"), QStringLiteral("Registro nº: 9"),
                           QStringLiteral("Registro nº: 2")}));
    EXPECT_EQ(column(model, 3), QStringList(3, QStringLiteral("C:\\anexos\\")));
    EXPECT_EQ(model.index(0, 5).data().toString(), QStringLiteral("01/02/2024"));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Log row 1 is "Registro nº: 9". One dataChanged signal is expected, with both corners on row
    // 1 only.
    log.setValue(1, QStringLiteral("TIPO_LOG"), QStringLiteral("CORRIGIR"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("CORRIGIR"));

    // The filter keeps ERRO rows, but it takes effect only after setFiltered(true). Row 1 is now
    // CORRIGIR, so 2 of the 3 rows remain.
    log.setFilter([](const MemoryTable& t, const MemoryTable::Row& row) {
        return row[static_cast<std::size_t>(t.fieldIndex(QStringLiteral("TIPO_LOG")))] ==
               QLatin1String("ERRO");
    });
    log.setFiltered(true);
    EXPECT_EQ(model.rowCount(), 2);
    log.setFiltered(false);
    EXPECT_EQ(model.rowCount(), 3);

    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("LOG_ERROS_IMP_ARQ.XML"));
    log.saveToFile(file);
    // Emptying drops the rows, while closing and loading from the saved file brings all 3 back.
    // Defining the log again leaves the model with 0 rows.
    log.emptyDataSet();
    EXPECT_EQ(model.rowCount(), 0);
    log.close();
    log.loadFromFile(file);
    EXPECT_EQ(model.rowCount(), 3);
    ResultLog::defineCdsLog(log);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(LogTableModel, ALongEditIsOneRefreshWhenItEnds) {
    MemoryTable log;
    ResultLog::defineCdsLog(log);
    log.createDataSet();
    for (int i = 0; i < 50; ++i) {
        addRow(log, QStringLiteral("ERRO"), QStringLiteral("Alunos"),
               QStringLiteral("Registro nº: %1").arg(i));
    }
    LogTableModel model(log);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // The two calls nest; the model must wait until as many enables have been made as disables.
    log.disableControls();
    log.disableControls();
    // Rows 5 to 39 are 35 edits, which should produce one dataChanged signal covering rows 5
    // through 39.
    for (int row = 5; row < 40; ++row) {
        log.setValue(row, QStringLiteral("TIPO_LOG"), QStringLiteral("CORRIGIR"));
    }
    log.enableControls();
    EXPECT_EQ(changed.size(), 0) << "calls nest: the outer one still holds";
    log.enableControls();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 5);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 39);
    EXPECT_EQ(reset.size(), 0);

    // Rows that come and go while the view does not follow: one reset at the end.
    log.disableControls();
    log.setValue(0, QStringLiteral("TIPO_LOG"), QStringLiteral("OK"));
    addRow(log, QStringLiteral("ERRO"), QStringLiteral("Alunos"), QStringLiteral("novo"));
    log.setIndexName(QStringLiteral("CdsLogIndex2"));
    EXPECT_EQ(reset.size(), 0);
    log.enableControls();
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(model.rowCount(), 51);
}

TEST(LogTableModel, TitlesAreTheGridsAndNothingCanBeEdited) {
    MemoryTable log;
    ResultLog::defineCdsLog(log);
    log.createDataSet();
    addRow(log, QStringLiteral("ERRO"), QStringLiteral("Alunos"), QStringLiteral("Registro nº: 1"));
    LogTableModel model(log);
    // Column 0 is titled "....." and column 5 has an empty title.
    const QStringList titles = {QStringLiteral("....."),
                                QStringLiteral("Tela de Cadastro"),
                                QStringLiteral("Detalhes do Registro / Arquivo"),
                                QStringLiteral("Caminho de Origem do Arquivo"),
                                QStringLiteral("Tipo de Erro"),
                                QString()};
    for (int c = 0; c < model.columnCount(); ++c) {
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), titles[c]);
        EXPECT_FALSE(model.flags(model.index(0, c)).testFlag(Qt::ItemIsEditable));
        // setData must refuse every column and return false.
        EXPECT_FALSE(model.setData(model.index(0, c), QStringLiteral("x")));
    }
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), QString()) << "the row indicator has no number";
}

TEST(StatusIcons, EachStatusHasItsOwnPicture) {
    const struct {
        const char* status;
        int picture;
    } cases[] = {{"ERRO", 0}, {"CORRIGIR", 1}, {"OK", 2},    {"XX", 3},
                 {"", 1},     {"erro", 1},     {"ERRO ", 1}, {"SUCESSO", 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(StatusIcons::indexOf(QString::fromLatin1(c.status)), c.picture) << c.status;
    }
    StatusIcons icons;
    // All kCount pictures are 16 × 16, and every pair of them must differ.
    for (int i = 0; i < StatusIcons::kCount; ++i) {
        EXPECT_EQ(icons.image(i).size(), QSize(16, 16));
        for (int j = 0; j < i; ++j) {
            EXPECT_NE(icons.image(i), icons.image(j)) << i << " and " << j << " look alike";
        }
    }
}

TEST(LogGridDelegate, RowsAlternateByNumberTheCurrentCellStandsOutAndTheStatusIsAPicture) {
    MemoryTable log;
    ResultLog::defineCdsLog(log);
    log.createDataSet();
    const QString statuses[] = {QStringLiteral("ERRO"), QStringLiteral("CORRIGIR"), QStringLiteral("OK"),
                                QStringLiteral("XX")};
    for (const QString& s : statuses) {
        // No text in the screen column, so its cells show their background only.
        log.append({{QStringLiteral("TIPO_LOG"), s}});
    }
    LogTableModel model(log);
    StatusIcons icons;
    QTableView view;
    view.setModel(&model);
    view.setItemDelegate(new LogGridDelegate(icons, &view));
    view.setSelectionBehavior(QAbstractItemView::SelectItems);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setShowGrid(false);
    view.verticalHeader()->setDefaultSectionSize(18);
    view.setColumnWidth(0, 20);
    view.resize(500, 200);
    view.show();
    // Only cell (2, 1) is current; the cell (2, 2) beside it checks that the highlight does not
    // spread to the whole row.
    view.setCurrentIndex(model.index(2, 1));

    const QImage shot = view.viewport()->grab().toImage();
    auto at = [&](int row, int col, QPoint offset) {
        return shot.pixelColor(view.visualRect(model.index(row, col)).topLeft() + offset);
    };
    // Row colours follow 1-based numbers, so row index 0 is odd and gets kOddRow.
    EXPECT_EQ(at(0, 1, {30, 9}), LogGridDelegate::kOddRow) << "the first row is number 1, odd";
    EXPECT_EQ(at(1, 1, {30, 9}), LogGridDelegate::kEvenRow);
    EXPECT_EQ(at(2, 1, {30, 9}), LogGridDelegate::kCurrentCell);
    EXPECT_EQ(at(2, 2, {30, 9}), LogGridDelegate::kOddRow) << "only the current cell, not its row";
    EXPECT_EQ(at(3, 1, {30, 9}), LogGridDelegate::kEvenRow);

    for (int row = 0; row < 4; ++row) {
        const QImage& picture = icons.image(row);
        const QRect cell = view.visualRect(model.index(row, 0));
        const QColor background = row % 2 == 0 ? LogGridDelegate::kOddRow : LogGridDelegate::kEvenRow;
        EXPECT_EQ(shot.pixelColor(cell.topLeft()), background) << "row " << row;
        int differing = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // The expected pixel is the picture's pixel drawn over the row background
                // (QPainter draws source-over by default). It is compared at an offset of (1 + x,
                // 1 + y) from the cell's corner, while the corner pixel itself stays background.
                QImage expected(1, 1, QImage::Format_ARGB32_Premultiplied);
                expected.fill(background);
                QPainter(&expected).drawImage(QPoint(0, 0), picture.copy(x, y, 1, 1));
                differing +=
                    shot.pixelColor(cell.topLeft() + QPoint(1 + x, 1 + y)) != expected.pixelColor(0, 0);
            }
        }
        EXPECT_EQ(differing, 0) << "row " << row << ": its picture, one pixel right of and below the corner";
    }
}
