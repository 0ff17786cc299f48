#pragma once

#include <QSize>
#include <QStringList>

#include "platform/testing/OffscreenScreen.h"

class QWidget;

// The screen the windows are laid out for.
inline constexpr QSize kSmallestScreen = kTestScreen;

// What a user would find wrong with a shown window, one line per fault,
// naming the controls by their object names or captions:
//   - the window is larger than the smallest screen, or opened with its
//   frame partly past the screen's available area;
//   - a visible control lies (partly) outside its parent or the window (a
//     drawn band may run past the right edge);
//   - a control has no usable size: a grid that cannot show its header and
//     three rows, a button narrower than its caption;
//   - a visible control covers part of a visible sibling (one control lying
//     wholly inside another, as on a drawn panel, is meant);
//   - a status bar panel is cut off or shows no border on one side;
//   - a grid cuts a code, quantity, amount or date of its rows (a text of
//     digits and Latin signs) short in a column it shows at least in part,
//     or at its right edge in a column whose caption names codes,
//     quantities or amounts.
// Controls that draw their own insides (grids, combo and spin boxes, tab
// bars, lists) are checked as a whole.
QStringList LayoutFaults(QWidget& window);
