/*
 * Ending and restarting the program go through two replaceable actions, each kept in a
 * function-local static that is built with its default on first use. The default relogin ends
 * through EndProgram, so a replaced end action also takes effect there.
 */
#include "core/ProgramEnd.h"

#include <QCoreApplication>
#include <QProcess>

#include "core/SystemLog.h"

namespace {

void quitApplication(int exitCode)
{
    QCoreApplication::exit(exitCode);
}

std::function<void(int)>& endAction()
{
    static std::function<void(int)> action = quitApplication;
    return action;
}

std::function<void()>& reloginAction()
{
    static std::function<void()> action = [] {
        // The new instance is started first, because the call after it makes this one quit.
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
        EndProgram(0);
    };
    return action;
}

} // namespace

void EndProgram(int exitCode)
{
    endAction()(exitCode);
}

void SetProgramEndAction(std::function<void(int)> action)
{
    endAction() = action ? std::move(action) : quitApplication;
}

void Relogin(bool logFirst)
{
    if (logFirst)
        WriteSystemLog(QStringLiteral("退出重登"));
    reloginAction()();
}

void SetReloginAction(std::function<void()> action)
{
    reloginAction() = std::move(action);
}
