#pragma once

class QWidget;

// Puts a top-level window, frame included, wholly inside the available area
// of its screen (the screen less panels and docks): where it was placed
// (move()) when it fits there, moved only as far as it must otherwise;
// without a place of its own, centred over the window it belongs to when
// that one is showing, on the screen otherwise. It is made smaller first
// when it would not fit. Left to the window manager, a window
// that opens beside another may be placed partly past the screen's edge, its
// buttons out of reach. A maximised, full-screen or minimised window is left
// as it is.
void PlaceInAvailableArea(QWidget* window);

// Remembers the frame the window manager drew around a shown window, so
// that windows placed before they are first shown count with that frame.
void NoteWindowFrame(const QWidget* window);
