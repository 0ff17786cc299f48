/*
 * Finds navigation commands by their place text in the menu and tile tables, runs them, and checks
 * which windows open, which boxes appear and which log rows are written. The fixture registers
 * recorders instead of real windows, so opened lists the window names in the order they were
 * requested. Rights are read from the employee row of the user in gCurrentUser, which lets a test
 * change them with a single UPDATE. The same window can be reached from several places, and
 * whether a right is needed depends on the place.
 */
#include "shell/NavigationCommands.h"

#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/RightCheck.h"
#include "core/WindowRegistry.h"
#include "platform/db/Recordset.h"
#include "testsupport/ProgramTest.h"

namespace {

class Navigation : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Rights are numbers joined by "$": "27$8" grants 27 and 8, so commands asking for 37, 38
        // or 39 are refused.
        ASSERT_TRUE(gConnection.execute(QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 权限) VALUES (?, ?, ?)"),
                                        {QStringLiteral("1000002"), QStringLiteral("张三"), QStringLiteral("27$8")}));
        gCurrentUser.用户 = {QStringLiteral("1000002"), QStringLiteral("张三")};
        for (const char* window : {"GoodsManagerWindow", "BasicDataWindow", "DocumentQueryDialog",
                                   "EmployeeManagerWindow", "StockStatusWaitWindow", "StockStatusWindow"}) {
            const QString name = QString::fromUtf8(window);
            // name is copied because the loop variable is gone when the window is opened. The
            // callback also writes to this fixture, so it must not run after the fixture ends.
            RegisterWindow(name, [this, name] { opened << name; });
        }
    }

    void run(const std::vector<NavigationCommand>& table, const QString& place)
    {
        const NavigationCommand* command = FindNavigationCommand(table, place);
        // An unknown place stops here before the null pointer is used, but the assertion leaves
        // only this helper and the test goes on.
        ASSERT_NE(command, nullptr) << place.toStdString();
        RunNavigationCommand(*command);
    }

    QStringList opened;
};

} // namespace

TEST_P(Navigation, GrantedRightOpensTheWindow)
{
    run(WarehouseMenuCommands(), QStringLiteral("基础数据 > 物品信息"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("GoodsManagerWindow")});
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_P(Navigation, RefusedRightShowsTheRefusalAndLeavesGlobalsAlone)
{
    // A marker value: if the command set its parameter before checking the right, the 7 would be
    // overwritten.
    gDocumentQueryTarget = 7;
    run(WarehouseMenuCommands(), QStringLiteral("仓库管理 > 单据查询"));  // right 37
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(gDocumentQueryTarget, 7);
    ASSERT_EQ(boxes.texts(), QStringList{kRightRefusedText});
    EXPECT_EQ(boxes.shown()[0].flags, 64);
}

TEST_P(Navigation, EachPlaceKeepsItsOwnRight)
{
    // The same windows without a right from the tiles and the report centre.
    run(WarehouseTileCommands(), QStringLiteral("基础资料 > 员工信息"));
    run(WarehouseMenuCommands(), QStringLiteral("基础数据 > 部门员工"));  // right 39, refused
    run(WarehouseMenuCommands(), QStringLiteral("报表中心 > 单据查询"));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("EmployeeManagerWindow"), QStringLiteral("DocumentQueryDialog")}));
    EXPECT_EQ(gDocumentQueryTarget, 1);
    EXPECT_EQ(boxes.texts(), QStringList{kRightRefusedText});
}

TEST_P(Navigation, OpenerParameterIsSetBeforeTheWindowOpens)
{
    int seen = -1;
    // Registering the name again replaces the fixture's recorder. The new one reads the global at
    // the moment of opening, so 10 shows it was set beforehand.
    RegisterWindow(QStringLiteral("BasicDataWindow"), [&seen] { seen = gBasicDataKind; });
    run(WarehouseTileCommands(), QStringLiteral("基础资料 > 学历信息"));
    EXPECT_EQ(seen, 10);
}

TEST_P(Navigation, StockStatusTileShowsTheWaitWindowFirstButTheMenuDoesNot)
{
    ASSERT_TRUE(gConnection.execute(QStringLiteral("UPDATE 员工信息 SET 权限 = '34'")));
    run(WarehouseTileCommands(), QStringLiteral("库存管理 > 库存状况"));
    run(WarehouseMenuCommands(), QStringLiteral("仓库管理 > 查看库存"));
    // The tile adds two entries, the wait window and then the status window; the menu adds only
    // the status window.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("StockStatusWaitWindow"), QStringLiteral("StockStatusWindow"),
                                   QStringLiteral("StockStatusWindow")}));
}

TEST_P(Navigation, WindowNotBuiltYetDoesNothingVisible)
{
    EXPECT_FALSE(OpenWindow(QStringLiteral("没有这个窗口")));
    run(WarehouseTileCommands(), QStringLiteral("报表统计 > 单据汇总"));  // right 38: refused first
    EXPECT_EQ(boxes.texts(), QStringList{kRightRefusedText});
}

TEST_P(Navigation, ReportModuleLogsThenReportsTheMissingFile)
{
    run(WarehouseMenuCommands(), QStringLiteral("出库报表 > 销售明细表"));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("加载程序模块失败：")));
    Recordset rs(&gConnection);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT 操作事件 FROM 系统日志")));
    // The module fails to load, yet the log row exists, so it is written before the load is
    // attempted.
    EXPECT_EQ(rs.text(0), QStringLiteral("查看销售明细"));
}

TEST_P(Navigation, InitialisationRefusedWritesNoLogRow)
{
    run(WarehouseTileCommands(), QStringLiteral("系统管理 > 数据初始化"));
    EXPECT_EQ(boxes.texts(), QStringList{kRightRefusedText});
    Recordset rs(&gConnection);
    // COUNT(*) gives a row even for an empty table, so field(0) can be read.
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT COUNT(*) FROM 系统日志")));
    EXPECT_EQ(rs.field(0).toInt(), 0);
}

SK_INSTANTIATE_BACKENDS(Navigation);
