/*
 * Small helpers for query windows: building controls, binding a statement to a grid, and
 * formatting or adding up what it shows.
 */
#include "movements/QueryWindowParts.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>

#include "core/Globals.h"
#include "core/ListFilling.h"
#include "movements/DocumentQueries.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/PictureButton.h"

namespace {

// The inner join drops permissions whose warehouse no longer exists; the placeholder takes the
// employee code.
const char* const kViewableWarehouses =
    "SELECT 仓库信息.编号, 仓库信息.名称 FROM 仓库查看权限 INNER JOIN 仓库信息 ON 仓库查看权限.仓库编号 = 仓库信息.编号 "
    "WHERE 仓库查看权限.员工编号 = ? ORDER BY 仓库信息.ID";

} // namespace

PictureButton* QueryPictureButton(const QString& caption, QWidget* parent, int width)
{
    auto* button = new PictureButton(parent);
    button->setTag(caption);
    button->setFixedSize(width, 26);
    return button;
}

QDateEdit* QueryDateBox(QWidget* parent)
{
    auto* box = new DateBox(QDate::currentDate(), parent);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setCalendarPopup(true);
    return box;
}

bool ShowStatement(Recordset& records, FlexGrid* grid, const DocumentStatement& statement)
{
    // The checks run left to right, so an empty statement is never opened, and the grid is cleared
    // only once the new rows are there.
    if (!grid || statement.isEmpty() || !records.open(statement.sql, statement.params))
        return false;
    grid->Clear();
    // The grid receives a pointer, so pass a recordset that lives as long as the grid, such as a
    // window member.
    grid->setDataSource(&records);
    return true;
}

void StripCurrencyFormats(FlexGrid& grid)
{
    for (int col = 0; col < grid.Cols(); ++col) {
        QString format = grid.ColFormat(col);
        format.remove(u'$').remove(QStringLiteral("Currency"));
        grid.setColFormat(col, format);
    }
}

Decimal4 ColumnSum(const FlexGrid& grid, int col)
{
    Decimal4 sum;
    // A negative column, as for a caption that was not found, adds up to zero.
    if (col < 0)
        return sum;
    // Starts below the caption row; cells without a number count as zero, so 1.5, blank and 2 give
    // 3.5.
    for (int row = 1; row < grid.Rows(); ++row)
        sum += grid.DecimalMatrix(row, col).value_or(Decimal4());
    return sum;
}

void FillViewableWarehouses(QComboBox* combo)
{
    FillComboFromTable(combo, QString::fromUtf8(kViewableWarehouses), true, {gCurrentUser.用户.编号});
    // Added after the fill so that it stands at index 0, ahead of the user's warehouses.
    combo->insertItem(0, QStringLiteral("所有仓库"), qint64(-1));
    combo->setCurrentIndex(0);
}

QString RoundedAmountText(Decimal4 amount)
{
    const qint64 units = amount.units();
    // Units are ten-thousandths and division truncates toward zero, so half a cent is added away
    // from zero first: 1.2350 is 12350 units, plus 50 is 12400, giving 124 cents; -1.2350 gives
    // -124.
    const qint64 cents = (units < 0 ? units - 50 : units + 50) / 100;
    return Decimal4::fromUnits(cents * 100).text();
}
