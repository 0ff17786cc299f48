/*
 * Checks how the shell and the asset main window work together when the shell knows that window by
 * name alone, and how the two relogin commands differ in what they log. The first two tests fill
 * the window registry themselves, switch the global mode to 2 just for the opening call, then look
 * the window up by name and force it closed. The relogin test runs on a database instead, finding
 * commands by their place in the menu tables.
 */
#include "shell/ShellWindows.h"

#include <gtest/gtest.h>

#include "assets/AssetMainCommands.h"
#include "assets/AssetMainWindow.h"
#include "core/Globals.h"
#include "core/ProgramEnd.h"
#include "core/WindowRegistry.h"
#include "platform/db/Recordset.h"
#include "platform/testing/ScriptedMessageBoxes.h"
#include "platform/testing/TempProgramFolder.h"
#include "platform/ui/WindowLoader.h"
#include "shell/BackupRestoreWindow.h"
#include "shell/NavigationCommands.h"
#include "testsupport/ProgramTest.h"

// The shell opens the asset main window by its registered name alone.
TEST(AssetMainWindowStart, LoginInAssetModeOpensIt)
{
    TempProgramFolder folder;
    RegisterShellWindows();
    RegisterAssetMainWindow();
    // An empty opener, so opening StartDeskTimer by name does nothing here.
    RegisterWindow(QStringLiteral("StartDeskTimer"), [] {});
    const int mode = gMainMode;
    gMainMode = 2;
    EXPECT_TRUE(OpenMainWindowOfMode());
    // Put back before the first ASSERT, which could leave the test early and pass mode 2 on to
    // later tests.
    gMainMode = mode;
    Window* window = WindowLoader::findOpen(QStringLiteral("AssetMainWindow"));
    ASSERT_TRUE(window);
    window->forceClose();
    // Closing must also clear the global grid pointer, or it would outlive the window's grid.
    EXPECT_FALSE(gAssetListGrid);
}

// A restore closes every window but the main windows, which the shell knows
// by name only; the asset one stays open and is not asked to end the program.
TEST(AssetMainWindowStart, RestoreLeavesItOpen)
{
    TempProgramFolder folder;
    ScriptedMessageBoxes boxes;
    RegisterShellWindows();
    RegisterAssetMainWindow();
    RegisterWindow(QStringLiteral("StartDeskTimer"), [] {});
    const int mode = gMainMode;
    gMainMode = 2;
    ASSERT_TRUE(OpenMainWindowOfMode());
    gMainMode = mode;
    // An ordinary window shows that the call really closes something; without it, closing nothing
    // would pass too.
    Window other;
    other.show();

    EXPECT_TRUE(CloseOtherWindows(nullptr));
    EXPECT_FALSE(other.isVisible());
    Window* window = WindowLoader::findOpen(QStringLiteral("AssetMainWindow"));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(boxes.shown().empty());
    window->forceClose();
}

namespace {

class MainWindowRelogin : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A skip or ASSERT in the base SetUp returns from that function only, so it is tested
        // again before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(gConnection.execute(QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 权限) VALUES (?, ?, ?)"),
                                        {QStringLiteral("1000002"), QStringLiteral("张三"), QStringLiteral("27$8")}));
        gCurrentUser.用户 = {QStringLiteral("1000002"), QStringLiteral("张三")};
    }

    static void run(const std::vector<NavigationCommand>& table, const QString& place)
    {
        const NavigationCommand* command = FindNavigationCommand(table, place);
        // A failed ASSERT leaves just this helper; the caller then sees a restart too few.
        ASSERT_NE(command, nullptr) << place.toStdString();
        RunNavigationCommand(*command);
    }
};

} // namespace

TEST_P(MainWindowRelogin, ReloginLogsInTheWarehouseWindowOnly)
{
    int restarts = 0;
    // Counting replaces the real relogin, so both commands can run in one test.
    SetReloginAction([&restarts] { ++restarts; });
    run(WarehouseMenuCommands(), QStringLiteral("系统管理 > 重新登录"));
    run(AssetMenuCommands(), QStringLiteral("系统管理 > 重新登录"));
    EXPECT_EQ(restarts, 2);
    Recordset rs(&gConnection);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT 操作事件 FROM 系统日志")));
    // Two restarts but a single row: one of the commands restarts without logging.
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text(0), QStringLiteral("退出重登"));
}

SK_INSTANTIATE_BACKENDS(MainWindowRelogin);
