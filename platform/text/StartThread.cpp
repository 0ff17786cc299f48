/*
 * Runs a routine either on a detached std::thread or, when the caller passes a handle, on a
 * QThread the caller then owns.
 */
#include "platform/text/StartThread.h"

#include <system_error>
#include <thread>

bool StartThread(std::function<void(quintptr)> routine, quintptr argument, std::unique_ptr<QThread>* handle)
{
    if (!routine)
        return false;
    if (handle) {
        std::unique_ptr<QThread> thread(QThread::create(std::move(routine), argument));
        thread->start();
        // A quick routine may already have finished here, so only a thread neither running nor
        // finished counts as not started.
        if (!thread->isRunning() && !thread->isFinished())
            return false;
        *handle = std::move(thread);
        return true;
    }
    try {
        std::thread(std::move(routine), argument).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}
