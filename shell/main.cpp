/*
 * Sets up the globals, runs the program start and enters the event loop if the start asks for it.
 */
#include <QApplication>

#include "shell/ProgramStart.h"
#include "shell/core/Globals.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("storekeeper"));
    InitGlobals();
    // Runs when the QApplication is destroyed, on either return path.
    qAddPostRoutine(ReleaseGlobals);
    const int exitCode = ProgramStart();
    // A negative code means go on to the event loop.
    if (exitCode >= 0)
        return exitCode;
    return QApplication::exec();
}
