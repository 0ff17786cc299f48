/*
 * Takes over modal window loads and timer ticks for a test, and gives both back in the
 * destructors. Scripts wait in one queue per class name, and a load uses up one of them.
 */
#include "platform/testing/ScriptedWindows.h"

#include <QPointer>

#include "platform/ui/Window.h"
#include "platform/ui/WindowTimer.h"

ScriptedWindows::ScriptedWindows()
{
    m_previous = WindowLoader::setModalHandler([this](Window& window) {
        const QString name = window.className();
        m_loads << name;
        auto it = m_scripts.find(name);
        if (it == m_scripts.end() || it->empty())
            return;
        // Taken off the queue before it runs, because the script may load further windows or call
        // onModal, which changes the queues.
        Script script = std::move(it->front());
        it->pop_front();
        script(window);
    });
}

ScriptedWindows::~ScriptedWindows()
{
    WindowLoader::setModalHandler(std::move(m_previous));
}

void ScriptedWindows::onModal(const QString& className, Script script)
{
    m_scripts[className].push_back(std::move(script));
}

ManualTimers::ManualTimers() : m_previous(WindowTimer::manualMode())
{
    WindowTimer::setManualMode(true);
}

ManualTimers::~ManualTimers()
{
    WindowTimer::setManualMode(m_previous);
}

int ManualTimers::fireAll()
{
    int fired = 0;
    const QList<WindowTimer*> timers = WindowTimer::activeTimers();
    // Guarded pointers, because a tick may delete or stop timers later in the list.
    for (const QPointer<WindowTimer>& timer : QList<QPointer<WindowTimer>>(timers.begin(), timers.end())) {
        if (timer && timer->isActive()) {
            timer->fire();
            ++fired;
        }
    }
    return fired;
}
