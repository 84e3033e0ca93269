#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QImage;
class QPagedPaintDevice;
class QPainter;

namespace platform::report {

// The rows a report prints, in the order it prints them, read by field name.
class DataSource {
public:
    virtual ~DataSource() = default;
    virtual int rowCount() const = 0;
    virtual QString value(int row, const QString& field) const = 0;
};

// What an item may show while its band is drawn.
struct PrintState {
    const DataSource* data = nullptr;
    int page = 0;       // counted from 1
    int totalPages = 0; // known before the first page is drawn
    int row = -1;       // the current row; -1 when the report has none yet
    QString field(const QString& name) const;
};

// One thing drawn in a band. Positions and sizes are millimetres from the
// band's top-left corner; fonts are in points.
struct Item {
    enum class Kind { Text, Frame, Line, Bar };
    Kind kind = Kind::Text;
    QRectF rect; // a line runs along the top edge of its rect
    double pointSize = 8;
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    std::function<QString(const PrintState&)> text;
    double penWidth = 0.265; // millimetres, for frames and lines (one pixel at 96 dpi)
    QColor color = Qt::black;

    static Item label(const QRectF& rect, double pointSize, bool bold, const QString& text,
                      Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);
    static Item field(const QRectF& rect, double pointSize, bool bold, const QString& name,
                      Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);
    static Item computed(const QRectF& rect, double pointSize, bool bold,
                         std::function<QString(const PrintState&)> text,
                         Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);
    static Item frame(const QRectF& rect, double penWidth = 0.265);
    static Item line(const QPointF& from, double length, double penWidth = 0.265);
    static Item bar(const QRectF& rect, const QColor& color);
};

struct Band {
    double height = 0; // millimetres
    std::vector<Item> items;
    QString groupField; // group headers: a new group starts where this field changes
};

// A one-page design: the paper, its margins and the bands.
struct ReportLayout {
    QString title;
    QSizeF paper{297, 210}; // millimetres, as printed (width first)
    double margin = 10;
    QStringList fontFamilies{QStringLiteral("Arial"), QStringLiteral("Liberation Sans")};
    Band pageHeader;                // top of every page
    Band columnHeader;              // where the data begins, and under the page header of every further page
    std::vector<Band> groupHeaders; // outermost first; an outer change restarts the inner groups
    Band data;                      // once per row
    Band summary;                   // once, after the last row
    Band pageFooter;                // bottom of every page
};

// A report laid out over its rows. Laying out is the first pass: it places
// every band on its page and so learns the number of pages; drawing a page
// is the second, done whenever a page is wanted (preview, printer or PDF
// all draw through drawPage), so no page is held as a picture.
class PreparedReport {
public:
    // The source must outlive the prepared report and keep its rows.
    PreparedReport(ReportLayout layout, const DataSource& data);

    const ReportLayout& layout() const { return m_layout; }
    int pageCount() const { return static_cast<int>(m_pages.size()); }

    // Draws a page (counted from 0) with the painter's origin at the
    // paper's top-left corner, in the units of the painter's device.
    void drawPage(QPainter& painter, int page) const;
    // The texts a page prints, in the order they are drawn.
    QStringList pageTexts(int page) const;
    // Draws pages from..to (counted from 0, inclusive; -1: the last) into a
    // printer or a PDF writer, one device page each. False when the device
    // cannot be painted on.
    bool print(QPagedPaintDevice& device, int from = 0, int to = -1) const;
    // A page as an image at the given resolution, on white.
    QImage pageImage(int page, double dotsPerInch) const;

private:
    struct Entry {
        int band; // kData, kSummary, or a group level from 0
        int row;
    };
    struct Page {
        int begin = 0; // entries [begin, end)
        int end = 0;
        int lastRow = -1; // the current row when the page's footer prints
    };
    static constexpr int kData = -1;
    static constexpr int kSummary = -2;

    void layOut();
    const Band& bandOf(const Entry& entry) const;
    double keepHeight(std::size_t index) const;
    // The one walk over a page's bands that drawing and searching share.
    void visitPage(int page,
                   const std::function<void(const Band&, double top, const PrintState&)>& visit) const;

    ReportLayout m_layout;
    const DataSource& m_data;
    std::vector<Entry> m_entries;
    std::vector<Page> m_pages;
};

// Gives a printer or a PDF writer the report's paper without margins of its
// own: the report keeps its margins itself, so every device draws the page
// at the same place.
void setUpPage(const ReportLayout& layout, QPagedPaintDevice& device);

} // namespace platform::report
