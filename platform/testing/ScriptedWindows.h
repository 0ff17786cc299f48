#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

#include "platform/ui/WindowLoader.h"

class Window;

// Drives modal loads for the duration of a test: the next modal load of a
// window class runs the script queued for that class on the open window;
// the loader then closes it if the script did not. A modal load without a
// script closes at once, as if the user had closed it. Every modal load is
// recorded by class name.
class ScriptedWindows {
public:
    using Script = std::function<void(Window& window)>;

    ScriptedWindows();
    ~ScriptedWindows();

    void onModal(const QString& className, Script script);
    const QStringList& modalLoads() const { return m_loads; }

private:
    WindowLoader::ModalHandler m_previous;
    QHash<QString, std::deque<Script>> m_scripts;
    QStringList m_loads;
};

// Stops timers from ticking by themselves for the duration of a test;
// fireAll() ticks every active timer once.
class ManualTimers {
public:
    ManualTimers();
    ~ManualTimers();
    int fireAll();

private:
    bool m_previous;
};
