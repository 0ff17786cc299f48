#pragma once

#include <Qt>

// Mouse buttons and modifier keys as the event handlers receive them:
// button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt.
int MouseButtonCode(Qt::MouseButton button);
int ShiftCode(Qt::KeyboardModifiers modifiers);
