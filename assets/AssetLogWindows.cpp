/*
 * Builds the SQL for the asset logs, asks for kind, span and company in one window and lists the
 * rows in another. A query stores its choices in the gAssetLog globals, then reloads an open log
 * window or loads a new one, which reads the same globals when it is created. The combo box, the
 * tree and BuildAssetLogSql take their entries from kKinds, and a kind number is a position in
 * that table counted from 1. A click in the tree changes only the kind; span and company stay
 * those of the last query.
 */
#include "assets/AssetLogWindows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/ListFilling.h"
#include "core/ReadableColumns.h"
#include "core/StyledGrid.h"
#include "core/SystemLog.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/WindowLoader.h"

// -1 lies outside the kinds 1 to 6, so until a query has run BuildAssetLogSql returns an empty
// statement and the log window has no rows.
int gAssetLogKind = -1;
QString gAssetLogStart;
QString gAssetLogEnd;
QString gAssetLogCompany = QStringLiteral("-1");

namespace {

// One row per log kind: item is its text in the query dialog, node its text in the tree.
// BuildAssetLogSql appends its own WHERE, so select must end where a WHERE may follow. Both column
// names go into the SQL text as they stand and must come from this table, not from input.
struct LogKind {
    const char* item;
    const char* node;
    const char* select;
    const char* dateColumn;
    const char* companyColumn;  // nullptr: the kind is not kept per company
};

// Modifications are filed under the company the asset belongs to, as the
// other kinds are: a department's parent may be another department.
const LogKind kKinds[] = {
    {"修改日志", "修改",
     "SELECT 资产修改备份.资产编号, 商品信息.名称 AS 资产名称, 部门信息.名称 AS 部门, 资产修改备份.资产数量, "
     "资产修改备份.资产单价, 资产修改备份.资产总价, 资产修改备份.最后修改时间 AS 修改日期 FROM 资产修改备份 "
     "LEFT OUTER JOIN 商品信息 ON 资产修改备份.物品编号 = 商品信息.编号 "
     "LEFT OUTER JOIN 部门信息 ON 部门信息.编号 = 资产修改备份.使用部门编号 "
     "LEFT OUTER JOIN 固定资产 ON 固定资产.资产编号 = 资产修改备份.资产编号",
     "资产修改备份.最后修改时间", "固定资产.公司编号"},
    {"调拨日志", "调拨",
     "SELECT 固定资产.资产编号, 商品信息.名称 AS 资产名称, 转移日志.原使用人, 转移日志.接收人员, 转移日志.原存放地点, "
     "转移日志.现存放地点, 转移日志.原使用部门, 转移日志.现使用部门, 转移日志.使用情况, 转移日志.操作人员, "
     "转移日志.操作时间, 转移日志.备注 FROM 转移日志 INNER JOIN 固定资产 ON 转移日志.资产编号 = 固定资产.资产编号 "
     "INNER JOIN 商品信息 ON 固定资产.物品编号 = 商品信息.编号",
     "转移日志.操作时间", "固定资产.公司编号"},
    {"维修日志", "维修",
     "SELECT 维修信息.修理日期, 维修信息.修理原因, 维修信息.修理费用, 维修信息.修理描述, 员工信息.名称 AS 申请人, "
     "维修信息.备注 FROM 维修信息 INNER JOIN 固定资产 ON 维修信息.资产编号 = 固定资产.资产编号 "
     "LEFT OUTER JOIN 员工信息 ON 维修信息.申请人 = 员工信息.编号",
     "维修信息.修理日期", "固定资产.公司编号"},
    {"清理日志", "清理", "SELECT 资产编号, 资产名称, 操作人员, 清理人员, 清理日期, 清理方式, 清理原因 AS 备注 FROM 清理日志",
     "清理日期", nullptr},
    {"删除日志", "删除", "SELECT 资产编号, 资产名称, 操作人员, 删除日期, 删除原因 FROM 删除日志", "删除日期", nullptr},
    {"借还日志", "借还",
     "SELECT 资产借还信息.编号, 资产借还信息.资产编号, 资产借还信息.借出日期, 资产借还信息.借出部门, 资产借还信息.借出人, "
     "资产借还信息.批准人, 资产借还信息.拟还日期, 资产借还信息.借用部门, 资产借还信息.借用数量, 资产借还信息.借用人, "
     "资产借还信息.归还日期, 资产借还信息.归还人, COALESCE(资产借还信息.归还备注, 资产借还信息.借出备注) AS 备注 "
     "FROM 资产借还信息 INNER JOIN 固定资产 ON 资产借还信息.资产编号 = 固定资产.资产编号",
     "资产借还信息.借出日期", "固定资产.公司编号"},
};
constexpr int kKindCount = static_cast<int>(std::size(kKinds));

} // namespace

// Kind 2 with company "7" takes kKinds[1] and yields two conditions, 操作时间 between two placeholders
// and 公司编号 equal to a third, with the parameters start, end, "7". Kind 4 has no company column, so
// the company is ignored and only start and end are bound. The parameters must stay in the order
// of their placeholders.
AssetStatement BuildAssetLogSql(int kind, const QString& start, const QString& end, const QString& company)
{
    if (kind < 1 || kind > kKindCount)
        return {};
    const LogKind& k = kKinds[kind - 1];
    AssetStatement s;
    // arg() applies to the short WHERE text alone, so a percent sign in a select would not be
    // taken for a place marker.
    s.sql = QString::fromUtf8(k.select) + QStringLiteral(" WHERE (%1 BETWEEN ? AND ?)").arg(QString::fromUtf8(k.dateColumn));
    s.params = {start, end};
    if (k.companyColumn && company != QLatin1String("-1")) {
        s.sql += QStringLiteral(" AND (%1 = ?)").arg(QString::fromUtf8(k.companyColumn));
        s.params << company;
    }
    return s;
}

// --- AssetLogQueryWindow ---------------------------------------------------------------

AssetLogQueryWindow::AssetLogQueryWindow(QWidget* parent)
    : Window(parent)
{
    setWindowTitle(QStringLiteral("日志查询"));
    resize(293, 306);
    标签5 = new QLabel(QStringLiteral("　 请选择一个时间段"), this);
    Time_开始时间 = new DateBox(QDate::currentDate(), this);
    Time_开始时间->setObjectName(QStringLiteral("Time_开始时间"));
    Time_开始时间->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Time_开始时间->setCalendarPopup(true);
    // Only a day is typed here, so it is checked like every other date box;
    // the query takes the whole of it.
    Time_结束时间 = new DateBox(QDate::currentDate(), this);
    Time_结束时间->setObjectName(QStringLiteral("Time_结束时间"));
    Time_结束时间->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Time_结束时间->setCalendarPopup(true);
    CB_日志类型 = new QComboBox(this);
    // The item data holds the kind number, which RunAssetLogQuery reads back; index 0 carries kind
    // 1.
    for (int i = 0; i < kKindCount; ++i)
        CB_日志类型->addItem(QString::fromUtf8(kKinds[i].item), i + 1);
    // Adding the first item to an empty combo box selects it; this takes the selection back.
    CB_日志类型->setCurrentIndex(-1);
    CB_公司 = new QComboBox(this);
    Button_查询 = new QPushButton(QStringLiteral("查询(&F)"), this);
    Button_关闭 = new QPushButton(QStringLiteral("关闭(&C)"), this);
    auto* grid = new QGridLayout;
    // The captions get no parent here; they become children of the window when the grid is added
    // to its layout.
    const auto row = [grid](int r, const char* caption, QWidget* field) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption)), r, 0);
        grid->addWidget(field, r, 1);
    };
    row(0, "开始时间：", Time_开始时间);
    row(1, "结束时间：", Time_结束时间);
    row(2, "日志类型：", CB_日志类型);
    row(3, "所属公司：", CB_公司);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_查询);
    buttons->addWidget(Button_关闭);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(标签5);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    connect(Button_查询, &QPushButton::clicked, this, [this] { RunAssetLogQuery(); });
    connect(Button_关闭, &QPushButton::clicked, this, &QWidget::close);
}

void AssetLogQueryWindow::onCreated()
{
    FillComboFromTable(CB_公司, QStringLiteral("公司信息"));
    // Inserted after the fill so that it stands first. Its data -1 becomes the text "-1", which
    // adds no company condition.
    CB_公司->insertItem(0, QStringLiteral("所有公司"), -1);
    CB_公司->setCurrentIndex(0);
    const QDate today = QDate::currentDate();
    // The span starts on the first of the current month and ends today, the date the constructor
    // gave the end box.
    Time_开始时间->setDate(QDate(today.year(), today.month(), 1));
    // Kinds count from 1 and combo indexes from 0: a preset of 4 selects index 3, 清理日志, and a
    // preset of 0 leaves nothing selected.
    CB_日志类型->setCurrentIndex(gAssetLogQueryKind - 1);
}

// The globals are written before any log window is touched, because both ReloadAssetLog and a new
// window's onCreated read them. A failed date check leaves the globals and the dialog as they are.
void AssetLogQueryWindow::RunAssetLogQuery()
{
    if (!CheckDateBoxes(this))
        return;
    gAssetLogStart = Time_开始时间->date().toString(QStringLiteral("yyyy-MM-dd"));
    // BETWEEN includes its upper bound, but a bare day would end at its midnight. With the time
    // added, entries made during the end day are found too.
    gAssetLogEnd = Time_结束时间->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    gAssetLogCompany = CB_公司->currentIndex() < 0 ? QStringLiteral("-1")
                                                   : QString::number(CB_公司->currentData().toLongLong());
    gAssetLogKind = CB_日志类型->currentIndex() < 0 ? -1 : CB_日志类型->currentData().toInt();
    // A window that is already open does not run onCreated again, so it is told to reload; a new
    // one loads its list by itself.
    if (auto* open = qobject_cast<AssetLogWindow*>(WindowLoader::findOpen(AssetLogWindow::kWindowName)))
        open->ReloadAssetLog();
    WindowLoader::loadModeless(AssetLogWindow::kWindowName, [] { return new AssetLogWindow; });
    WriteSystemLog(QStringLiteral("查看了固定资产操作日志"));
    close();
}

// --- AssetLogWindow --------------------------------------------------------------------

AssetLogWindow::AssetLogWindow(QWidget* parent)
    : Window(parent)
{
    setWindowTitle(QStringLiteral("操作日志"));
    resize(960, 620);
    工具条1 = new ToolBar(this);
    // The bar character stands for a separator and gives no button.
    for (const char* caption : {"修改历史", "当前信息", "历史信息", "|", "查找条件", "打印列表", "设置列数", "|", "退出"}) {
        if (QString::fromUtf8(caption) == QStringLiteral("|"))
            工具条1->addSeparatorButton();
        else
            工具条1->addButton(QString::fromUtf8(caption));
    }
    树型框1 = new TreeBox(this);
    树型框1->setHeaderHidden(true);
    // The root carries value 0 and the nodes below it the kind numbers, which the click handler
    // passes to ShowKind.
    QTreeWidgetItem* root = 树型框1->addNode(nullptr, QStringLiteral("日志分类"), 0, 0);
    for (int i = 0; i < kKindCount; ++i)
        树型框1->addNode(root, QString::fromUtf8(kKinds[i].node), 0, i + 1);
    树型框1->expandNode(0);
    树型框1->setFixedWidth(150);
    外形框1 = new QFrame(this);
    auto* body = new QHBoxLayout;
    body->setSpacing(2);
    body->addWidget(树型框1);
    body->addWidget(外形框1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(工具条1);
    layout->addLayout(body, 1);

    // Buttons are told apart by caption, so moving one in the list above needs no change here. The
    // query dialog finds this window by name and reloads it.
    connect(工具条1, &ToolBar::buttonClicked, this, [this](int index) {
        const QString caption = 工具条1->buttonCaption(index);
        if (caption == QStringLiteral("查找条件"))
            WindowLoader::loadModal(new AssetLogQueryWindow, this);
        else if (caption == QStringLiteral("退出"))
            close();
    });
    // The root has no parent and stands for no kind, so a click on it leaves the list alone.
    connect(树型框1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->parent())
            ShowKind(static_cast<int>(TreeBox::value(item)));
    });
}

void AssetLogWindow::onCreated()
{
    m_records.setActiveConnection(&gConnection);
    m_grid = CreateStyledGrid(外形框1, 外形框1, 0);
    // Connected before the first ReloadAssetLog, so that formatGrid also runs for the first list.
    connect(m_grid, &FlexGrid::afterDataRefresh, this, [this] { formatGrid(); });
    m_grid->setAutoSizeMode(0);
    m_grid->setExtendLastCol(true);
    m_grid->setEditable(FlexGrid::EditNone);
    ReloadAssetLog();
}

void AssetLogWindow::onWillBeDestroyed()
{
    m_records.close();
}

void AssetLogWindow::ReloadAssetLog()
{
    ShowKind(gAssetLogKind);
}

// Needs m_grid, which onCreated makes. Takes span and company from the globals, so the tree can
// switch kinds without asking again.
void AssetLogWindow::ShowKind(int kind)
{
    // The kind shown here stays this window's: the dialog's next query uses its own.
    const AssetStatement statement = BuildAssetLogSql(kind, gAssetLogStart, gAssetLogEnd, gAssetLogCompany);
    // An unknown kind leaves the recordset closed after this, and the grid is then bound to no
    // rows instead of keeping the former kind's.
    m_records.close();
    if (!statement.sql.isEmpty())
        m_records.open(statement.sql, statement.params);
    // The grid is cut back to its heading row before binding, so nothing of the former kind's
    // columns or rows remains.
    m_grid->Clear();
    m_grid->setRows(1);
    m_grid->setDataSource(&m_records);
}

void AssetLogWindow::formatGrid()
{
    for (int col = 0; col < m_grid->Cols(); ++col) {
        QString format = m_grid->ColFormat(col);
        // Takes the currency mark out of amounts: a format "$#,##0.00" becomes "#,##0.00", and
        // "Currency" becomes empty.
        format.remove(u'$').remove(QStringLiteral("Currency"));
        m_grid->setColFormat(col, format);
        m_grid->setColAlignment(col, FlexGrid::AlignLeftCenter);
    }
    MakeReadable(*m_grid);
}
