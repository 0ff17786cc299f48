/*
 * Shows a stored assembly document and lets the reviewer approve or reject it. The constructor
 * takes the document number and builds the widgets; onCreated then reads the header once and binds
 * each grid to a recordset of its own. Those recordsets stay open as long as the grids show them,
 * and onWillBeDestroyed takes them apart again. Approval and rejection work from the document
 * number alone, not from what the widgets display.
 */
#include "movements/AssemblyReviewWindow.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "access/RejectDocument.h"
#include "core/Globals.h"
#include "core/StyledGrid.h"
#include "masterdata/MasterDataRules.h"
#include "movements/MovementApproval.h"
#include "movements/MovementReviewNumbers.h"
#include "movements/MovementWindowFrame.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/StatusBar.h"
#include "stock/DocumentLineGrid.h"
#include "stock/DocumentTypes.h"

using namespace movement_frame;

namespace {

// onCreated reads these columns by position, so reordering them would put values in the wrong
// boxes. The LEFT JOINs keep the document's row even when its employee or warehouse record is
// missing.
const char* const kHeader =
    "SELECT 员工信息.名称 AS 经手人, 仓库信息.名称 AS 仓库名称, 库单信息.仓库编号, 库单信息.编号, "
    "库单信息.用户时间 AS 发起日期, 库单信息.备注 FROM 库单信息 "
    "LEFT JOIN 员工信息 ON 库单信息.经手人 = 员工信息.编号 "
    "LEFT JOIN 仓库信息 ON 库单信息.仓库编号 = 仓库信息.编号 WHERE 库单信息.编号 = ?";
// The negative sign marks a line as material, and ABS shows it without the sign: a stored -3
// appears as 3. {AMOUNT} is a placeholder that boundGrid fills in before the statement is opened.
const char* const kMaterials =
    "SELECT 库房明细.商品编号 AS 编号, 商品信息.名称, 商品信息.规格, 商品信息.单位, ABS(库房明细.数量) AS 数量, "
    "库房明细.单价, {AMOUNT} AS 金额, 库房明细.发票号, 库房明细.摘要 FROM 库房明细 "
    "LEFT JOIN 商品信息 ON 库房明细.商品编号 = 商品信息.编号 "
    "WHERE 库房明细.数量 < 0 AND 库房明细.单据编号 = ? ORDER BY 库房明细.ID";
// Takes the positive lines, so a line with quantity 0 would appear in neither grid. No 发票号 column
// is selected here, because products are saved with that field cleared.
const char* const kProducts =
    "SELECT 库房明细.商品编号 AS 编号, 商品信息.名称, 商品信息.规格, 商品信息.单位, 库房明细.数量, "
    "库房明细.单价, {AMOUNT} AS 金额, 库房明细.摘要 FROM 库房明细 "
    "LEFT JOIN 商品信息 ON 库房明细.商品编号 = 商品信息.编号 "
    "WHERE 库房明细.数量 > 0 AND 库房明细.单据编号 = ? ORDER BY 库房明细.ID";

// Creates a grid inside the placeholder and shows the query's rows in it. The grid keeps using
// records afterwards, so the caller must keep that object alive and unbind the grid before closing
// it.
FlexGrid* boundGrid(QFrame* placeholder, Recordset& records, const char* sql, const QString& docNo)
{
    FlexGrid* grid = CreateStyledGrid(placeholder, placeholder, 0);
    // Connected before setDataSource so that a refresh raised by the first binding is tidied and
    // formatted as well.
    QObject::connect(grid, &FlexGrid::afterDataRefresh, grid, [grid] {
        TidyRefreshedLines(*grid, {});
        FormatGridNumberColumn(*grid, 2);
    });
    grid->setExtendLastCol(true);
    grid->setEditable(0);
    QString statement = QString::fromUtf8(sql);
    // The dialect supplies the SQL for the money expression. Quantity -3 at price 2.50 gives an
    // amount of 7.50, positive for materials too.
    statement.replace(QStringLiteral("{AMOUNT}"),
                      gConnection.dialect().money(QStringLiteral("ABS(库房明细.数量) * 库房明细.单价")));
    records.open(statement, {docNo});
    grid->setDataSource(&records);
    return grid;
}

} // namespace

// The number is taken from the global just once, so gAssemblyReviewNo must be set before the
// window is constructed; a later change to it does not reach this window.
AssemblyReviewWindow::AssemblyReviewWindow(QWidget* parent)
    : Window(parent), m_docNo(gAssemblyReviewNo), m_materials(&gConnection), m_products(&gConnection)
{
    setObjectName(QString::fromLatin1(kWindowName));
    setWindowTitle(QStringLiteral("物品装拆"));
    resize(589, 503);
    auto* layout = new QVBoxLayout(this);
    标签7 = heading(this, layout, QStringLiteral("物品装拆"));
    Fields fields(this, layout);
    Edit_经手人 = fields.readOnly(QStringLiteral("经手人："), QStringLiteral("Edit_经手人"));
    CB_仓库 = fields.combo(QStringLiteral("仓  库："), QStringLiteral("CB_仓库"));
    Edit_单号 = fields.readOnly(QStringLiteral("单据号："), QStringLiteral("Edit_单号"));
    Time_日期 = fields.date(QStringLiteral("日  期："), QStringLiteral("Time_日期"));
    Edit_备注 = fields.readOnly(QStringLiteral("备　注："), QStringLiteral("Edit_备注"));
    CB_仓库->setEnabled(false);
    Time_日期->setEnabled(false);

    外形框3 = placeholder(this, layout, QStringLiteral("外形框3"));
    auto* materialBar = new QHBoxLayout;
    layout->addLayout(materialBar);
    materialBar->addWidget(new QLabel(QStringLiteral("原料物品"), this));
    materialBar->addStretch(1);
    Button_添加原料 = button(this, materialBar, QStringLiteral("添加"), QStringLiteral("Button_添加原料"));
    Button_删除原料 = button(this, materialBar, QStringLiteral("删除"), QStringLiteral("Button_删除原料"));
    外形框4 = placeholder(this, layout, QStringLiteral("外形框4"));
    auto* productBar = new QHBoxLayout;
    layout->addLayout(productBar);
    productBar->addWidget(new QLabel(QStringLiteral("产出物品"), this));
    productBar->addStretch(1);
    Button_添加 = button(this, productBar, QStringLiteral("添加"), QStringLiteral("Button_添加"));
    Button_删除 = button(this, productBar, QStringLiteral("删除"), QStringLiteral("Button_删除"));
    // The line buttons are shown but disabled, as the lines cannot be changed during review.
    for (QPushButton* b : {Button_添加原料, Button_删除原料, Button_添加, Button_删除})
        b->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch(1);
    Button_打印 = button(this, buttons, QStringLiteral("打印"), QStringLiteral("Button_打印"));
    Button_审核 = button(this, buttons, QStringLiteral("审核"), QStringLiteral("Button_审核"));
    Button_拒批 = button(this, buttons, QStringLiteral("拒批"), QStringLiteral("Button_拒批"));
    状态条1 = new StatusBar(this);
    状态条1->setObjectName(QStringLiteral("状态条1"));
    状态条1->setParts({-1});
    状态条1->setPartText(0, QStringLiteral("统计"));
    layout->addWidget(状态条1);

    connect(Button_审核, &QPushButton::clicked, this, [this] { ApproveAssembly(); });
    connect(Button_拒批, &QPushButton::clicked, this, [this] { Reject(); });
}

void AssemblyReviewWindow::onCreated()
{
    Recordset header(&gConnection);
    // If the query fails or finds no row, the header boxes stay blank, while the number and both
    // grids are still set up below.
    if (header.open(QString::fromUtf8(kHeader), {m_docNo}) && !header.eof()) {
        Edit_经手人->setText(header.text(0));
        CB_仓库->addItem(header.text(1));
        SetBoxTag(CB_仓库, header.text(2));
        // Keeps just the yyyy-MM-dd part, because a time of day following it would make the parse
        // fail.
        Time_日期->setDate(QDate::fromString(header.text(4).left(10), QStringLiteral("yyyy-MM-dd")));
        Edit_备注->setText(header.text(5));
    }
    header.close();
    Edit_单号->setText(m_docNo);
    m_materialGrid = boundGrid(外形框3, m_materials, kMaterials, m_docNo);
    m_productGrid = boundGrid(外形框4, m_products, kProducts, m_docNo);
}

void AssemblyReviewWindow::onWillBeDestroyed()
{
    // Unbind first, then close, so that no grid is left attached to a closed recordset. The null
    // check covers a window that goes away before onCreated has made its grids.
    for (FlexGrid* g : {m_materialGrid, m_productGrid})
        if (g)
            g->setDataSource(nullptr);
    m_materials.close();
    m_products.close();
}

void AssemblyReviewWindow::ApproveAssembly()
{
    const MovementOutcome outcome =
        ApproveMovementDocument(gConnection, DOC_TYPE_ASSEMBLY, m_docNo, ApproverOf(gCurrentUser),
                                ActingUser{gCurrentUser.用户.编号, {}});
    // The message is shown for success and refusal alike; after a refusal the window stays open.
    MessageBoxService::show(outcome.message);
    if (outcome.done)
        close();
}

void AssemblyReviewWindow::Reject()
{
    RejectDocument(m_docNo);
}
