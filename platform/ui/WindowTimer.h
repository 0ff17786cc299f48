#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

// The timer of a window: ticks every interval milliseconds while active; a
// single-shot timer stops itself before its one tick. Tests switch timers to
// manual mode, where they never tick by themselves and fire() ticks them.
class WindowTimer : public QObject {
    Q_OBJECT
public:
    explicit WindowTimer(QObject* parent = nullptr);
    ~WindowTimer() override;

    void start(int intervalMs);
    void stop();
    bool isActive() const { return m_active; }
    int interval() const { return m_interval; }
    void setSingleShot(bool on) { m_singleShot = on; }
    bool isSingleShot() const { return m_singleShot; }

    // One tick now, as if the interval had passed.
    void fire();

    // A one-shot timer owned by `owner` that runs `routine` once.
    static WindowTimer* singleShot(int intervalMs, QObject* owner, std::function<void()> routine);

    static void setManualMode(bool manual);
    static bool manualMode();
    // Timers that are running (or would be, in manual mode).
    static QList<WindowTimer*> activeTimers();

signals:
    void timeout();

private:
    QTimer m_timer;
    int m_interval = 0;
    bool m_active = false;
    bool m_singleShot = false;
};
