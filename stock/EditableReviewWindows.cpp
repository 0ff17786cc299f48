/*
 * Lets an approver correct a purchase receipt or a sales issue while reviewing it: change header
 * fields, add, edit and delete lines, then approve. In both windows readPermission and showHeader
 * put the edit right and the document's state into globals that applyState and the button handlers
 * read, so those two must have run first. The goods, partner and employee pickers answer later
 * through global callbacks, which write into the grid or into a box's text and tag.
 * reviewedDocument then gathers header and lines into one ReviewedDocument, taking partner codes
 * from the tags and not from the visible names.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include "access/ApprovalFlows.h"
#include "access/ApproverTokens.h"
#include "access/EmployeePicker.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "masterdata/ColumnCaps.h"
#include "masterdata/GoodsCatalogue.h"
#include "masterdata/MasterDataGlobals.h"
#include "masterdata/MasterDataRules.h"
#include "masterdata/PartnerManagerWindow.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/MessageBoxService.h"
#include "stock/DocumentDates.h"
#include "stock/DocumentLineGrid.h"
#include "stock/DocumentTypes.h"
#include "stock/EntryState.h"
#include "stock/ReviewWindow.h"

namespace {

// The grid's lines as the re-save reads them: 编号, 名称, 数量 and 单价 by
// position (each whole, as loaded or typed, not as shown), then the
// receipt's 摘要 or the issue's 发票号 and 摘要.
std::vector<ReviewedLine> gridLines(const FlexGrid* grid, bool issue)
{
    std::vector<ReviewedLine> lines;
    if (!grid)
        return lines;
    // Row 0 holds the captions, so a grid with Rows() == 1 yields no lines.
    for (int row = 1; row < grid->Rows(); ++row) {
        ReviewedLine line;
        line.编号 = grid->TextMatrix(row, 0);
        line.名称 = grid->TextMatrix(row, 1);
        line.数量 = grid->ExactText(row, 4);
        line.单价 = grid->ExactText(row, 5);
        // Column 7 is the batch in an issue grid but the remark in a receipt grid. The flag must
        // match the grid's layout, or a remark would be re-saved as a batch.
        if (issue) {
            line.发票号 = grid->TextMatrix(row, 7);
            line.摘要 = grid->TextMatrix(row, 8);
        } else {
            line.摘要 = grid->TextMatrix(row, 7);
        }
        lines.push_back(line);
    }
    return lines;
}

} // namespace

// Every call adds another pair of handlers, because lambda connections are not merged. It belongs
// in applyState, once per window; a second call would apply each edit twice.
void ReviewWindow::connectEditRules()
{
    // The handler only ever sets cancel to true, so it cannot re-allow an edit that another
    // handler has already refused.
    connect(m_grid, &FlexGrid::beforeEdit, this, [this](int, int col, bool& cancel) {
        if (!LineEditAllowed(*m_grid, col))
            cancel = true;
    });
    // No stock limit here: the approver's quantity stays as typed.
    connect(m_grid, &FlexGrid::afterEdit, this, [this](int row, int col) {
        if (ApplyLineEdit(*m_grid, row, col, false))
            UpdateReviewTotals();
    });
}

// The key decides two things at once: which lines count as the same goods, and whether the pick's
// remark carries a stock figure in front. Receipts pass Code, issues pass CodeAndBatch.
void ReviewWindow::addPickedGoods(GoodsPick pick, PickKey key)
{
    // With a stock of 12 and the remark "red", the text splits into "12" and "red" and value(1)
    // keeps "red". Without a separator value(1) is an empty string, not an out-of-range access.
    if (key == PickKey::CodeAndBatch) {
        // The picked remark is "stock{$分隔符}remark"; the review grid has no stock column.
        pick.备注 = pick.备注.split(kGoodsPickSeparator).value(1);
    }
    // Goods already in the grid under the same key get the picked quantity added instead of a
    // second line. The totals are recomputed only when the grid really changed.
    if (AddPickedLine(*m_grid, pick, {key, PickDuplicate::AddQuantity, key == PickKey::CodeAndBatch})
        != PickOutcome::Unchanged)
        UpdateReviewTotals();
}

// --- purchase receipt ---------------------------------------------------------

PurchaseReceiptReviewWindow::PurchaseReceiptReviewWindow(QWidget* parent)
    : ReviewWindow(DOC_TYPE_PURCHASE_RECEIPT, gPurchaseReceiptReviewNo, parent)
{
    Button_选择供应商 = new QPushButton(QStringLiteral("..."));
    Edit_供应商 = addTextField(QStringLiteral("供应商："), Button_选择供应商);
    Edit_供应商->setReadOnly(true);
    Edit_发票号 = addTextField(QStringLiteral("发票号："));
    CapToColumn(Edit_发票号, QStringLiteral("库单信息"), QStringLiteral("发票号"));

    // The pick callback sits in a global and can outlive this window. The QPointer turns null when
    // the window is destroyed, and isClosing covers the time before that, when the object still
    // exists.
    QPointer<PurchaseReceiptReviewWindow> self(this);
    connect(Button_选择供应商, &QPushButton::clicked, this, [self] {
        // There is one callback slot for all windows, so the window that asked last receives the
        // pick. It has to be set before the partner window opens.
        gPartnerPickCallback = [self](const QString& code, const QString& name, const QString&, const QString&) {
            if (self && !self->isClosing())
                self->OnSupplierPicked(code, name);
        };
        OpenWindow(PartnerManagerWindow::kWindowName);
    });
    connect(Button_添加, &QPushButton::clicked, this, [this] { PickGoodsForReceipt(); });
    connect(Button_删除, &QPushButton::clicked, this, [this] { DeleteReceiptLine(); });
}

void PurchaseReceiptReviewWindow::PickGoodsForReceipt()
{
    if (!gPurchaseReceiptReviewEditable)
        return;
    QPointer<PurchaseReceiptReviewWindow> self(this);
    gGoodsPickCallback = [self](GoodsPick pick) {
        if (self)
            self->addPickedGoods(std::move(pick), PickKey::Code);
    };
    // The sales issue window leaves its warehouse in this same global. Emptying it keeps a
    // receipt's pick from inheriting the warehouse of an earlier issue.
    gGoodsPickWarehouse.clear();
    PickGoods(this);
}

void PurchaseReceiptReviewWindow::DeleteReceiptLine()
{
    const int row = grid()->Row();
    // Row 0 is the caption row and must stay. The upper bound covers a current row that no longer
    // exists, and a grid with captions only fails one of the two tests for every row.
    if (!gPurchaseReceiptReviewEditable || row < 1 || row >= grid()->Rows())
        return;
    grid()->RemoveItem(row);
    UpdateReviewTotals();
}

void PurchaseReceiptReviewWindow::ApprovePurchaseReceipt()
{
    approveReviewedDocument();
}

// The code goes into the tag and the name into the text. reviewedDocument reads only the tag, so
// changing the text alone would re-save the old supplier.
void PurchaseReceiptReviewWindow::OnSupplierPicked(const QString& code, const QString& name)
{
    SetBoxTag(Edit_供应商, code);
    Edit_供应商->setText(name);
}

// The right comes from the document's own approval flow, so it can differ from one document to the
// next for the same user. It opens the grid, the add and delete buttons and the re-save together.
void PurchaseReceiptReviewWindow::readPermission()
{
    gPurchaseReceiptReviewEditable = DocumentFlowHasToken(gConnection, m_number, kTokenMayEditPurchase);
}

void PurchaseReceiptReviewWindow::showHeader(const ReviewHeader& h)
{
    ReviewWindow::showHeader(h);
    Edit_发票号->setText(h.发票号);
    Edit_供应商->setText(h.供应商);
    SetBoxTag(Edit_供应商, h.供应商编号);
    // Kept for applyState and mayApprove, which have no access to the header.
    gPurchaseReceiptReviewState = h.状态;
}

void PurchaseReceiptReviewWindow::fillWarehouses(const ReviewHeader& h)
{
    fillViewableWarehouses(h, true);
}

// Two independent questions are settled here: the edit right opens the grid and the header fields,
// and the pending state opens the approve and reject buttons. A user without the right can
// therefore still approve a pending receipt, unchanged.
void PurchaseReceiptReviewWindow::applyState()
{
    connectEditRules();
    if (gPurchaseReceiptReviewEditable) {
        grid()->setEditable(FlexGrid::EditKeyboardMouse);
    } else {
        // Only a re-save stores these; without it they would change nothing.
        CB_仓库->setEnabled(false);
        Button_选择供应商->setEnabled(false);
        Edit_发票号->setReadOnly(true);
    }
    if (gPurchaseReceiptReviewState != DOC_STATUS_PENDING) {
        Button_审核->setEnabled(false);
        Button_拒批->setEnabled(false);
    }
}

// The same condition leaves 审核 enabled in applyState, so change both together. Rejected and
// reversed receipts are turned down here, while the sales issue window lets them through to the
// approval.
bool PurchaseReceiptReviewWindow::mayApprove() const
{
    return gPurchaseReceiptReviewState == DOC_STATUS_PENDING;
}

bool PurchaseReceiptReviewWindow::resavesDocument() const
{
    return gPurchaseReceiptReviewEditable;
}

ReviewedDocument PurchaseReceiptReviewWindow::reviewedDocument() const
{
    ReviewedDocument d;
    d.type = DOC_TYPE_PURCHASE_RECEIPT;
    d.number = m_number;
    // An empty selection has no data to read, so the "-1" that stands for no warehouse elsewhere
    // is passed instead of an empty text.
    d.warehouse = CB_仓库->currentIndex() < 0 ? QStringLiteral("-1") : CB_仓库->currentData().toString();
    d.partner = BoxTag(Edit_供应商);
    d.remark = Edit_备注->text();
    d.cash = Edit_现金付款->text();
    d.onAccount = Edit_记账->text();
    d.invoice = Edit_发票号->text();
    // These identify the user who is signed in during the review, not the one who entered the
    // document.
    d.userCode = gCurrentUser.用户.编号;
    d.userCompany = gCurrentUser.公司.编号;
    d.lines = gridLines(grid(), false);
    return d;
}

void PurchaseReceiptReviewWindow::PrintReviewedDocument()
{
    // Takes the supplier name from the box, so a supplier picked but not yet re-saved already
    // appears on the printout.
    printTemplate(QStringLiteral("cg.grf"), QStringLiteral("收　货　单"), Edit_供应商->text());
}

// --- sales issue --------------------------------------------------------------

SalesIssueReviewWindow::SalesIssueReviewWindow(QWidget* parent)
    : ReviewWindow(DOC_TYPE_SALES_ISSUE, gSalesIssueReviewNo, parent)
{
    Button_选择收货方 = new QPushButton(QStringLiteral("..."));
    Edit_收货方 = addTextField(QStringLiteral("客  户："), Button_选择收货方);
    Edit_收货方->setReadOnly(true);
    // The receiver may be an employee or a partner, and each has its own picker. The menu only
    // chooses which picker opens and changes nothing in the document.
    receiverMenu = new QMenu(this);
    QAction* internal = receiverMenu->addAction(QStringLiteral("内部人员"));
    QAction* partner = receiverMenu->addAction(QStringLiteral("合作伙伴"));
    connect(internal, &QAction::triggered, this, [this] { PickInternalReceiver(); });
    connect(partner, &QAction::triggered, this, [this] { PickPartnerReceiver(); });
    connect(Button_选择收货方, &QPushButton::clicked, this, [this] {
        receiverMenu->popup(Edit_收货方->mapToGlobal(Edit_收货方->rect().bottomLeft()));
    });
    // activated fires only when the user chooses an entry, not when code fills the list or moves
    // the selection. Using currentIndexChanged would let fillWarehouses overwrite the document's
    // warehouse in the tag.
    connect(CB_仓库, &QComboBox::activated, this, [this](int index) {
        SetBoxTag(CB_仓库, index < 0 ? QStringLiteral("-1") : CB_仓库->itemData(index).toString());
    });
    connect(Button_添加, &QPushButton::clicked, this, [this] { PickGoodsForIssue(); });
    connect(Button_删除, &QPushButton::clicked, this, [this] { DeleteIssueLine(); });
}

void SalesIssueReviewWindow::PickGoodsForIssue()
{
    if (!gSalesIssueReviewEditable)
        return;
    // Reads the tag and not the selection, so the document's own warehouse counts even while the
    // box shows nothing. Issue lines are picked per batch from one warehouse, hence the refusal
    // without one.
    const QString warehouse = warehouseTag();
    if (warehouse.isEmpty() || warehouse == QStringLiteral("-1")) {
        MessageBoxService::show(QStringLiteral("请先选择出货仓库!"));
        return;
    }
    QPointer<SalesIssueReviewWindow> self(this);
    gGoodsPickCallback = [self](GoodsPick pick) {
        if (self)
            self->addPickedGoods(std::move(pick), PickKey::CodeAndBatch);
    };
    gGoodsPickWarehouse = warehouse;
    PickGoods(this);
}

void SalesIssueReviewWindow::DeleteIssueLine()
{
    if (gSalesIssueReviewEditable && DeleteCurrentLine(*grid()))
        UpdateReviewTotals();
}

void SalesIssueReviewWindow::ApproveSalesIssue()
{
    approveReviewedDocument();
}

void SalesIssueReviewWindow::PickInternalReceiver()
{
    QPointer<SalesIssueReviewWindow> self(this);
    gEmployeePickCallback = [self](const EmployeePick& pick) {
        if (self && !self->isClosing())
            self->OnReceiverPicked(pick.编号, pick.名称, RECEIVER_EMPLOYEE);
    };
    PickEmployee();
}

// Uses the same callback slot as the supplier button of the receipt window, so whichever window
// asked last gets the partner. The lambda carries RECEIVER_PARTNER along with the code.
void SalesIssueReviewWindow::PickPartnerReceiver()
{
    QPointer<SalesIssueReviewWindow> self(this);
    gPartnerPickCallback = [self](const QString& code, const QString& name, const QString&, const QString&) {
        if (self && !self->isClosing())
            self->OnReceiverPicked(code, name, RECEIVER_PARTNER);
    };
    OpenWindow(PartnerManagerWindow::kWindowName);
}

// Code and kind must change together: reviewedDocument sends the code as partner and derives
// receiverIsEmployee from the kind, so a mismatch would file an employee's code as a partner's.
void SalesIssueReviewWindow::OnReceiverPicked(const QString& code, const QString& name, int kind)
{
    // The kind changes with the pick, not with the menu: a picker closed
    // without a choice leaves receiver and kind as they were.
    SetBoxTag(Edit_收货方, code);
    Edit_收货方->setText(name);
    gSalesIssueReviewReceiverKind = kind;
}

void SalesIssueReviewWindow::readPermission()
{
    gSalesIssueReviewEditable = DocumentFlowHasToken(gConnection, m_number, kTokenMayEditSales);
}

void SalesIssueReviewWindow::showHeader(const ReviewHeader& h)
{
    ReviewWindow::showHeader(h);
    // An employee code takes precedence over a supplier code. With neither stored, the receiver
    // counts as a partner with an empty code.
    if (!h.申请人编号.isEmpty()) {
        Edit_收货方->setText(h.申请人);
        SetBoxTag(Edit_收货方, h.申请人编号);
        gSalesIssueReviewReceiverKind = RECEIVER_EMPLOYEE;
    } else {
        Edit_收货方->setText(h.供应商);
        SetBoxTag(Edit_收货方, h.供应商编号);
        gSalesIssueReviewReceiverKind = RECEIVER_PARTNER;
    }
    gSalesIssueReviewState = h.状态;
}

void SalesIssueReviewWindow::fillWarehouses(const ReviewHeader& h)
{
    fillViewableWarehouses(h, false);
    // The tag keeps the document's warehouse until the user chooses an entry.
    SetBoxTag(CB_仓库, h.仓库编号);
}

void SalesIssueReviewWindow::applyState()
{
    connectEditRules();
    if (gSalesIssueReviewEditable) {
        grid()->setEditable(FlexGrid::EditKeyboardMouse);
    } else {
        // Only a re-save stores these; without it they would change nothing.
        CB_仓库->setEnabled(false);
        Button_选择收货方->setEnabled(false);
    }
    // Only an effective document loses these buttons, in line with mayApprove. Adding and deleting
    // stop too, since its lines have already been posted.
    if (gSalesIssueReviewState == DOC_STATUS_EFFECTIVE) {
        Button_审核->setEnabled(false);
        Button_添加->setEnabled(false);
        Button_删除->setEnabled(false);
    }
}

bool SalesIssueReviewWindow::mayApprove() const
{
    // A rejected or reversed document is answered by the approval itself
    // ("该单据已被审核，无需再审！"); only an effective one has no button.
    return gSalesIssueReviewState != DOC_STATUS_EFFECTIVE;
}

bool SalesIssueReviewWindow::resavesDocument() const
{
    return gSalesIssueReviewEditable;
}

ReviewedDocument SalesIssueReviewWindow::reviewedDocument() const
{
    ReviewedDocument d;
    d.type = DOC_TYPE_SALES_ISSUE;
    d.number = m_number;
    // The tag still holds the stored warehouse if the user never touched the box, so a re-save
    // cannot move the issue to another warehouse by accident.
    d.warehouse = warehouseTag();
    d.partner = BoxTag(Edit_收货方);
    d.receiverIsEmployee = gSalesIssueReviewReceiverKind == RECEIVER_EMPLOYEE;
    d.remark = Edit_备注->text();
    d.cash = Edit_现金付款->text();
    d.onAccount = Edit_记账->text();
    d.userCode = gCurrentUser.用户.编号;
    d.userCompany = gCurrentUser.公司.编号;
    // The issue layout brings each line's batch along with its remark, so a re-save keeps the
    // batch the goods were picked from.
    d.lines = gridLines(grid(), true);
    return d;
}

void SalesIssueReviewWindow::afterResave()
{
    RememberDocumentDate(Time_日期->date());
}
