#pragma once

#include <QString>

class FlexGrid;
class QLineEdit;
class QWidget;

// Boxes and editable cells that take the text of a stored column take no
// more characters than the column declares (DeclaredLength), the same on
// both backends; columns without a length leave them as they are.
void CapToColumn(QLineEdit* edit, const QString& table, const QString& column);
// Every line edit inside `window` named Edit_<column>, and the text of every
// editable combo box named CB_<column>, for the columns of `table`.
void CapEditsToColumns(QWidget* window, const QString& table);
// Every grid column whose caption is a column of `table`.
void CapGridToColumns(FlexGrid& grid, const QString& table);
