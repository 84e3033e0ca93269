// The band report's layout: pages, repeated headers, groups, page totals,
// the current row of the footer.

#include "ReportSamples.h"
#include "support/QtPrinters.h"

#include "platform/report/BandReport.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using platform::report::PreparedReport;
using testsupport::numberedRows;
using testsupport::SampleRows;
using testsupport::smallLayout;

namespace {

std::vector<QStringList> allPages(const PreparedReport& report) {
    std::vector<QStringList> pages;
    for (int p = 0; p < report.pageCount(); ++p) {
        pages.push_back(report.pageTexts(p));
    }
    return pages;
}

} // namespace

TEST(BandReport, PagesFillToTheBottomAndEveryPageHasItsHeadersAndFooter) {
    struct Caso {
        int rows;
        std::vector<QStringList> pages;
    };
    const QString c = QStringLiteral("caption");
    const Caso casos[] = {
        // No rows: the headers, the summary and a footer without a row.
        {0, {{u"page 1/1"_s, c, u"end"_s, u"foot "_s}}},
        // Five rows and the summary fill the body exactly.
        {5, {{u"page 1/1"_s, c, u"v1"_s, u"v2"_s, u"v3"_s, u"v4"_s, u"v5"_s, u"end"_s, u"foot v5"_s}}},
        // Six rows fill it; the summary goes over.
        {6,
         {{u"page 1/2"_s, c, u"v1"_s, u"v2"_s, u"v3"_s, u"v4"_s, u"v5"_s, u"v6"_s, u"foot v6"_s},
          {u"page 2/2"_s, c, u"end"_s, u"foot v6"_s}}},
        {13,
         {{u"page 1/3"_s, c, u"v1"_s, u"v2"_s, u"v3"_s, u"v4"_s, u"v5"_s, u"v6"_s, u"foot v6"_s},
          {u"page 2/3"_s, c, u"v7"_s, u"v8"_s, u"v9"_s, u"v10"_s, u"v11"_s, u"v12"_s, u"foot v12"_s},
          {u"page 3/3"_s, c, u"v13"_s, u"end"_s, u"foot v13"_s}}},
    };
    for (const Caso& caso : casos) {
        const SampleRows rows(numberedRows(caso.rows));
        const PreparedReport report(smallLayout(false), rows);
        EXPECT_EQ(allPages(report), caso.pages) << caso.rows << " rows";
    }
}

TEST(BandReport, GroupHeadersOpenWhereTheirFieldChangesAndAnOuterChangeRestartsTheInner) {
    const SampleRows rows({{u"A"_s, u"x"_s, u"1"_s},
                           {u"A"_s, u"x"_s, u"2"_s},
                           {u"A"_s, u"y"_s, u"3"_s},
                           {u"B"_s, u"y"_s, u"4"_s}});
    auto layout = smallLayout(true);
    layout.paper = QSizeF(100, 200);
    const PreparedReport report(layout, rows);
    ASSERT_EQ(report.pageCount(), 1);
    EXPECT_EQ(report.pageTexts(0),
              QStringList({u"page 1/1"_s, u"caption"_s, u"G:A"_s, u"H:x"_s, u"1"_s, u"2"_s, u"H:y"_s, u"3"_s,
                           u"G:B"_s, u"H:y"_s, u"4"_s, u"end"_s, u"foot 4"_s}));
}

TEST(BandReport, AGroupHeaderIsNotLeftAloneAtTheFootOfAPage) {
    // Page body 60 mm: G, H and four rows take 50; the next group's two
    // headers would fit in the last 10 mm but its first row would not.
    std::vector<SampleRows::Row> data = numberedRows(4, QStringLiteral("A"));
    data.push_back({u"B"_s, u"y"_s, u"v5"_s});
    const SampleRows rows(data);
    const PreparedReport report(smallLayout(true), rows);
    ASSERT_EQ(report.pageCount(), 2);
    EXPECT_EQ(report.pageTexts(0), QStringList({u"page 1/2"_s, u"caption"_s, u"G:A"_s, u"H:x"_s, u"v1"_s,
                                                u"v2"_s, u"v3"_s, u"v4"_s, u"foot v4"_s}));
    EXPECT_EQ(report.pageTexts(1), QStringList({u"page 2/2"_s, u"caption"_s, u"G:B"_s, u"H:y"_s, u"v5"_s,
                                                u"end"_s, u"foot v5"_s}));
}

TEST(BandReport, PageImagesPutItemsAtTheirMillimetres) {
    auto layout = smallLayout(false);
    layout.pageHeader.items.push_back(platform::report::Item::frame({40, 1, 30, 8}, 0.5));
    layout.columnHeader.items.push_back(platform::report::Item::bar({0, 0, 80, 5}, QColor(200, 10, 10)));
    const SampleRows rows(numberedRows(1));
    const PreparedReport report(layout, rows);
    // 10 pixels to the millimetre.
    const QImage page = report.pageImage(0, 254);
    ASSERT_EQ(page.size(), QSize(1000, 1000));
    auto dark = [&page](int x, int y) {
        return qGray(page.pixel(x, y)) < 128;
    };
    // The frame's left edge is at 10 + 40 mm, from 11 to 19 mm down.
    EXPECT_TRUE(dark(500, 150));
    EXPECT_FALSE(dark(490, 150));
    EXPECT_FALSE(dark(510, 150));
    EXPECT_TRUE(dark(600, 110));
    // The bar fills the column header, 20 to 25 mm down.
    EXPECT_EQ(page.pixel(850, 225), QColor(200, 10, 10).rgb());
    EXPECT_EQ(page.pixel(850, 195), QColor(Qt::white).rgb());
    EXPECT_EQ(page.pixel(850, 255), QColor(Qt::white).rgb());
}
