#include "platform/ui/ScreenPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

// The frame the window manager draws around a window is known only once the
// window has been shown; until then, room for a title bar and borders.
constexpr QMargins kFrameAllowance(8, 32, 8, 8);

// The frame of the last window seen with one: the window manager draws
// every window's frame alike.
QMargins gSeenFrame;
std::optional<QMargins> gFrameOverride;

QMargins drawnFrame(const QWidget& window)
{
    if (!window.isVisible())
        return {};
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    // Until the window system maps a window its frame may still be a
    // placeholder of 1×1 that holds nothing.
    if (!outer.contains(inner))
        return {};
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

QMargins frameAround(const QWidget& window)
{
    if (gFrameOverride)
        return *gFrameOverride;
    if (const QMargins frame = drawnFrame(window); !frame.isNull())
        return frame;
    return gSeenFrame.isNull() ? kFrameAllowance : gSeenFrame;
}

// Places its window once more when the window is first active, by then
// framed by the window manager.
class FramedPlacement : public QObject {
public:
    explicit FramedPlacement(QWidget* window) : QObject(window), m_window(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::WindowActivate) {
            NoteWindowFrame(m_window);
            KeepFramedWindowInAvailableArea(m_window);
            m_window->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

void NoteWindowFrame(const QWidget* window)
{
    if (!window || !window->isWindow() || gFrameOverride)
        return;
    if (const QMargins frame = drawnFrame(*window); !frame.isNull())
        gSeenFrame = frame;
}

std::optional<QMargins> OverrideWindowFrame(const std::optional<QMargins>& frame)
{
    return std::exchange(gFrameOverride, frame);
}

QString ShownWindowTitle(const QString& title)
{
    // As the window system shows a title: the program's name after it,
    // unless it ends in that name already.
    // Without a display name of its own the program shows none.
    const QString program = QGuiApplication::applicationDisplayName();
    if (program.isEmpty() || program == QCoreApplication::applicationName() || title.endsWith(program))
        return title.isEmpty() ? QCoreApplication::applicationName() : title;
    return title.isEmpty() ? program : title + QStringLiteral(" \u2014 ") + program;
}

int WidthForTitle(const QString& title)
{
    // The title bar's height, once a frame was seen, tells how large the
    // window manager draws the title, bold and a good half as high as the
    // bar, and the icon and up to four square buttons beside it.
    const int bar = gFrameOverride ? gFrameOverride->top() : gSeenFrame.isNull() ? kFrameAllowance.top() : gSeenFrame.top();
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPixelSize(std::max(QFontInfo(font).pixelSize(), bar * 3 / 5));
    return QFontMetrics(font).horizontalAdvance(ShownWindowTitle(title)) + 5 * bar + bar / 2 + 16;
}

QRect PlacedGeometry(const WindowPlacement& p)
{
    const QSize room = p.area.size().shrunkBy(p.frame);
    const QSize size = p.size.boundedTo(room).expandedTo(p.minimum);
    QRect outer = QRect(QPoint(), size).marginsAdded(p.frame);
    if (p.at)
        outer.moveTopLeft(*p.at);
    else
        outer.moveCenter(p.centre);
    // Moved only as far as the area needs. The top left corner is kept
    // last: a window that cannot shrink enough still shows its title bar and
    // its first controls.
    if (outer.right() > p.area.right())
        outer.moveRight(p.area.right());
    if (outer.bottom() > p.area.bottom())
        outer.moveBottom(p.area.bottom());
    if (outer.left() < p.area.left())
        outer.moveLeft(p.area.left());
    if (outer.top() < p.area.top())
        outer.moveTop(p.area.top());
    return outer.marginsRemoved(p.frame);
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
    WindowPlacement p;
    p.area = screen->availableGeometry();
    p.frame = frameAround(*window);
    p.size = window->size();
    // A title the window manager would cut, where the window may be wider.
    const int titled = std::min(WidthForTitle(window->windowTitle()), window->maximumWidth());
    if (!window->windowTitle().isEmpty() && p.size.width() < titled)
        p.size.setWidth(titled);
    p.minimum = window->minimumSize();
    if (placed)
        p.at = window->pos();
    p.centre = owner && owner->isVisible() ? owner->frameGeometry().center() : p.area.center();
    const QRect inside = PlacedGeometry(p);
    if (inside.size() != window->size())
        window->resize(inside.size());
    // Where it fits it stays at its place, whose frame the window system puts there.
    if (placed && inside.topLeft() - QPoint(p.frame.left(), p.frame.top()) == window->pos())
        return;
    window->setGeometry(QRect(inside.topLeft(), window->size()));
}

void KeepFramedWindowInAvailableArea(QWidget* window)
{
    if (!window || drawnFrame(*window).isNull())
        return;
    PlaceInAvailableArea(window);
}

void KeepInAvailableAreaWhenFramed(QWidget* window)
{
    if (window && window->isWindow())
        new FramedPlacement(window);
}
