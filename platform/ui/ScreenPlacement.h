#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QWidget;

// Puts a top-level window, frame included, wholly inside the available area
// of its screen (the screen less panels and docks): where it was placed
// (move()) when it fits there, moved only as far as it must otherwise;
// without a place of its own, centred over the window it belongs to when
// that one is showing, on the screen otherwise. It is made smaller first
// when it would not fit, and wide enough for its title where it may be.
// Left to the window manager, a window that opens beside another may be
// placed partly past the screen's edge, its buttons out of reach. A
// maximised, full-screen or minimised window is left as it is.
void PlaceInAvailableArea(QWidget* window);

// Once the window manager has framed a shown window: placed again with the
// frame it drew, which may be wider than the one expected before, or where
// the manager put it on its own. A window without a drawn frame is left.
void KeepFramedWindowInAvailableArea(QWidget* window);

// The same for a window that is no Window (a dialog of Qt's own): once,
// when it is first active.
void KeepInAvailableAreaWhenFramed(QWidget* window);

// Remembers the frame the window manager drew around a shown window, so
// that windows placed before they are first shown count with that frame.
void NoteWindowFrame(const QWidget* window);

// Counts with this frame around every window instead of the one the window
// system reports (tests of a window manager's frame); none goes back to the
// reported ones. Gives back the one counted with until then.
std::optional<QMargins> OverrideWindowFrame(const std::optional<QMargins>& frame);

// The width a window needs for the window manager's title bar to show its
// title whole, as the window system shows it, beside the bar's icon and
// buttons.
int WidthForTitle(const QString& title);
// A window's title as its title bar shows it: followed by the program's
// display name ("物品流动明细查询 — 仓库管理系统V4.0").
QString ShownWindowTitle(const QString& title);

// What a window's placement starts from, in the screen's coordinates.
struct WindowPlacement {
    QRect area;               // the screen's available area
    QMargins frame;           // the window manager's frame around the window
    QSize size;               // the window's own size, inside its frame
    QSize minimum;            // the least it can be made
    std::optional<QPoint> at; // its frame's top left corner, where it has a place of its own
    QPoint centre;            // where its frame's centre goes without one
};

// The window's geometry inside its frame once placed: as large as it was
// where that fits the area (never below its minimum), its frame inside the
// area, moved as little as that needs; where it cannot shrink enough its
// top left corner shows.
QRect PlacedGeometry(const WindowPlacement& placement);
