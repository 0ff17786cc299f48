#pragma once

#include <QString>

#include "platform/text/Decimal4.h"

class FlexGrid;
class PictureButton;
class QComboBox;
class QDateEdit;
class QWidget;
class Recordset;
struct DocumentStatement;

// Pieces the document query and summary windows share.
PictureButton* QueryPictureButton(const QString& caption, QWidget* parent, int width = 75);
QDateEdit* QueryDateBox(QWidget* parent);

// Opens the statement into the recordset and shows it in the grid; false
// (and the grid as it was) when the statement cannot run.
bool ShowStatement(Recordset& records, FlexGrid* grid, const DocumentStatement& statement);

// Bound lists show money the way the program does: no currency signs.
void StripCurrencyFormats(FlexGrid& grid);
// The exact sum of a column over the data rows.
Decimal4 ColumnSum(const FlexGrid& grid, int col);

// "所有仓库" (-1) followed by the warehouses the user may see, the first chosen.
void FillViewableWarehouses(QComboBox* combo);

// The amount rounded half away from zero to two decimals, as text.
QString RoundedAmountText(Decimal4 amount);
