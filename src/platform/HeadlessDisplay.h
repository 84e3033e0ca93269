#pragma once

namespace platform {

// For a helper that may run where no one looks (a server's shell, a CI
// job): on a desktop of X11 or Wayland whose display is not named in the
// environment, Qt's default platform cannot start and ends the process;
// the offscreen platform draws in memory instead. Call it before the
// application object is made. A platform chosen by QT_QPA_PLATFORM stays,
// and so does any system whose windows need no display named.
void useOffscreenWithoutDisplay();

} // namespace platform
