#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <initializer_list>
#include <vector>

namespace platform {

// The painting of a few widgets that a long run changes many times a
// second (a log, progress bars), at most once an interval. Their content
// changes at once, as always; a change that comes less than an interval
// after they were last painted holds their painting until the interval
// ends, and they are then painted together. At this pace the eye cannot
// tell, and a run no longer paints after every row. For widgets inside a
// window: a window whose own updates are held is not painted again when
// they are released.
class HeldRepaints : public QObject {
public:
    HeldRepaints(std::initializer_list<QWidget*> widgets, std::chrono::milliseconds interval);
    HeldRepaints(const HeldRepaints&) = delete;
    HeldRepaints& operator=(const HeldRepaints&) = delete;
    ~HeldRepaints() override;

    // To be called after each change of the widgets.
    void changed();
    // Paints what is held now (the run has ended).
    void release();

private:
    std::vector<QPointer<QWidget>> m_widgets;
    std::chrono::milliseconds m_interval;
    QTimer m_timer;
    QElapsedTimer m_sinceRelease;
    bool m_held = false;
};

} // namespace platform
