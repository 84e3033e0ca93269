/*
 * Runs queued jobs in order on one worker thread that the first run() starts. One mutex guards the
 * queue and the flags, and one condition variable wakes both the worker and wait(). The destructor
 * sets m_ending and joins, and the worker empties the queue before it returns.
 */
#include "SerialThread.h"

namespace platform {

SerialThread::~SerialThread() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void SerialThread::run(std::function<void()> job) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { work(); });
        }
    }
    m_changed.notify_all();
}

void SerialThread::wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

void SerialThread::work() {
    m_id.store(std::this_thread::get_id());
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_jobs.empty() || m_ending; });
        if (m_jobs.empty()) {
            return; // ending, and every job given has run
        }
        const std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        // The lock is released while the job runs so that other threads can queue or wait. m_busy
        // keeps wait() from returning while a popped job is still running.
        lock.unlock();
        try {
            job();
        } catch (...) {
            // Jobs report their own outcome.
        }
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}

} // namespace platform
