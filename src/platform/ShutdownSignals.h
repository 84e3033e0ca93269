#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

// Turns a request from the system to end the program (SIGTERM, SIGINT; on
// Windows a console close or Ctrl+C) into the Qt signal requested(),
// delivered by the event loop of the thread that created this object, so
// that the program can end in order: stop its run, close its connections,
// save its settings. The operating-system handler only sets a lock-free flag
// and writes a byte to a socket pair that a notifier watches; nothing else
// is safe in it.
//
// The flag (shutdownRequested()) is there for work that holds the thread
// and pumps no events: it sees the request at once, at its own boundaries,
// where the notifier would reach the event loop only after the work.
//
// The Firebird client library installs its own SIGINT and SIGTERM handlers
// at its first attach (a failed one included), which close its connections
// but leave the process running; every attach made through this layer puts
// ours back afterwards (see keepShutdownHandlers).
class ShutdownSignals : public QObject {
    Q_OBJECT
public:
    explicit ShutdownSignals(QObject* parent = nullptr);
    ~ShutdownSignals() override;
    ShutdownSignals(const ShutdownSignals&) = delete;
    ShutdownSignals& operator=(const ShutdownSignals&) = delete;

Q_SIGNALS:
    // Once, for the first signal: the program is ending then, and a burst
    // or a later signal asks nothing more.
    void requested();

private:
    void readRequests();

    QSocketNotifier* m_notifier = nullptr;
};

// True once a signal arrived while a ShutdownSignals exists; cleared when
// the next one is created. Safe to call from any thread.
bool shutdownRequested() noexcept;

// Puts our handlers back when something replaced them; nothing while no
// ShutdownSignals exists. Called after every attach attempt.
void keepShutdownHandlers() noexcept;

} // namespace platform
