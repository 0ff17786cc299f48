/*
 * Exercises FlexGrid through its own calls, its Qt model and simulated mouse and key input, along
 * with the number format and colour helpers. Grid rows count from the caption row 0, whereas the
 * view and its model start at the first data row, so grid row r is model row r - 1 throughout. The
 * binding tests open a Recordset on a backend connection and hand it to the grid; the others fill
 * the cells by text. Tests that click show the grid first, because the click positions come from
 * the laid-out view.
 */
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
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

// Decimal4 counts in ten-thousandths, so 0.1 is 1000 units and 1,234.5 is 12345000. Surrounding
// blanks, grouping commas and full-width digits are accepted. Text that is not a number as a
// whole, such as a number followed by a unit, gives no value rather than its leading digits.
TEST(FlexGridTest, CellsReadAsExactAmounts)
{
    FlexGrid grid;
    grid.setFormatString(QStringLiteral("数量"));
    const struct {
        const char* text;
        std::optional<qint64> units;
    } cases[] = {{"0.1", 1000}, {" -2.5 ", -25000}, {"1,234.5", 12345000}, {"１２", 120000},
                 {"99999999999.9999", 999999999999999}, {"", std::nullopt}, {"abc", std::nullopt},
                 {"12元", std::nullopt}};
    for (const auto& c : cases) {
        grid.AddItem(QString::fromUtf8(c.text));
        // AddItem appends, so the row just added is the last one, Rows() - 1.
        const std::optional<Decimal4> d = grid.DecimalMatrix(grid.Rows() - 1, 0);
        EXPECT_EQ(d ? std::optional<qint64>(d->units()) : std::nullopt, c.units) << c.text;
    }
    // A row outside the grid gives an empty optional, the same answer as a cell without a number.
    EXPECT_FALSE(grid.DecimalMatrix(99, 0));
}

TEST(FlexGridTest, RowZeroIsTheCaptionRowShownAsHeader)
{
    FlexGrid grid;
    // Bars separate the columns. The leading > is an alignment mark: it right-aligns the column
    // and is not part of the caption read back below.
    grid.setFormatString(QStringLiteral("行号|编号|>金额"));
    EXPECT_EQ(grid.Cols(), 3);
    // The caption row counts in Rows() but is no row of the model, which is still empty here.
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(grid.view()->model()->rowCount(), 0);
    EXPECT_EQ(grid.view()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("编号"));
    EXPECT_EQ(cell(grid, 0, 2), QStringLiteral("金额"));
    EXPECT_EQ(grid.ColAlignment(2), FlexGrid::AlignRightCenter);

    grid.AddItem(QStringLiteral("1\tA01\t12.5"));
    grid.AddItem(QStringLiteral("2\tA02"));
    // With a position the row goes in before the one now there, so A01 and A02 move down to grid
    // rows 2 and 3.
    grid.AddItem(QStringLiteral("0\tA00\t1"), 1);
    ASSERT_EQ(grid.Rows(), 4);
    EXPECT_EQ(cell(grid, 1, 1), QStringLiteral("A00"));
    // The A02 item had two fields for three columns; the cell without a field reads empty.
    EXPECT_EQ(cell(grid, 3, 2), QString());
    EXPECT_EQ(grid.view()->model()->data(grid.view()->model()->index(0, 1)).toString(), QStringLiteral("A00"));

    grid.RemoveItem(1);
    grid.RemoveItem(0);  // the caption row stays
    // Row 9 does not exist, so of the three calls only the first takes a row away and 4 rows
    // become 3.
    grid.RemoveItem(9);
    ASSERT_EQ(grid.Rows(), 3);
    EXPECT_EQ(cell(grid, 1, 1), QStringLiteral("A01"));
    EXPECT_DOUBLE_EQ(grid.ValueMatrix(1, 2), 12.5);
    EXPECT_DOUBLE_EQ(grid.ValueMatrix(2, 2), 0.0);
    EXPECT_EQ(cell(grid, 7, 1), QString());  // out of range reads empty

    // Growing from 3 to 5 appends rows and leaves the present cells alone. Shrinking to 1 drops
    // the data rows but keeps the captions.
    grid.setRows(5);
    EXPECT_EQ(grid.view()->model()->rowCount(), 4);
    EXPECT_EQ(cell(grid, 1, 1), QStringLiteral("A01"));
    grid.setRows(1);
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(cell(grid, 0, 1), QStringLiteral("编号"));
}

// AddItem splits its text at tabs; AddRow keeps each cell's text whole, so a
// typed tab stays in its cell and the columns after it keep their values.
TEST(FlexGridTest, AddRowKeepsTabsInsideItsCells)
{
    FlexGrid grid;
    grid.setFormatString(QStringLiteral("编号|名称|备注"));
    grid.AddRow({QStringLiteral("1"), QStringLiteral("甲\t乙"), QStringLiteral("丙\t丁\n戊")});
    // Inserted at 1, this row pushes the first one down to grid row 2. Its two cells without text
    // read empty.
    grid.AddRow({QStringLiteral("0")}, 1);
    // Four texts for three columns: the surplus one must not disturb the last column, which still
    // reads y.
    grid.AddRow({QStringLiteral("2"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("beyond the columns")});
    ASSERT_EQ(grid.Rows(), 4);
    EXPECT_EQ(cell(grid, 1, 0), QStringLiteral("0"));
    EXPECT_EQ(cell(grid, 1, 2), QString());
    EXPECT_EQ(cell(grid, 2, 1), QStringLiteral("甲\t乙"));
    EXPECT_EQ(cell(grid, 2, 2), QStringLiteral("丙\t丁\n戊"));
    EXPECT_EQ(cell(grid, 3, 2), QStringLiteral("y"));

    // The same kind of text given to AddItem falls apart at its tabs, into columns 0, 1 and 2.
    grid.AddItem(QStringLiteral("3\t甲\t乙"));
    EXPECT_EQ(cell(grid, 4, 1), QStringLiteral("甲"));
    EXPECT_EQ(cell(grid, 4, 2), QStringLiteral("乙"));
}

// The fixture supplies conn, the open connection to the backend under test. The suite is
// instantiated once for the backends, below its last test.
class FlexGridBinding : public BackendTest {};

TEST_P(FlexGridBinding, DataSourceFillsEveryRowAndRaisesAfterDataRefresh)
{
    ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE 明细 (编号 VARCHAR(10), 名称 VARCHAR(20), 数量 NUMERIC(19,4))")));
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 明细 VALUES ('1', '螺丝', 5), ('2', '螺母', -3), ('3', NULL, 2.5)")));
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT 编号, 名称, 数量 FROM 明细 ORDER BY 编号")));

    FlexGrid grid;
    // The fixed column stands left of the bound fields and shifts them by one: three fields make
    // four columns, and the first field is column 1.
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

    // One signal for the whole load, not one for each row.
    EXPECT_EQ(refreshed.count(), 1);
    ASSERT_EQ(grid.Rows(), 4);
    ASSERT_EQ(grid.Cols(), 4);
    EXPECT_EQ(cell(grid, 0, 0), QString());
    EXPECT_EQ(cell(grid, 0, 1), QStringLiteral("编号"));
    EXPECT_EQ(grid.ColKey(3), QStringLiteral("数量"));
    EXPECT_EQ(grid.ColIndex(QStringLiteral("名称")), 2);
    EXPECT_EQ(cell(grid, 1, 2), QStringLiteral("螺丝"));
    EXPECT_EQ(cell(grid, 2, 3), QStringLiteral(" 3"));
    // A NULL field reads as empty text.
    EXPECT_EQ(cell(grid, 3, 2), QString());
    EXPECT_EQ(cell(grid, 3, 3), QStringLiteral("2.5"));
    EXPECT_EQ(grid.CellForeColor(2, 0), 255);
    // A row the filter left alone reports -1, meaning no colour of its own.
    EXPECT_EQ(grid.CellForeColor(1, 0), -1);
    // After a load the current row is the first data row, not the caption row.
    EXPECT_EQ(grid.Row(), 1);

    // Rebinding after a new query replaces everything; a failed query leaves no rows.
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT 名称 FROM 明细 WHERE 编号 = ?"), {QStringLiteral("1")}));
    // The grid reads again from the same Recordset, which now has one field and one record. With
    // the fixed column and the caption row that makes 2 columns and 2 rows.
    grid.DataRefresh();
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.Cols(), 2);
    EXPECT_EQ(cell(grid, 1, 1), QStringLiteral("螺丝"));
    EXPECT_FALSE(rs.open(QStringLiteral("SELECT nothing FROM 没有的表")));
    grid.DataRefresh();
    EXPECT_EQ(grid.Rows(), 1);
    // The binding and both refreshes each raised the signal, the one after the failed query
    // included.
    EXPECT_EQ(refreshed.count(), 3);
}

// A number of more digits than the grid shows (13) keeps its stored value
// beside the text: through a sort and a moved column, and through an
// editor left unchanged; a changed text is the value from then on.
TEST_P(FlexGridBinding, LoadedNumbersKeepTheirWholeValueUntilTheCellChanges)
{
    ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE 明细 (编号 VARCHAR(20), 数量 NUMERIC(19,4))")));
    // The amounts of 14 and 15 digits exceed what the grid shows, while 2.5 and 1 do not. The last
    // code has 14 digits too, but sits in a text column.
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 明细 VALUES ('1', 1234567890.1234), ('2', 99999999999.9999), "
                                            "('3', -12345678901.2345), ('4', 2.5), ('12345678901234', 1)")));
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT 编号, 数量 FROM 明细 ORDER BY 数量 DESC")));
    FlexGrid grid;
    grid.setDataSource(&rs);
    // Pairs what each cell shows with its exact text, as shown=exact, so one comparison covers
    // both down a whole column.
    const auto shown = [&grid](int col) {
        QStringList out;
        for (int row = 1; row < grid.Rows(); ++row)
            out << grid.TextMatrix(row, col) + u'=' + grid.ExactText(row, col);
        return out;
    };
    // Rounding to 13 significant digits can carry: 99999999999.9999 shows as 100000000000, and
    // only the exact side still tells the two apart.
    EXPECT_EQ(shown(1), (QStringList{QStringLiteral("100000000000=99999999999.9999"),
                                     QStringLiteral("1234567890.123=1234567890.1234"), QStringLiteral("2.5=2.5"),
                                     QStringLiteral("1=1"), QStringLiteral("-12345678901.23=-12345678901.2345")}));
    // A code of many digits is a text, kept as it is.
    EXPECT_EQ(grid.ExactText(4, 0), QStringLiteral("12345678901234"));
    EXPECT_EQ(grid.DecimalMatrix(1, 1)->units(), 999999999999999);
    // The double comes from the kept value too; the shown 1234567890.123 would differ by 0.0004.
    EXPECT_DOUBLE_EQ(grid.ValueMatrix(2, 1), 1234567890.1234);

    // Sort takes its key from the selected column, so the amount column is selected first.
    grid.Select(1, 1);
    grid.Sort(FlexGrid::SortNumericAscending);
    EXPECT_EQ(shown(1).first(), QStringLiteral("-12345678901.23=-12345678901.2345"));
    // Moving the header section renumbers the grid's columns: the amounts become column 0 and the
    // codes column 1. The exact values are stored by column and have to move along.
    grid.view()->horizontalHeader()->moveSection(1, 0);
    EXPECT_EQ(shown(0).first(), QStringLiteral("-12345678901.23=-12345678901.2345"));
    EXPECT_EQ(grid.ExactText(1, 1), QStringLiteral("3"));

    grid.setEditable(FlexGrid::EditKeyboardMouse);
    QAbstractItemModel* model = grid.view()->model();
    // This is what an editor does on closing. The text equals the one shown, so the cell counts as
    // unchanged and keeps its .2345; the next call differs in the last digit and replaces the
    // value.
    EXPECT_TRUE(model->setData(model->index(0, 0), QStringLiteral("-12345678901.23"), Qt::EditRole));
    EXPECT_EQ(grid.ExactText(1, 0), QStringLiteral("-12345678901.2345"));
    EXPECT_TRUE(model->setData(model->index(0, 0), QStringLiteral("-12345678901.24"), Qt::EditRole));
    EXPECT_EQ(grid.ExactText(1, 0), QStringLiteral("-12345678901.24"));
    // In ascending order row 2 holds the amount 1. Text set by the program is the whole value,
    // with nothing kept beside it.
    grid.setTextMatrix(2, 0, QStringLiteral("1234567890.123"));
    EXPECT_EQ(grid.ExactText(2, 0), QStringLiteral("1234567890.123"));

    // A value set by a window is kept the same way.
    grid.setDecimalMatrix(3, 0, *Decimal4::parseStrict(QStringLiteral("12345678901.2345")));
    EXPECT_EQ(shown(0).at(2), QStringLiteral("12345678901.23=12345678901.2345"));
    // Row 4 had 1234567890.1234 kept beside its text. The new number displaces that value and
    // keeps its comma in both readings.
    grid.setNumberMatrix(4, 0, QStringLiteral("1,234"));
    EXPECT_EQ(shown(0).at(3), QStringLiteral("1,234=1,234"));
}

// A window that lays its columns out before the first query reads the widths
// back after it (to hand them on, or to widen one): they are what the user
// sees, not the default.
TEST_P(FlexGridBinding, ColumnWidthsSetBeforeABindingAreTheOnesReadAndShownAfterIt)
{
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT '13000026' AS 编号, 'A4' AS 名称, 5 AS 数量")));
    FlexGrid grid;
    grid.setFormatString(QStringLiteral("编号|名称|数量"));
    // Widths are in twips, 15 to the pixel here: 36 * 15 = 540 twips must come back as 36 pixels
    // in the view.
    grid.setColWidth(0, 36 * 15);
    grid.setColWidth(2, 41 * 15);
    grid.setDataSource(&rs);

    EXPECT_EQ(grid.ColWidth(0), 36 * 15);
    EXPECT_EQ(grid.view()->columnWidth(0), 36);
    EXPECT_EQ(grid.ColWidth(2), 41 * 15);
    grid.setColWidth(0, 70 * 15);
    EXPECT_EQ(grid.view()->columnWidth(0), 70);
    // Column 1 was given no width, so its answer has to come from what the view actually uses.
    EXPECT_EQ(grid.ColWidth(1), grid.view()->columnWidth(1) * 15);
}

SK_INSTANTIATE_BACKENDS(FlexGridBinding);

namespace {

// Builds an unbound grid from tab-separated rows under the given captions. The caller owns the
// result and the tests put it straight into a unique_ptr. The fixed size gives the mouse tests
// room for their cells.
FlexGrid* gridWithRows(const QStringList& rows, const QString& captions)
{
    auto* grid = new FlexGrid;
    grid->resize(400, 300);
    grid->setFormatString(captions);
    for (const QString& row : rows)
        grid->AddItem(row);
    return grid;
}

// The texts of one column from top to bottom, without the caption, for comparing a row order in
// one step.
QStringList column(const FlexGrid& grid, int col)
{
    QStringList out;
    for (int r = 1; r < grid.Rows(); ++r)
        out << grid.TextMatrix(r, col);
    return out;
}

} // namespace

struct FormatCase {
    const char* text;
    const char* format;
    const char* shown;
};

class GridNumberFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(GridNumberFormat, ShowsTheTextUnderTheColumnFormat)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatGridNumber(QString::fromUtf8(c.text), QString::fromUtf8(c.format)), QString::fromUtf8(c.shown));
}

// A 0 forces a digit and a # shows one only if needed, so 5.5 under 0#.## becomes 05.5. Rounding
// comes first: -3.999 turns into -4.00, then loses its empty decimals and the point, giving -04. A
// value that rounds to zero loses its sign, as -0.001 does, and text that is no number passes
// through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridNumberFormat,
    ::testing::Values(FormatCase{"12.5", "0#.##", "12.5"}, FormatCase{"12.345", "0#.##", "12.35"},
                      FormatCase{"12.344", "0#.##", "12.34"}, FormatCase{"5.5", "0#.##", "05.5"},
                      FormatCase{"120", "0#.##", "120"}, FormatCase{"-3.999", "0#.##", "-04"},
                      FormatCase{"3.14159", "0#.####", "03.1416"}, FormatCase{"18.6", "0#.", "19"},
                      FormatCase{"1234567.5", "#,##0.00", "1,234,567.50"}, FormatCase{"0.25", "#.##", ".25"},
                      FormatCase{"99.999", "0.00", "100.00"}, FormatCase{"12.5", "", "12.5"},
                      FormatCase{"螺丝", "0#.##", "螺丝"}, FormatCase{"", "0#.##", ""},
                      FormatCase{"-0.001", "0.00", "0.00"}));

TEST(FlexGridTest, WindowsColourValuesHoldBlueInTheHighByte)
{
    EXPECT_EQ(WinColorToQColor(255), QColor(255, 0, 0));
    EXPECT_EQ(WinColorToQColor(0xFF0000), QColor(0, 0, 255));
    // 11337727 is 0xACFFFF: red FF in the low byte, green FF, and blue AC in the high byte.
    EXPECT_EQ(WinColorToQColor(11337727), QColor(0xFF, 0xFF, 0xAC));
    EXPECT_EQ(QColorToWinColor(QColor(0xCE, 0xDB, 0xEA)), 15391694u);
    EXPECT_EQ(WinColorToQColor(0x8000000F), QApplication::palette().color(QPalette::Button));
}

TEST(FlexGridTest, BeforeEditCanRefuseAndAfterEditFollowsTheTypedText)
{
    std::unique_ptr<FlexGrid> grid(gridWithRows({QStringLiteral("A01\t螺丝\t1")}, QStringLiteral("编号|名称|数量")));
    grid->setEditable(FlexGrid::EditKeyboardMouse);
    grid->show();
    std::vector<std::pair<int, int>> asked;
    std::vector<std::pair<int, int>> edited;
    // The handler refuses by setting cancel, which it gets by reference. Only the quantity column,
    // found by its caption, may be edited.
    QObject::connect(grid.get(), &FlexGrid::beforeEdit, [&](int row, int col, bool& cancel) {
        asked.emplace_back(row, col);
        cancel = grid->TextMatrix(0, col) != QStringLiteral("数量");
    });
    QObject::connect(grid.get(), &FlexGrid::afterEdit, [&](int row, int col) { edited.emplace_back(row, col); });

    QWidget* viewport = grid->view()->viewport();
    const QPoint nameCell = grid->view()->visualRect(grid->view()->model()->index(0, 1)).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, nameCell);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, nameCell);
    EXPECT_FALSE(grid->isEditing());

    const QPoint countCell = grid->view()->visualRect(grid->view()->model()->index(0, 2)).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, countCell);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, countCell);
    ASSERT_TRUE(grid->isEditing());
    // The view hands out the open editor as the widget of the cell's index.
    QWidget* editor = grid->view()->indexWidget(grid->view()->model()->index(0, 2));
    ASSERT_NE(editor, nullptr);
    // Selecting all first makes the typed 25 replace the old 1 instead of joining it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("25"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the editor commits on the next turn of the event loop

    EXPECT_EQ(grid->TextMatrix(1, 2), QStringLiteral("25"));
    EXPECT_EQ(grid->TextMatrix(1, 1), QStringLiteral("螺丝"));
    ASSERT_FALSE(asked.empty());
    // The question arrives in grid rows: the cell at model row 0 is asked about as row 1.
    EXPECT_EQ(asked.front(), std::make_pair(1, 1));
    // One commit gives one afterEdit, and the refused cell gives none.
    EXPECT_EQ(edited, (std::vector<std::pair<int, int>>{{1, 2}}));

    // A grid that is not editable asks nothing.
    grid->setEditable(FlexGrid::EditNone);
    // Forgets the earlier questions, so that only the next double click can fill the list.
    asked.clear();
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, countCell);
    EXPECT_TRUE(asked.empty());
}

TEST(FlexGridTest, TypedCellTextStopsAtTheColumnsLength)
{
    std::unique_ptr<FlexGrid> grid(gridWithRows({QStringLiteral("A01\t螺丝")}, QStringLiteral("编号|名称")));
    grid->setEditable(FlexGrid::EditKeyboardMouse);
    grid->setColMaxLength(1, 5);
    EXPECT_EQ(grid->ColMaxLength(1), 5);
    // A column without a limit answers 0, which stands for any length.
    EXPECT_EQ(grid->ColMaxLength(0), 0);
    grid->show();
    QWidget* viewport = grid->view()->viewport();
    const QPoint nameCell = grid->view()->visualRect(grid->view()->model()->index(0, 1)).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, nameCell);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, nameCell);
    ASSERT_TRUE(grid->isEditing());
    QWidget* editor = grid->view()->indexWidget(grid->view()->model()->index(0, 1));
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    // Seven characters are typed against a limit of five; the editor takes abcde and ignores the
    // rest.
    QTest::keyClicks(editor, QStringLiteral("abcdefg"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->TextMatrix(1, 1), QStringLiteral("abcde"));
    // What the program puts into a cell is not cut.
    grid->setTextMatrix(1, 1, QStringLiteral("一二三四五六七"));
    EXPECT_EQ(grid->TextMatrix(1, 1), QStringLiteral("一二三四五六七"));
}

TEST(FlexGridTest, TickBoxesToggleBetweenMinusOneAndZeroUnlessRefused)
{
    std::unique_ptr<FlexGrid> grid(gridWithRows({QStringLiteral("0\t仓库一"), QStringLiteral("1\t仓库二")},
                                                QStringLiteral("|名称")));
    grid->setColDataType(0, FlexGrid::DataTypeBoolean);
    // Declaring the column boolean rewrites the texts already there: 1 becomes -1, the value for
    // ticked, and 0 stays.
    EXPECT_EQ(column(*grid, 0), (QStringList{QStringLiteral("0"), QStringLiteral("-1")}));
    grid->setEditable(FlexGrid::EditKeyboardMouse);
    bool refuse = false;
    int edits = 0;
    QObject::connect(grid.get(), &FlexGrid::beforeEdit, [&](int, int, bool& cancel) { cancel = refuse; });
    QObject::connect(grid.get(), &FlexGrid::afterEdit, [&](int, int) { ++edits; });
    QAbstractItemModel* model = grid->view()->model();

    // A click on the box reaches the model as a change of the check state, so the test makes that
    // call directly.
    EXPECT_TRUE(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(grid->TextMatrix(1, 0), QStringLiteral("-1"));
    EXPECT_DOUBLE_EQ(grid->ValueMatrix(1, 0), -1.0);
    EXPECT_EQ(grid->CellChecked(1, 0), FlexGrid::Checked);
    refuse = true;
    // A refusal in beforeEdit makes setData return false, leaves the cell as it was and raises no
    // afterEdit, hence the single edit counted below.
    EXPECT_FALSE(model->setData(model->index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(grid->TextMatrix(2, 0), QStringLiteral("-1"));
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable);
    // Not editable in Qt's sense, so no text editor opens over the box; the tick is the only way
    // to edit it.
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
}

TEST(FlexGridTest, ListBoxSelectionGivesTheSelectedRowsInRowOrder)
{
    std::unique_ptr<FlexGrid> grid(gridWithRows(
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}, QStringLiteral("编号")));
    grid->setSelectionMode(FlexGrid::SelectionListBox);
    grid->show();
    QWidget* viewport = grid->view()->viewport();
    // cellRect answers in the grid's coordinates, while the clicks go to the viewport, so the
    // viewport's offset within the grid is taken off.
    auto at = [&](int row) { return grid->cellRect(row, 0).center() - grid->view()->viewport()->mapTo(grid.get(), QPoint()); };
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at(4));
    // With Ctrl the click adds row 2 to the selected row 4. The order of clicking is thus 4, 2 and
    // the row order 2, 4, which tells the two queries apart.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, at(2));
    EXPECT_EQ(grid->SelectedRows(), 2);
    EXPECT_EQ(grid->SelectedRow(0), 2);
    EXPECT_EQ(grid->SelectedRow(1), 4);
    // An index past the last selected row gives -1.
    EXPECT_EQ(grid->SelectedRow(2), -1);
    EXPECT_EQ(grid->selectedRowsInSelectionOrder(), (std::vector<int>{4, 2}));
    EXPECT_EQ(grid->Row(), 2);

    // Created after the clicks, so the spy counts only the move made by setRow.
    QSignalSpy moved(grid.get(), &FlexGrid::afterRowColChange);
    // The caption row can be current but not selected, so going there empties the selection. The
    // signal carries the old row 2 as its first argument and the new row 0 as its third.
    grid->setRow(0);
    EXPECT_EQ(grid->Row(), 0);
    EXPECT_EQ(grid->SelectedRows(), 0);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 2);
    EXPECT_EQ(moved.at(0).at(2).toInt(), 0);
}

TEST(FlexGridTest, HeaderClickSortsNumbersAsNumbersAndRowsKeepTheirData)
{
    std::unique_ptr<FlexGrid> grid(gridWithRows({QStringLiteral("10\t乙"), QStringLiteral("9\t甲"),
                                                 QStringLiteral("100\t丙"), QStringLiteral("\t丁")},
                                                QStringLiteral("数量|名称")));
    // Each row carries its own name as data, and one row gets a colour, to show that a sort moves
    // whole rows and not just texts.
    for (int r = 1; r < grid->Rows(); ++r)
        grid->setRowData(r, grid->TextMatrix(r, 1));
    grid->setCellForeColor(1, 0, 1, 1, 255);
    grid->setExplorerBar(5);
    grid->show();
    QSignalSpy sorted(grid.get(), &FlexGrid::afterSort);
    QHeaderView* header = grid->view()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, 5));
    // As text, 100 would come before 9. The row without a number goes last in this order and first
    // after the second click, which reverses it.
    EXPECT_EQ(column(*grid, 0), (QStringList{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("100"), QString()}));
    EXPECT_EQ(grid->RowData(2).toString(), QStringLiteral("乙"));
    EXPECT_EQ(grid->CellForeColor(2, 1), 255);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, 5));
    EXPECT_EQ(column(*grid, 0).first(), QString());
    EXPECT_EQ(sorted.count(), 2);

    // Sorting by the columns that carry a sort order, first key first.
    std::unique_ptr<FlexGrid> twoKeys(gridWithRows({QStringLiteral("b\t2"), QStringLiteral("a\t2"), QStringLiteral("c\t1")},
                                                   QStringLiteral("名称|组")));
    twoKeys->setColSort(1, FlexGrid::SortNumericAscending);
    twoKeys->setColSort(0, FlexGrid::SortStringAscending);
    // The selection spans both columns and its leftmost is the first key. By name the order is a,
    // b, c; with the group first, c would lead.
    twoKeys->Select(1, 0, 1, 1);
    twoKeys->Sort(FlexGrid::SortUseColSort);
    EXPECT_EQ(column(*twoKeys, 0), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

TEST(FlexGridTest, SubtotalPutsAGroupRowAboveEachRunAndClearRemovesThem)
{
    std::unique_ptr<FlexGrid> grid(gridWithRows({QStringLiteral("1\t电脑\t2"), QStringLiteral("2\t电脑\t3"),
                                                 QStringLiteral("3\t桌子\t4")},
                                                QStringLiteral("编号|资产名称|数量")));
    grid->setOutlineBar(1);
    // Groups by column 1 and sums column 2. The first run, 2 + 3 = 5, gets its group row at 1
    // above rows 2 and 3; the second gets row 4 above row 5.
    grid->Subtotal(FlexGrid::SubtotalSum, 1, 2);
    ASSERT_EQ(grid->Rows(), 6);
    EXPECT_TRUE(grid->IsSubtotal(1));
    EXPECT_EQ(grid->TextMatrix(1, 1), QStringLiteral("电脑"));
    EXPECT_EQ(grid->TextMatrix(1, 2), QStringLiteral("5"));
    EXPECT_TRUE(grid->IsSubtotal(4));
    // The range covers the group rows too, but only the data rows count: 2 + 3 + 4 = 9, not 18.
    EXPECT_DOUBLE_EQ(grid->Aggregate(FlexGrid::SubtotalSum, 1, 2, grid->Rows() - 1, 2), 9.0);

    grid->setCollapsed(1, true);
    // View rows 1 and 2 are grid rows 2 and 3, the members of the collapsed group. View row 4
    // belongs to the other group and stays visible.
    EXPECT_TRUE(grid->view()->isRowHidden(1));
    EXPECT_TRUE(grid->view()->isRowHidden(2));
    EXPECT_FALSE(grid->view()->isRowHidden(4));

    grid->Subtotal(FlexGrid::SubtotalClear);
    EXPECT_EQ(grid->Rows(), 4);
    EXPECT_EQ(column(*grid, 0), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // Clearing also unfolds: the first data row was hidden under its collapsed group and has to
    // show again.
    EXPECT_FALSE(grid->view()->isRowHidden(0));
}

TEST(FlexGridTest, FrozenColumnsStayInPlaceWhenTheGridScrollsSideways)
{
    QStringList rows;
    for (int r = 0; r < 30; ++r)
        rows << QStringLiteral("%1\t名称%1\t规格\t单位\t1\t2\t3\t4\t5").arg(r);
    std::unique_ptr<FlexGrid> grid(gridWithRows(rows, QStringLiteral("编号|名称|规格|单位|数量|单价|金额|库存|摘要")));
    grid->resize(300, 200);
    grid->show();
    for (int c = 0; c < grid->Cols(); ++c)
        grid->setColWidth(c, 100 * 15);
    // Hidden before any column is frozen, so the frozen part has to take over the state it finds
    // as well as later changes.
    grid->setRowHidden(3, true);
    grid->setFrozenCols(2);

    // The frozen columns are drawn by a second table view, a child of the main one, which shows
    // only those columns.
    auto* still = grid->view()->findChild<QTableView*>();
    ASSERT_NE(still, nullptr);
    EXPECT_TRUE(still->isVisible());
    EXPECT_FALSE(still->isColumnHidden(1));
    EXPECT_TRUE(still->isColumnHidden(2));
    EXPECT_TRUE(still->isRowHidden(2));
    // Two columns of 100 pixels each.
    EXPECT_EQ(still->width(), 200);

    grid->view()->horizontalScrollBar()->setValue(grid->view()->horizontalScrollBar()->maximum());
    grid->view()->verticalScrollBar()->setValue(5);
    // The second view follows the main one vertically, so its rows stay level, but never sideways.
    EXPECT_EQ(still->verticalScrollBar()->value(), 5);
    EXPECT_EQ(still->horizontalScrollBar()->value(), 0);

    // A click in a frozen column selects in the grid itself.
    QTest::mouseClick(still->viewport(), Qt::LeftButton, {}, still->visualRect(still->model()->index(7, 1)).center());
    EXPECT_EQ(grid->Row(), 8);
    EXPECT_EQ(grid->Col(), 1);

    grid->setFrozenCols(0);
    // Without frozen columns the second view is hidden but still exists, so the pointer remains
    // valid here.
    EXPECT_FALSE(still->isVisible());
}
