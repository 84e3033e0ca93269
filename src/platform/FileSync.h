#pragma once

class QFileDevice;

namespace platform {

// Writes what the system still holds of an open file's content to the
// disk, waiting until the disk has it. False when the file is not open or
// the system refused.
bool syncToDisk(QFileDevice& file);

} // namespace platform
