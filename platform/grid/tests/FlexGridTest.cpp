#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/WinColor.h"
#include "platform/testing/TestDatabase.h"

namespace {

QString cell(const FlexGrid& grid, int row, int col)
{
    return grid.TextMatrix(row, col);
}

} // namespace

TEST(FlexGridTest, RowZeroIsTheCaptionRowShownAsHeader)
{
    FlexGrid grid;
    grid.setFormatString(QStringLiteral("行号|编号|>金额"));
    EXPECT_EQ(grid.Cols(), 3);
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(grid.view()->model()->rowCount(), 0);
    EXPECT_EQ(grid.view()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("编号"));
    EXPECT_EQ(cell(grid, 0, 2), QStringLiteral("金额"));
    EXPECT_EQ(grid.ColAlignment(2), FlexGrid::AlignRightCenter);

    grid.AddItem(QStringLiteral("1\tA01\t12.5"));
    grid.AddItem(QStringLiteral("2\tA02"));
    grid.AddItem(QStringLiteral("0\tA00\t1"), 1);
    ASSERT_EQ(grid.Rows(), 4);
    EXPECT_EQ(cell(grid, 1, 1), QStringLiteral("A00"));
    EXPECT_EQ(cell(grid, 3, 2), QString());
    EXPECT_EQ(grid.view()->model()->data(grid.view()->model()->index(0, 1)).toString(), QStringLiteral("A00"));

    grid.RemoveItem(1);
    grid.RemoveItem(0);  // the caption row stays
    grid.RemoveItem(9);
    ASSERT_EQ(grid.Rows(), 3);
    EXPECT_EQ(cell(grid, 1, 1), QStringLiteral("A01"));
    EXPECT_DOUBLE_EQ(grid.ValueMatrix(1, 2), 12.5);
    EXPECT_DOUBLE_EQ(grid.ValueMatrix(2, 2), 0.0);
    EXPECT_EQ(cell(grid, 7, 1), QString());  // out of range reads empty

    grid.setRows(5);
    EXPECT_EQ(grid.view()->model()->rowCount(), 4);
    EXPECT_EQ(cell(grid, 1, 1), QStringLiteral("A01"));
    grid.setRows(1);
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(cell(grid, 0, 1), QStringLiteral("编号"));
}

class FlexGridBinding : public BackendTest {};

TEST_P(FlexGridBinding, DataSourceFillsEveryRowAndRaisesAfterDataRefresh)
{
    ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE 明细 (编号 VARCHAR(10), 名称 VARCHAR(20), 数量 NUMERIC(19,4))")));
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 明细 VALUES ('1', '螺丝', 5), ('2', '螺母', -3), ('3', NULL, 2.5)")));
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT 编号, 名称, 数量 FROM 明细 ORDER BY 编号")));

    FlexGrid grid;
    grid.setFixedCols(1);
    QSignalSpy refreshed(&grid, &FlexGrid::afterDataRefresh);
    // Outbound lines show their quantity without sign, in red.
    grid.setFilterData([&grid](int row, int col, QString& value) {
        if (grid.ColKey(col) == QStringLiteral("数量") && value.startsWith(u'-')) {
            value[0] = u' ';
            grid.setCellForeColor(row, 0, row, grid.Cols() - 1, 255);
        }
    });
    grid.setDataSource(&rs);

    EXPECT_EQ(refreshed.count(), 1);
    ASSERT_EQ(grid.Rows(), 4);
    ASSERT_EQ(grid.Cols(), 4);
    EXPECT_EQ(cell(grid, 0, 0), QString());
    EXPECT_EQ(cell(grid, 0, 1), QStringLiteral("编号"));
    EXPECT_EQ(grid.ColKey(3), QStringLiteral("数量"));
    EXPECT_EQ(grid.ColIndex(QStringLiteral("名称")), 2);
    EXPECT_EQ(cell(grid, 1, 2), QStringLiteral("螺丝"));
    EXPECT_EQ(cell(grid, 2, 3), QStringLiteral(" 3"));
    EXPECT_EQ(cell(grid, 3, 2), QString());
    EXPECT_EQ(cell(grid, 3, 3), QStringLiteral("2.5"));
    EXPECT_EQ(grid.CellForeColor(2, 0), 255);
    EXPECT_EQ(grid.CellForeColor(1, 0), -1);
    EXPECT_EQ(grid.Row(), 1);

    // Rebinding after a new query replaces everything; a failed query leaves no rows.
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT 名称 FROM 明细 WHERE 编号 = ?"), {QStringLiteral("1")}));
    grid.DataRefresh();
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.Cols(), 2);
    EXPECT_EQ(cell(grid, 1, 1), QStringLiteral("螺丝"));
    EXPECT_FALSE(rs.open(QStringLiteral("SELECT nothing FROM 没有的表")));
    grid.DataRefresh();
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(refreshed.count(), 3);
}

SK_INSTANTIATE_BACKENDS(FlexGridBinding);
