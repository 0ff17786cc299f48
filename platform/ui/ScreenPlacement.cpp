#include "platform/ui/ScreenPlacement.h"

#include <QApplication>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {

// The frame the window manager draws around a window is known only once the
// window has been shown; until then, room for a title bar and borders.
constexpr QMargins kFrameAllowance(8, 32, 8, 8);

QMargins frameAround(const QWidget& window)
{
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    return window.isVisible() && !frame.isNull() ? frame : kFrameAllowance;
}

} // namespace

void PlaceInAvailableArea(QWidget* window)
{
    if (!window || !window->isWindow()
        || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    // Before its first show a window without an owner reports the primary
    // screen: it opens where the user works, beside its owner or the window
    // that was active.
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QWidget* active = QApplication::activeWindow();
    const QWidget* beside = owner && owner->isVisible() ? owner : (active != window ? active : nullptr);
    QScreen* screen = beside ? beside->screen() : window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameAround(*window);
    const QSize room = area.size().shrunkBy(frame);
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room));

    QRect outer = QRect(QPoint(), window->size()).marginsAdded(frame);
    outer.moveCenter(owner && owner->isVisible() ? owner->frameGeometry().center() : area.center());
    // The top left corner is kept last: a window that cannot shrink enough
    // still shows its title bar and its first controls.
    if (outer.right() > area.right())
        outer.moveRight(area.right());
    if (outer.bottom() > area.bottom())
        outer.moveBottom(area.bottom());
    if (outer.left() < area.left())
        outer.moveLeft(area.left());
    if (outer.top() < area.top())
        outer.moveTop(area.top());
    window->setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), window->size()));
}
