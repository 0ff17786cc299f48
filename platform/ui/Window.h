#pragma once

#include <QString>
#include <QWidget>

// Base of every window. It turns Qt's events into the window events the
// program is written against:
//   created          once, after the window is built and before it shows
//   first activated  once, the first time the window becomes active
//   size changed     whenever its size changes
//   may close        before a close; false keeps the window open
//   will be destroyed once, when a close has been accepted
// Windows are opened through WindowLoader and end by closing; a closed
// window deletes itself. The first time a window shows, it is placed wholly
// inside its screen's available area at its starting size, shrunk where the
// screen is smaller (PlaceInAvailableArea).
class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    // The class name windows are registered and loaded by.
    QString className() const;

    // Runs the created handler unless it ran already (the loader calls it).
    void notifyCreated();
    bool isCreated() const { return m_created; }
    bool wasActivated() const { return m_activated; }
    bool isClosing() const { return m_destroying; }

    // The value a modal load returns; 0 unless the window sets it.
    int result() const { return m_result; }
    void setResult(int result) { m_result = result; }

    // Closes without asking mayClose (the end of a modal script, program end).
    void forceClose();

signals:
    void created();
    void firstActivated();
    void sizeChanged();
    void willBeDestroyed();

protected:
    virtual void onCreated() {}
    virtual void onFirstActivated() {}
    virtual void onSizeChanged() {}
    virtual bool mayClose() { return true; }
    virtual void onWillBeDestroyed() {}

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void destroying();

    bool m_created = false;
    bool m_activated = false;
    bool m_destroying = false;
    bool m_forced = false;
    bool m_placed = false;
    int m_result = 0;
};
