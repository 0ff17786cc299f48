/*
 * Turns a widget's Qt events into signals through an event filter, without subclassing the widget.
 * The filter object is a named child of the widget, which is how later calls find it again.
 */
#include "platform/ui/ControlEvents.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/ui/InputCodes.h"

namespace {

const char* const kObjectName = "sk_control_events";

} // namespace

ControlEvents::ControlEvents(QWidget* widget) : QObject(widget)
{
    setObjectName(QLatin1String(kObjectName));
    widget->installEventFilter(this);
}

ControlEvents* ControlEvents::of(QWidget* widget)
{
    if (!widget)
        return nullptr;
    // Only direct children are searched; otherwise a filter attached to a nested widget could be
    // returned for its container.
    if (auto* existing = widget->findChild<ControlEvents*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly))
        return existing;
    return new ControlEvents(widget);
}

bool ControlEvents::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        emit keyPressed(static_cast<QKeyEvent*>(event)->key());
        break;
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint p = me->position().toPoint();
        emit mousePressed(p.x(), p.y(), MouseButtonCode(me->button()), ShiftCode(me->modifiers()));
        break;
    }
    // Qt sends the second press of a double click as this event, so mousePressed is not emitted
    // for it here.
    case QEvent::MouseButtonDblClick:
        emit doubleClicked();
        break;
    case QEvent::FocusOut:
        emit lostFocus();
        break;
    default:
        break;
    }
    // The base filter returns false, so the widget still handles the event itself.
    return QObject::eventFilter(watched, event);
}
