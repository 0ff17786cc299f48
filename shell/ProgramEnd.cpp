#include "shell/ProgramEnd.h"

#include <QCoreApplication>

namespace {

std::function<void(int)>& endAction()
{
    static std::function<void(int)> action = [](int exitCode) { QCoreApplication::exit(exitCode); };
    return action;
}

} // namespace

void EndProgram(int exitCode)
{
    endAction()(exitCode);
}

void SetProgramEndAction(std::function<void(int)> action)
{
    endAction() = std::move(action);
}
