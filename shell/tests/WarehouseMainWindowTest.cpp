/*
 * Runs the warehouse main window against a database, with its surroundings replaced by recorders.
 * Each test starts from a warehouse keeper who holds a single right and is set straight into the
 * globals rather than through a login. The windows that tiles open and the program's end are
 * caught in members, and message boxes take prepared answers. A test acts on the window, then
 * compares those records, the log table or the widgets. Answers must be set before the action that
 * asks.
 */
#include "shell/WarehouseMainWindow.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/ProgramEnd.h"
#include "core/RightCheck.h"
#include "core/WindowRegistry.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/WindowLoader.h"
#include "testsupport/ProgramTest.h"

namespace {

class WarehouseMainWindowTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns to here, so it has to be checked
        // before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(gConnection.execute(QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 职位, 权限) VALUES (?, ?, ?, ?)"),
                                        {QStringLiteral("1000002"), QStringLiteral("张三"), QStringLiteral("仓库管理员"),
                                         QStringLiteral("52")}));
        gCurrentUser.用户 = {QStringLiteral("1000002"), QStringLiteral("张三")};
        gCurrentUser.职位 = QStringLiteral("仓库管理员");
        SetProgramEndAction([this](int code) { endedWith = code; });
        // The registered names only append to opened, so a test sees which window was asked for
        // without building it.
        for (const char* name : {"PurchaseReceiptWindow", "SalesReturnWindow", "StartDeskTimer"})
            RegisterWindow(QString::fromUtf8(name), [this, name] { opened << QString::fromUtf8(name); });
        OpenWarehouseMainWindow();
        window = static_cast<WarehouseMainWindow*>(WindowLoader::findOpen(QStringLiteral("WarehouseMainWindow")));
        ASSERT_TRUE(window);
    }

    int logRows(const QString& event)
    {
        Recordset rs(&gConnection);
        EXPECT_TRUE(rs.open(QStringLiteral("SELECT COUNT(*) FROM 系统日志 WHERE 操作事件 = ?"), {event}));
        return rs.field(0).toInt();
    }

    QPointer<WarehouseMainWindow> window;
    QStringList opened;
    // -1 means that the end action has not run; a confirmed exit reports 0.
    int endedWith = -1;
};

} // namespace

TEST_P(WarehouseMainWindowTest, HeaderShowsTheUser)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("仓库管理系统V4.0"));
    EXPECT_EQ(window->Label_操作人员->text(), QStringLiteral("张三"));
    EXPECT_EQ(window->Label_职位->text(), QStringLiteral("仓库管理员"));
}

TEST_P(WarehouseMainWindowTest, TilesCheckTheirRights)
{
    window->tile(1, QStringLiteral("采购入库"))->click();  // right 52: held
    window->tile(1, QStringLiteral("销售退货"))->click();  // right 53: refused
    // One entry in each list: the refused tile opened nothing, and the allowed one raised no box.
    EXPECT_EQ(opened, QStringList{QStringLiteral("PurchaseReceiptWindow")});
    EXPECT_EQ(boxes.texts(), QStringList{kRightRefusedText});
    EXPECT_FALSE(window->tile(3, QStringLiteral("库存报溢"))->isEnabled());
    EXPECT_FALSE(window->tile(3, QStringLiteral("职务信息"))->isVisibleTo(window));
}

TEST_P(WarehouseMainWindowTest, GroupBarChoosesThePage)
{
    EXPECT_EQ(window->选择夹1->currentIndex(), 0);
    // Groups repeat every 55 pixels, 49 of group and 6 of gap: y 130 falls in 110 to 158, index 2,
    // and 295 in 275 to 323, index 5, while 52 is in the first gap.
    const int pitch = 49 + 6;
    window->chooseGroup(50, 2 * pitch + 20);  // third group: 出库管理
    EXPECT_EQ(window->选择夹1->currentIndex(), 2);
    // y 350 lies past the six groups, and a miss must leave the page as it was.
    window->chooseGroup(50, 6 * pitch + 20);  // below the last group
    EXPECT_EQ(window->选择夹1->currentIndex(), 2);
    window->chooseGroup(50, pitch - 3);  // the gap between two groups
    EXPECT_EQ(window->选择夹1->currentIndex(), 2);
    window->chooseGroup(50, 5 * pitch + 20);
    EXPECT_EQ(window->选择夹1->currentIndex(), 5);
}

TEST_P(WarehouseMainWindowTest, MenusCarryTheCommands)
{
    ASSERT_TRUE(window->menu(QStringLiteral("系统管理")));
    ASSERT_TRUE(window->menu(QStringLiteral("入库报表")));
    QStringList items;
    for (QAction* a : window->menu(QStringLiteral("系统维护"))->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{"数据备份", "数据恢复", "压缩数据库", "数据初始化"}));
}

TEST_P(WarehouseMainWindowTest, ExitAsksAndLogsOnlyOnYes)
{
    boxes.answer(MessageBoxService::No);
    window->close();
    // The QPointer would be null had the refused close destroyed the window.
    EXPECT_TRUE(window && !window->isClosing());
    EXPECT_EQ(logRows(QStringLiteral("退出仓库管理系统")), 0);
    EXPECT_EQ(endedWith, -1);

    boxes.answer(MessageBoxService::Yes);
    window->close();
    EXPECT_EQ(logRows(QStringLiteral("退出仓库管理系统")), 1);
    EXPECT_EQ(endedWith, 0);
    EXPECT_EQ(boxes.texts().at(0), QStringLiteral("即将退出仓库管理系统,是否允许该操作继续执行?"));
    EXPECT_EQ(boxes.shown().at(0).flags, 36);
}

TEST_P(WarehouseMainWindowTest, LayoutFollowsTheSize)
{
    window->resize(1200, 800);
    // Called directly so that the check doesn't depend on when a resize event arrives.
    window->layoutWindow();
    EXPECT_EQ(window->图形按钮3->x() + window->图形按钮3->width(), 1200 - 13);
    EXPECT_EQ(window->画板1->x() + window->画板1->width(), 1200 - 8);
    EXPECT_EQ(window->分组栏目->height(), 800 - 154);
    EXPECT_EQ(window->画板1->height(), window->分组栏目->height());
    EXPECT_LT(window->Label_操作人员2->x(), window->Label_操作人员->x());
}

TEST_P(WarehouseMainWindowTest, RendersOffscreen)
{
    const QImage image = window->grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), window->width());
}

SK_INSTANTIATE_BACKENDS(WarehouseMainWindowTest);
