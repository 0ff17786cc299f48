#pragma once

#include <QString>

#include <functional>

// The steps of start-up that later parts of the program plug in. An unset
// step is skipped with a line on the error output.
struct StartupSteps {
    std::function<bool()> login;              // true when a user logged in
    std::function<void()> runStartupScript;   // the Load.dat queue
    std::function<bool()> openMainWindow;     // by gMainMode; false when there is none
};
StartupSteps& Startup();

// Brings the program up to its main window. Returns the exit code when the
// program must end now, or -1 when the event loop takes over.
int ProgramStart();

// Opens gConnection from gConnectionSettings and brings the schema up to
// date; false with the connection's error text on failure. When the
// database was reached but its upgrade failed, `upgradeError` (if given)
// gets the failed step and the database's message; it stays empty when the
// connection itself failed.
bool OpenProgramConnection(QString* upgradeError = nullptr);
