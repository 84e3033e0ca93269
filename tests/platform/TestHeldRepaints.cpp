#include "platform/widgets/HeldRepaints.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

class CountedPaints : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// A change of the widget as a run makes it: content changed, repaint asked.
void change(CountedPaints& widget, platform::HeldRepaints& repaints) {
    widget.update();
    repaints.changed();
    QApplication::processEvents();
}

} // namespace

TEST(HeldRepaints, ABurstOfChangesIsPaintedOnceWhenTheIntervalEnds) {
    QWidget window;
    window.resize(200, 80);
    auto* widget = new CountedPaints;
    widget->setParent(&window);
    widget->setGeometry(10, 10, 100, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    platform::HeldRepaints repaints({widget}, 200ms);

    // The first change is painted as usual.
    widget->paints = 0;
    change(*widget, repaints);
    EXPECT_EQ(widget->paints, 1);
    // The next ones, within the interval, are not.
    for (int i = 0; i < 50; ++i) {
        change(*widget, repaints);
    }
    EXPECT_FALSE(widget->updatesEnabled());
    EXPECT_EQ(widget->paints, 1);
    // The interval ends without another change: painted once, and free again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return widget->paints > 1; }, 5000));
    EXPECT_EQ(widget->paints, 2);
    EXPECT_TRUE(widget->updatesEnabled());
}

TEST(HeldRepaints, ReleasePaintsWhatIsHeldAtOnceAndSkipsWidgetsGone) {
    QWidget window;
    window.resize(200, 80);
    CountedPaints kept;
    kept.setParent(&window);
    kept.setGeometry(10, 10, 100, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto gone = std::make_unique<CountedPaints>();
    platform::HeldRepaints repaints({&kept, gone.get()}, 10s);
    change(kept, repaints);
    change(kept, repaints);
    ASSERT_FALSE(kept.updatesEnabled());
    ASSERT_FALSE(gone->updatesEnabled());
    gone.reset();

    kept.paints = 0;
    repaints.release();
    QApplication::processEvents();
    EXPECT_TRUE(kept.updatesEnabled());
    EXPECT_EQ(kept.paints, 1);
}
