/*
 * Builds a DialogRequest for each common shape and hands it to the subclass's show, so every
 * dialog takes that one path.
 */
#include "Dialogs.h"

namespace platform {

DialogButton Dialogs::inform(DialogKind kind, const QString& caption, const QString& text, DialogIcon icon) {
    // Ok is both the only button and the default.
    return show(DialogRequest{kind, caption, icon, text, only(DialogButton::Ok), DialogButton::Ok});
}

DialogButton Dialogs::ask(DialogKind kind, const QString& caption, const QString& text, DialogButtons choices,
                          DialogButton defaultButton, DialogIcon icon) {
    return show(DialogRequest{kind, caption, icon, text, choices, defaultButton});
}

} // namespace platform
