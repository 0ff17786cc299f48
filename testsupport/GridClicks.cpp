/*
 * Turns a grid row and column into mouse events on the table view inside. Fixed rows are clicked
 * in the horizontal header, near its left edge whatever `col` is.
 */
#include "testsupport/GridClicks.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include "platform/grid/FlexGrid.h"

void DoubleClickGridRow(FlexGrid& grid, int row, int col)
{
    QTableView* view = grid.view();
    if (row < grid.FixedRows()) {
        QHeaderView* header = view->horizontalHeader();
        const QPoint at(20, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, at);
        return;
    }
    // The model leaves out the fixed rows: with one of them, grid row 3 is model row 2.
    view->scrollTo(view->model()->index(row - grid.FixedRows(), col));
    const QPoint at = grid.cellRect(row, col).center() - view->viewport()->mapTo(&grid, QPoint());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}
