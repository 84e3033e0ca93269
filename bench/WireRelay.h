#pragma once

#include <QtGlobal>

#include <atomic>
#include <memory>

class QThread;

namespace bench {

class RelayWorker;

// A loopback relay in front of the Firebird server that counts the real
// request/response exchanges of every connection through it: one each time
// a client sends after the server last spoke. Messages the client library
// defers (a freed statement, a closed cursor) ride in the same burst as the
// next request and so count with it, and rows served from the client's
// fetch buffer count not at all. Runs in a thread of its own.
class WireRelay {
public:
    explicit WireRelay(int serverPort);
    ~WireRelay();
    WireRelay(const WireRelay&) = delete;
    WireRelay& operator=(const WireRelay&) = delete;

    int port() const { return m_port; } // where clients connect instead of the server
    quint64 exchanges() const { return m_exchanges.load(std::memory_order_relaxed); }
    void reset() { m_exchanges.store(0, std::memory_order_relaxed); }

private:
    std::atomic<quint64> m_exchanges{0};
    std::unique_ptr<QThread> m_thread;
    RelayWorker* m_worker = nullptr; // lives in m_thread
    int m_port = 0;
};

} // namespace bench
