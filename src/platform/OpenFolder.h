#pragma once

#include <QString>

#include <functional>

namespace platform {

// Opens a folder in a window of the desktop's file manager, as the
// operator's double click on it would. Handed in where it is needed, so
// tests record the call instead of opening anything.
using FolderOpener = std::function<void(const QString& folder)>;

// The desktop's default handler for the folder (a path as the system keeps
// it, with or without its closing separator).
void openFolderOnDesktop(const QString& folder);

} // namespace platform
