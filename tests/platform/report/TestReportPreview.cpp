// The report preview: opened at the page width, page moves, zoom, search
// and the export handler.

#include "ReportSamples.h"
#include "support/QtPrinters.h"

#include "platform/widgets/ReportPreview.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using platform::report::PreparedReport;
using platform::report::ReportPreview;

namespace {

// The fixture builds a thirteen-row report on the small layout without groups and opens a
// ReportPreview on it. Its export handler records, in exported, the address of each report it is
// handed.
class Previa : public ::testing::Test {
protected:
    // Three pages: v1..v6, v7..v12, v13 and the summary.
    Previa()
        : rows(testsupport::numberedRows(13)), report(testsupport::smallLayout(false), rows),
          preview(report, [this](const PreparedReport& r) { exported.push_back(&r); }) {
        // The preview is shown so that its viewport has a real width to fit the page image to.
        preview.show();
    }

    // Actions are found by object name. A missing name fails the test through ASSERT_NE and
    // returns before any trigger.
    void trigger(const char* name) {
        auto* action = preview.findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
    // pageLabel reads the page-counter label, and imageWidth reads the width of the rendered page
    // pixmap, each found by object name.
    QString pageLabel() const { return preview.findChild<QLabel*>(u"rotuloPagina"_s)->text().trimmed(); }
    int imageWidth() const { return preview.findChild<QLabel*>(u"imagemPagina"_s)->pixmap().width(); }

    // Members are initialised in declaration order. So rows and report exist before preview is
    // built from report, and exported exists before any export can append to it.
    testsupport::SampleRows rows;
    PreparedReport report;
    std::vector<const PreparedReport*> exported;
    ReportPreview preview;
};

} // namespace

TEST_F(Previa, OpensOnTheFirstPageZoomedToThePageWidth) {
    EXPECT_TRUE(preview.isModal());
    EXPECT_EQ(preview.currentPage(), 0);
    EXPECT_EQ(pageLabel(), u"Página 1 de 3"_s);
    EXPECT_TRUE(preview.fitsPageWidth());
    // The fitted image is at most the viewport width and no more than 30 pixels narrower.
    const int viewport = preview.findChild<QScrollArea*>(u"areaPagina"_s)->viewport()->width();
    EXPECT_LE(imageWidth(), viewport);
    EXPECT_GE(imageWidth(), viewport - 30);

    // Widening the window by 200 pixels widens the image by more than 150, because fitting follows
    // the window.
    preview.resize(preview.width() + 200, preview.height());
    EXPECT_GT(imageWidth(), viewport + 150) << "the page follows the window's width";
}

TEST_F(Previa, PageButtonsMoveWithinThePages) {
    struct Passo {
        const char* action;
        int page;
    };
    // The steps start on page 0. Previous stays at 0, Next stops at the last page (index 2), and
    // First and Last jump to the two ends.
    const Passo passos[] = {
        {"acaoAnterior", 0}, {"acaoProxima", 1}, {"acaoProxima", 2},  {"acaoProxima", 2},
        {"acaoPrimeira", 0}, {"acaoUltima", 2},  {"acaoAnterior", 1},
    };
    for (const Passo& passo : passos) {
        trigger(passo.action);
        EXPECT_EQ(preview.currentPage(), passo.page) << passo.action;
        EXPECT_EQ(pageLabel(), u"Página %1 de 3"_s.arg(passo.page + 1));
    }
}

TEST_F(Previa, TheKeyboardReachesTheToolBarButtons) {
    // Tab stops on the buttons and Space presses them: the pages turn and
    // the report is exported without a mouse.
    auto* bar = preview.findChild<QToolBar*>(u"barraPrevia"_s);
    ASSERT_NE(bar, nullptr);
    // press gives keyboard focus to the toolbar button behind an action and presses Space on it.
    // An ASSERT_NE inside the lambda returns only from the lambda.
    const auto press = [&](const char* name) {
        auto* button = qobject_cast<QToolButton*>(
            bar->widgetForAction(preview.findChild<QAction*>(QString::fromLatin1(name))));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << name;
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
    };
    press("acaoProxima");
    EXPECT_EQ(preview.currentPage(), 1);
    press("acaoUltima");
    EXPECT_EQ(preview.currentPage(), 2);
    press("acaoExportarPdf");
    EXPECT_EQ(exported.size(), 1u);
}

TEST_F(Previa, ZoomLeavesThePageWidthUntilAskedBack) {
    const int fitted = imageWidth();
    // One zoom in scales the image by 1.25. Two zooms out then give fitted / 1.25, within 3 pixels
    // of rounding.
    trigger("acaoAmpliar");
    EXPECT_FALSE(preview.fitsPageWidth());
    EXPECT_NEAR(imageWidth(), fitted * 1.25, 3);
    trigger("acaoReduzir");
    trigger("acaoReduzir");
    EXPECT_NEAR(imageWidth(), fitted / 1.25, 3);
    trigger("acaoLarguraPagina");
    EXPECT_TRUE(preview.fitsPageWidth());
    // Asking for the page width again restores exactly the first fitted width.
    EXPECT_EQ(imageWidth(), fitted);
}

TEST_F(Previa, SearchJumpsToTheNextPageHoldingTheTextAndGoesRound) {
    auto* text = preview.findChild<QLineEdit*>(u"textoBusca"_s);
    auto* result = preview.findChild<QLabel*>(u"rotuloBusca"_s);
    struct Busca {
        QString text;
        int page;
        QString result;
    };
    // Each search starts from where the previous one left off. "V8" finds v8 on page 2 despite the
    // case. "caption" is on every page, so from the third page it wraps to the first. "v99" leaves
    // the page at the third and shows the not-found message.
    const Busca buscas[] = {
        {u"V8"_s, 1, QString()},      // another case
        {u"END"_s, 2, QString()},     // the summary
        {u"caption"_s, 0, QString()}, // on every page: the next one, round to the first
        {u"v13"_s, 2, QString()},     {u"v99"_s, 2, u"Texto não encontrado."_s},
    };
    for (const Busca& busca : buscas) {
        text->setText(busca.text);
        trigger("acaoLocalizar");
        EXPECT_EQ(preview.currentPage(), busca.page) << busca.text.toStdString();
        EXPECT_EQ(result->text(), busca.result) << busca.text.toStdString();
    }
}

TEST_F(Previa, ExportHandsTheShownReportToTheHandler) {
    trigger("acaoExportarPdf");
    ASSERT_EQ(exported.size(), 1u);
    // The handler gets the very report object the fixture built.
    EXPECT_EQ(exported.front(), &report);
}

TEST_F(Previa, PrintGoesThroughThePrinterDialogAndPrintsTheChosenPages) {
    QTemporaryDir pasta;
    struct Caso {
        QPrinter::PrintRange faixa;
        int de, ate;
        bool aceita;
        QStringList paginas; // the page headers printed
    };
    // The range 2 to 3 prints the second and third pages. A rejected dialog prints nothing, so
    // there is no file and no page headers are read.
    const Caso casos[] = {
        {QPrinter::AllPages, 0, 0, true, {u"page 1/3"_s, u"page 2/3"_s, u"page 3/3"_s}},
        {QPrinter::PageRange, 2, 3, true, {u"page 2/3"_s, u"page 3/3"_s}},
        {QPrinter::AllPages, 0, 0, false, {}},
    };
    int n = 0;
    for (const Caso& caso : casos) {
        // Each case writes its own numbered PDF in the temporary folder.
        const QString arquivo = pasta.filePath(u"impresso%1.pdf"_s.arg(++n));
        preview.printer().setOutputFileName(arquivo);
        preview.printer().setPrintRange(caso.faixa);
        preview.printer().setFromTo(caso.de, caso.ate);
        bool viuDialogo = false;
        // The operator answers the printer dialog as soon as it shows.
        QTimer::singleShot(0, [&] {
            auto* dialogo = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            viuDialogo = dialogo != nullptr;
            if (dialogo != nullptr) {
                caso.aceita ? dialogo->accept() : dialogo->reject();
            }
        });
        trigger("acaoImprimir");
        EXPECT_TRUE(viuDialogo);
        QStringList impressas;
        if (QFile::exists(arquivo)) {
            QProcess leitor;
            // With "-", pdftotext writes the text to standard output. Lines are split on newlines
            // and form feeds, and those starting with "page " are the printed page headers.
            leitor.start(u"pdftotext"_s, {arquivo, u"-"_s});
            ASSERT_TRUE(leitor.waitForFinished(60000));
            for (const QString& linha :
                 QString::fromUtf8(leitor.readAllStandardOutput()).split(QRegularExpression(u"[\\n\\f]"_s))) {
                if (linha.startsWith(u"page "_s)) {
                    impressas.append(linha.trimmed());
                }
            }
        }
        EXPECT_EQ(impressas, caso.paginas) << n;
        if (!caso.paginas.isEmpty()) {
            // On the report's own paper, 100 x 100 mm, whatever paper the
            // printer dialog falls back to.
            QProcess info;
            info.start(u"pdfinfo"_s, {arquivo});
            ASSERT_TRUE(info.waitForFinished(60000));
            const QString saida = QString::fromUtf8(info.readAllStandardOutput());
            // 100 mm is 100 / 25.4 × 72 ≈ 283.46 points, shown as 283.
            EXPECT_TRUE(saida.contains(u"Page size:       283 x 283 pts"_s)) << saida.toStdString();
        }
    }
}
