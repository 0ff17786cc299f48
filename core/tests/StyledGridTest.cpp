/*
 * Checks the creation of grids inside placeholder widgets and the number format given to money
 * columns. A grid becomes a child of its placeholder, fills it and follows its size; asking again
 * for the same placeholder returns the same grid, emptied. Formatting picks columns by their
 * caption and leaves the others alone.
 */
#include "core/StyledGrid.h"

#include <QFrame>

#include <gtest/gtest.h>

#include <optional>

#include "platform/grid/FlexGrid.h"

namespace {

// One run of the test below: the decimals argument, which may be absent, and the column format it
// must lead to.
struct NumberColumnCase {
    std::optional<int> decimals;
    const char* format;
};

// Empty fixture that only carries the parameter type for the cases listed after the test.
class FormatGridNumberColumnCases : public ::testing::TestWithParam<NumberColumnCase> {};

} // namespace

TEST_P(FormatGridNumberColumnCases, FormatsOnlyTheMoneyColumnsByTheirExactCaption)
{
    QWidget window;
    auto* placeholder = new QFrame(&window);
    FlexGrid* grid = CreateStyledGrid(placeholder, placeholder);
    ASSERT_NE(grid, nullptr);
    // Columns 0, 2 and 3 have the money captions. The others come close without matching: 数量 is
    // another word, column 4 has a leading blank and column 5 goes on after 单价.
    grid->setFormatString(QStringLiteral("单价|数量|金额|平均单价| 单价|单价合计"));
    // A visible old format is set first, since a negative number of decimals clears the format,
    // and a cleared column would otherwise look like an untouched one.
    for (int c = 0; c < grid->Cols(); ++c)
        grid->setColFormat(c, QStringLiteral("old"));

    FormatGridNumberColumn(*grid, GetParam().decimals);

    const QString format = QString::fromUtf8(GetParam().format);
    EXPECT_EQ(grid->ColFormat(0), format);
    EXPECT_EQ(grid->ColFormat(2), format);
    EXPECT_EQ(grid->ColFormat(3), format);
    for (int c : {1, 4, 5})
        EXPECT_EQ(grid->ColFormat(c), QStringLiteral("old")) << c;
}

// No value acts like 2. Each decimal adds one # after the point, so 4 gives "0#.####" and 0 leaves
// the bare point; -1 gives an empty format.
INSTANTIATE_TEST_SUITE_P(Decimals, FormatGridNumberColumnCases,
                         ::testing::Values(NumberColumnCase{std::nullopt, "0#.##"}, NumberColumnCase{2, "0#.##"},
                                           NumberColumnCase{4, "0#.####"}, NumberColumnCase{0, "0#."},
                                           NumberColumnCase{-1, ""}));

TEST(StyledGridTest, AGridWithoutMoneyCaptionsIsLeftAsItWas)
{
    FlexGrid grid;
    grid.setFormatString(QStringLiteral("编号|名称|数量"));
    grid.setColWidth(2, 900);
    FormatGridNumberColumn(grid, 2);
    for (int c = 0; c < grid.Cols(); ++c)
        EXPECT_EQ(grid.ColFormat(c), QString());
    EXPECT_EQ(grid.ColWidth(2), 900);
}

TEST(StyledGridTest, GridLivesInItsPlaceholderAndFollowsIt)
{
    QWidget window;
    window.resize(800, 600);
    auto* placeholder = new QFrame(&window);
    placeholder->setGeometry(24, 40, 552, 224);
    // Qt holds back the resize events of hidden widgets, so the window must be visible for the
    // grid to follow at once in the checks below.
    window.show();

    FlexGrid* inside = CreateStyledGrid(placeholder, placeholder);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->parentWidget(), placeholder);
    EXPECT_EQ(inside->geometry(), QRect(0, 0, 552, 224));
    EXPECT_EQ(inside->Rows(), 1);
    EXPECT_EQ(inside->Cols(), 0);
    placeholder->resize(600, 300);
    EXPECT_EQ(inside->geometry(), QRect(0, 0, 600, 300));

    // The same placeholder again: the same grid, emptied.
    inside->setFormatString(QStringLiteral("编号|名称"));
    inside->AddItem(QStringLiteral("1\t甲"));
    // The third argument is the number of fixed columns. The row and columns added above are gone,
    // and one row without columns remains.
    EXPECT_EQ(CreateStyledGrid(placeholder, placeholder, 1), inside);
    EXPECT_EQ(inside->Rows(), 1);
    EXPECT_EQ(inside->Cols(), 0);
    EXPECT_EQ(inside->FixedCols(), 1);

    // Asked for by its window, the grid still goes into the placeholder and
    // follows it wherever layouts move it later.
    auto* other = new QFrame(&window);
    other->setGeometry(221, 114, 592, 302);
    // A child added to a window that is already visible stays hidden until it is shown itself.
    other->show();
    FlexGrid* forWindow = CreateStyledGrid(&window, other);
    ASSERT_NE(forWindow, nullptr);
    EXPECT_EQ(forWindow->parentWidget(), other);
    EXPECT_EQ(forWindow->geometry(), QRect(0, 0, 592, 302));
    other->setGeometry(8, 300, 400, 200);
    EXPECT_EQ(forWindow->geometry(), QRect(0, 0, 400, 200));

    // Gives no grid without an owner, even though the placeholder is valid.
    EXPECT_EQ(CreateStyledGrid(nullptr, other), nullptr);
    QWidget stranger;
    // The owner must be the placeholder itself or a window that contains it.
    EXPECT_EQ(CreateStyledGrid(&stranger, other), nullptr) << "a placeholder of another window";
}

TEST(StyledGridTest, EditableGridLetsCellsBeEditedAndStretchesItsLastColumn)
{
    // This placeholder has no parent, so an enclosing window is not required here.
    QFrame placeholder;
    placeholder.resize(300, 200);
    FlexGrid* grid = CreateEditableGrid(&placeholder);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Editable(), FlexGrid::EditKeyboardMouse);
    EXPECT_TRUE(grid->ExtendLastCol());
    EXPECT_EQ(grid->FixedCols(), 0);
    EXPECT_EQ(grid->BackColorAlternate(), 16644855u);
    EXPECT_EQ(grid->BackColorFixed(), 16313827u);
    EXPECT_EQ(grid->SelectionMode(), FlexGrid::SelectionByRow);
}
