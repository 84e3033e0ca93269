/*
 * Wraps Qt's event processing for the calling thread as a pump.
 */
#include "EventPump.h"

#include <QCoreApplication>

namespace platform {

EventPump qtEventPump() {
    return [] {
        QCoreApplication::processEvents();
    };
}

} // namespace platform
