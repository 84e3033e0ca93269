/*
 * Answers Qt's temporary path with native separators, closed by withClosingSeparator().
 */
#include "TempFolder.h"

#include "LocalPath.h"

#include <QDir>

namespace platform {

QString systemTempFolder() {
    return withClosingSeparator(QDir::toNativeSeparators(QDir::tempPath()));
}

} // namespace platform
