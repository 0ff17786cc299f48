#pragma once

class QWidget;

// Puts a top-level window wholly inside the available area of its screen
// (the screen less panels and docks), centred, made smaller first when it
// would not fit. Left to the window manager, a window that opens beside
// another may be placed partly past the screen's edge, its buttons out of
// reach.
void CentreInAvailableArea(QWidget* window);
