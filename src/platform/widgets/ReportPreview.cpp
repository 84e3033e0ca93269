/*
 * Builds the preview dialog's tool bar and scroll area, then shows one page at a time as a pixmap
 * from PreparedReport::pageImage. Zoom is held in screen pixels per millimetre: fitPageWidth()
 * derives it from the viewport, and resizes keep redoing that until zoomBy() turns fit mode off.
 * Printing goes through one QPrinter whose layout is kept in m_pageLayout and restored after each
 * dialog. Search walks pageTexts page by page and jumps with showPage().
 */
#include "ReportPreview.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPixmap>
#include <QPrintDialog>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace platform::report {

namespace {

// Zoom bounds in screen pixels per millimetre; the default 297 mm paper width spans about 148 px
// at the minimum.
constexpr double kMinZoom = 0.5;
constexpr double kMaxZoom = 20;
// Each step multiplies or divides by 1.25: 2 px/mm becomes 2.5, then 3.125.
constexpr double kZoomStep = 1.25;

// Object names let each action be found by name; the tip repeats the text for the buttons shown as
// icons only.
QAction* toolAction(QToolBar* bar, const char* name, const QString& text, QStyle::StandardPixmap icon) {
    QAction* action = bar->addAction(bar->style()->standardIcon(icon), text);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(text);
    return action;
}

} // namespace

ReportPreview::ReportPreview(const PreparedReport& report, ExportHandler exportPdf, QWidget* parent)
    : QDialog(parent), m_report(report), m_export(std::move(exportPdf)) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("Visualizar Impressão"));
    setModal(true);
    // The layout is read after setUpPage and full-page mode, so m_pageLayout starts as the
    // report's own paper.
    setUpPage(m_report.layout(), m_printer);
    m_printer.setFullPage(true);
    m_pageLayout = m_printer.pageLayout();
    m_printer.setDocName(m_report.layout().title);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("barraPrevia"));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(toolAction(bar, "acaoImprimir", QStringLiteral("Imprimir"), QStyle::SP_DialogSaveButton),
            &QAction::triggered, this, &ReportPreview::printReport);
    connect(toolAction(bar, "acaoConfigurarPagina", QStringLiteral("Configurar Página"),
                       QStyle::SP_FileDialogDetailedView),
            &QAction::triggered, this, &ReportPreview::pageSetup);
    connect(toolAction(bar, "acaoExportarPdf", QStringLiteral("Exportar PDF"), QStyle::SP_DriveFDIcon),
            &QAction::triggered, this, &ReportPreview::exportReport);
    // The file actions carry their names; the rest are known by their icons
    // and tips, so the whole bar fits a small window.
    for (QAction* action : bar->actions()) {
        // Runs before the other actions are added, so only the three file actions get text beside
        // their icons.
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
    }
    bar->addSeparator();
    connect(toolAction(bar, "acaoAmpliar", QStringLiteral("Ampliar"), QStyle::SP_ArrowUp),
            &QAction::triggered, this, [this] { zoomBy(kZoomStep); });
    connect(toolAction(bar, "acaoReduzir", QStringLiteral("Reduzir"), QStyle::SP_ArrowDown),
            &QAction::triggered, this, [this] { zoomBy(1 / kZoomStep); });
    connect(toolAction(bar, "acaoLarguraPagina", QStringLiteral("Largura da Página"),
                       QStyle::SP_TitleBarMaxButton),
            &QAction::triggered, this, &ReportPreview::fitPageWidth);
    bar->addSeparator();
    connect(toolAction(bar, "acaoPrimeira", QStringLiteral("Primeira Página"), QStyle::SP_MediaSkipBackward),
            &QAction::triggered, this, [this] { showPage(0); });
    connect(toolAction(bar, "acaoAnterior", QStringLiteral("Página Anterior"), QStyle::SP_MediaSeekBackward),
            &QAction::triggered, this, [this] { showPage(m_page - 1); });
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(QStringLiteral("rotuloPagina"));
    bar->addWidget(m_pageLabel);
    connect(toolAction(bar, "acaoProxima", QStringLiteral("Próxima Página"), QStyle::SP_MediaSeekForward),
            &QAction::triggered, this, [this] { showPage(m_page + 1); });
    connect(toolAction(bar, "acaoUltima", QStringLiteral("Última Página"), QStyle::SP_MediaSkipForward),
            &QAction::triggered, this, [this] { showPage(m_report.pageCount() - 1); });
    bar->addSeparator();
    m_searchText = new QLineEdit(bar);
    m_searchText->setObjectName(QStringLiteral("textoBusca"));
    m_searchText->setPlaceholderText(QStringLiteral("Localizar"));
    m_searchText->setMaximumWidth(200);
    bar->addWidget(m_searchText);
    connect(toolAction(bar, "acaoLocalizar", QStringLiteral("Localizar"), QStyle::SP_FileDialogContentsView),
            &QAction::triggered, this, &ReportPreview::search);
    connect(m_searchText, &QLineEdit::returnPressed, this, &ReportPreview::search);
    // A tool bar's buttons take no focus by default: without it the keyboard
    // could neither turn the pages nor print or export.
    for (QAction* action : bar->actions()) {
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
            button->setFocusPolicy(Qt::TabFocus);
        }
    }
    m_searchResult = new QLabel(bar);
    m_searchResult->setObjectName(QStringLiteral("rotuloBusca"));
    bar->addWidget(m_searchResult);

    m_image = new QLabel;
    m_image->setObjectName(QStringLiteral("imagemPagina"));
    m_image->setAlignment(Qt::AlignCenter);
    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("areaPagina"));
    m_area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_area->setBackgroundRole(QPalette::Dark);
    m_area->setWidget(m_image);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_area, 1);
    resize(1000, 700);
    // Fit mode is on from the start; resizeEvent refits once the dialog gets its real size.
    fitPageWidth();
}

void ReportPreview::showPage(int page) {
    // Keeps the index in range: index 7 with 5 pages shows index 4, so the next and previous
    // actions stop at the ends.
    m_page = std::clamp(page, 0, m_report.pageCount() - 1);
    render();
}

bool ReportPreview::findNext(const QString& text) {
    const int pages = m_report.pageCount();
    for (int step = 1; step <= pages; ++step) {
        // Starts after the current page and wraps: with 4 pages, on page 2 it tries 3, 0, 1, then
        // 2 itself last, so a text found only on the current page keeps it there and still counts
        // as found.
        const int page = (m_page + step) % pages;
        const QStringList texts = m_report.pageTexts(page);
        if (std::any_of(texts.begin(), texts.end(),
                        [&](const QString& t) { return t.contains(text, Qt::CaseInsensitive); })) {
            showPage(page);
            return true;
        }
    }
    return false;
}

void ReportPreview::search() {
    const QString text = m_searchText->text();
    if (text.isEmpty()) {
        return;
    }
    // A hit clears an earlier not-found message; an empty search leaves the message as it was.
    m_searchResult->setText(findNext(text) ? QString() : QStringLiteral("Texto não encontrado."));
}

void ReportPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (m_fitWidth) {
        fitPageWidth();
    }
}

void ReportPreview::fitPageWidth() {
    m_fitWidth = true;
    // Room for the vertical scroll bar is kept whether it shows or not, so
    // the page width does not change with it.
    const int scrollBar = m_area->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int available = m_area->width() - 2 * m_area->frameWidth() - scrollBar - 8;
    // Pixels over paper millimetres: 800 px over a 297 mm wide page gives about 2.69 px/mm, then
    // clamped to the zoom bounds.
    m_zoom = std::clamp(available / m_report.layout().paper.width(), kMinZoom, kMaxZoom);
    render();
}

void ReportPreview::zoomBy(double factor) {
    m_fitWidth = false;
    // Any manual zoom leaves fit mode, so a later resize no longer overrides it.
    m_zoom = std::clamp(m_zoom * factor, kMinZoom, kMaxZoom);
    render();
}

void ReportPreview::render() {
    // Pixels per millimetre times 25.4 millimetres per inch gives the dots per inch pageImage
    // takes: 2 px/mm renders at 50.8 dpi.
    m_image->setPixmap(QPixmap::fromImage(m_report.pageImage(m_page, m_zoom * 25.4)));
    m_image->adjustSize();
    // Shown counted from 1, while m_page counts from 0.
    m_pageLabel->setText(QStringLiteral(" Página %1 de %2 ").arg(m_page + 1).arg(m_report.pageCount()));
}

void ReportPreview::printReport() {
    QPrintDialog dialog(&m_printer, this);
    // The dialog counts pages from 1, up to the prepared page count.
    dialog.setMinMax(1, m_report.pageCount());
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The printer dialog picks the printer, the copies and the pages; it
    // may also fall back to a paper of its own (the desktop's default when
    // it does not know the report's). The paper is the page setup's
    // business, so what was previewed is what is printed.
    m_printer.setPageLayout(m_pageLayout);
    int from = 0;
    int to = -1;
    // Ranges become 0-based for print(); all pages keeps 0 and -1, which print() reads as up to
    // the last page; any other range choice prints everything.
    if (m_printer.printRange() == QPrinter::PageRange) {
        from = m_printer.fromPage() - 1;
        to = m_printer.toPage() - 1;
    } else if (m_printer.printRange() == QPrinter::CurrentPage) {
        // The page being previewed, already an index from 0.
        from = to = m_page;
    }
    m_report.print(m_printer, from, to);
}

void ReportPreview::pageSetup() {
    QPageSetupDialog dialog(&m_printer, this);
    // Accepting stores the chosen layout for the next print; cancelling puts the stored layout
    // back, so only an accepted setup changes the paper.
    if (dialog.exec() == QDialog::Accepted) {
        m_pageLayout = m_printer.pageLayout();
    } else {
        m_printer.setPageLayout(m_pageLayout);
    }
}

void ReportPreview::exportReport() {
    // Without a handler the export action does nothing.
    if (m_export) {
        m_export(m_report);
    }
}

} // namespace platform::report
