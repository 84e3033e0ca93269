#pragma once

#include "platform/report/BandReport.h"

#include <QDialog>
#include <QPageLayout>
#include <QPrinter>

#include <functional>

class QLabel;
class QLineEdit;
class QScrollArea;

namespace platform::report {

// The modal preview of a prepared report: one page at a time, drawn when
// it is shown, opened zoomed to the page width. From it the operator
// prints (with the printer dialog), sets the page up, exports to PDF
// (through the handler it is given), zooms, moves between pages and looks
// for a text.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    using ExportHandler = std::function<void(const PreparedReport&)>;

    ReportPreview(const PreparedReport& report, ExportHandler exportPdf, QWidget* parent = nullptr);

    int currentPage() const { return m_page; } // counted from 0
    double zoom() const { return m_zoom; }     // screen pixels per millimetre
    bool fitsPageWidth() const { return m_fitWidth; }
    // The printer that the print and page-setup dialogs set up.
    QPrinter& printer() { return m_printer; }

    void showPage(int page);
    // Jumps to the next page after the current one that holds the text
    // (case ignored), going round to the first; false when none holds it.
    bool findNext(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void printReport();
    void pageSetup();
    void exportReport();
    void zoomBy(double factor);
    void fitPageWidth();
    void search();
    void render();

    const PreparedReport& m_report;
    ExportHandler m_export;
    QPrinter m_printer{QPrinter::HighResolution};
    QPageLayout m_pageLayout; // the report's paper, or what the page setup chose
    QScrollArea* m_area = nullptr;
    QLabel* m_image = nullptr;
    QLabel* m_pageLabel = nullptr;
    QLineEdit* m_searchText = nullptr;
    QLabel* m_searchResult = nullptr;
    int m_page = 0;
    double m_zoom = 1;
    bool m_fitWidth = true;
};

} // namespace platform::report
