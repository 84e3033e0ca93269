#pragma once

#include <QString>

namespace platform {

// The system's temporary folder, ending with the native separator.
QString systemTempFolder();

} // namespace platform
