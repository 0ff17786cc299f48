/*
 * Lets the user enter a new damage report and save it. The constructor lays out the form,
 * onCreated builds the line grid and draws a document number, and onFirstActivated fills the
 * warehouse list. Picked goods go to m_lines, whose totals callback leads back to
 * RefreshDamageTotals and on to the status bar and the two hidden amount boxes. SaveDamage
 * collects header, rows and amounts and passes them to runSave. As m_lines is null before
 * onCreated, the methods that use it test it first.
 */
#include "movements/DamageWindow.h"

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
#include "movements/DamageSave.h"
#include "movements/MovementWindowFrame.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/StatusBar.h"
#include "stock/DocumentTypes.h"

using namespace movement_frame;

DamageWindow::DamageWindow(QWidget* parent)
    : Window(parent)
{
    setObjectName(QString::fromLatin1(kWindowName));
    setWindowTitle(QStringLiteral("物品报损"));
    resize(589, 434);
    auto* layout = new QVBoxLayout(this);
    标签7 = heading(this, layout, QStringLiteral("报损单"));
    Fields fields(this, layout);
    Edit_经手人 = fields.readOnly(QStringLiteral("经手人："), QStringLiteral("Edit_经手人"));
    CB_仓库 = fields.combo(QStringLiteral("报损仓："), QStringLiteral("CB_仓库"));
    Edit_单号 = fields.edit(QStringLiteral("单据号："), QStringLiteral("Edit_单号"));
    CapToColumn(Edit_单号, QStringLiteral("库单信息"), QStringLiteral("编号"));
    Time_日期 = fields.date(QStringLiteral("日  期："), QStringLiteral("Time_日期"));
    Edit_备注 = fields.edit(QStringLiteral("备  注："), QStringLiteral("Edit_备注"));
    // Cash and on-account stay hidden with their labels; the save stores them.
    Edit_现金付款 = fields.hidden(QStringLiteral("现金付款："), QStringLiteral("Edit_现金付款"));
    Edit_记账 = fields.hidden(QStringLiteral("记  账："), QStringLiteral("Edit_记账"));
    外形框1 = placeholder(this, layout, QStringLiteral("外形框1"));
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch(1);
    Button_添加 = button(this, buttons, QStringLiteral("添加"), QStringLiteral("Button_添加"));
    Button_删除 = button(this, buttons, QStringLiteral("删除"), QStringLiteral("Button_删除"));
    Button_打印 = button(this, buttons, QStringLiteral("打印"), QStringLiteral("Button_打印"));
    Button_保存 = button(this, buttons, QStringLiteral("保存"), QStringLiteral("Button_保存"));
    状态条1 = totalsBar(this, layout);

    connect(Button_添加, &QPushButton::clicked, this, [this] { AddDamageGoods(); });
    connect(Button_删除, &QPushButton::clicked, this, [this] { DeleteDamageRow(); });
    connect(Button_打印, &QPushButton::clicked, this, [this] { PrintDamageReport(); });
    connect(Button_保存, &QPushButton::clicked, this, [this] { SaveDamage(); });
    // textChanged also fires when code sets the text, so a cash amount written by ShowLineTotals
    // leads to OnDamageCashChanged just as typing would.
    connect(Edit_现金付款, &QLineEdit::textChanged, this, [this] { OnDamageCashChanged(); });
}

FlexGrid* DamageWindow::grid() const
{
    return m_lines ? m_lines->grid() : nullptr;
}

void DamageWindow::onCreated()
{
    DocumentLineGrid::Options options = DocumentLineGrid::ForLayout(LineLayout::Issue);
    options.stockLimit = true;
    // Goods are told apart by code and batch. Picking 2 and then 3 of the same batch gives one row
    // with 5; another batch of the same goods gets its own row.
    options.pick.key = PickKey::CodeAndBatch;
    options.pick.duplicate = PickDuplicate::AddQuantity;
    // The callback may run before m_lines is assigned below; the null test in RefreshDamageTotals
    // covers that.
    options.totalsChanged = [this] { RefreshDamageTotals(); };
    m_lines = new DocumentLineGrid(CreateStyledGrid(外形框1, 外形框1, 0), options, this);
    m_lines->setUp();
    // The number is drawn when the window opens, not at saving, and the user can still change it.
    Edit_单号->setText(DrawDocumentNumber(gConnection, DOC_TYPE_DAMAGE));
    Edit_经手人->setText(gCurrentUser.用户.名称);
}

void DamageWindow::onFirstActivated()
{
    // The user's code is the parameter of the query, so the list depends on who is signed in.
    FillComboFromTable(CB_仓库, kVisibleWarehousesSql, true, {gCurrentUser.用户.编号});
}

void DamageWindow::AddDamageGoods()
{
    const QString warehouse = comboCode(CB_仓库);
    // "-1" is the code for no choice. The warehouse must be known first because the goods are
    // picked for that warehouse.
    if (warehouse == QStringLiteral("-1")) {
        MessageBoxService::show(QStringLiteral("请先选择报损仓库!"));
        return;
    }
    pickGoodsFor(this, warehouse, [this](const GoodsPick& pick) { OnGoodsPicked(pick); });
}

void DamageWindow::OnGoodsPicked(const GoodsPick& pick)
{
    if (m_lines)
        m_lines->addPicked(pick);
}

void DamageWindow::DeleteDamageRow()
{
    if (m_lines)
        m_lines->deleteCurrent();
}

void DamageWindow::RefreshDamageTotals()
{
    if (m_lines)
        ShowLineTotals(m_lines->totals(), 状态条1, Edit_现金付款, Edit_记账);
}

void DamageWindow::OnDamageCashChanged()
{
    // Without a grid the total passed on is a default Decimal4.
    RecomputeOnAccount(m_lines ? m_lines->totals().amount : Decimal4(), Edit_现金付款, Edit_记账);
}

void DamageWindow::PrintDamageReport()
{
    if (FlexGrid* g = grid())
        OutputGridReport(g, QStringLiteral("报损单"), QString(), 0, true, this);
}

MovementHeader DamageWindow::gatherHeader() const
{
    // The right the window was opened with travels in the header, so the save can check it again.
    return userHeader(Edit_单号->text(), comboCode(CB_仓库), Edit_备注->text(), Time_日期->date(), m_openedWithRight);
}

bool DamageWindow::SaveDamage()
{
    FlexGrid* g = grid();
    if (!g)
        return false;
    // Text in an open cell editor is not yet in the grid. Without this step gridLines would read
    // the old value of that cell.
    if (g->isEditing())
        g->FinishEditing();
    if (!CheckDateBoxes(this))
        return false;
    const MovementHeader header = gatherHeader();
    const std::vector<MovementLine> rows = gridLines(*g);
    SaveCourse course;
    // An empty text means that nothing is missing; runSave receives it together with the question
    // for the user.
    course.incomplete = DamageIncompleteText(header, rows);
    course.question = QStringLiteral("请确认本次报损明细是否正确,继续请点击是。");
    // The report's date is not remembered for the next document.
    const QString cash = Edit_现金付款->text();
    const QString account = Edit_记账->text();
    // The save works on the header, rows and texts collected above, not on the widgets. The lambda
    // holds them by reference, so it must not be kept beyond this call.
    return runSave(this, course, [&] { return SaveDamageDocument(gConnection, header, rows, cash, account); });
}
