#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Windows open each other by class name. Each subsystem registers the
// windows it builds; opening a class nobody registered does nothing visible
// (a line on the error output), so a command whose window is not there yet
// stays harmless.
using WindowOpener = std::function<void()>;

void RegisterWindow(const QString& className, WindowOpener opener);
bool IsWindowRegistered(const QString& className);
// Runs the class's opener; false when none is registered.
bool OpenWindow(const QString& className);
// Forgets every registration (tests start each case from an empty registry).
void ClearWindowRegistry();
// Every registered class and command name, sorted.
QStringList RegisteredWindowNames();
