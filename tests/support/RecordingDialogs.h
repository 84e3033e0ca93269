#pragma once

#include "platform/Dialogs.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace testsupport {

// A Dialogs double: records every dialog and answers from a script, so a
// test can assert the exact texts and never blocks. A dialog that the
// script did not expect fails the test (it is still recorded and answered
// with the request's default button, or OK).
class RecordingDialogs final : public platform::Dialogs {
public:
    platform::DialogButton show(const platform::DialogRequest& request) override;

    // The next dialog is answered with this button.
    void answerNext(platform::DialogButton answer) { m_script.push_back(answer); }
    // Any dialog not covered by the script is answered with this button
    // instead of failing the test.
    void answerAnyWith(platform::DialogButton answer) { m_fallback = answer; }

    // Runs while a dialog is up, before it is answered: what the world does
    // while the operator looks at it.
    void whileShowing(std::function<void(const platform::DialogRequest&)> hook) { m_hook = std::move(hook); }

    const std::vector<platform::DialogRequest>& shown() const { return m_shown; }
    QStringList texts() const;
    void clear() {
        m_shown.clear();
        m_script.clear();
    }
    bool scriptUsedUp() const { return m_script.empty(); }

private:
    std::vector<platform::DialogRequest> m_shown;
    std::deque<platform::DialogButton> m_script;
    platform::DialogButton m_fallback = platform::DialogButton::None;
    std::function<void(const platform::DialogRequest&)> m_hook;
};

} // namespace testsupport
