/*
 * Drives the grid colour, visible column and fixed column settings through OpenWindow, the way the
 * program reaches them, and checks each result on a live grid, in the global settings and in
 * config.dat. The fixture points gAssetListGrid at its own grid and registers the commands, so a
 * test only has to script the user. Window scripts and dialog answers must be set up before the
 * step that uses them, because a modal script runs inside OpenWindow. Settings go to a temporary
 * program folder, so tests share no file.
 */
#include "shell/GridOptionCommands.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "core/Globals.h"
#include "core/GridOptions.h"
#include "core/SettingsFile.h"
#include "core/WindowRegistry.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/testing/ScriptedDialogs.h"
#include "platform/testing/ScriptedMessageBoxes.h"
#include "platform/testing/ScriptedWindows.h"
#include "platform/testing/TempProgramFolder.h"
#include "platform/ui/WindowLoader.h"
#include "shell/GridColorWindow.h"
#include "shell/LoginSession.h"
#include "shell/VisibleColumnsWindow.h"
#include "testsupport/ProgramTest.h"

namespace {

// Preset that survives only when nothing was read. It tells a key that was never written from one
// saved as empty text, which the visible columns cases need.
const QString kNone = QStringLiteral("<none>");

QString configValue(const QString& path, const QString& key)
{
    QString value = kNone;
    ReadConfigValue(ConfigFilePath(), path, key, value);
    return value;
}

// An asset list as the register leaves it: one fixed column, "状态" last.
void fillAssetColumns(FlexGrid& grid)
{
    // The leading bar gives column 0 an empty heading, so 资产编号 is column 1 and 状态 column 4; the
    // column numbers in the tests rely on this. The tab that starts the added row skips column 0
    // in the same way.
    grid.setFormatString(QStringLiteral("|资产编号|资产名称|型号|状态"));
    grid.setFixedCols(1);
    grid.AddItem(QStringLiteral("\tZC0001\t打印机\tHP-1020\t正常"));
}

std::set<int> hiddenColumns(const FlexGrid& grid)
{
    std::set<int> hidden;
    for (int col = 0; col < grid.Cols(); ++col)
        if (grid.ColHidden(col))
            hidden.insert(col);
    return hidden;
}

class GridOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fillAssetColumns(grid);
        gAssetListGrid = &grid;
        RegisterGridOptions();
    }
    void TearDown() override
    {
        // The grid is a member of the fixture, so the global pointer must not outlive the test.
        // The colours and the fixed column text are reset as well:
        // DefaultThenCloseLeavesConfigUnchanged expects a back colour of 0 that no earlier test
        // has set.
        gAssetListGrid = nullptr;
        gGridColors = {};
        gFixedColumnsSetting.clear();
    }

    // Declared first, so the folder exists before the other members are built and is destroyed
    // after them.
    TempProgramFolder folder;
    FlexGrid grid;
    ScriptedWindows windows;
    ScriptedMessageBoxes boxes;
    ScriptedColorDialogs colors;
    ScriptedInputBoxes inputs;
};

} // namespace

TEST_F(GridOptionsTest, ColoursAreSavedAppliedAndReadBack)
{
    windows.onModal(QStringLiteral("GridColorWindow"), [this](Window& window) {
        auto& w = static_cast<GridColorWindow&>(window);
        EXPECT_EQ(w.Color_Font->color(), 255u);
        EXPECT_EQ(w.Color_Select->color(), 11337727u);
        // Each answer is queued just before the click that opens the colour dialog.
        colors.answer(0x00FF00);
        w.Color_Select->click();
        colors.cancel();
        w.Color_BG->click();  // cancelled: keeps its colour
        colors.answer(0x123456);
        w.Color_Alternate->click();
        w.按钮2->click();
        EXPECT_FALSE(w.isClosing());  // stays open after saving
        w.按钮1->click();
    });
    ASSERT_TRUE(OpenWindow(QStringLiteral("GridColorWindow")));

    const QString path = QStringLiteral("Config/Color");
    // Saving writes the untouched colours too: the font colour was never picked and the background
    // pick was cancelled, yet both are stored with their standard values. Colours are stored as
    // decimal text, so 0x00FF00 becomes "65280".
    EXPECT_EQ(configValue(path, QStringLiteral("FontColor")), QStringLiteral("255"));
    EXPECT_EQ(configValue(path, QStringLiteral("BackColor")), QStringLiteral("16709118"));
    EXPECT_EQ(configValue(path, QStringLiteral("BackColorAlternate")), QString::number(0x123456));
    EXPECT_EQ(configValue(path, QStringLiteral("BackColorSel")), QString::number(0x00FF00));
    EXPECT_EQ(gGridColors.backColorSel, 0x00FF00u);
    EXPECT_EQ(gGridColors.fontColor, 255u);
    EXPECT_EQ(grid.BackColorSel(), 0x00FF00u);
    EXPECT_EQ(grid.BackColorAlternate(), 0x123456u);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown().at(0).text, QStringLiteral("待审配色方案在应用程序重启后生效．"));
    EXPECT_EQ(boxes.shown().at(0).flags, 64);

    // This script has to take over from the first one, which would fail here because it expects
    // the standard selection colour. It reads the saved values back through a new window.
    windows.onModal(QStringLiteral("GridColorWindow"), [](Window& window) {
        auto& w = static_cast<GridColorWindow&>(window);
        EXPECT_EQ(w.Color_Select->color(), 0x00FF00u);
        EXPECT_EQ(w.Color_Alternate->color(), 0x123456u);
    });
    OpenWindow(QStringLiteral("GridColorWindow"));
    // The checks inside a script count only if it ran; two loads show that both windows really
    // opened.
    EXPECT_EQ(windows.modalLoads().size(), 2);
}

TEST_F(GridOptionsTest, UnwritableSettingsFileIsReportedNotPraised)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("config.dat")));  // a folder where the file should be
    windows.onModal(QStringLiteral("GridColorWindow"), [](Window& window) {
        static_cast<GridColorWindow&>(window).按钮2->click();
    });
    ASSERT_TRUE(OpenWindow(QStringLiteral("GridColorWindow")));
    ASSERT_EQ(boxes.shown().size(), 1u);
    // Only the start is compared, as the reason for the failure follows it.
    EXPECT_TRUE(boxes.shown().at(0).text.startsWith(QStringLiteral("保存配色方案失败：")));
    EXPECT_EQ(boxes.shown().at(0).flags, 48);
}

// The visible columns (with 保存设置) and the fixed columns still apply when
// config.dat cannot be written, and the user hears that they were not saved.
TEST_F(GridOptionsTest, SettingsThatCannotBeSavedSaySo)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("config.dat")));  // a folder where the file should be
    struct Case {
        const char* name;
        std::function<void()> act;
        const char* setting;
        std::function<bool()> applied;
    };
    // Both cases use the same grid without a reset. They don't disturb each other, since one hides
    // a column and the other freezes columns.
    const Case cases[] = {
        {"visible columns",
         [this] {
             windows.onModal(QStringLiteral("VisibleColumnsWindow"), [](Window& window) {
                 auto& w = static_cast<VisibleColumnsWindow&>(window);
                 // List row n stands for grid column n, so clearing row 2 hides column 2, 资产名称.
                 w.列表->setTextMatrix(2, 0, QStringLiteral("0"));
                 w.Chk_保存设置->setChecked(true);
                 w.按钮1->click();
             });
             OpenWindow(QStringLiteral("VisibleColumnsWindow"));
         },
         "可视列设置", [this] { return grid.ColHidden(2); }},
        {"fixed columns",
         [this] {
             inputs.answer(QStringLiteral("2"));
             OpenWindow(QStringLiteral("FixedColumnsCommand"));
         },
         "不滚动列设置", [this] { return grid.FrozenCols() == 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes from the earlier case stay in the list, so each case counts from where the last
        // one ended.
        const size_t before = boxes.shown().size();
        c.act();
        ASSERT_EQ(boxes.shown().size(), before + 1) << boxes.texts().join(u'|').toStdString();
        const QString text = boxes.shown().back().text;
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.setting) + QStringLiteral("未能保存：") + QDir::toNativeSeparators(ConfigFilePath())))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("该位置是一个文件夹"))) << text.toStdString();
        EXPECT_EQ(boxes.shown().back().flags, 48);
        EXPECT_TRUE(c.applied());
    }
}

TEST_F(GridOptionsTest, DefaultThenCloseLeavesConfigUnchanged)
{
    ASSERT_TRUE(WriteConfigValue(ConfigFilePath(), QStringLiteral("Config/Color"), QStringLiteral("BackColor"),
                                 QStringLiteral("123")));
    QFile file(ConfigFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole file is compared byte for byte, so a change to any key would show, not just one to
    // BackColor.
    const QByteArray before = file.readAll();
    file.close();

    windows.onModal(QStringLiteral("GridColorWindow"), [](Window& window) {
        auto& w = static_cast<GridColorWindow&>(window);
        EXPECT_EQ(w.Color_BG->color(), 123u);
        // Puts the standard colours into the window only; neither the file nor gGridColors changes
        // until 按钮2 saves.
        w.按钮3->click();
        EXPECT_EQ(w.Color_BG->color(), 16709118u);
        EXPECT_EQ(w.Color_Alternate->color(), 16772829u);
        w.按钮1->click();
    });
    OpenWindow(QStringLiteral("GridColorWindow"));

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(gGridColors.backColor, 0u);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(GridOptionsTest, VisibleColumnsListsTheColumnsButStatus)
{
    grid.setColHidden(3, true);
    windows.onModal(QStringLiteral("VisibleColumnsWindow"), [](Window& window) {
        FlexGrid* list = static_cast<VisibleColumnsWindow&>(window).列表;
        // A failed ASSERT in a script leaves only the lambda; the test body carries on after
        // OpenWindow.
        ASSERT_TRUE(list);
        EXPECT_EQ(list->TextMatrix(0, 1), QStringLiteral("列名"));
        // One heading row plus three columns: of the grid's five, the fixed column 0 and 状态 are
        // left out.
        ASSERT_EQ(list->Rows(), 4);
        EXPECT_EQ(list->rowTexts(1), (QStringList{"-1", "资产编号"}));
        EXPECT_EQ(list->rowTexts(2), (QStringList{"-1", "资产名称"}));
        EXPECT_EQ(list->rowTexts(3), (QStringList{"0", "型号"}));
    });
    OpenWindow(QStringLiteral("VisibleColumnsWindow"));
    EXPECT_EQ(windows.modalLoads(), QStringList{"VisibleColumnsWindow"});
}

TEST_F(GridOptionsTest, VisibleColumnsChoiceIsAppliedSavedAndReloaded)
{
    struct Case {
        const char* name;
        QStringList ticks;  // rows 1..3: 资产编号, 资产名称, 型号
        bool save;
        std::set<int> hiddenNow;
        QString saved;
        // Differs from hiddenNow by column 4: the window leaves 状态 as it is, while
        // ApplyVisibleColumnsSetting hides it in every case here. With ticks -1, 0, -1 the window
        // hides column 2 and saves the two other names; a fresh list then hides 2 and 4.
        std::set<int> hiddenAfterRefresh;  // a fresh list that reads config.dat
    };
    const std::vector<Case> cases = {
        {"some columns", {"-1", "0", "-1"}, true, {2}, QStringLiteral("[$资产编号][$型号]"), {2, 4}},
        // Unticking every column hides them now; the empty text saved shows them all after the next refresh.
        {"no column", {"0", "0", "0"}, true, {1, 2, 3}, QString(), {4}},
        {"not saved", {"0", "-1", "-1"}, false, {1}, kNone, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new program folder for each case, so "not saved" finds no key left by the cases before
        // it.
        TempProgramFolder caseFolder;
        // The fixture's grid is shared by the cases, so columns hidden by the previous one are
        // shown again first.
        for (int col = 0; col < grid.Cols(); ++col)
            grid.setColHidden(col, false);
        windows.onModal(QStringLiteral("VisibleColumnsWindow"), [&c](Window& window) {
            auto& w = static_cast<VisibleColumnsWindow&>(window);
            for (int row = 1; row <= 3; ++row)
                w.列表->setTextMatrix(row, 0, c.ticks.at(row - 1));
            w.Chk_保存设置->setChecked(c.save);
            w.按钮1->click();
        });
        OpenWindow(QStringLiteral("VisibleColumnsWindow"));
        EXPECT_EQ(hiddenColumns(grid), c.hiddenNow);
        EXPECT_EQ(configValue(QStringLiteral("Config/Visible"), QStringLiteral("Col")), c.saved);

        // A separate grid that the window never touched, so what it hides can come only from
        // ApplyVisibleColumnsSetting.
        FlexGrid refreshed;
        fillAssetColumns(refreshed);
        ApplyVisibleColumnsSetting(refreshed);
        EXPECT_EQ(hiddenColumns(refreshed), c.hiddenAfterRefresh);
    }
}

TEST_F(GridOptionsTest, FixedColumnsAreAskedKeptAndApplied)
{
    inputs.answer(QStringLiteral("2"));
    ASSERT_TRUE(OpenWindow(QStringLiteral("FixedColumnsCommand")));
    ASSERT_EQ(inputs.asked().size(), 1u);
    EXPECT_EQ(inputs.asked().at(0).prompt, QStringLiteral("指定前面列数不随滚动条滚动,设置为0则解除固定列状态"));
    EXPECT_EQ(inputs.asked().at(0).title, QStringLiteral("设置不滚动列"));
    EXPECT_TRUE(inputs.asked().at(0).integer);
    EXPECT_EQ(gFixedColumnsSetting, QStringLiteral("2"));
    EXPECT_EQ(configValue(QStringLiteral("Config"), QStringLiteral("FixedCols")), QStringLiteral("2"));
    EXPECT_EQ(grid.FrozenCols(), 2);

    inputs.cancel();
    OpenWindow(QStringLiteral("FixedColumnsCommand"));
    // The current setting is offered as the starting value, and cancelling leaves the setting and
    // the grid alone.
    EXPECT_EQ(inputs.asked().at(1).initial, QStringLiteral("2"));
    EXPECT_EQ(gFixedColumnsSetting, QStringLiteral("2"));
    EXPECT_EQ(grid.FrozenCols(), 2);

    inputs.answer(QStringLiteral("0"));
    OpenWindow(QStringLiteral("FixedColumnsCommand"));
    // Zero is stored as a value of its own; the key is not removed.
    EXPECT_EQ(configValue(QStringLiteral("Config"), QStringLiteral("FixedCols")), QStringLiteral("0"));
    EXPECT_EQ(grid.FrozenCols(), 0);
}

// A value that is no colour keeps the standard one, at log-in and in the
// window alike; black (0) and white are colours.
TEST_F(GridOptionsTest, UnreadableColoursKeepTheStandardOnes)
{
    struct Case {
        const char* text;
        quint32 expected;
    };
    // The limit lies between 16777215 (0xFFFFFF), the largest colour accepted, and 16777216, one
    // above it. Spaces around a number are ignored, but trailing letters reject the whole text.
    const Case cases[] = {
        {"abc", kDefaultGridColors.backColor}, {"-1", kDefaultGridColors.backColor},
        {"99999999999", kDefaultGridColors.backColor}, {"16777216", kDefaultGridColors.backColor},
        {"", kDefaultGridColors.backColor}, {"12abc", kDefaultGridColors.backColor},
        {"0", 0}, {"16777215", 0xFFFFFF}, {" 123 ", 123},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteConfigValue(ConfigFilePath(), QStringLiteral("Config/Color"), QStringLiteral("BackColor"),
                                     QString::fromLatin1(c.text)));
        LoadGridColors();
        EXPECT_EQ(gGridColors.backColor, c.expected) << c.text;
        // A bad back colour must not affect its neighbours: the font colour, absent from the file,
        // still gets its standard value.
        EXPECT_EQ(gGridColors.fontColor, kDefaultGridColors.fontColor) << c.text;
        windows.onModal(QStringLiteral("GridColorWindow"), [&c](Window& window) {
            EXPECT_EQ(static_cast<GridColorWindow&>(window).Color_BG->color(), c.expected) << c.text;
        });
        ASSERT_TRUE(OpenWindow(QStringLiteral("GridColorWindow")));
    }
}
