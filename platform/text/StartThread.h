#pragma once

#include <QThread>

#include <functional>
#include <memory>

// Starts routine(argument) on a new thread at once; false when no thread
// could be created. Without a handle the thread cleans up after itself when
// the routine returns. With one, the caller owns the thread and must wait
// for it (QThread::wait) before letting the handle go.
// Database work on the thread needs its own connection.
bool StartThread(std::function<void(quintptr)> routine, quintptr argument = 0,
                 std::unique_ptr<QThread>* handle = nullptr);
