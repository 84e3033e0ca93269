#pragma once

#include "platform/Dialogs.h"

#include <QPointer>

class QMessageBox;

namespace platform {

// Modal QMessageBox dialogs, parented to the active window.
class QtDialogs final : public Dialogs {
public:
    DialogButton show(const DialogRequest& request) override;

    // For a program that the system asked to end, with no one to answer:
    // the dialog up now is closed, and every later one is answered at once
    // as closing it would answer (Cancel, else No, else OK) without being
    // shown.
    void dismissAll();

private:
    bool m_dismissed = false;
    QPointer<QMessageBox> m_showing;
};

} // namespace platform
