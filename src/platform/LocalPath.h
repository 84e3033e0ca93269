#pragma once

#include <QString>

namespace platform {

// Paths keep the product's own form in every text the system stores or
// shows (backslashes included). Only when a path is handed to the local
// file system do we translate it: on a system whose separator is "/", a
// backslash is read as a separator.
QString localPath(const QString& path);

// The native separator as a one-character text ("\" on Windows, "/" elsewhere).
QString nativeSeparator();

// Appends the native separator unless the folder already ends in one
// (either "\" or "/").
QString withClosingSeparator(const QString& folder);

// Index of the last folder separator of a path: "\" or, for paths written
// on this system, "/" (and ":" when includeDrive is true); -1 when none.
qsizetype lastSeparator(const QString& path, bool includeDrive = false);

// Index of the last "\" or ":" of a name read from the product's data; -1
// when none. The product writes its names on Windows, where "/" is part of
// a name such as "sub/a.pdf": joined to a folder it then reaches the disk
// as a subfolder.
qsizetype lastDataSeparator(const QString& name);

} // namespace platform
