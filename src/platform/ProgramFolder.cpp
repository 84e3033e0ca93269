/*
 * Answers the program folder: the folder set by setProgramFolder(), kept in a function-local
 * static until resetProgramFolder() clears it, or else the executable's folder with native
 * separators, closed by withClosingSeparator().
 */
#include "ProgramFolder.h"

#include "LocalPath.h"

#include <QCoreApplication>
#include <QDir>

namespace platform {
namespace {

QString& overrideFolder() {
    static QString folder;
    return folder;
}

} // namespace

QString programFolder() {
    if (!overrideFolder().isEmpty()) {
        return overrideFolder();
    }
    return withClosingSeparator(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
}

void setProgramFolder(const QString& folder) {
    overrideFolder() = withClosingSeparator(folder);
}

void resetProgramFolder() {
    overrideFolder().clear();
}

} // namespace platform
