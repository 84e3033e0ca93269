#include "ShutdownSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// Read by the runs between their rows and by the start-up; set from a
// signal handler or, on Windows, from the console handler's thread.
std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

#ifdef Q_OS_WIN

// The console control handler runs on a thread of its own: it may queue a
// call to the object's thread.
std::atomic<ShutdownSignals*> g_instance{nullptr};

BOOL WINAPI consoleHandler(DWORD kind) {
    if (kind != CTRL_C_EVENT && kind != CTRL_BREAK_EVENT && kind != CTRL_CLOSE_EVENT &&
        kind != CTRL_SHUTDOWN_EVENT) {
        return FALSE;
    }
    if (ShutdownSignals* instance = g_instance.load()) {
        if (!g_requested.exchange(true)) {
            QMetaObject::invokeMethod(instance, &ShutdownSignals::requested, Qt::QueuedConnection);
        }
        return TRUE;
    }
    return FALSE;
}

#else

// The writing end of the socket pair; -1 while no instance exists.
std::atomic<int> g_writeEnd{-1};
constexpr int kSignals[] = {SIGTERM, SIGINT};

extern "C" void onSignal(int) {
    // Only async-signal-safe calls here; errno belongs to the code we
    // interrupted.
    const int savedErrno = errno;
    // Only the first signal writes: the notifier then sees one request,
    // however many signals a burst holds.
    if (!g_requested.exchange(true)) {
        const int fd = g_writeEnd.load();
        if (fd >= 0) {
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
        }
    }
    errno = savedErrno;
}

void installHandlers() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

int g_readEnd = -1;

#endif

} // namespace

ShutdownSignals::ShutdownSignals(QObject* parent) : QObject(parent) {
    g_requested.store(false);
#ifdef Q_OS_WIN
    g_instance.store(this);
    SetConsoleCtrlHandler(consoleHandler, TRUE);
#else
    // Non-blocking: a handler must never wait on a full socket.
    int ends[2];
    if (g_writeEnd.load() >= 0 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
        return;
    }
    g_readEnd = ends[0];
    g_writeEnd.store(ends[1]);
    m_notifier = new QSocketNotifier(g_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ShutdownSignals::readRequests);
    installHandlers();
#endif
}

ShutdownSignals::~ShutdownSignals() {
#ifdef Q_OS_WIN
    SetConsoleCtrlHandler(consoleHandler, FALSE);
    g_instance.store(nullptr);
#else
    if (m_notifier == nullptr) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) {
        ::sigaction(signal, &action, nullptr);
    }
    const int writeEnd = g_writeEnd.exchange(-1);
    ::close(writeEnd);
    ::close(g_readEnd);
    g_readEnd = -1;
#endif
}

void ShutdownSignals::readRequests() {
#ifndef Q_OS_WIN
    char bytes[16];
    if (::read(g_readEnd, bytes, sizeof bytes) > 0) {
        Q_EMIT requested();
    }
#endif
}

bool shutdownRequested() noexcept {
    return g_requested.load();
}

void keepShutdownHandlers() noexcept {
#ifndef Q_OS_WIN
    if (g_writeEnd.load() < 0) {
        return;
    }
    for (const int signal : kSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != onSignal) {
            installHandlers();
            return;
        }
    }
#endif
}

} // namespace platform
