/*
 * Builds the two command tables of the warehouse main window, one for the menu bar and one for the
 * tiles. An entry joins a path of captions separated by " > ", the right it needs (empty for none)
 * and an action. The small helpers above the tables only make these actions; nothing opens until
 * an action is called. Receipt and issue entries come from shared arrays, with their right and
 * window looked up in the document types. Both tables are built on their first call and then
 * handed out by reference.
 */
#include "shell/NavigationCommands.h"

#include "access/ChangePasswordWindow.h"
#include "access/DocTypeFlowWindow.h"
#include "access/EmployeeManagerWindow.h"
#include "access/FlowControlCenterWindow.h"
#include "core/DesktopTools.h"
#include "core/Globals.h"
#include "core/ModuleLoader.h"
#include "core/ProgramEnd.h"
#include "core/SystemLog.h"
#include "masterdata/BasicDataWindow.h"
#include "masterdata/CompanyListWindow.h"
#include "masterdata/GoodsManagerWindow.h"
#include "masterdata/PartnerManagerWindow.h"
#include "movements/AssemblyWindow.h"
#include "movements/DamageWindow.h"
#include "movements/DocumentQueryDialog.h"
#include "movements/DocumentSummaryWindow.h"
#include "movements/PickupWindow.h"
#include "movements/StockStatusWindow.h"
#include "movements/StocktakingWindow.h"
#include "movements/TransferWindow.h"
#include "shell/BackupRestoreWindow.h"
#include "shell/OnlineUpdateWindow.h"
#include "shell/ReportDesignerWindow.h"
#include "stock/DeskWindow.h"
#include "stock/DocumentTypes.h"

namespace {

using Commands = std::vector<NavigationCommand>;

NavigationAction open(const QString& window)
{
    // Takes command names such as kBackupCommand as well as the kWindowName of a window class, so
    // both kinds of entry look alike in the tables.
    return OpenWindowAction(window);
}

NavigationAction openWith(int& global, int value, const QString& window)
{
    // Lets one window serve several entries, told apart by the number paired with the global:
    // gBasicDataKind goes with 6 for 仓库信息 and with 7 for 单位信息. The global is passed by reference,
    // so pass a variable that outlives the tables, not a local one.
    return OpenWithAction(global, value, window);
}

NavigationAction stockStatusPair()
{
    // The list names the waiting window before the stock window. The menu's 查看库存 does not use this
    // pair; it opens StockStatusWindow alone.
    return OpenWindowsAction({StockStatusWaitWindow::kWindowName, StockStatusWindow::kWindowName});
}

NavigationAction reportModule(const QString& module, const QString& logEvent)
{
    // Captured by value, because the action runs long after the temporary strings of the table's
    // construction are gone.
    return [module, logEvent] { OpenReportModule(module, logEvent); };
}

NavigationAction module(const QString& name, const QString& logEvent = {})
{
    return [name, logEvent] {
        // The log comes before the load, so writing the row does not depend on how loading goes.
        // An empty logEvent, the default, skips it: 数据初始化 loads its module without a row from
        // here, while 系统日志 passes a text.
        if (!logEvent.isEmpty())
            WriteSystemLog(logEvent);
        // The path is worked out when the action runs, not when the table is built.
        LoadModule(ModulePath(name));
    };
}

NavigationAction documentQuery(int target)
{
    // The tables use target 1 for the 单据查询 entries and 2 for 我的单据; the window is the same for
    // both.
    return openWith(gDocumentQueryTarget, target, DocumentQueryDialog::kWindowName);
}

// The commands shared by both inbound and outbound report popups.
void appendReportMenus(Commands& c)
{
    // The two prefixes keep the paths apart where the last caption is equal: 单据查询 stands under
    // both, with the same action. In the other rows the second argument of reportModule is the log
    // text, which is worded separately from the caption and has to be changed separately.
    const QString in = QStringLiteral("入库报表 > ");
    const QString out = QStringLiteral("出库报表 > ");
    c.push_back({in + "物品入库汇总表", {}, reportModule("inboundsummary", "查看物品入库总汇")});
    c.push_back({in + "物品入库明细表", {}, reportModule("inbounddetail", "查看物品入库明细")});
    c.push_back({in + "供货商供货汇总", {}, reportModule("supplysummary", "查看供货商供货汇总")});
    c.push_back({in + "供货商供货明细", {}, reportModule("supplydetail", "查看供货商供货明细")});
    c.push_back({in + "单据查询", {}, documentQuery(1)});
    c.push_back({out + "物品出库汇总表", {}, reportModule("outboundsummary", "查看物品出库汇总")});
    c.push_back({out + "物品出库明细表", {}, reportModule("outbounddetail", "查看物品出库明细")});
    c.push_back({out + "销售汇总表", {}, reportModule("salessummary", "查看销售汇总")});
    c.push_back({out + "销售明细表", {}, reportModule("salesdetail", "查看销售明细")});
    c.push_back({out + "单据查询", {}, documentQuery(1)});
}

// The receipt and issue tiles, also reached from the 仓库管理 menu; each
// opens its type's entry window under its entry right.
struct TileTarget {
    // Also the last step of the path. The menu makes "仓库管理 > 物品入库 > 采购入库" of the first receipt
    // row, the tiles make "入库管理 > 采购入库".
    const char* caption;
    // Must be a type that FindDocumentType knows: tileRight and openTile use its result at once,
    // while a table is being built.
    int type;
};
// Both tables loop over this array, so a row added here appears in the menu and among the tiles,
// in the order given here.
const TileTarget kReceiptTiles[] = {
    {"采购入库", DOC_TYPE_PURCHASE_RECEIPT},
    {"销售退货", DOC_TYPE_SALES_RETURN},
    {"生产入库", DOC_TYPE_PRODUCTION_RECEIPT},
    {"其它入库", DOC_TYPE_OTHER_RECEIPT},
};
// The issue counterpart, used the same way under "物品出库" in the menu and "出库管理" among the tiles.
const TileTarget kIssueTiles[] = {
    {"销售出库", DOC_TYPE_SALES_ISSUE},
    {"采购退货", DOC_TYPE_PURCHASE_RETURN},
    {"生产领料", DOC_TYPE_MATERIAL_ISSUE},
    {"其它出库", DOC_TYPE_OTHER_ISSUE},
};

QString tileRight(const TileTarget& t)
{
    // Taken from the document type rather than typed into the tables, so the menu entry and the
    // tile of one type ask for the same right.
    return FindDocumentType(t.type)->entryRight;
}

NavigationAction openTile(const TileTarget& t)
{
    // The window name is looked up while the table is built; the action keeps that name and does
    // not ask the document type again here.
    return open(FindDocumentType(t.type)->entryWindow);
}

// The approval steps of one document type, from a menu that is never shown.
const FlowTypeItem kWarehouseFlowTypes[] = {
    {"入库单 > 采购入库单", 7}, {"入库单 > 销售退货单", 8}, {"入库单 > 生产入库单", 11}, {"入库单 > 其它入库单", 1},
    {"出库单 > 销售出库单", 9}, {"出库单 > 采购退货单", 10}, {"出库单 > 生产领料单", 12}, {"出库单 > 其它出库单", 2},
    {"装拆单", 3}, {"调拨单", 5}, {"领货单", 13},
};

} // namespace

const std::vector<NavigationCommand>& WarehouseMenuCommands()
{
    // The lambda runs once, on the first call, and C++ makes that first run safe against calls
    // from several threads. Rights and window names of document types are fixed at that moment; a
    // later change to them does not reach the table. The vector is const afterwards, so references
    // to its entries stay valid.
    static const Commands commands = [] {
        Commands c;
        const QString sys = QStringLiteral("系统管理 > ");
        // Wrapped in a lambda because Relogin takes an argument; StartCalculator and the other
        // tools below are passed as they are.
        c.push_back({sys + "重新登录", {}, [] { Relogin(true); }});
        c.push_back({sys + "用户管理", "39", open(EmployeeManagerWindow::kWindowName)});
        c.push_back({sys + "我的工作", {}, open(DeskWindow::kWindowName)});
        c.push_back({sys + "流程管理", {}, open(FlowControlCenterWindow::kWindowName)});
        c.push_back({sys + "修改密码", {}, open(ChangePasswordWindow::kWindowName)});
        const QString basic = QStringLiteral("基础数据 > ");
        c.push_back({basic + "部门员工", "39", open(EmployeeManagerWindow::kWindowName)});
        c.push_back({basic + "基础资料", {}, openWith(gBasicDataKind, 1, BasicDataWindow::kWindowName)});
        c.push_back({basic + "物品信息", "27", open(GoodsManagerWindow::kWindowName)});
        c.push_back({basic + "合作伙伴", {}, open(PartnerManagerWindow::kWindowName)});
        const QString store = QStringLiteral("仓库管理 > ");
        // The right belongs to the entry, not to the window. 物品信息 stands in two menus and carries
        // 27 in both, so a new right has to be entered in both places.
        c.push_back({store + "物品信息", "27", open(GoodsManagerWindow::kWindowName)});
        // A receipt row becomes a third level below 物品入库, unlike the two-level paths around it.
        for (const TileTarget& t : kReceiptTiles)
            c.push_back({store + "物品入库 > " + t.caption, tileRight(t), openTile(t)});
        for (const TileTarget& t : kIssueTiles)
            c.push_back({store + "物品出库 > " + t.caption, tileRight(t), openTile(t)});
        c.push_back({store + "物品装拆", "32", open(AssemblyWindow::kWindowName)});
        c.push_back({store + "物品调拨", "33", open(TransferWindow::kWindowName)});
        c.push_back({store + "查看库存", "34", open(StockStatusWindow::kWindowName)});
        c.push_back({store + "仓库盘点", "36", open(StocktakingWindow::kWindowName)});
        c.push_back({store + "单据查询", "37", documentQuery(1)});
        c.push_back({store + "单据总汇", "38", open(DocumentSummaryWindow::kWindowName)});
        const QString reports = QStringLiteral("报表中心 > ");
        c.push_back({reports + "报表模板设计器", {}, open(ReportDesignerWindow::kWindowName)});
        c.push_back({reports + "单据查询", {}, documentQuery(1)});
        c.push_back({reports + "单据总汇", "38", open(DocumentSummaryWindow::kWindowName)});
        const QString maintenance = QStringLiteral("系统维护 > ");
        // Not a window of its own class but a command name, sent through open like a window; 压缩数据库
        // below works the same way.
        c.push_back({maintenance + "数据备份", "50", open(kBackupCommand)});
        c.push_back({maintenance + "数据恢复", {}, open(BackupRestoreWindow::kWindowName)});
        c.push_back({maintenance + "压缩数据库", "88", open(kCompressDatabaseCommand)});
        c.push_back({maintenance + "数据初始化", "87", module("seedloader")});
        const QString tools = QStringLiteral("辅助功能 > ");
        c.push_back({tools + "计算器", {}, StartCalculator});
        c.push_back({tools + "记事本", {}, StartTextEditor});
        c.push_back({tools + "屏幕锁", {}, CallScreenLock});
        // Adds its rows at the end of c, after the menus above; the hidden flow entries are handed
        // the same table next.
        appendReportMenus(c);
        AppendHiddenFlowMenu(c, kWarehouseFlowTypes, DocTypeFlowWindow::kWindowName);
        return c;
    }();
    return commands;
}

const std::vector<NavigationCommand>& WarehouseTileCommands()
{
    // Built once like the menu table, but separately: apart from the shared tile arrays and
    // helpers, a change to an entry there does not change its counterpart here.
    static const Commands commands = [] {
        Commands c;
        const QString basic = QStringLiteral("基础资料 > ");
        c.push_back({basic + "商品分类", {}, open(GoodsManagerWindow::kWindowName)});
        // The basic data tiles differ only in caption and kind number. The numbers do not follow
        // the order of the tiles: 学历信息 has 10, 籍贯信息 9 and 职务信息 8, so take care to move a number
        // together with its caption.
        c.push_back({basic + "仓库信息", {}, openWith(gBasicDataKind, 6, BasicDataWindow::kWindowName)});
        c.push_back({basic + "合作伙伴", {}, open(PartnerManagerWindow::kWindowName)});
        c.push_back({basic + "单位信息", {}, openWith(gBasicDataKind, 7, BasicDataWindow::kWindowName)});
        c.push_back({basic + "公司信息", {}, open(CompanyListWindow::kWindowName)});
        c.push_back({basic + "员工信息", {}, open(EmployeeManagerWindow::kWindowName)});
        c.push_back({basic + "学历信息", {}, openWith(gBasicDataKind, 10, BasicDataWindow::kWindowName)});
        c.push_back({basic + "籍贯信息", {}, openWith(gBasicDataKind, 9, BasicDataWindow::kWindowName)});
        c.push_back({basic + "职务信息", {}, openWith(gBasicDataKind, 8, BasicDataWindow::kWindowName)});
        const QString in = QStringLiteral("入库管理 > ");
        for (const TileTarget& t : kReceiptTiles)
            c.push_back({in + t.caption, tileRight(t), openTile(t)});
        // 库存状况 stands on three pages, here, under 出库管理 and under 库存管理, with the same right 34 and
        // the same pair of windows; keep the three alike.
        c.push_back({in + "库存状况", "34", stockStatusPair()});
        // Kind 1 is the one the menu opens as 基础资料; the caption differs, the window and number do
        // not.
        c.push_back({in + "出入库方式", {}, openWith(gBasicDataKind, 1, BasicDataWindow::kWindowName)});
        const QString out = QStringLiteral("出库管理 > ");
        for (const TileTarget& t : kIssueTiles)
            c.push_back({out + t.caption, tileRight(t), openTile(t)});
        c.push_back({out + "库存状况", "34", stockStatusPair()});
        c.push_back({out + "出入库方式", {}, openWith(gBasicDataKind, 1, BasicDataWindow::kWindowName)});
        const QString stock = QStringLiteral("库存管理 > ");
        c.push_back({stock + "库存调拨", "33", open(TransferWindow::kWindowName)});
        c.push_back({stock + "商品装拆", "32", open(AssemblyWindow::kWindowName)});
        c.push_back({stock + "库存盘点", "36", open(StocktakingWindow::kWindowName)});
        c.push_back({stock + "库存状况", "34", stockStatusPair()});
        c.push_back({stock + "库存报损", "49", open(DamageWindow::kWindowName)});
        c.push_back({stock + "商品领用", "48", open(PickupWindow::kWindowName)});
        const QString reports = QStringLiteral("报表统计 > ");
        // Target 2 is what sets this entry apart from 单据查询 two rows below, which opens the same
        // dialog with 1.
        c.push_back({reports + "我的单据", {}, documentQuery(2)});
        c.push_back({reports + "单据汇总", "38", open(DocumentSummaryWindow::kWindowName)});
        c.push_back({reports + "单据查询", {}, documentQuery(1)});
        const QString sys = QStringLiteral("系统管理 > ");
        c.push_back({sys + "修改密码", {}, open(ChangePasswordWindow::kWindowName)});
        c.push_back({sys + "流程设置", {}, open(FlowControlCenterWindow::kWindowName)});
        c.push_back({sys + "数据备份", "50", open(kBackupCommand)});
        c.push_back({sys + "数据初始化", "87", module("seedloader")});
        c.push_back({sys + "数据恢复", {}, open(BackupRestoreWindow::kWindowName)});
        c.push_back({sys + "报表设计", {}, open(ReportDesignerWindow::kWindowName)});
        // The second argument makes this module entry write a log row when it is used, unlike
        // 数据初始化 above.
        c.push_back({sys + "系统日志", "96", module("eventjournal", "查看系统日志")});
        c.push_back({sys + "在线升级", {}, open(kStartOnlineUpdate)});
        // This path ends in a control-style name instead of a caption like the rest; the action is
        // the one behind 我的工作 in the menu.
        c.push_back({QStringLiteral("header > 图形按钮4"), {}, open(DeskWindow::kWindowName)});
        return c;
    }();
    return commands;
}

