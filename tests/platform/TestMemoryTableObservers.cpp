// What a view of an in-memory table hears: an appended row at its place in
// the order, every other structural change as one reset, value changes by
// row, nothing while controls are disabled but one notice when they are
// enabled again, and nothing from a copy.

#include "platform/datasets/MemoryTable.h"

#include <QStringList>

#include <utility>

#include <gtest/gtest.h>

using platform::data::MemoryTable;

namespace {

// Writes what it hears as short words, and checks that every reset it is
// told of was announced first.
class Listener final : public MemoryTable::Observer {
public:
    // Every notice in the order it came, as short words. take() empties it, so each check sees
    // only what came since the previous one.
    QStringList heard;
    // True between tableAboutToReset and tableReset. The other handlers use it to fail on a reset
    // that nests or that wraps a row notice.
    bool resetting = false;

    void tableAboutToReset() override {
        EXPECT_FALSE(resetting) << "a reset announced twice";
        resetting = true;
        heard.append(QStringLiteral("about"));
    }
    void tableReset() override {
        EXPECT_TRUE(resetting) << "a reset that was not announced";
        resetting = false;
        heard.append(QStringLiteral("reset"));
    }
    void rowsChanged(int first, int last) override {
        EXPECT_FALSE(resetting) << "a row changed inside a reset";
        heard.append(QStringLiteral("rows %1-%2").arg(first).arg(last));
    }
    void rowAboutToBeInserted(int row) override {
        EXPECT_FALSE(resetting) << "a row inserted inside a reset";
        heard.append(QStringLiteral("insert %1").arg(row));
    }
    void rowInserted() override { heard.append(QStringLiteral("inserted")); }
    QStringList take() { return std::exchange(heard, {}); }
};

// Two text fields and an index on REG_LOG. The index is only defined here: no order is chosen
// until setIndexName, so the first rows keep the order they came in.
MemoryTable table() {
    MemoryTable t;
    t.defineFields({{QStringLiteral("TIPO_LOG"), 20}, {QStringLiteral("REG_LOG"), 250}});
    t.addIndex(QStringLiteral("Index1"), QStringLiteral("REG_LOG"));
    t.createDataSet();
    return t;
}

// Every row gets TIPO_LOG "ERRO". Only REG_LOG varies, so REG_LOG alone decides where a row lands
// once Index1 is chosen.
void add(MemoryTable& t, const char* record) {
    t.append({{QStringLiteral("TIPO_LOG"), QStringLiteral("ERRO")},
              {QStringLiteral("REG_LOG"), QString::fromLatin1(record)}});
}

} // namespace

TEST(MemoryTableObservers, EachStructuralChangeIsOneResetAndEachValueItsRow) {
    MemoryTable t = table();
    Listener view;
    t.addObserver(&view);
    const QStringList reset = {QStringLiteral("about"), QStringLiteral("reset")};

    add(t, "b");
    add(t, "a");
    EXPECT_EQ(view.take(), QStringList({QStringLiteral("insert 0"), QStringLiteral("inserted"),
                                        QStringLiteral("insert 1"), QStringLiteral("inserted")}))
        << "without an order, rows come in at the end";
    // Choosing the index moves the existing rows "b" and "a" at once, so the view hears a single
    // reset and no row moves.
    t.setIndexName(QStringLiteral("Index1"));
    EXPECT_EQ(view.take(), reset);
    // The rows are a, b. "ab" lands at 1, between them. The second "a" also lands at 1: after the
    // older "a" at 0, before "ab". "c" then follows a, a, ab, b at 4.
    add(t, "ab");
    add(t, "a");
    add(t, "c");
    EXPECT_EQ(view.take(), QStringList({QStringLiteral("insert 1"), QStringLiteral("inserted"),
                                        QStringLiteral("insert 1"), QStringLiteral("inserted"),
                                        QStringLiteral("insert 4"), QStringLiteral("inserted")}))
        << "in the order, the newest last among equals";
    QStringList records;
    for (int i = 0; i < t.rowCount(); ++i) {
        records.append(t.value(i, QStringLiteral("REG_LOG")));
    }
    EXPECT_EQ(records, QStringList({QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("ab"),
                                    QStringLiteral("b"), QStringLiteral("c")}));

    // Hides rows whose REG_LOG is "x". fieldIndex gives the column, cast to size_t to index the
    // row.
    t.setFilter([](const MemoryTable& table, const MemoryTable::Row& row) {
        return row[static_cast<std::size_t>(table.fieldIndex(QStringLiteral("REG_LOG")))] !=
               QLatin1String("x");
    });
    t.setFiltered(true);
    EXPECT_EQ(view.take(), reset);
    // The hidden row adds no notice and the count stays 5. Turning the filter off shows it (6) and
    // is a reset, and emptyDataSet is another, hence reset + reset.
    add(t, "x");
    EXPECT_TRUE(view.take().isEmpty()) << "a row the filter hides is not shown coming in";
    EXPECT_EQ(t.rowCount(), 5);
    t.setFiltered(false);
    EXPECT_EQ(t.rowCount(), 6);
    t.emptyDataSet();
    EXPECT_EQ(view.take(), reset + reset);
    // Redefining closes the table inside: still one reset.
    t.defineFields({{QStringLiteral("TIPO_LOG"), 20}, {QStringLiteral("REG_LOG"), 250}});
    EXPECT_EQ(view.take(), reset);
    t.createDataSet();
    add(t, "x");
    add(t, "y");
    // Drops the notices of createDataSet and the two appends. They are not what this part checks.
    view.take();

    // A value change touches no order here, so it is reported by row: row 1 alone gives "rows
    // 1-1".
    t.setValue(1, QStringLiteral("TIPO_LOG"), QStringLiteral("OK"));
    EXPECT_EQ(view.take(), QStringList({QStringLiteral("rows 1-1")}));

    // Once removed, the view hears neither a value change nor the close.
    t.removeObserver(&view);
    t.setValue(0, QStringLiteral("TIPO_LOG"), QStringLiteral("OK"));
    t.close();
    EXPECT_TRUE(view.take().isEmpty());
}

TEST(MemoryTableObservers, DisabledControlsHoldEveryNoticeUntilTheLastEnable) {
    MemoryTable t = table();
    for (const char* r : {"a", "b", "c", "d", "e"}) {
        add(t, r);
    }
    Listener view;
    t.addObserver(&view);

    // Disabled twice, so two enables are needed. Rows 3, 1 and 2 are held and come out on the last
    // enable as one span from lowest to highest, "rows 1-3".
    t.disableControls();
    t.setValue(3, QStringLiteral("TIPO_LOG"), QStringLiteral("CORRIGIR"));
    t.setValue(1, QStringLiteral("TIPO_LOG"), QStringLiteral("CORRIGIR"));
    t.disableControls();
    t.setValue(2, QStringLiteral("TIPO_LOG"), QStringLiteral("CORRIGIR"));
    t.enableControls();
    EXPECT_TRUE(view.heard.isEmpty());
    t.enableControls();
    EXPECT_EQ(view.take(), QStringList({QStringLiteral("rows 1-3")}));
    EXPECT_FALSE(t.controlsDisabled());

    // Rows that change and then move: the view starts over once.
    t.disableControls();
    t.setValue(0, QStringLiteral("TIPO_LOG"), QStringLiteral("OK"));
    // The append moves rows, so the reset is announced at once, while the rows are still in place.
    // The later index change and value change fold into it, and the enable only finishes it with
    // "reset". No row notice is sent for row 0.
    add(t, "f");
    EXPECT_EQ(view.heard, QStringList({QStringLiteral("about")})) << "announced before the rows move";
    t.setIndexName(QStringLiteral("Index1"));
    t.setValue(0, QStringLiteral("TIPO_LOG"), QStringLiteral("XX"));
    t.enableControls();
    EXPECT_EQ(view.take(), QStringList({QStringLiteral("about"), QStringLiteral("reset")}));

    // Enabling more often than disabling changes nothing.
    t.enableControls();
    t.setValue(0, QStringLiteral("TIPO_LOG"), QStringLiteral("ERRO"));
    EXPECT_EQ(view.take(), QStringList({QStringLiteral("rows 0-0")}));
}

TEST(MemoryTableObservers, ACopyIsNotWatchedByTheOriginalsViews) {
    MemoryTable t = table();
    add(t, "a");
    Listener view;
    t.addObserver(&view);
    t.disableControls();
    // The copy starts with controls enabled and without the original's observers. Its change and
    // append reach no view and leave t at one row.
    MemoryTable copy = t;
    EXPECT_FALSE(copy.controlsDisabled());
    copy.setValue(0, QStringLiteral("TIPO_LOG"), QStringLiteral("OK"));
    add(copy, "b");
    t.enableControls();
    EXPECT_TRUE(view.heard.isEmpty());
    EXPECT_EQ(t.rowCount(), 1);
}
