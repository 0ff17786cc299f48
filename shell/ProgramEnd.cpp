/*
 * Sends each request to end the program through one replaceable action, held in a function-local
 * static that starts as a plain QCoreApplication exit.
 */
#include "shell/ProgramEnd.h"

#include <QCoreApplication>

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

} // namespace

void EndProgram(int exitCode)
{
    endAction()(exitCode);
}

void SetProgramEndAction(std::function<void(int)> action)
{
    endAction() = action ? std::move(action) : quitApplication;
}
