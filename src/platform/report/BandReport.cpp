/*
 * Lays a band report out over rows of a DataSource, then paints or lists its pages. The
 * constructor flattens the data into entries, a group header whenever a group field changes, one
 * data band per row and one summary at the end, and splits them into pages by band heights in
 * millimetres. visitPage walks one page's bands with their tops and a PrintState carrying page
 * numbers and the current row. drawPage paints what it visits onto any paint device and pageTexts
 * collects the texts; print, pageImage and setUpPage prepare a device and drive drawPage.
 */
#include "BandReport.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform::report {

namespace {

// Bands that end exactly at the bottom still fit, whatever the rounding of
// their heights.
constexpr double kTolerance = 1e-6;

// Families come from the layout, size and weight from the item.
QFont fontFor(const ReportLayout& layout, const Item& item) {
    QFont font;
    font.setFamilies(layout.fontFamilies);
    font.setPointSizeF(item.pointSize);
    font.setBold(item.bold);
    return font;
}

} // namespace

QString PrintState::field(const QString& name) const {
    // Empty when there is no data or the row is out of range, as with row -1 for the summary of an
    // empty source.
    return data != nullptr && row >= 0 && row < data->rowCount() ? data->value(row, name) : QString();
}

Item Item::label(const QRectF& rect, double pointSize, bool bold, const QString& text,
                 Qt::Alignment alignment) {
    // The text is captured by value, so the label is independent of the caller's string.
    return computed(
        rect, pointSize, bold, [text](const PrintState&) { return text; }, alignment);
}

Item Item::field(const QRectF& rect, double pointSize, bool bold, const QString& name,
                 Qt::Alignment alignment) {
    // The row is looked up on each call through the PrintState, so one item serves every row it is
    // painted for.
    return computed(
        rect, pointSize, bold, [name](const PrintState& state) { return state.field(name); }, alignment);
}

Item Item::computed(const QRectF& rect, double pointSize, bool bold,
                    std::function<QString(const PrintState&)> text, Qt::Alignment alignment) {
    Item item;
    item.kind = Kind::Text;
    item.rect = rect;
    item.pointSize = pointSize;
    item.bold = bold;
    item.alignment = alignment;
    item.text = std::move(text);
    return item;
}

Item Item::frame(const QRectF& rect, double penWidth) {
    Item item;
    item.kind = Kind::Frame;
    item.rect = rect;
    item.penWidth = penWidth;
    return item;
}

Item Item::line(const QPointF& from, double length, double penWidth) {
    Item item;
    item.kind = Kind::Line;
    // A rectangle of zero height; only its top edge is drawn.
    item.rect = QRectF(from, QSizeF(length, 0));
    item.penWidth = penWidth;
    return item;
}

Item Item::bar(const QRectF& rect, const QColor& color) {
    Item item;
    item.kind = Kind::Bar;
    item.rect = rect;
    item.color = color;
    return item;
}

PreparedReport::PreparedReport(ReportLayout layout, const DataSource& data)
    : m_layout(std::move(layout)), m_data(data) {
    layOut();
}

const Band& PreparedReport::bandOf(const Entry& entry) const {
    // kData and kSummary mark the fixed bands; any other value indexes groupHeaders.
    if (entry.band == kData) {
        return m_layout.data;
    }
    if (entry.band == kSummary) {
        return m_layout.summary;
    }
    return m_layout.groupHeaders[static_cast<std::size_t>(entry.band)];
}

// A group header is not left alone at the foot of a page: it goes where
// the headers that follow it and their first row fit.
double PreparedReport::keepHeight(std::size_t index) const {
    double height = 0;
    std::size_t i = index;
    // Sums the run of group headers starting at index: headers of 8 mm and 6 mm followed by a data
    // band of 5 mm need 19 mm.
    while (i < m_entries.size() && m_entries[i].band >= 0) {
        height += bandOf(m_entries[i]).height;
        ++i;
    }
    // The entry at index is not a group header, so it only needs its own height.
    if (i == index) {
        return bandOf(m_entries[i]).height;
    }
    if (i < m_entries.size() && m_entries[i].band == kData) {
        height += m_layout.data.height;
    }
    return height;
}

void PreparedReport::layOut() {
    const int rows = m_data.rowCount();
    const std::size_t levels = m_layout.groupHeaders.size();
    std::vector<QString> current(levels);
    m_entries.reserve(static_cast<std::size_t>(rows) + 2);
    for (int row = 0; row < rows; ++row) {
        // Row 0 starts every group, and a change at one level restarts every deeper level: for
        // groups A then B, rows (1,x), (1,y), (2,y) give headers A and B, then B, then A and B
        // again.
        bool restart = row == 0;
        for (std::size_t level = 0; level < levels; ++level) {
            QString value = m_data.value(row, m_layout.groupHeaders[level].groupField);
            if (restart || value != current[level]) {
                restart = true;
                current[level] = std::move(value);
                m_entries.push_back({static_cast<int>(level), row});
            }
        }
        m_entries.push_back({kData, row});
    }
    // The summary always follows, even with no rows, when its row is -1; so there is at least one
    // entry and the last page is never empty.
    m_entries.push_back({kSummary, rows - 1});

    const double bodyTop = m_layout.pageHeader.height + m_layout.columnHeader.height;
    // Body limits are measured from the top margin: paper height less both margins and the footer.
    const double bodyBottom = m_layout.paper.height() - 2 * m_layout.margin - m_layout.pageFooter.height;
    Page page;
    double y = bodyTop;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // A page with no entries yet takes the next one whatever its height, so a band taller than
        // the body still gets a page of its own instead of looping forever.
        if (page.end > page.begin && y + keepHeight(i) > bodyBottom + kTolerance) {
            // The row of the page's last entry is kept for its footer.
            page.lastRow = m_entries[static_cast<std::size_t>(page.end - 1)].row;
            m_pages.push_back(page);
            page = Page{static_cast<int>(i), static_cast<int>(i), -1};
            y = bodyTop;
        }
        y += bandOf(m_entries[i]).height;
        page.end = static_cast<int>(i) + 1;
    }
    page.lastRow = m_entries[static_cast<std::size_t>(page.end - 1)].row;
    m_pages.push_back(page);
}

void PreparedReport::visitPage(
    int page, const std::function<void(const Band&, double, const PrintState&)>& visit) const {
    const Page& p = m_pages.at(static_cast<std::size_t>(page));
    PrintState state;
    state.data = &m_data;
    state.page = page + 1;
    // Pages are counted from 1 in the state but indexed from 0 here; at() throws for a page out of
    // range.
    state.totalPages = pageCount();
    // The headers see the first row of the page.
    state.row = m_entries[static_cast<std::size_t>(p.begin)].row;
    visit(m_layout.pageHeader, 0, state);
    visit(m_layout.columnHeader, m_layout.pageHeader.height, state);
    double y = m_layout.pageHeader.height + m_layout.columnHeader.height;
    for (int i = p.begin; i < p.end; ++i) {
        const Entry& entry = m_entries[static_cast<std::size_t>(i)];
        state.row = entry.row;
        const Band& band = bandOf(entry);
        visit(band, y, state);
        y += band.height;
    }
    // The footer sees the last row of the page and is placed at the bottom of the body.
    state.row = p.lastRow;
    visit(m_layout.pageFooter, m_layout.paper.height() - 2 * m_layout.margin - m_layout.pageFooter.height,
          state);
}

void PreparedReport::drawPage(QPainter& painter, int page) const {
    QPaintDevice* device = painter.device();
    // Device dots per millimetre: at 300 dpi, 300 / 25.4 gives about 11.81.
    const double dotsX = device->logicalDpiX() / 25.4;
    const double dotsY = device->logicalDpiY() / 25.4;
    const double margin = m_layout.margin;
    // Adds the margin to x and to the band top: an item 10 mm from the left with a 10 mm margin
    // lands 20 mm, about 236 dots, in at 300 dpi.
    auto toDevice = [&](const QRectF& mm, double top) {
        return QRectF((margin + mm.x()) * dotsX, (margin + top + mm.y()) * dotsY, mm.width() * dotsX,
                      mm.height() * dotsY);
    };
    // The painter's state is restored at the end, so the caller gets it back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    visitPage(page, [&](const Band& band, double top, const PrintState& state) {
        for (const Item& item : band.items) {
            const QRectF area = toDevice(item.rect, top);
            switch (item.kind) {
            case Item::Kind::Text: {
                const QString text = item.text ? item.text(state) : QString();
                // An empty text sets neither font nor pen.
                if (text.isEmpty()) {
                    break;
                }
                const QFont font = fontFor(m_layout, item);
                const QFontMetricsF metrics(font, device);
                // A box lower than its font's line still shows the whole line,
                // from its top; only a text wider than its box is cut.
                QRectF box = area;
                box.setHeight(std::max(area.height(), metrics.height()));
                painter.setFont(font);
                painter.setPen(item.color);
                // A clip is set only for text wider than its box; everything else is drawn without
                // one.
                const bool cut = metrics.horizontalAdvance(text) > box.width();
                if (cut) {
                    painter.save();
                    painter.setClipRect(box, Qt::IntersectClip);
                }
                painter.drawText(box, static_cast<int>(item.alignment) | Qt::TextSingleLine, text);
                if (cut) {
                    painter.restore();
                }
                break;
            }
            case Item::Kind::Frame:
                painter.setPen(QPen(item.color, item.penWidth * dotsX));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(area);
                break;
            case Item::Kind::Line:
                // Flat caps keep the line exactly as long as its length instead of extending it by
                // the pen.
                painter.setPen(QPen(item.color, item.penWidth * dotsY, Qt::SolidLine, Qt::FlatCap));
                painter.drawLine(area.topLeft(), area.topRight());
                break;
            case Item::Kind::Bar:
                painter.fillRect(area, item.color);
                break;
            }
        }
    });
    painter.restore();
}

QStringList PreparedReport::pageTexts(int page) const {
    QStringList texts;
    visitPage(page, [&texts](const Band& band, double, const PrintState& state) {
        for (const Item& item : band.items) {
            if (item.kind == Item::Kind::Text && item.text) {
                QString text = item.text(state);
                if (!text.isEmpty()) {
                    texts.append(std::move(text));
                }
            }
        }
    });
    return texts;
}

bool PreparedReport::print(QPagedPaintDevice& device, int from, int to) const {
    // A negative to means up to the last page; a larger one is clamped to it, and a negative from
    // starts at the first page.
    const int last = to < 0 ? pageCount() - 1 : std::min(to, pageCount() - 1);
    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    for (int page = std::max(from, 0); page <= last; ++page) {
        // A new page is requested before every page but the first; if that fails, painting ends
        // and false is returned.
        if (page > std::max(from, 0) && !device.newPage()) {
            painter.end();
            return false;
        }
        drawPage(painter, page);
    }
    // When from is past the last page nothing is drawn, and the result is just that of ending the
    // painter.
    return painter.end();
}

QImage PreparedReport::pageImage(int page, double dotsPerInch) const {
    const double dotsPerMm = dotsPerInch / 25.4;
    // Paper millimetres times dots per millimetre, rounded: 210 mm at 96 dpi is about 793.7, so
    // 794 pixels.
    QImage image(static_cast<int>(std::lround(m_layout.paper.width() * dotsPerMm)),
                 static_cast<int>(std::lround(m_layout.paper.height() * dotsPerMm)), QImage::Format_RGB32);
    // The image's resolution is set to dotsPerInch so that drawPage, which reads the device's
    // logical DPI, scales millimetres to this image.
    const int dotsPerMeter = static_cast<int>(std::lround(dotsPerMm * 1000));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // Format_RGB32 starts with undefined pixels, so the page is filled white before drawing.
    image.fill(Qt::white);
    QPainter painter(&image);
    drawPage(painter, page);
    return image;
}

void setUpPage(const ReportLayout& layout, QPagedPaintDevice& device) {
    // QPageSize is given the portrait form (width not above height) and the orientation is set
    // separately: 297 by 210 mm paper goes as 210 by 297, landscape.
    const bool landscape = layout.paper.width() > layout.paper.height();
    const QPageSize size(landscape ? layout.paper.transposed() : layout.paper, QPageSize::Millimeter,
                         QString(), QPageSize::FuzzyMatch);
    // Device margins are zero because drawPage applies the layout's margin itself.
    device.setPageLayout(QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

} // namespace platform::report
