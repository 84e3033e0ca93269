/*
 * Flushes Qt's buffer to the system, then asks the system to commit the file to disk.
 */
#include "FileSync.h"

#include <QFileDevice>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace platform {

bool syncToDisk(QFileDevice& file) {
    if (!file.isOpen() || !file.flush()) {
        return false;
    }
    const int handle = file.handle();
    // A negative handle leaves nothing to sync.
    if (handle < 0) {
        return false;
    }
#ifdef Q_OS_WIN
    return _commit(handle) == 0;
#else
    return ::fsync(handle) == 0;
#endif
}

} // namespace platform
