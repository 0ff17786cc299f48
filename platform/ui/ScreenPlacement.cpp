#include "platform/ui/ScreenPlacement.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {

// Room for the frame the window manager draws around the window, which is
// not known before the window is shown.
constexpr int kFrameAllowance = 40;

} // namespace

void CentreInAvailableArea(QWidget* window)
{
    QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize room(area.width() - kFrameAllowance, area.height() - kFrameAllowance);
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room));
    QRect placed(QPoint(), window->size());
    placed.moveCenter(area.center());
    window->move(placed.topLeft());
}
