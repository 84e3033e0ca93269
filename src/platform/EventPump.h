#pragma once

#include <functional>

namespace platform {

// "Process pending window messages": long runs on the user-interface thread
// call this after every row so the window stays responsive. Tests install
// their own pump (or none) to observe or suppress it.
using EventPump = std::function<void()>;

// Processes pending Qt events of the calling thread.
EventPump qtEventPump();

} // namespace platform
