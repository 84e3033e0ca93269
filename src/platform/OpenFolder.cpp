/*
 * Hands the folder, translated for the local disk, to the desktop as a file URL.
 */
#include "OpenFolder.h"

#include "LocalPath.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

void openFolderOnDesktop(const QString& folder) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(localPath(folder)));
}

} // namespace platform
