#pragma once

#include <QString>

namespace platform {

// The program's file version as four numbers joined by "." (major, minor,
// release, build), compiled in from the project version.
QString versionText();

} // namespace platform
