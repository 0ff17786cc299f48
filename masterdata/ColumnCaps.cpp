/*
 * Limits text entry to the declared length of the database column behind each box or grid column.
 * Line edits and combo boxes are matched to columns by object name, grid columns by caption, and
 * whatever has no declared length keeps its current limit.
 */
#include "masterdata/ColumnCaps.h"

#include <QComboBox>
#include <QLineEdit>

#include "platform/grid/FlexGrid.h"
#include "schema/ColumnLengths.h"

namespace {

// "Edit_名称" with the prefix "Edit_" gives "名称". A name without the prefix gives an empty string,
// which callers take as not bound to a column.
QString columnOf(const QString& objectName, const QString& prefix)
{
    return objectName.startsWith(prefix) ? objectName.mid(prefix.size()) : QString();
}

} // namespace

void CapToColumn(QLineEdit* edit, const QString& table, const QString& column)
{
    if (!edit)
        return;
    if (const std::optional<int> length = DeclaredLength(table, column))
        edit->setMaxLength(*length);
}

void CapEditsToColumns(QWidget* window, const QString& table)
{
    if (!window)
        return;
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        const QString column = columnOf(edit->objectName(), QStringLiteral("Edit_"));
        if (!column.isEmpty())
            CapToColumn(edit, table, column);
    }
    for (QComboBox* combo : window->findChildren<QComboBox*>()) {
        const QString column = columnOf(combo->objectName(), QStringLiteral("CB_"));
        // A combo box has a line edit only while it is editable, so the others are passed over.
        if (!column.isEmpty() && combo->isEditable())
            CapToColumn(combo->lineEdit(), table, column);
    }
}

void CapGridToColumns(FlexGrid& grid, const QString& table)
{
    // Row 0 holds the captions, which must equal the column names for a limit to be found.
    for (int col = 0; col < grid.Cols(); ++col)
        if (const std::optional<int> length = DeclaredLength(table, grid.TextMatrix(0, col)))
            grid.setColMaxLength(col, *length);
}
