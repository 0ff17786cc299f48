/*
 * Turns errors nobody caught into a last message and a process exit. Exceptions leaving an event
 * handler are caught in notify, other uncaught ones reach the terminate handler, and both end in
 * crashAndEnd, which shows the text and does not return. Fatal signals take a separate path that
 * only writes to stderr. The terminate and signal paths work only once InstallCrashHandler has
 * run; notify needs no installation.
 */
#include "shell/CrashHandler.h"

#include <QDebug>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <unistd.h>

#include "platform/ui/MessageBoxService.h"

namespace {

[[noreturn]] void crashAndEnd(int errorNumber, const QString& errorText)
{
    ShowCrashMessage(errorNumber, errorText);
    // _Exit runs no destructors or atexit handlers, so no cleanup code touches state the error may
    // have left half changed.
    std::_Exit(EXIT_FAILURE);
}

void onTerminate()
{
    QString text = QStringLiteral("未处理的错误");
    // Null when terminate was called without an exception in flight; the general text then stays,
    // as it does for a thrown type not derived from std::exception.
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            text = QString::fromLocal8Bit(e.what());
        } catch (...) {
        }
    }
    crashAndEnd(0, text);
}

// Only async-signal-safe calls here: no message box from inside a fault.
void onFatalSignal(int signal)
{
    const char* name = strsignal(signal);
    static const char prefix[] = "抱歉,程序崩溃了。出错信号: ";
    [[maybe_unused]] auto a = write(STDERR_FILENO, prefix, sizeof prefix - 1);
    [[maybe_unused]] auto b = write(STDERR_FILENO, name, std::strlen(name));
    [[maybe_unused]] auto c = write(STDERR_FILENO, "\n", 1);
    // The status names the signal: SIGSEGV, 11 on Linux, ends with 139.
    _exit(128 + signal);
}

} // namespace

QString CrashMessageText(int systemErrorCode, const QString& errorText, int errorNumber)
{
    return QStringLiteral("抱歉,程序崩溃了。出错代码:") + QString::number(systemErrorCode) + QStringLiteral("\r\n\r\n")
        + errorText + QString::number(errorNumber);
}

bool ShowCrashMessage(int errorNumber, const QString& errorText)
{
    // Read first, because the calls below may overwrite errno.
    const int systemError = errno;
    const QString text = CrashMessageText(systemError, errorText, errorNumber);
    qCritical().noquote() << text;
    MessageBoxService::show(text, MessageBoxService::Warning, QStringLiteral("出错提示"));
    return true;
}

void InstallCrashHandler()
{
    std::set_terminate(onTerminate);
    for (int signal : {SIGSEGV, SIGFPE, SIGILL, SIGBUS})
        std::signal(signal, onFatalSignal);
}

StorekeeperApplication::StorekeeperApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool StorekeeperApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        crashAndEnd(0, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        crashAndEnd(0, QStringLiteral("未知错误"));
    }
}
