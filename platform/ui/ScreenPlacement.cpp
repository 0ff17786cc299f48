#include "platform/ui/ScreenPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {

// The frame the window manager draws around a window is known only once the
// window has been shown; until then, room for a title bar and borders.
constexpr QMargins kFrameAllowance(8, 32, 8, 8);

// The frame of the last window seen with one: the window manager draws
// every window's frame alike.
QMargins gSeenFrame;

QMargins drawnFrame(const QWidget& window)
{
    if (!window.isVisible())
        return {};
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

QMargins frameAround(const QWidget& window)
{
    if (const QMargins frame = drawnFrame(window); !frame.isNull())
        return frame;
    return gSeenFrame.isNull() ? kFrameAllowance : gSeenFrame;
}

} // namespace

void NoteWindowFrame(const QWidget* window)
{
    if (!window || !window->isWindow())
        return;
    if (const QMargins frame = drawnFrame(*window); !frame.isNull())
        gSeenFrame = frame;
}

void PlaceInAvailableArea(QWidget* window)
{
    if (!window || !window->isWindow()
        || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    // A window given its own place (its frame's top left corner) opens
    // there; only a window without one is centred.
    const bool placed = window->testAttribute(Qt::WA_Moved);
    // Before its first show a window without an owner reports the primary
    // screen: it opens where the user works, beside its owner or the window
    // that was active.
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QWidget* active = QApplication::activeWindow();
    const QWidget* beside = owner && owner->isVisible() ? owner : (active != window ? active : nullptr);
    QScreen* screen = placed ? QGuiApplication::screenAt(window->pos()) : nullptr;
    if (!screen)
        screen = beside ? beside->screen() : window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameAround(*window);
    const QSize room = area.size().shrunkBy(frame);
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room));

    QRect outer = QRect(QPoint(), window->size()).marginsAdded(frame);
    if (placed)
        outer.moveTopLeft(window->pos());
    else
        outer.moveCenter(owner && owner->isVisible() ? owner->frameGeometry().center() : area.center());
    // Moved only as far as the area needs. The top left corner is kept
    // last: a window that cannot shrink enough still shows its title bar and
    // its first controls.
    if (outer.right() > area.right())
        outer.moveRight(area.right());
    if (outer.bottom() > area.bottom())
        outer.moveBottom(area.bottom());
    if (outer.left() < area.left())
        outer.moveLeft(area.left());
    if (outer.top() < area.top())
        outer.moveTop(area.top());
    // Where it fits it stays at its place, whose frame the window system puts there.
    if (placed && outer.topLeft() == window->pos())
        return;
    window->setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), window->size()));
}
