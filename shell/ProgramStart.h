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

// What start-up tells the user when Client.dat exists but cannot be read.
extern const char* const kSettingsFileUnreadable;
// ... and when storekeeper.ini exists but does not read as settings.
extern const char* const kInstallationSettingsUnreadable;
// What start-up tells the user when the embedded database's file cannot be
// used (damaged, read-only, disk full), before the database's own text.
extern const char* const kDatabaseFileUnusable;
// What the user is told when the program's connection was found broken and
// has been opened again.
extern const char* const kReconnected;
