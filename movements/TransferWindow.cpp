/*
 * Enters a new transfer or pickup: the user picks goods from the sending warehouse into a grid and
 * saves them towards the receiving one. One class serves both kinds; m_type selects texts, number,
 * pick rule and totals behaviour. onCreated builds the line grid, so actions that need it check
 * for null first, and the warehouse lists are filled on first activation. SaveDocument gathers
 * header and rows once and passes the save to runSave as a callback.
 */
#include "movements/TransferWindow.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/Globals.h"
#include "core/GridReport.h"
#include "core/ListFilling.h"
#include "core/StyledGrid.h"
#include "masterdata/ColumnCaps.h"
#include "masterdata/GoodsCatalogue.h"
#include "movements/MovementWindowFrame.h"
#include "movements/TransferSave.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/StatusBar.h"
#include "stock/DocumentDates.h"
#include "stock/DocumentTypes.h"

using namespace movement_frame;

TransferWindow::TransferWindow(QWidget* parent)
    : TransferWindow(DOC_TYPE_TRANSFER, parent)
{
}

TransferWindow::TransferWindow(int type, QWidget* parent)
    : Window(parent), m_type(type)
{
    // pickup() can be used in the constructor body because m_type is set in the initialiser list.
    setObjectName(QString::fromLatin1(pickup() ? "PickupWindow" : kWindowName));
    setWindowTitle(pickup() ? QStringLiteral("物品领用") : QStringLiteral("物品调拨"));
    resize(589, 434);
    auto* layout = new QVBoxLayout(this);
    标签7 = heading(this, layout, pickup() ? QStringLiteral("领货单") : QStringLiteral("调拨单"));
    Fields fields(this, layout);
    Edit_经手人 = fields.readOnly(QStringLiteral("经手人："), QStringLiteral("Edit_经手人"));
    Edit_单号 = fields.edit(QStringLiteral("单据号："), QStringLiteral("Edit_单号"));
    // The drawn number can be typed over, so its length is capped to the database column.
    CapToColumn(Edit_单号, QStringLiteral("库单信息"), QStringLiteral("编号"));
    CB_仓库 = fields.combo(QStringLiteral("出货仓："), QStringLiteral("CB_仓库"));
    CB_收货仓 = fields.combo(QStringLiteral("收货仓："), QStringLiteral("CB_收货仓"));
    Time_日期 = fields.date(QStringLiteral("日  期："), QStringLiteral("Time_日期"));
    Edit_备注 = fields.edit(QStringLiteral("备  注："), QStringLiteral("Edit_备注"));
    外形框1 = placeholder(this, layout, QStringLiteral("外形框1"));
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch(1);
    Button_添加 = button(this, buttons, QStringLiteral("添加"), QStringLiteral("Button_添加"));
    Button_删除 = button(this, buttons, QStringLiteral("删除"), QStringLiteral("Button_删除"));
    Button_打印 = button(this, buttons, QStringLiteral("打印"), QStringLiteral("Button_打印"));
    Button_保存 = button(this, buttons, QStringLiteral("保存"), QStringLiteral("Button_保存"));
    状态条1 = totalsBar(this, layout);

    connect(Button_添加, &QPushButton::clicked, this, [this] { AddGoods(); });
    connect(Button_删除, &QPushButton::clicked, this, [this] { DeleteLine(); });
    connect(Button_打印, &QPushButton::clicked, this, [this] { Print(); });
    connect(Button_保存, &QPushButton::clicked, this, [this] { SaveDocument(); });
}

bool TransferWindow::pickup() const
{
    return m_type == DOC_TYPE_PICKUP;
}

// Null until onCreated has run; callers have to check.
FlexGrid* TransferWindow::grid() const
{
    return m_lines ? m_lines->grid() : nullptr;
}

void TransferWindow::onCreated()
{
    // Only the pickup offers the remembered date; a transfer starts today.
    if (pickup())
        PresetDocumentDate(*Time_日期);
    FlexGrid* g = CreateStyledGrid(外形框1, 外形框1, 0);
    DocumentLineGrid::Options options = DocumentLineGrid::ForLayout(LineLayout::Issue);
    options.stockLimit = true;
    // Code and batch together identify a line, so the same goods from another batch get a line of
    // their own. Picking a batch already listed adds to its quantity in a pickup and is ignored in
    // a transfer.
    options.pick.key = PickKey::CodeAndBatch;
    options.pick.duplicate = pickup() ? PickDuplicate::AddQuantity : PickDuplicate::Ignore;
    // The flag is read when the callback fires, not when it is set, which lets OnGoodsPicked and
    // DeleteLine silence it for a moment.
    options.totalsChanged = [this] {
        if (m_totalsFollowEdits)
            RefreshTotals();
    };
    m_lines = new DocumentLineGrid(g, options, this);
    m_lines->setUp();
    Edit_单号->setText(DrawDocumentNumber(gConnection, m_type));
    Edit_经手人->setText(gCurrentUser.用户.名称);
}

void TransferWindow::onFirstActivated()
{
    // The sending list depends on the current user, while the receiving list offers every
    // warehouse: goods may go to one the user cannot issue from.
    FillComboFromTable(CB_仓库, kVisibleWarehousesSql, true, {gCurrentUser.用户.编号});
    FillComboFromTable(CB_收货仓, QStringLiteral("SELECT 编号, 名称 FROM 仓库信息 ORDER BY ID"), true);
}

void TransferWindow::AddGoods()
{
    const QString warehouse = comboCode(CB_仓库);
    // "-1" stands for no choice. Goods are picked from the stock of one warehouse, so it must be
    // known first.
    if (warehouse == QStringLiteral("-1")) {
        MessageBoxService::show(QStringLiteral("请先选择出货仓库!"));
        return;
    }
    pickGoodsFor(this, warehouse, [this](const GoodsPick& pick) { OnGoodsPicked(pick); });
}

void TransferWindow::OnGoodsPicked(const GoodsPick& pick)
{
    if (!m_lines)
        return;
    // For a transfer the flag is false during the pick, so the status bar keeps its old totals
    // until the next edit; a pickup refreshes at once. The flag must return to true afterwards, or
    // later edits would no longer update the totals.
    m_totalsFollowEdits = pickup();
    m_lines->addPicked(pick);
    m_totalsFollowEdits = true;
}

void TransferWindow::DeleteLine()
{
    if (!m_lines)
        return;
    // Same muting as in OnGoodsPicked: deleting a transfer line leaves the totals as they were.
    m_totalsFollowEdits = pickup();
    m_lines->deleteCurrent();
    m_totalsFollowEdits = true;
}

void TransferWindow::RefreshTotals()
{
    if (m_lines)
        ShowLineTotals(m_lines->totals(), 状态条1, nullptr, nullptr);
}

void TransferWindow::Print()
{
    if (FlexGrid* g = grid())
        OutputGridReport(g, 标签7->text(), QString(), 0, true, this);
}

MovementHeader TransferWindow::gatherHeader() const
{
    MovementHeader h = userHeader(Edit_单号->text(), comboCode(CB_仓库), Edit_备注->text(), Time_日期->date(), m_openedWithRight);
    // userHeader takes one warehouse, the sending one, so the receiving one is added here.
    h.收货仓编号 = comboCode(CB_收货仓);
    return h;
}

bool TransferWindow::SaveDocument()
{
    FlexGrid* g = grid();
    if (!g)
        return false;
    // Must come before gridLines: a value still in the open cell editor would otherwise be missing
    // from the rows.
    if (g->isEditing())
        g->FinishEditing();
    if (!CheckDateBoxes(this))
        return false;
    const MovementHeader header = gatherHeader();
    // The completeness check and the save use this same snapshot, so what was checked is what gets
    // stored.
    const std::vector<MovementLine> rows = gridLines(*g);
    SaveCourse course;
    course.incomplete = TransferIncompleteText(m_type, header, rows);
    course.question = pickup() ? QStringLiteral("请确认本次领用明细是否正确,继续请点击是。")
                               : QStringLiteral("请确认本次调拨明细是否正确,继续请点击是。");
    course.rememberDate = header.日期;
    // The callback captures locals by reference, so runSave has to call it before it returns.
    return runSave(this, course, [&] { return SaveTransferDocument(gConnection, m_type, header, rows); });
}
