/*
 * Builds the entry window of a stock document from its type's descriptor and takes it from an
 * empty form to a saved document. The constructor creates only the fields the descriptor asks for,
 * so the pointers of optional controls can stay null and are tested before use. Creation then
 * attaches the line grid and draws the number, and the first activation fills the combos. Picks
 * come back through global callbacks, the lines feed the totals, and saving gathers the whole form
 * into one input. The grid reads from m_lineRecords, so the two are parted before the recordset
 * closes.
 */
#include "stock/StockEntryWindow.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include "access/EmployeePicker.h"
#include "core/Globals.h"
#include "core/GridReport.h"
#include "core/ListFilling.h"
#include "core/ReportFiles.h"
#include "core/StyledGrid.h"
#include "core/WindowRegistry.h"
#include "masterdata/ColumnCaps.h"
#include "masterdata/GoodsCatalogue.h"
#include "masterdata/MasterDataGlobals.h"
#include "masterdata/MasterDataRules.h"
#include "masterdata/PartnerManagerWindow.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/StatusBar.h"
#include "stock/DocumentDates.h"
#include "stock/DocumentTypes.h"

namespace {

// The join limits the list to warehouses for which the given employee has a viewing row.
const char* const kVisibleWarehouses =
    "SELECT 仓库信息.编号, 仓库信息.名称 FROM 仓库查看权限 JOIN 仓库信息 ON 仓库查看权限.仓库编号 = 仓库信息.编号 "
    "WHERE 仓库查看权限.员工编号 = ?";
const char* const kMethods = "SELECT 编号, 名称 FROM 操作方式 WHERE 类型 = ? ORDER BY ID";

// The source lines of a return, in the return grid's columns. A purchase
// return also gets each line's stock (its batch in its warehouse, of the
// company the return is posted from), so the stock limit holds for
// taken-over lines.
const char* const kSalesSourceLines =
    "SELECT 1 AS 行号, 库房明细.商品编号 AS 编号, 商品信息.名称, 商品信息.规格, 商品信息.单位, "
    "ABS(库房明细.数量) AS 数量, 库房明细.单价, {AMOUNT} AS 金额, 库房明细.摘要 "
    "FROM 库房明细 JOIN 商品信息 ON 库房明细.商品编号 = 商品信息.编号 WHERE 库房明细.单据编号 = ? ORDER BY 库房明细.ID";
// COALESCE on both sides lets a null company match an empty one, and a line without a batch
// matches stock kept under an empty batch. Where no stock row matches, the sum is null, not 0. The
// constant 行号 only fills the column until the lines are renumbered.
const char* const kPurchaseSourceLines =
    "SELECT 1 AS 行号, 库房明细.商品编号 AS 编号, 商品信息.名称, 商品信息.规格, 商品信息.单位, "
    "ABS(库房明细.数量) AS 数量, 库房明细.单价, {AMOUNT} AS 金额, 库房明细.发票号, 库房明细.摘要, "
    "(SELECT SUM(库存信息.数量) FROM 库存信息 WHERE COALESCE(库存信息.公司编号, '') = COALESCE(?, '') AND 库存信息.仓库编号 = 库房明细.仓库编号 "
    "AND 库存信息.商品编号 = 库房明细.商品编号 AND 库存信息.发票号 = COALESCE(库房明细.发票号, '')) AS 库存数量 "
    "FROM 库房明细 JOIN 商品信息 ON 库房明细.商品编号 = 商品信息.编号 WHERE 库房明细.单据编号 = ? ORDER BY 库房明细.ID";
// The left joins keep the document's row even when it names no known employee or partner; the side
// that was not found comes back null, and the caller uses the other.
const char* const kSourceHeader =
    "SELECT 库单信息.仓库编号, 员工信息.编号 AS 员工编号, 员工信息.名称 AS 员工名称, "
    "供应商信息.编号 AS 企业编号, 供应商信息.名称 AS 企业名称 FROM 库单信息 "
    "LEFT JOIN 员工信息 ON 库单信息.申请人 = 员工信息.编号 "
    "LEFT JOIN 供应商信息 ON 库单信息.供应商编号 = 供应商信息.编号 WHERE 库单信息.编号 = ?";

// Read-only stops typing, not setText, so code can still fill the box.
QLineEdit* readOnlyBox(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(parent);
    box->setReadOnly(true);
    box->setObjectName(name);
    return box;
}

QDateEdit* dateBox(QWidget* parent, const QString& name)
{
    auto* box = new DateBox(QDate::currentDate(), parent);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setCalendarPopup(true);
    box->setObjectName(name);
    return box;
}

// The code is the item's data, not its text. "-1" stands for no combo or no selection, and
// AddGoods compares with exactly that text. The data passes through a number, so a code held as
// "007" comes back as "7".
QString comboCode(const QComboBox* combo)
{
    if (!combo || combo->currentIndex() < 0)
        return QStringLiteral("-1");
    return QString::number(combo->currentData().toLongLong());
}

} // namespace

StockEntryWindow::StockEntryWindow(int type, QWidget* parent)
    : Window(parent), m_kind(FindEntryWindowKind(type)), m_lineRecords(&gConnection)
{
    // The type must have an entry descriptor: the layout, the handlers and the save read through
    // m_kind without testing it.
    Q_ASSERT(m_kind);
    setObjectName(QString::fromLatin1(m_kind->className));
    const bool issue = lineLayout() == LineLayout::Issue;
    setWindowTitle(issue ? QStringLiteral("物品出库") : QStringLiteral("物品入库"));
    resize(760, 520);

    auto* layout = new QVBoxLayout(this);
    标签7 = new QLabel(m_kind->label7, this);
    标签7->setObjectName(QStringLiteral("标签7"));
    标签7->setAlignment(Qt::AlignCenter);
    QFont heading = 标签7->font();
    heading.setPointSize(heading.pointSize() + 8);
    heading.setBold(true);
    标签7->setFont(heading);
    layout->addWidget(标签7);

    auto* fields = new QGridLayout;
    layout->addLayout(fields);
    // Has to run before the connections below, since it creates the cash box that one of them
    // listens to.
    buildHeader(fields);

    // Stays empty until onCreated puts the grid into it; stretch 1 gives it the spare height of
    // the window.
    外形框1 = new QFrame(this);
    外形框1->setObjectName(QStringLiteral("外形框1"));
    外形框1->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(外形框1, 1);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto button = [this, buttons](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    buttons->addStretch(1);
    Button_添加 = button(QStringLiteral("添加"), QStringLiteral("Button_添加"));
    Button_删除 = button(QStringLiteral("删除"), QStringLiteral("Button_删除"));
    Button_打印 = button(QStringLiteral("打印"), QStringLiteral("Button_打印"));
    Button_保存 = button(QStringLiteral("保存"), QStringLiteral("Button_保存"));

    状态条1 = new StatusBar(this);
    状态条1->setObjectName(QStringLiteral("状态条1"));
    状态条1->setParts({120, 200, -1});
    状态条1->setPartText(0, QStringLiteral("统计"));
    状态条1->setPartText(1, QStringLiteral("数量:"));
    状态条1->setPartText(2, QStringLiteral("金额:"));
    layout->addWidget(状态条1);

    connect(Button_添加, &QPushButton::clicked, this, [this] { AddGoods(); });
    connect(Button_删除, &QPushButton::clicked, this, [this] { DeleteLine(); });
    connect(Button_打印, &QPushButton::clicked, this, [this] { PrintDocument(); });
    connect(Button_保存, &QPushButton::clicked, this, [this] { SaveDocument(); });
    // textChanged fires for typing and for setText alike, so the on-account amount follows both.
    connect(Edit_现金付款, &QLineEdit::textChanged, this, [this] { OnCashChanged(); });
}

StockEntryWindow::~StockEntryWindow() = default;

// Places the fields in call order, three pairs of label and control to a row. A field the
// descriptor leaves out takes no slot, so the ones after it move up.
void StockEntryWindow::buildHeader(QGridLayout* fields)
{
    int slot = 0;
    auto place = [fields, &slot, this](const QString& label, QWidget* control) {
        // Slot 4 lands in row 4 / 3 = 1 with its label in column (4 % 3) * 2 = 2 and its control
        // in column 3.
        const int row = slot / 3;
        const int col = (slot % 3) * 2;
        auto* caption = new QLabel(label, this);
        fields->addWidget(caption, row, col);
        fields->addWidget(control, row, col + 1);
        ++slot;
        // Handed back so that a caller can hide the label along with its control.
        return caption;
    };

    Edit_经手人 = readOnlyBox(this, QStringLiteral("Edit_经手人"));
    place(QStringLiteral("经手人："), Edit_经手人);
    CB_仓库 = new QComboBox(this);
    CB_仓库->setObjectName(QStringLiteral("CB_仓库"));
    place(m_kind->warehouseLabel, CB_仓库);

    // A window gets one partner form or none. The list form is a combo with the code as item data;
    // the two pick forms are a read-only box showing the name, with the code kept as the box's
    // tag.
    switch (m_kind->partner) {
    case EntryPartner::SupplierList:
        CB_供应商 = new QComboBox(this);
        CB_供应商->setObjectName(QStringLiteral("CB_供应商"));
        place(m_kind->partnerLabel, CB_供应商);
        break;
    case EntryPartner::SupplierPick:
    case EntryPartner::Receiver: {
        // The holder turns box and button into one control, so the pair takes a single slot.
        auto* holder = new QWidget(this);
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* box = readOnlyBox(holder, m_kind->partner == EntryPartner::Receiver ? m_kind->receiverBoxName
                                                                                    : QStringLiteral("Edit_供应商"));
        auto* pick = new QPushButton(QStringLiteral("..."), holder);
        pick->setFixedWidth(24);
        row->addWidget(box, 1);
        row->addWidget(pick);
        place(m_kind->partnerLabel, holder);
        // Both pick forms build the same pair. The member that receives the box decides which pick
        // handler fills it and whether gatherInput adds a receiver kind.
        if (m_kind->partner == EntryPartner::SupplierPick) {
            Edit_供应商 = box;
            Button_选择供应商 = pick;
            pick->setObjectName(QStringLiteral("Button_选择供应商"));
            connect(pick, &QPushButton::clicked, this, [this] { PickSupplier(); });
        } else {
            // Derived constructors fetch this through receiverBox(), which works because the base
            // constructor has finished by then.
            m_receiverBox = box;
            Button_选择收货方 = pick;
            pick->setObjectName(QStringLiteral("Button_选择收货方"));
            Menu = new QMenu(this);
            Menu->setObjectName(QStringLiteral("Menu"));
            m_employeeItem = Menu->addAction(QStringLiteral("内部人员"));
            m_partnerItem = Menu->addAction(QStringLiteral("合作伙伴"));
            connect(m_employeeItem, &QAction::triggered, this, [this] { PickReceiverFromEmployees(); });
            connect(m_partnerItem, &QAction::triggered, this, [this] { PickReceiverFromPartners(); });
            connect(pick, &QPushButton::clicked, this, [this] { ChooseReceiver(); });
        }
        break;
    }
    case EntryPartner::None:
        break;
    }
    // A negative methodType means the type has no methods to choose from; 0 still creates the
    // combo.
    if (m_kind->methodType >= 0) {
        CB_方式 = new QComboBox(this);
        CB_方式->setObjectName(QStringLiteral("CB_方式"));
        place(QStringLiteral("方  式："), CB_方式);
    }
    Edit_单号 = readOnlyBox(this, QStringLiteral("Edit_单号"));
    place(m_kind->productionDateField ? QStringLiteral("单 据 号：") : QStringLiteral("单据号："), Edit_单号);
    Time_日期 = dateBox(this, QStringLiteral("Time_日期"));
    place(QStringLiteral("日  期："), Time_日期);
    if (m_kind->invoiceField) {
        Edit_发票号 = new QLineEdit(this);
        Edit_发票号->setObjectName(QStringLiteral("Edit_发票号"));
        place(QStringLiteral("发票号："), Edit_发票号);
    }
    if (m_kind->originalNoField) {
        Edit_原单号 = new QLineEdit(this);
        Edit_原单号->setObjectName(QStringLiteral("Edit_原单号"));
        place(QStringLiteral("原单号："), Edit_原单号);
        // The lookup waits for Enter, so typing a number does not run a query at each key.
        connect(Edit_原单号, &QLineEdit::returnPressed, this, [this] { TakeOverSourceDocument(); });
    }
    if (m_kind->productionDateField) {
        Time_生产日期 = dateBox(this, QStringLiteral("Time_生产日期"));
        place(QStringLiteral("生产日期："), Time_生产日期);
    }
    Edit_备注 = new QLineEdit(this);
    Edit_备注->setObjectName(QStringLiteral("Edit_备注"));
    place(QStringLiteral("备  注："), Edit_备注);
    // Called before the two amount boxes are created, so it does not reach them.
    CapEditsToColumns(this, QStringLiteral("库单信息"));

    // Cash and on-account stay hidden with their labels; the save still reads them.
    Edit_现金付款 = new QLineEdit(this);
    // These two come last, so their hidden cells leave no gap between the visible fields.
    Edit_现金付款->setObjectName(QStringLiteral("Edit_现金付款"));
    place(QStringLiteral("现金付款："), Edit_现金付款)->hide();
    Edit_现金付款->hide();
    Edit_记账 = readOnlyBox(this, QStringLiteral("Edit_记账"));
    place(QStringLiteral("记  账："), Edit_记账)->hide();
    Edit_记账->hide();
}

// Null until onCreated has built the line grid, so callers test the result.
FlexGrid* StockEntryWindow::grid() const
{
    return m_lines ? m_lines->grid() : nullptr;
}

// Gives the document its date, grid, number and handler. m_lines must be set before totals are
// shown, because UpdateTotals does nothing without it.
void StockEntryWindow::onCreated()
{
    PresetDocumentDate(*Time_日期);

    FlexGrid* g = CreateStyledGrid(外形框1, 外形框1, 0);
    // The options are complete before the grid is built from them: first the layout's own, then
    // the descriptor's two switches and the totals callback.
    DocumentLineGrid::Options options = DocumentLineGrid::ForLayout(lineLayout());
    options.hideAfterRefresh = m_kind->hideAfterRefresh;
    options.pick.remarkFromPick = m_kind->remarkFromPick;
    options.totalsChanged = [this] { UpdateTotals(); };
    m_lines = new DocumentLineGrid(g, options, this);
    m_lines->setUp();

    // Drawn now and not at the save, so a printout made before saving already carries it.
    Edit_单号->setText(DrawDocumentNumber(gConnection, m_kind->type));
    Edit_经手人->setText(gCurrentUser.用户.名称);

    if (lineLayout() == LineLayout::Issue) {
        // A copy of the query left for this type; the slot itself is emptied when the window is
        // destroyed. With an empty query the grid starts without a data source.
        const PendingLinesQuery pending = PendingLinesQueryOf(m_kind->type);
        if (!pending.isEmpty()) {
            if (!m_lineRecords.open(pending.sql, pending.params))
                MessageBoxService::show(QStringLiteral("程序出错了，出错信息：\r\n") + gConnection.errorText());
            g->setDataSource(&m_lineRecords);
            NumberGridRows(*g);
            UpdateTotals();
        }
    }
}

// The combos are empty until this runs, and a code read from them before then is "-1". The
// optional ones exist only where the descriptor asked for them.
void StockEntryWindow::onFirstActivated()
{
    FillComboFromTable(CB_仓库, QString::fromUtf8(kVisibleWarehouses), true, {gCurrentUser.用户.编号});
    if (CB_供应商)
        FillComboFromTable(CB_供应商, QStringLiteral("供应商信息"));
    if (CB_方式)
        FillComboFromTable(CB_方式, QString::fromUtf8(kMethods), true, {m_kind->methodType});
}

void StockEntryWindow::onWillBeDestroyed()
{
    // Emptied so that the next window of this type does not start with the same lines.
    if (lineLayout() == LineLayout::Issue)
        PendingLinesQueryOf(m_kind->type) = PendingLinesQuery();
    // The grid was given a pointer to m_lineRecords, so it has to let go before the recordset
    // closes.
    if (FlexGrid* g = grid())
        g->setDataSource(nullptr);
    m_lineRecords.close();
}

// Title, grid options, pending lines, goods picking and take-over all ask here, so they agree on
// what counts as an issue.
LineLayout StockEntryWindow::lineLayout() const
{
    return IsIssueType(m_kind->type) ? LineLayout::Issue : LineLayout::Receipt;
}

QString StockEntryWindow::warehouseCode() const
{
    return comboCode(CB_仓库);
}

// Only opens the picker; the line is added when the picker calls back into OnGoodsPicked. An issue
// needs a warehouse first, which is handed over in gGoodsPickWarehouse, while a receipt can pick
// goods without one and leaves that global alone.
void StockEntryWindow::AddGoods()
{
    // The callback sits in a global and can outlive this window. The QPointer is null by then, and
    // the pick is dropped.
    QPointer<StockEntryWindow> self(this);
    if (lineLayout() == LineLayout::Issue) {
        const QString warehouse = warehouseCode();
        if (warehouse == QStringLiteral("-1")) {
            MessageBoxService::show(m_kind->noWarehouseText);
            return;
        }
        gGoodsPickWarehouse = warehouse;
    }
    // Set before the picker opens. It replaces the callback of a window that asked earlier, so the
    // pick goes to the last one that asked.
    gGoodsPickCallback = [self](GoodsPick pick) {
        if (self)
            self->OnGoodsPicked(pick);
    };
    PickGoods(this);
}

void StockEntryWindow::OnGoodsPicked(const GoodsPick& pick)
{
    if (m_lines)
        m_lines->addPicked(pick);
}

void StockEntryWindow::DeleteLine()
{
    if (m_lines)
        m_lines->deleteCurrent();
}

// Takes the sums from the lines and passes the status bar and both amount boxes to one helper. The
// grid calls this through totalsChanged; code that binds a new data source calls it directly.
void StockEntryWindow::UpdateTotals()
{
    if (m_lines)
        ShowLineTotals(m_lines->totals(), 状态条1, Edit_现金付款, Edit_记账);
}

void StockEntryWindow::OnCashChanged()
{
    // Before the grid exists there are no lines to sum, so a default amount stands in.
    RecomputeOnAccount(m_lines ? m_lines->totals().amount : Decimal4(), Edit_现金付款, Edit_记账);
}

void StockEntryWindow::ChooseReceiver()
{
    // Windows without a receiver have neither the menu nor the box.
    if (!Menu || !m_receiverBox)
        return;
    // (0, height) is the lower left corner of the box, so the menu drops down beneath it. popup
    // returns at once; the choice arrives through the triggered signals of the two items.
    Menu->popup(m_receiverBox->mapToGlobal(QPoint(0, m_receiverBox->height())));
}

void StockEntryWindow::PickReceiverFromEmployees()
{
    // The kind travels with the pick: a picker opened and closed without a
    // choice leaves the code and its kind as they were.
    QPointer<StockEntryWindow> self(this);
    gEmployeePickCallback = [self](const EmployeePick& pick) {
        if (self)
            self->OnReceiverPicked(pick.编号, pick.名称, RECEIVER_EMPLOYEE);
    };
    PickEmployee();
}

// Uses the partner manager as a picker and takes only code and name from its callback.
// PickSupplier sets the same global, so a choice goes to whichever request came last.
void StockEntryWindow::PickReceiverFromPartners()
{
    QPointer<StockEntryWindow> self(this);
    gPartnerPickCallback = [self](const QString& code, const QString& name, const QString&, const QString&) {
        if (self)
            self->OnReceiverPicked(code, name, RECEIVER_PARTNER);
    };
    OpenWindow(PartnerManagerWindow::kWindowName);
}

// Shows the name and keeps the code in the box's tag, where gatherInput finds it. The kind is
// stored by document type, not in the window, and has to change together with the code, since it
// tells whether the code is an employee's or a partner's.
void StockEntryWindow::OnReceiverPicked(const QString& code, const QString& name, int receiverKind)
{
    if (!m_receiverBox)
        return;
    m_receiverBox->setText(name);
    SetBoxTag(m_receiverBox, code);
    SetReceiverKind(m_kind->type, receiverKind);
}

void StockEntryWindow::PickSupplier()
{
    QPointer<StockEntryWindow> self(this);
    gPartnerPickCallback = [self](const QString& code, const QString& name, const QString&, const QString&) {
        if (self)
            self->OnSupplierPicked(code, name);
    };
    OpenWindow(PartnerManagerWindow::kWindowName);
}

// Keeps the code in the tag as for a receiver, but stores no kind, because PickSupplier offers
// partners only.
void StockEntryWindow::OnSupplierPicked(const QString& code, const QString& name)
{
    if (!Edit_供应商)
        return;
    Edit_供应商->setText(name);
    SetBoxTag(Edit_供应商, code);
}

// Copies the form without judging it; SaveDocument checks completeness afterwards. Fields the type
// does not have keep the defaults of the input, and the cash and on-account amounts go along as
// the text of their boxes.
EntryDocumentInput StockEntryWindow::gatherInput() const
{
    EntryDocumentInput in;
    in.type = m_kind->type;
    in.number = Edit_单号->text();
    // The code comes from the current user, because the handler box holds only the name.
    in.handler = gCurrentUser.用户.编号;
    in.company = gCurrentUser.公司.编号;
    in.warehouse = warehouseCode();
    in.remark = Edit_备注->text();
    in.date = Time_日期->date();
    in.cash = Edit_现金付款->text();
    in.onAccount = Edit_记账->text();
    if (CB_方式) {
        in.methodCode = comboCode(CB_方式);
        in.methodText = CB_方式->currentText();
    }
    // At most one of the next three tests holds, since the descriptor gives a window a single
    // partner form. With none of them partnerCode keeps its default.
    if (CB_供应商)
        in.partnerCode = comboCode(CB_供应商);
    if (Edit_供应商)
        in.partnerCode = BoxTag(Edit_供应商);
    if (m_receiverBox) {
        in.partnerCode = BoxTag(m_receiverBox);
        // Read back by type, which is how OnReceiverPicked stored it.
        in.receiverKind = ReceiverKind(m_kind->type);
    }
    if (Edit_发票号)
        in.invoiceNo = Edit_发票号->text();
    if (Edit_原单号)
        in.originalNo = Edit_原单号->text();
    if (Time_生产日期)
        in.productionDate = Time_生产日期->date();
    in.initiator = ApproverOf(gCurrentUser);
    in.acting = ActingUser{gCurrentUser.用户.编号, m_openedWithRight};

    const FlexGrid* g = grid();
    if (g) {
        // Columns are found by name because the issue and receipt layouts differ, and looked up
        // once for all rows.
        const int code = LineColumn(*g, QStringLiteral("编号"));
        const int name = LineColumn(*g, QStringLiteral("名称"));
        const int quantity = LineColumn(*g, QStringLiteral("数量"));
        const int price = LineColumn(*g, QStringLiteral("单价"));
        const int remark = LineColumn(*g, QStringLiteral("摘要"));
        const int batch = LineColumn(*g, QStringLiteral("发票号"));
        // Row 0 holds the headings, so a grid of 4 rows gives 3 lines, from rows 1 to 3. Blank
        // rows are not filtered out here.
        for (int row = 1; row < g->Rows(); ++row) {
            EntryLineInput line;
            line.编号 = g->TextMatrix(row, code);
            line.名称 = g->TextMatrix(row, name);
            line.数量 = g->ExactText(row, quantity);
            line.单价 = g->ExactText(row, price);
            line.摘要 = g->TextMatrix(row, remark);
            // A layout without a batch column gives a negative index, and the line then carries an
            // empty batch.
            line.发票号 = batch >= 0 ? g->TextMatrix(row, batch) : QString();
            in.lines.push_back(line);
        }
    }
    return in;
}

// Runs the checks that can refuse before anything is written: dates, completeness, then the user's
// confirmation. Each of these exits returns false with the window still open.
bool StockEntryWindow::SaveDocument()
{
    if (!CheckDateBoxes(this))
        return false;
    // A value still being typed may not be in the grid yet, so the edit is finished before
    // gatherInput reads the cells.
    if (FlexGrid* g = grid(); g && g->isEditing())
        g->FinishEditing();
    const EntrySaveTexts* texts = EntrySaveTextsOf(m_kind->type);
    // Gathered once, before the question, so the input that was checked is the very one that is
    // saved.
    const EntryDocumentInput input = gatherInput();
    if (!EntryDocumentComplete(input)) {
        MessageBoxService::show(texts->incomplete);
        return false;
    }
    if (!MessageBoxService::ask(texts->question))
        return false;
    const EntrySaveOutcome outcome = SaveEntryDocument(gConnection, input);
    // A failed save leaves the remembered date alone; the outcome's message is shown in either
    // case.
    if (outcome.saved)
        RememberDocumentDate(Time_日期->date());
    MessageBoxService::show(outcome.message);
    if (!outcome.saved)
        return false;
    close();
    return true;
}

// Prints the form as it stands, saved or not. The descriptor chooses between a plain grid report,
// titled by the selected method or by the heading label, and a template that also receives number,
// date, partner and company.
void StockEntryWindow::PrintDocument()
{
    FlexGrid* g = grid();
    if (!g)
        return;
    switch (m_kind->print) {
    case EntryPrint::GridTitledByMethod:
        OutputGridReport(g, CB_方式 ? CB_方式->currentText() : QString(), QString(), 0, true, this);
        break;
    case EntryPrint::GridTitledByLabel:
        OutputGridReport(g, 标签7->text(), QString(), 0, true, this);
        break;
    case EntryPrint::Template: {
        // A window has at most one of these two boxes; without either, the partner prints as an
        // empty text.
        const QLineEdit* partner = Edit_供应商 ? Edit_供应商 : m_receiverBox;
        PrintDocumentTemplate(g, ReportTemplatePath(m_kind->templateName), m_kind->templateTitle, Edit_单号->text(),
                              Time_日期->date().toString(QStringLiteral("yyyy-MM-dd")),
                              partner ? partner->text() : QString(), gCurrentUser.公司.名称, true, this);
        break;
    }
    }
}

// Loads the lines first, then the receiver, then the warehouse. It needs the original number box,
// a receiver box and the grid, and does nothing if one of them is missing.
void StockEntryWindow::TakeOverSourceDocument()
{
    if (!Edit_原单号 || !m_receiverBox || !m_lines)
        return;
    const QString number = Edit_原单号->text();
    // An issue's grid also shows each line's batch and its stock.
    const bool purchase = lineLayout() == LineLayout::Issue;
    QString sql = QString::fromUtf8(purchase ? kPurchaseSourceLines : kSalesSourceLines);
    // With quantity -3 and price 2.5 both forms give 7.5. They part on a negative price: 3 and
    // -2.5 give -7.5 for an issue layout and 7.5 for a receipt layout.
    sql.replace(QStringLiteral("{AMOUNT}"),
                gConnection.dialect().money(purchase ? QStringLiteral("ABS(库房明细.数量) * 库房明细.单价")
                                                     : QStringLiteral("ABS(库房明细.数量 * 库房明细.单价)")));
    FlexGrid* g = grid();
    // The order has to match the question marks: the purchase query uses the company in its stock
    // subquery, ahead of the document number.
    const QVariantList params = purchase ? QVariantList{gCurrentUser.公司.编号, number} : QVariantList{number};
    // Reopens the recordset the grid may already be showing, so pending lines or an earlier
    // take-over give way to the new lines.
    if (!m_lineRecords.open(sql, params))
        MessageBoxService::show(QStringLiteral("程序出错了，出错信息：\r\n") + gConnection.errorText());
    g->setDataSource(&m_lineRecords);
    RenumberLines(*g);

    // A recordset of its own, because m_lineRecords has to stay open as the grid's source.
    Recordset header(&gConnection);
    // These starting values are what a number without a document leaves behind: the receiver's
    // name and code are then cleared, and the warehouse is not touched.
    QString warehouse;
    QString code;
    QString name;
    int receiverKind = RECEIVER_PARTNER;
    if (header.open(QString::fromUtf8(kSourceHeader), {number}) && !header.eof()) {
        warehouse = header.text(QStringLiteral("仓库编号"));
        code = header.text(QStringLiteral("员工编号"));
        name = header.text(QStringLiteral("员工名称"));
        receiverKind = RECEIVER_EMPLOYEE;
        // The employee is tried first. When the join found none, the code is empty and the
        // partner's columns are used; if they are empty too, the receiver ends up blank with the
        // partner kind.
        if (code.isEmpty()) {
            code = header.text(QStringLiteral("企业编号"));
            name = header.text(QStringLiteral("企业名称"));
            receiverKind = RECEIVER_PARTNER;
        }
    }
    header.close();
    OnReceiverPicked(code, name, receiverKind);
    UpdateTotals();
    // Searches by number, the form in which comboCode reads the item data. A source document
    // without a warehouse leaves the current selection alone.
    if (!warehouse.isEmpty())
        FindListItemByData(CB_仓库, warehouse.toLongLong());
}
