#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

// Turns a request from the system to end the program (SIGTERM, SIGINT; on
// Windows a console close or Ctrl+C) into the Qt signal requested(),
// delivered by the event loop of the thread that created this object, so
// that the program can end in order: stop its run, close its connections,
// save its settings. The operating-system handler only writes a byte to a
// socket pair that a notifier watches; nothing else is safe in it.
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
    // Once per signal received.
    void requested();

private:
    void readRequests();

    QSocketNotifier* m_notifier = nullptr;
};

// Puts our handlers back when something replaced them; nothing while no
// ShutdownSignals exists. Called after every attach attempt.
void keepShutdownHandlers() noexcept;

} // namespace platform
