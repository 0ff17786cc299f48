#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class DemoProgram;
class QWidget;

// What the tour shows for one registered name: each window it opened, shown
// at its starting size with its pending events processed.
using WindowVisitor = std::function<void(const QString& name, QWidget& window)>;

// Opens every registered window of the program in turn, as the demo person
// who would open it, with a demo document for the windows that show one,
// and hands every window that appears (modal or not) to `visit`; the windows
// are closed before the next name. First the review window of each document
// type is opened on a demo document of that type, then every registered
// name not met yet. Commands that start work rather than show a window
// (printing, export, backup, the online update) are left out. Gives the
// names that showed no window.
QStringList TourRegisteredWindows(DemoProgram& program, const WindowVisitor& visit);
