/*
 * Each dialog is recorded and passed to the hook. It is then answered by the next scripted button,
 * else by the fallback, else it is reported as a test failure.
 */
#include "RecordingDialogs.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace testsupport {

platform::DialogButton RecordingDialogs::show(const platform::DialogRequest& request) {
    // Recorded before the hook runs, so shown() already holds this request while the hook runs.
    m_shown.push_back(request);
    if (m_hook) {
        m_hook(request);
    }
    if (!m_script.empty()) {
        const platform::DialogButton answer = m_script.front();
        m_script.pop_front();
        return answer;
    }
    // A fallback of None means none was set.
    if (m_fallback != platform::DialogButton::None) {
        return m_fallback;
    }
    ADD_FAILURE() << "unexpected dialog \"" << request.caption.toStdString()
                  << "\": " << request.text.toStdString();
    return request.defaultButton != platform::DialogButton::None ? request.defaultButton
                                                                 : platform::DialogButton::Ok;
}

QStringList RecordingDialogs::texts() const {
    QStringList out;
    for (const auto& r : m_shown) {
        out.append(r.text);
    }
    return out;
}

} // namespace testsupport
