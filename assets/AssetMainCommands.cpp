/*
 * Supplies the command lists behind the asset main window's menu and toolbars, and the two openers
 * that start from the current row of the asset list. A command joins a caption or menu path, a
 * right number that may be empty, and an action, which mostly opens a window or a registered
 * command by name. Some actions carry a value for a global that the opened dialog reads. Repair
 * and deletion first copy the current asset into globals and then open their window, so that order
 * must be kept. The lists are built on first use and returned by reference afterwards.
 */
#include "assets/AssetMainCommands.h"

#include "access/ChangePasswordWindow.h"
#include "access/DocTypeFlowWindow.h"
#include "access/EmployeeManagerWindow.h"
#include "access/FlowDesignerWindow.h"
#include "core/DesktopTools.h"
#include "core/Globals.h"
#include "core/ProgramEnd.h"
#include "core/RightCheck.h"
#include "core/SharedWindowNames.h"
#include "core/WindowRegistry.h"
#include "masterdata/BasicDataWindow.h"
#include "masterdata/GoodsManagerWindow.h"
#include "masterdata/PartnerManagerWindow.h"
#include "platform/grid/FlexGrid.h"

QString gRepairAssetNo;
SelectedAsset gDeletionAsset;
// A row position, not a key: it fits the list only as it stood when the delete window was opened.
int gDeleteAssetRow = 0;

namespace {

using Commands = std::vector<NavigationCommand>;

// The name need not be a window's: CopyAsset and OpenAssetEditor, for example, are registered for
// plain functions.
NavigationAction open(const QString& window)
{
    return OpenWindowAction(window);
}

// Used by the toolbar's 查看库存; the menu's entry of that caption opens StockStatusWindow alone.
NavigationAction stockStatusPair()
{
    return OpenWindowsAction({QStringLiteral("StockStatusWaitWindow"), QStringLiteral("StockStatusWindow")});
}

NavigationAction documentQuery()
{
    return OpenWithAction(gDocumentQueryTarget, 1, QStringLiteral("DocumentQueryDialog"));
}

// The kind is a position in the log table counted from 1. Kind 4 makes the dialog start with combo
// index 3, 清理日志.
NavigationAction assetLog(int kind)
{
    return OpenWithAction(gAssetLogQueryKind, kind, QStringLiteral("AssetLogQueryWindow"));
}

// The approval steps of one document type, from a menu that is never shown.
const FlowTypeItem kAssetFlowTypes[] = {
    {"入库单", 1}, {"出库单", 2}, {"装拆单", 3}, {"申领单", 4}, {"调拨单", 5},
};

} // namespace

// An empty number is the sign for "no asset", and callers test it before they go on. The grid
// pointer is tested first because the other two conditions read through it, and row 0 is the
// heading.
SelectedAsset GetCurrentAssetRow()
{
    // Group rows of the list's grouped view are no assets.
    if (!gAssetListGrid || gAssetListGrid->Row() < 1 || gAssetListGrid->IsSubtotal(gAssetListGrid->Row()))
        return {};
    const int row = gAssetListGrid->Row();
    return {gAssetListGrid->TextMatrix(row, 1), gAssetListGrid->TextMatrix(row, 2)};
}

// The right is checked here because the menu's 资产维修 and the toolbar's 维修 carry none of their own.
// Without the right, or without a current asset, gRepairAssetNo keeps its former value.
void OpenAssetRepair()
{
    if (!RequireRight(QStringLiteral("18")))
        return;
    const SelectedAsset asset = GetCurrentAssetRow();
    if (asset.资产编号.isEmpty())
        return;
    // Set before the window is opened, since it is the window's parameter.
    gRepairAssetNo = asset.资产编号;
    OpenWindow(QStringLiteral("AssetRepairWindow"));
}

// Does not check the right itself; the toolbar's 删除 command carries "15". With no current asset
// gDeletionAsset ends up empty and no window opens.
void OpenAssetDeletion()
{
    gDeletionAsset = GetCurrentAssetRow();
    if (gDeletionAsset.资产编号.isEmpty())
        return;
    // A number was found, so the list grid exists and its row is a data row.
    gDeleteAssetRow = gAssetListGrid->Row();
    OpenWindow(QStringLiteral("AssetDeleteWindow"));
}

// The lambda runs once, on the first call, so the returned reference stays valid to the end of the
// program. Each path is the menu's name, a separator and the item's text.
const std::vector<NavigationCommand>& AssetMenuCommands()
{
    static const Commands commands = [] {
        Commands c;
        const QString sys = QStringLiteral("系统管理 > ");
        // Relogin takes an argument, so it needs a lambda; functions without one, such as
        // StartCalculator, are passed directly.
        c.push_back({sys + "重新登录", {}, [] { Relogin(false); }});
        c.push_back({sys + "用户管理", {}, {}});
        c.push_back({sys + "我的工作", {}, open("DeskWindow")});
        c.push_back({sys + "流程管理", {}, open(FlowDesignerWindow::kWindowName)});
        c.push_back({sys + "修改密码", {}, open(ChangePasswordWindow::kWindowName)});
        const QString view = QStringLiteral("视图 > ");
        c.push_back({view + "设置不滚动列", {}, open(kFixedColumnsCommand)});
        c.push_back({view + "设置可视列", {}, open(kVisibleColumnsWindowName)});
        c.push_back({view + "设置列表色彩", {}, open(kGridColorWindowName)});
        const QString basic = QStringLiteral("基础数据 > ");
        // The second field is the number of the right that goes with the command, empty where the
        // command names none.
        c.push_back({basic + "部门员工", "39", open(EmployeeManagerWindow::kWindowName)});
        c.push_back({basic + "基础资料", {}, open(BasicDataWindow::kWindowName)});
        c.push_back({basic + "合作伙伴", {}, open(PartnerManagerWindow::kWindowName)});
        c.push_back({basic + "全局定义", {}, open("CustomFieldListWindow")});
        const QString asset = QStringLiteral("资产管理 > ");
        c.push_back({asset + "增加资产", "11", open("AssetEditWindow")});
        // 增加资产 opens the editor by its window name, while 修改资产 and 复制资产 go through functions that
        // are registered under their own names.
        c.push_back({asset + "修改资产", {}, open("OpenAssetEditor")});
        c.push_back({asset + "复制资产", {}, open("CopyAsset")});
        c.push_back({asset + "拆分资产", {}, {}});
        c.push_back({asset + "删除资产", {}, {}});
        c.push_back({asset + "折旧明细", "25", open("DepreciationWindow")});
        c.push_back({asset + "清理资产", {}, open("OpenAssetDisposal")});
        // The numbers follow the log table and not the order of this menu: 清理 is 4, 删除 5, 维修 3 and
        // 调拨 2. Kinds 1 and 6 have no item here and are chosen in the dialog or the log window's
        // tree.
        c.push_back({asset + "清理日志", {}, assetLog(4)});
        c.push_back({asset + "删除日志", {}, assetLog(5)});
        c.push_back({asset + "维修日志", {}, assetLog(3)});
        c.push_back({asset + "调拨日志", {}, assetLog(2)});
        // No right is given because OpenAssetRepair asks for "18" itself.
        c.push_back({asset + "资产维修", {}, open(kOpenAssetRepair)});
        c.push_back({asset + "资产借出", {}, open("OpenAssetLoan")});
        c.push_back({asset + "资产归还", "23", open("AssetLoanRecordsWindow")});
        c.push_back({asset + "资产调拨", {}, open("OpenAssetTransfer")});
        const QString store = QStringLiteral("仓库管理 > ");
        c.push_back({store + "物品信息", "27", open(GoodsManagerWindow::kWindowName)});
        c.push_back({store + "物品入库", "29", open("OtherReceiptWindow")});
        c.push_back({store + "物品出库", "30", open("OtherIssueWindow")});
        c.push_back({store + "物品申领", "31", open("RequisitionWindow")});
        c.push_back({store + "物品装拆", "32", open("AssemblyWindow")});
        c.push_back({store + "物品调拨", "33", open("TransferWindow")});
        c.push_back({store + "查看库存", "34", open("StockStatusWindow")});
        c.push_back({store + "仓库盘点", "36", open("StocktakingWindow")});
        c.push_back({store + "单据查询", "37", documentQuery()});
        c.push_back({store + "单据汇总", "38", open("DocumentSummaryWindow")});
        const QString data = QStringLiteral("数据管理 > ");
        c.push_back({data + "数据备份", "50", open(kBackupCommand)});
        c.push_back({data + "数据恢复", {}, open(kBackupRestoreWindowName)});
        c.push_back({data + "导出数据", {}, {}});
        c.push_back({data + "导入数据", {}, {}});
        c.push_back({data + "数据初始化", {}, {}});
        const QString reports = QStringLiteral("报表中心 > ");
        c.push_back({reports + "报表模板设计器", {}, open(kReportDesignerWindowName)});
        // Each text serves as both menu item and registered command name. RegisterAssetWindows
        // registers the same six texts, so a change in wording must be made in both places.
        for (const char* card : {"打印选中的资产卡片(大)", "打印选中的资产卡片(小)", "表格导出到Excel文件", "只导选中到Excel文件",
                                 "打印全部资产档案卡(大)", "打印全部资产档案卡(小)"})
            c.push_back({reports + card, {}, open(QString::fromUtf8(card))});
        c.push_back({QStringLiteral("测试菜单 > 分组测试"), {}, open("GroupAssetGridByName")});
        const QString tools = QStringLiteral("辅助工具 > ");
        c.push_back({tools + "计算器", {}, StartCalculator});
        c.push_back({tools + "记事本", {}, StartTextEditor});
        c.push_back({tools + "屏幕锁", {}, CallScreenLock});
        const QString help = QStringLiteral("帮助  > ");
        for (const char* item : {"用户指南", "官方网站", "关于软件"})
            c.push_back({help + item, {}, {}});
        // Appended last, after the visible menus; the types carry the numbers 1 to 5.
        AppendHiddenFlowMenu(c, kAssetFlowTypes, DocTypeFlowWindow::kWindowName);
        return c;
    }();
    return commands;
}

const std::vector<NavigationCommand>& AssetWarehouseToolbarCommands()
{
    // Compared by caption in this order; 物品导购 does nothing.
    static const Commands commands = {
        {QStringLiteral("物品信息"), QStringLiteral("27"), open(GoodsManagerWindow::kWindowName)},
        {QStringLiteral("物品装拆"), QStringLiteral("32"), open("AssemblyWindow")},
        {QStringLiteral("物品入库"), QStringLiteral("29"), open("OtherReceiptWindow")},
        {QStringLiteral("物品出库"), QStringLiteral("30"), open("OtherIssueWindow")},
        {QStringLiteral("物品申领"), QStringLiteral("31"), open("RequisitionWindow")},
        {QStringLiteral("物品调拨"), QStringLiteral("33"), open("TransferWindow")},
        {QStringLiteral("查看库存"), QStringLiteral("34"), stockStatusPair()},
        {QStringLiteral("仓库盘点"), QStringLiteral("36"), open("StocktakingWindow")},
        {QStringLiteral("单据查询"), QStringLiteral("37"), documentQuery()},
        {QStringLiteral("单据汇总"), QStringLiteral("38"), open("DocumentSummaryWindow")},
    };
    // The captions here are bare button texts, without the menu path that the menu commands carry.
    return commands;
}

const std::vector<NavigationCommand>& AssetToolbarCommands()
{
    // Compared by caption in this order; captions not listed do nothing.
    static const Commands commands = {
        {QStringLiteral("增加"), QStringLiteral("11"), open("AssetEditWindow")},
        {QStringLiteral("维修"), {}, {OpenAssetRepair, {QStringLiteral("AssetRepairWindow")}}},
        {QStringLiteral("调拨"), {}, open("OpenAssetTransfer")},
        {QStringLiteral("修改"), {}, open("OpenAssetEditor")},
        {QStringLiteral("借出"), {}, open("OpenAssetLoan")},
        // The small card, as the menu's 打印选中的资产卡片(小).
        {QStringLiteral("打印"), {}, open(QStringLiteral("打印选中的资产卡片(小)"))},
        {QStringLiteral("清理"), {}, open("OpenAssetDisposal")},
        {QStringLiteral("复制"), {}, open("CopyAsset")},
        {QStringLiteral("折旧"), QStringLiteral("25"), open("DepreciationWindow")},
        {QStringLiteral("归还"), QStringLiteral("23"), open("AssetLoanRecordsWindow")},
        {QStringLiteral("删除"), QStringLiteral("15"), {OpenAssetDeletion, {QStringLiteral("AssetDeleteWindow")}}},
    };
    // 维修 and 删除 run a function that first stores the current asset, and name beside it the window
    // which that function opens. 删除 must keep its right "15", as OpenAssetDeletion relies on it.
    return commands;
}
