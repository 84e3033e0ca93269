/*
 * Throttles painting of the listed widgets: changed() either lets a paint through and restarts the
 * interval clock, or disables their updates and arms a one-shot timer; release(), from the timer,
 * a caller or the destructor, re-enables them.
 */
#include "HeldRepaints.h"

namespace platform {

HeldRepaints::HeldRepaints(std::initializer_list<QWidget*> widgets, std::chrono::milliseconds interval)
    : m_widgets(widgets.begin(), widgets.end()), m_interval(interval) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HeldRepaints::release);
}

HeldRepaints::~HeldRepaints() {
    release();
}

void HeldRepaints::changed() {
    if (m_held) {
        return;
    }
    // Before any release the clock is invalid and counts as a full interval, so the first change
    // paints at once.
    const qint64 since = m_sinceRelease.isValid() ? m_sinceRelease.elapsed() : m_interval.count();
    if (since >= m_interval.count()) {
        // Painted as usual, and the interval starts.
        m_sinceRelease.start();
        return;
    }
    m_held = true;
    for (const QPointer<QWidget>& widget : m_widgets) {
        if (widget) {
            widget->setUpdatesEnabled(false);
        }
    }
    // Waits only for the rest: with 100 ms, a change 30 ms in is held for 70 ms.
    m_timer.start(m_interval - std::chrono::milliseconds(since));
}

void HeldRepaints::release() {
    if (!m_held) {
        return;
    }
    m_held = false;
    m_timer.stop();
    // Enabling them again asks for the whole of each to be painted.
    for (const QPointer<QWidget>& widget : m_widgets) {
        if (widget) {
            widget->setUpdatesEnabled(true);
        }
    }
    m_sinceRelease.start();
}

} // namespace platform
