/*
 * Runs blocking calls one at a time on a kept thread. start() leaves a pointer to the caller's
 * function, run() takes it and calls it, and waitFinished() sleeps until it has returned. One
 * mutex guards the pointer, the flags and the result, so answer() belongs to the latest call only
 * after waitFinished() gave true.
 */
#include "platform/db/DriverCallThread.h"

#include "platform/db/PgSession.h"

#include <chrono>

DriverCallThread::DriverCallThread() : m_thread([this] { run(); }) {}

DriverCallThread::~DriverCallThread()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

bool DriverCallThread::start(const std::function<bool()>& call)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_finished)
            return false;
        m_call = &call;
        m_finished = false;
    }
    m_wake.notify_one();
    return true;
}

bool DriverCallThread::waitFinished(int milliseconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (milliseconds < 0)
        m_ended.wait(lock, [this] { return m_finished; });
    else
        m_ended.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_finished; });
    return m_finished;
}

bool DriverCallThread::answer() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_answer;
}

void DriverCallThread::run()
{
    // Every call here is waited for under the bound.
    const PgBoundedRead bounded;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_call || m_stop; });
        // Stop is looked at first, so a call handed over but not yet taken is dropped unrun.
        if (m_stop)
            return;
        const std::function<bool()>* call = m_call;
        m_call = nullptr;
        // Unlocked during the call, or a waitFinished() with a limit could not return early.
        lock.unlock();
        const bool answered = (*call)();
        lock.lock();
        m_answer = answered;
        m_finished = true;
        m_ended.notify_all();
    }
}
