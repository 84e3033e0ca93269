/*
 * Picks Qt's offscreen platform when neither a platform nor a display is named.
 */
#include "HeadlessDisplay.h"

#include <QByteArray>
#include <QtGlobal>

namespace platform {

void useOffscreenWithoutDisplay() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Only on Unix other than macOS; an empty variable counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    }
#endif
}

} // namespace platform
