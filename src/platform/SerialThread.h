#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

// Work done on a thread of its own, one job at a time and in the order
// given, while the caller goes on. The thread starts with the first job and
// ends with the object, after every job given. A job reports its own
// outcome: what it throws is dropped.
class SerialThread {
public:
    SerialThread() = default;
    ~SerialThread();
    SerialThread(const SerialThread&) = delete;
    SerialThread& operator=(const SerialThread&) = delete;

    void run(std::function<void()> job);
    // Returns when every job given so far has ended.
    void wait();
    // Whether the calling thread is this one (a job is running it).
    bool isCurrent() const { return m_id.load() == std::this_thread::get_id(); }

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;
    bool m_ending = false;
    std::atomic<std::thread::id> m_id{};
    std::thread m_thread;
};

} // namespace platform
