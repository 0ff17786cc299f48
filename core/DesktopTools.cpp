/*
 * Starts ordinary desktop programs as separate processes and calls a lock function in an outside
 * library. The functions return nothing, so a caller cannot tell whether anything started.
 */
#include "core/DesktopTools.h"

#include <QLibrary>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

void startFirstFound(const QStringList& programs)
{
    // List order is preference: the first name found is started, and later names are not tried
    // even if that start fails.
    for (const QString& program : programs) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty()) {
            QProcess::startDetached(path, {});
            return;
        }
    }
}

} // namespace

void StartCalculator()
{
    startFirstFound({QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
                     QStringLiteral("xcalc")});
}

void StartTextEditor()
{
    startFirstFound({QStringLiteral("gedit"), QStringLiteral("kate"), QStringLiteral("mousepad"),
                     QStringLiteral("xed"), QStringLiteral("leafpad")});
}

void CallScreenLock()
{
    // An outside library found by its bare name; absent, nothing happens.
    QLibrary library(QStringLiteral("deskguard"));
    if (!library.load())
        return;
    if (auto lock = reinterpret_cast<void (*)()>(library.resolve("SysLock")))
        lock();
    // The lock function has to return before this, since its code may leave memory here.
    library.unload();
}
