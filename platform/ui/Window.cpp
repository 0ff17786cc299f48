#include "platform/ui/Window.h"

#include <QCloseEvent>
#include <QEvent>

#include "platform/ui/ScreenPlacement.h"

Window::Window(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

Window::~Window()
{
    // A window deleted without being closed (its owner went first) still
    // tells its listeners; its own handler cannot run any more.
    if (!m_destroying) {
        m_destroying = true;
        emit willBeDestroyed();
    }
}

QString Window::className() const
{
    return QString::fromLatin1(metaObject()->className());
}

void Window::notifyCreated()
{
    if (m_created)
        return;
    m_created = true;
    onCreated();
    emit created();
}

void Window::forceClose()
{
    m_forced = true;
    close();
    m_forced = false;
}

bool Window::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && !m_activated && m_created && !m_destroying) {
        m_activated = true;
        // Framed by now: where the window manager drew a wider frame than
        // expected, or put the window on its own, it is brought inside again.
        NoteWindowFrame(this);
        KeepFramedWindowInAvailableArea(this);
        const bool result = QWidget::event(event);
        onFirstActivated();
        emit firstActivated();
        return result;
    }
    return QWidget::event(event);
}

void Window::showEvent(QShowEvent* event)
{
    notifyCreated();
    // Here, after the created handler gave the window its starting size and
    // before the window system maps it, so that it never appears elsewhere.
    if (!m_placed && isWindow()) {
        m_placed = true;
        PlaceInAvailableArea(this);
    }
    QWidget::showEvent(event);
}

void Window::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_created && !m_destroying) {
        onSizeChanged();
        emit sizeChanged();
    }
}

void Window::closeEvent(QCloseEvent* event)
{
    if (m_destroying) {
        event->accept();
        return;
    }
    if (!m_forced && !mayClose()) {
        event->ignore();
        return;
    }
    event->accept();
    destroying();
}

void Window::destroying()
{
    m_destroying = true;
    onWillBeDestroyed();
    emit willBeDestroyed();
}
