#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace platform {

// Which of the platform's dialog families shows a message. They look
// alike to the operator but the system names the family of every dialog,
// and tests assert it.
enum class DialogKind {
    MessageComponent, // the "msg" component of the main data module
    StandardDialog,   // the platform's standard message dialog
    SystemMessageBox, // the system message box (caption, icon, buttons)
    SimpleMessageBox, // the simple message box (text only)
    ErrorBox,         // the standard box for an error that escaped a handler
};

enum class DialogIcon { None, Information, Warning, Error, Question };

enum class DialogButton : std::uint8_t {
    None = 0,
    Ok = 1,
    Cancel = 2,
    Yes = 4,
    No = 8,
    Abort = 16,
    Retry = 32,
    Ignore = 64,
    All = 128,
};

using DialogButtons = std::uint16_t;
constexpr DialogButtons operator|(DialogButton a, DialogButton b) {
    return static_cast<DialogButtons>(static_cast<DialogButtons>(a) | static_cast<DialogButtons>(b));
}
constexpr DialogButtons only(DialogButton b) {
    return static_cast<DialogButtons>(b);
}

struct DialogRequest {
    DialogKind kind = DialogKind::StandardDialog;
    QString caption;
    DialogIcon icon = DialogIcon::None;
    QString text;
    DialogButtons buttons = only(DialogButton::Ok);
    DialogButton defaultButton = DialogButton::None;
};

// Every modal dialog of the system goes through this interface and returns
// the button the operator chose.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual DialogButton show(const DialogRequest& request) = 0;

    // Shortcuts for the common shapes.
    DialogButton inform(DialogKind kind, const QString& caption, const QString& text,
                        DialogIcon icon = DialogIcon::Information);
    DialogButton ask(DialogKind kind, const QString& caption, const QString& text, DialogButtons choices,
                     DialogButton defaultButton = DialogButton::None, DialogIcon icon = DialogIcon::Question);
};

} // namespace platform
