#pragma once

#include <QList>

class FlexGrid;
class QString;
class QWidget;

// Codes, quantities, amounts and dates: cell texts of digits and Latin signs
// without spaces, and dates with their time ("2026-12-18 10:20:30"), which a
// user must be able to read whole. A name or a remark may end in "…" where its
// column is narrow; "13…" for a goods code may be any of them.
bool MustShowWhole(const QString& text);

// Pixels the column needs to show each such text of its rows whole, as the
// grid draws them; 0 when it holds none.
int PixelsToShowWhole(const FlexGrid& grid, int col);

// Widens every shown column that would cut such a text short so that it
// shows them all; no column becomes narrower. Run after the rows are in.
void WidenToShowWhole(FlexGrid& grid);

// A column of days that the database hands back as date-times at midnight
// ("2027-01-17 00:00:00") shows the days alone; a column where any value
// carries a time keeps every time, so that its rows read alike.
void ShowDaysWithoutMidnight(FlexGrid& grid);

// What a list of stored rows does after each fill: days without their
// midnight, then every code, number and date widened to show whole.
void MakeReadable(FlexGrid& grid);

// Pixels chosen for a 9-point font, scaled to the widget's font.
int ScaledToFont(const QWidget& widget, int designedPixels);

// Sets the widths of the first columns from pixels chosen for a 9-point
// font, scaled to the grid's own font so that they keep their proportions.
void SetDesignedColumnWidths(FlexGrid& grid, const QList<int>& pixels);
