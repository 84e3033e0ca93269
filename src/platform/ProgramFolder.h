#pragma once

#include <QString>

namespace platform {

// "The folder of the executable": where kvr.ini, CargaAnexos.ini, the
// error-log file and the report PDF live. Tests point it at a temporary
// folder of their own. The value always ends with the native separator.
QString programFolder();
void setProgramFolder(const QString& folder);
// Back to the executable's own folder.
void resetProgramFolder();

} // namespace platform
