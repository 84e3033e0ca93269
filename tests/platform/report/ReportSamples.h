#pragma once

#include "platform/report/BandReport.h"

#include <QStringList>

#include <vector>

namespace testsupport {

// Rows of three fields: an outer group "G", an inner group "H" and a value "V".
class SampleRows final : public platform::report::DataSource {
public:
    struct Row {
        QString g, h, v;
    };
    explicit SampleRows(std::vector<Row> rows) : m_rows(std::move(rows)) {}
    int rowCount() const override { return static_cast<int>(m_rows.size()); }
    QString value(int row, const QString& field) const override {
        const Row& r = m_rows.at(static_cast<std::size_t>(row));
        return field == QStringLiteral("G") ? r.g : field == QStringLiteral("H") ? r.h : r.v;
    }

private:
    std::vector<Row> m_rows;
};

// A small page whose body holds exactly six rows of 10 mm: paper 100 x 100,
// margins 10, page header 10, column header 5, footer 5. The page header
// shows "page N/M", the column header "caption", the groups "G:" and "H:"
// with their values, the data its value, the summary "end", and the footer
// "foot " with the value of the current row.
inline platform::report::ReportLayout smallLayout(bool groups) {
    using platform::report::Item;
    using platform::report::PrintState;
    platform::report::ReportLayout layout;
    layout.title = QStringLiteral("sample");
    layout.paper = QSizeF(100, 100);
    layout.margin = 10;
    layout.pageHeader.height = 10;
    layout.pageHeader.items.push_back(Item::computed({0, 0, 80, 5}, 8, true, [](const PrintState& s) {
        return QStringLiteral("page %1/%2").arg(s.page).arg(s.totalPages);
    }));
    layout.columnHeader.height = 5;
    layout.columnHeader.items.push_back(Item::label({0, 0, 80, 5}, 8, true, QStringLiteral("caption")));
    if (groups) {
        for (const char* field : {"G", "H"}) {
            platform::report::Band band;
            band.height = 5;
            band.groupField = QString::fromLatin1(field);
            band.items.push_back(Item::computed({0, 0, 80, 5}, 8, true, [band](const PrintState& s) {
                return band.groupField + QStringLiteral(":") + s.field(band.groupField);
            }));
            layout.groupHeaders.push_back(band);
        }
    }
    layout.data.height = 10;
    layout.data.items.push_back(Item::field({0, 0, 80, 10}, 8, false, QStringLiteral("V")));
    layout.summary.height = 10;
    layout.summary.items.push_back(Item::label({0, 0, 80, 10}, 8, false, QStringLiteral("end")));
    layout.pageFooter.height = 5;
    layout.pageFooter.items.push_back(Item::computed({0, 0, 80, 5}, 8, false, [](const PrintState& s) {
        return QStringLiteral("foot ") + s.field(QStringLiteral("V"));
    }));
    return layout;
}

inline std::vector<SampleRows::Row> numberedRows(int count, const QString& g = QStringLiteral("A"),
                                                 const QString& h = QStringLiteral("x")) {
    std::vector<SampleRows::Row> rows;
    for (int i = 1; i <= count; ++i) {
        rows.push_back({g, h, QStringLiteral("v%1").arg(i)});
    }
    return rows;
}

} // namespace testsupport
