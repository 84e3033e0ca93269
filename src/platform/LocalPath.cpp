/*
 * Translates the product's backslash paths for the local disk and finds separators in them.
 */
#include "LocalPath.h"

#include <QDir>

namespace platform {

QString nativeSeparator() {
    return QString(QDir::separator());
}

QString localPath(const QString& path) {
    // Where the separator is "\", the path is returned as is; elsewhere "a\b" becomes "a/b".
    if (QDir::separator() == QLatin1Char('/')) {
        QString local = path;
        local.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return local;
    }
    return path;
}

QString withClosingSeparator(const QString& folder) {
    if (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/'))) {
        return folder;
    }
    return folder + nativeSeparator();
}

qsizetype lastSeparator(const QString& path, bool includeDrive) {
    // Scanning from the end, the first hit is the last separator: "C:\x\y.txt" gives 4.
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char('/') || (includeDrive && c == QLatin1Char(':'))) {
            return i;
        }
    }
    return -1;
}

qsizetype lastDataSeparator(const QString& name) {
    for (qsizetype i = name.size() - 1; i >= 0; --i) {
        const QChar c = name.at(i);
        // Here "/" is no separator: "a\sub/b.pdf" gives 1.
        if (c == QLatin1Char('\\') || c == QLatin1Char(':')) {
            return i;
        }
    }
    return -1;
}

} // namespace platform
