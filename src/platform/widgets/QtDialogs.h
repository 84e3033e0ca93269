#pragma once

#include "platform/Dialogs.h"

namespace platform {

// Modal QMessageBox dialogs, parented to the active window.
class QtDialogs final : public Dialogs {
public:
    DialogButton show(const DialogRequest& request) override;
};

} // namespace platform
