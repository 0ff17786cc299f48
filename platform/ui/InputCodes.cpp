/*
 * Turns Qt's button and modifier flags into plain numbers.
 */
#include "platform/ui/InputCodes.h"

int MouseButtonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    // NoButton also ends up here.
    default: return 1;
    }
}

int ShiftCode(Qt::KeyboardModifiers modifiers)
{
    // Bits combine: Shift with Alt gives 1 | 4 = 5.
    int shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= 1;
    if (modifiers & Qt::ControlModifier)
        shift |= 2;
    if (modifiers & Qt::AltModifier)
        shift |= 4;
    return shift;
}
