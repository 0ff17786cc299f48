/*
 * Wraps a QTimer and keeps the started timers in one shared list, through which manual mode halts
 * or resumes them together. Both the QTimer and a direct call tick through fire().
 */
#include "platform/ui/WindowTimer.h"

#include <QPointer>

namespace {

bool g_manual = false;

QList<WindowTimer*>& active()
{
    static QList<WindowTimer*> list;
    return list;
}

} // namespace

WindowTimer::WindowTimer(QObject* parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &WindowTimer::fire);
}

WindowTimer::~WindowTimer()
{
    active().removeAll(this);
}

void WindowTimer::start(int intervalMs)
{
    m_interval = qMax(0, intervalMs);
    m_active = true;
    // Restarting a running timer must not list it twice.
    if (!active().contains(this))
        active().append(this);
    if (!g_manual)
        m_timer.start(m_interval);
}

void WindowTimer::stop()
{
    m_active = false;
    m_timer.stop();
    active().removeAll(this);
}

void WindowTimer::fire()
{
    // Stopping comes before the signal, so a handler may call start() again without having that
    // undone.
    if (m_singleShot)
        stop();
    emit timeout();
}

WindowTimer* WindowTimer::singleShot(int intervalMs, QObject* owner, std::function<void()> routine)
{
    auto* timer = new WindowTimer(owner);
    timer->setSingleShot(true);
    QPointer<WindowTimer> guard(timer);
    // The routine may delete the owner and the timer with it, hence the guard; deletion is
    // deferred because the timer is still emitting.
    connect(timer, &WindowTimer::timeout, timer, [guard, routine = std::move(routine)]() {
        routine();
        if (guard)
            guard->deleteLater();
    });
    timer->start(intervalMs);
    return timer;
}

void WindowTimer::setManualMode(bool manual)
{
    g_manual = manual;
    for (WindowTimer* timer : active()) {
        if (manual)
            timer->m_timer.stop();
        else if (!timer->m_timer.isActive())
            timer->m_timer.start(timer->m_interval);
    }
}

bool WindowTimer::manualMode()
{
    return g_manual;
}

QList<WindowTimer*> WindowTimer::activeTimers()
{
    return active();
}
