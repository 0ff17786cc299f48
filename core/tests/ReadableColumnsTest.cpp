/*
 * Checks the helpers that keep grid cells readable: which texts must be shown whole, how date
 * columns lose a midnight time, and how column widths grow. The width tests share one small grid
 * whose columns all start too narrow, then compare widths before and after a call. Expected text
 * widths are measured with the grid's own font, so the checks do not depend on the fonts of the
 * machine.
 */
#include "core/ReadableColumns.h"

#include <QFontMetrics>
#include <QTableView>

#include <gtest/gtest.h>

#include "platform/grid/FlexGrid.h"

namespace {

// Column widths are set in fifteenths of a pixel here, so 30 pixels are stored as 450. Divide by
// this before comparing with font metrics.
constexpr int kTwips = 15;

// A grid of one row: a goods code, a name, an amount, a date, each column
// 30 pixels wide.
void fill(FlexGrid& grid)
{
    // The format string creates the five columns and their captions in row 0; two rows then mean
    // the caption row and one data row.
    grid.setFormatString(QStringLiteral("物品编号|名称|金额|日期|摘要"));
    grid.setRows(2);
    const QStringList row = {"130000017", "宽幅彩色激光打印纸", "12345.00", "2026-12-18", ""};
    for (int col = 0; col < row.size(); ++col) {
        grid.setTextMatrix(1, col, row.at(col));
        grid.setColWidth(col, 30 * kTwips);
    }
}

// Uses the font of the grid's view, because that is the font the cell text is drawn with.
int textPixels(const FlexGrid& grid, const QString& text)
{
    return QFontMetrics(grid.view()->font()).horizontalAdvance(text);
}

} // namespace

TEST(ReadableColumnsTest, TellsCodesQuantitiesAmountsAndDatesFromNamesAndRemarks)
{
    // Digits, signs, decimal points and Latin letters mixed with digits count as whole. Letters
    // alone, hanzi and the empty text do not. A blank is accepted only between a date and a time,
    // so "12 345" and "2026-12-18 打印" may be cut.
    const struct {
        const char* text;
        bool whole;
    } cases[] = {
        {"1300001", true}, {"GDZC2026001", true}, {"-3", true},    {"900.00", true},  {"2026-12-18", true},
        {"打印纸", false}, {"A4打印纸", false},   {"", false},     {"ABC", false},    {"新 1", false}, {"2026-12-18 10:20", true},
        {"2026-12-18 10:20:30", true}, {"2026-12-18 打印", false}, {"12 345", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MustShowWhole(QString::fromUtf8(c.text)), c.whole) << c.text;
}

TEST(ReadableColumnsTest, DaysStoredAtMidnightShowWithoutTheirTime)
{
    struct Case {
        const char* what;
        QStringList cells;
        QStringList shown;
    };
    // The decision is made for a column as a whole: one time other than midnight keeps the times
    // of all its cells, while an empty cell does not stand in the way. A midnight time without a
    // date before it stays, as "00:00:00" and the code in the last case show.
    const Case cases[] = {
        {"days as date-times", {"2027-01-17 00:00:00", "", "2026-12-18 00:00:00"}, {"2027-01-17", "", "2026-12-18"}},
        {"days as days", {"2027-01-17", "2026-12-18"}, {"2027-01-17", "2026-12-18"}},
        {"one real time keeps the column's times",
         {"2027-01-17 00:00:00", "2026-12-18 10:20:30"},
         {"2027-01-17 00:00:00", "2026-12-18 10:20:30"}},
        {"no dates", {"00:00:00", "GDZC2026000001 00:00:00"}, {"00:00:00", "GDZC2026000001 00:00:00"}},
    };
    for (const Case& c : cases) {
        FlexGrid grid;
        grid.setFormatString(QStringLiteral("编号|拟还日期"));
        grid.setRows(int(c.cells.size()) + 1);
        for (int row = 1; row < grid.Rows(); ++row) {
            grid.setTextMatrix(row, 0, QStringLiteral("ZCJY2026120001"));
            grid.setTextMatrix(row, 1, c.cells.at(row - 1));
        }
        ShowDaysWithoutMidnight(grid);
        QStringList shown;
        for (int row = 1; row < grid.Rows(); ++row)
            shown << grid.TextMatrix(row, 1);
        EXPECT_EQ(shown, c.shown) << c.what;
        // Row 0 holds the caption and must come through unchanged.
        EXPECT_EQ(grid.TextMatrix(0, 1), QStringLiteral("拟还日期")) << c.what;
    }
}

TEST(ReadableColumnsTest, WidensOnlyTheColumnsThatCutACodeOrANumber)
{
    FlexGrid grid;
    fill(grid);
    // Column 4 has an empty cell and is far wider than it needs, so it shows whether widths can
    // shrink. Column 3 holds a date that would be widened if the column were visible.
    grid.setColWidth(4, 400 * kTwips);
    grid.setColHidden(3, true);

    WidenToShowWhole(grid);

    // Strictly greater, because the cell needs some room beyond the bare text advance.
    EXPECT_GT(grid.ColWidth(0) / kTwips, textPixels(grid, QStringLiteral("130000017")));
    EXPECT_GT(grid.ColWidth(2) / kTwips, textPixels(grid, QStringLiteral("12345.00")));
    EXPECT_EQ(grid.ColWidth(1), 30 * kTwips) << "a name may be cut";
    EXPECT_EQ(grid.ColWidth(3), 30 * kTwips) << "a hidden column stays as it is";
    EXPECT_EQ(grid.ColWidth(4), 400 * kTwips) << "no column becomes narrower";

    // Already wide enough: nothing moves.
    const int wide = grid.ColWidth(0);
    // A second pass must be stable; if each call added its margin again, columns would grow on
    // every refresh.
    WidenToShowWhole(grid);
    EXPECT_EQ(grid.ColWidth(0), wide);
}

TEST(ReadableColumnsTest, DesignedWidthsKeepTheirProportionsAndNeverShrink)
{
    FlexGrid grid;
    fill(grid);
    // The list gives designed widths for the first three columns in pixels. They may be scaled up
    // by a common factor: 96 to 36 stays about 2.67 and 72 to 36 stays 2, whatever the font asks
    // for.
    SetDesignedColumnWidths(grid, {36, 96, 72});
    EXPECT_GE(grid.ColWidth(0), 36 * kTwips);
    // Rounded to whole pixels, the proportions hold within a pixel.
    EXPECT_NEAR(grid.ColWidth(1) / double(grid.ColWidth(0)), 96.0 / 36.0, 0.1);
    EXPECT_NEAR(grid.ColWidth(2) / double(grid.ColWidth(0)), 2.0, 0.1);
    EXPECT_EQ(grid.ColWidth(3), 30 * kTwips) << "columns beyond the list keep their widths";
}
