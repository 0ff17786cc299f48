#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// One thread kept for a connection's blocking driver calls, so that a call
// waited for under the bound costs a hand-over, not a thread's start and
// end: most calls are short reads, and starting a thread cost about as
// much as the read itself.
class DriverCallThread {
public:
    DriverCallThread();
    ~DriverCallThread();
    DriverCallThread(const DriverCallThread&) = delete;
    DriverCallThread& operator=(const DriverCallThread&) = delete;

    // Hands `call` over; false when a call is still under way (then it is
    // not taken). `call` must live until waitFinished() is true.
    bool start(const std::function<bool()>& call);
    // Waits up to `milliseconds` (< 0: until it ends) for the call handed
    // over; true once it has ended.
    bool waitFinished(int milliseconds);
    // The call's answer, once it has ended.
    bool answer() const;

private:
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_ended;
    const std::function<bool()>* m_call = nullptr;
    bool m_finished = true;
    bool m_answer = false;
    bool m_stop = false;
    std::thread m_thread;  // last: starts once the members above are made
};
