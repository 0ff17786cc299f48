#pragma once

#include <QObject>
#include <QWidget>

// The control events the windows handle, for any Qt widget: key pressed
// (key code), mouse button pressed (x, y in the control, button 1 left
// 2 right 4 middle, shift 1 Shift 2 Ctrl 4 Alt), double click and lost
// focus. ControlEvents::of(widget) attaches once and is owned by the widget.
class ControlEvents : public QObject {
    Q_OBJECT
public:
    static ControlEvents* of(QWidget* widget);

signals:
    void keyPressed(int keyCode);
    void mousePressed(int x, int y, int button, int shift);
    void doubleClicked();
    void lostFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ControlEvents(QWidget* widget);
};
