/*
 * Answers each dialog without a person: it writes one text line to the stream, then returns a
 * button picked from the request.
 */
#include "ConsoleDialogs.h"

namespace platform {

DialogButton ConsoleDialogs::show(const DialogRequest& request) {
    QString texto = request.text;
    // The system's texts break their lines with "\r".
    texto.replace(QLatin1Char('\r'), QLatin1Char(' '));
    m_saida << request.caption << QStringLiteral(": ") << texto << Qt::endl;
    if (request.defaultButton != DialogButton::None) {
        return request.defaultButton;
    }
    // Takes the lowest set bit: for Yes|No (12), bits 1 and 2 miss and 4 returns Yes.
    for (DialogButtons bit = 1; bit != 0 && bit <= request.buttons;
         bit = static_cast<DialogButtons>(bit << 1)) {
        if ((request.buttons & bit) != 0) {
            return static_cast<DialogButton>(bit);
        }
    }
    return DialogButton::None;
}

} // namespace platform
