/*
 * Shows one saved stock document in a window and carries it through approval, rejection and
 * printing. The base class builds the common controls and loads header and lines when the window
 * is created, while subclasses append their own fields in the constructor and fill them by
 * extending showHeader. Approval gathers an optional re-save and an optional log step, hands both
 * to ApproveAndPost, and lets showApproveResult choose the message and decide whether the window
 * closes. Loading, approving and rejecting all work from m_number, so the number globals matter
 * just until the constructor has run.
 */
#include "stock/ReviewWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "access/ApprovalFlows.h"
#include "access/ApproverTokens.h"
#include "access/RejectDocument.h"
#include "core/Globals.h"
#include "core/GridReport.h"
#include "core/ListFilling.h"
#include "core/ReadableColumns.h"
#include "core/ReportFiles.h"
#include "core/StyledGrid.h"
#include "core/SystemLog.h"
#include "masterdata/ColumnCaps.h"
#include "masterdata/MasterDataRules.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/StatusBar.h"
#include "stock/DocumentLineGrid.h"
#include "stock/DocumentTypes.h"
#include "stock/LineValues.h"

// Nothing in this file clears a number once a window has copied it: it stays until the next
// opening or until ResetReviewGlobals.
QString gOtherReceiptReviewNo;
QString gOtherIssueReviewNo;
QString gPurchaseReceiptReviewNo;
QString gSalesReturnReviewNo;
QString gSalesIssueReviewNo;
QString gPurchaseReturnReviewNo;
QString gProductionReceiptReviewNo;
QString gMaterialIssueReviewNo;

bool gPurchaseReceiptReviewEditable = false;
bool gSalesIssueReviewEditable = false;
int gPurchaseReceiptReviewState = 0;
int gSalesIssueReviewState = 0;
int gSalesIssueReviewReceiverKind = 0;

namespace {

const QString kAlreadyApproved = QStringLiteral("该单据已被审核，无需再审！");

QLineEdit* newEdit(QWidget* parent)
{
    return new QLineEdit(parent);
}

// The display format is the same one printTemplate uses for the date it hands to the report.
QDateEdit* newDateBox(QWidget* parent)
{
    auto* box = new DateBox(parent);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setCalendarPopup(true);
    return box;
}

} // namespace

// The type must be one FindReviewKind knows: its result is dereferenced at once and kept as a
// reference, so the kind's record has to outlive the window. Just the controls are built here.
// Data waits for onCreated, because virtual calls made in this constructor would not reach the
// subclass overrides.
ReviewWindow::ReviewWindow(int type, const QString& number, QWidget* parent)
    : Window(parent), m_kind(*FindReviewKind(type)), m_number(number)
{
    setWindowTitle(m_kind.issue ? QStringLiteral("物品出库") : QStringLiteral("物品入库"));
    resize(589, 434);

    标签7 = new QLabel(m_kind.heading, this);
    标签7->setAlignment(Qt::AlignCenter);
    QFont headingFont = 标签7->font();
    headingFont.setPointSize(headingFont.pointSize() + 6);
    headingFont.setBold(true);
    标签7->setFont(headingFont);

    // The common fields are children of this container. Subclasses reach it through
    // Edit_单号->parentWidget() to place their own fields beside them.
    auto* fields = new QWidget(this);
    m_fields = new QGridLayout(fields);
    m_fields->setContentsMargins(0, 0, 0, 0);
    Edit_经手人 = newEdit(fields);
    Edit_经手人->setReadOnly(true);
    Edit_单号 = newEdit(fields);
    Edit_单号->setReadOnly(true);
    Time_日期 = newDateBox(fields);
    Time_日期->setObjectName(QStringLiteral("Time_日期"));
    CB_仓库 = new QComboBox(fields);
    Edit_备注 = newEdit(fields);
    // This box and Edit_记账 stay hidden but are still in use: showHeader puts the paid amount here,
    // and UpdateReviewTotals passes both to ShowLineTotals.
    Edit_现金付款 = newEdit(fields);
    Edit_现金付款->hide();
    Edit_记账 = newEdit(fields);
    Edit_记账->hide();
    addField(QStringLiteral("经手人："), Edit_经手人);
    addField(type == DOC_TYPE_PRODUCTION_RECEIPT ? QStringLiteral("单 据 号：") : QStringLiteral("单据号："), Edit_单号);
    addField(QStringLiteral("日  期："), Time_日期);
    addField(m_kind.warehouseLabel, CB_仓库);
    // The four addField calls have already counted to 4, so subclass fields start at row 2, column
    // 0.
    m_fieldCount = 4;

    外形框1 = new QFrame(this);
    外形框1->setFrameShape(QFrame::NoFrame);
    外形框1->setMinimumHeight(160);

    // The base connects no handler to 添加 and 删除; the connections below cover approve, reject and
    // print.
    Button_添加 = newButton(QStringLiteral("添加"));
    Button_删除 = newButton(QStringLiteral("删除"));
    Button_审核 = newButton(QStringLiteral("审核"));
    Button_拒批 = newButton(QStringLiteral("拒批"));
    Button_打印 = newButton(QStringLiteral("打印"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button_添加);
    buttons->addWidget(Button_删除);
    buttons->addStretch();
    buttons->addWidget(Button_审核);
    buttons->addWidget(Button_拒批);
    buttons->addWidget(Button_打印);

    状态条1 = new StatusBar(this);
    状态条1->setParts({120, 160, -1});

    auto* remark = new QHBoxLayout;
    remark->addWidget(new QLabel(QStringLiteral("备  注："), this));
    remark->addWidget(Edit_备注);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(标签7);
    layout->addWidget(fields);
    layout->addLayout(remark);
    layout->addWidget(外形框1, 1);
    layout->addLayout(buttons);
    layout->addWidget(状态条1);

    connect(Button_审核, &QPushButton::clicked, this, [this] { approveReviewedDocument(); });
    connect(Button_拒批, &QPushButton::clicked, this, [this] { RejectReviewedDocument(); });
    // The call is virtual and made at click time, so a subclass with its own template prints
    // through its override.
    connect(Button_打印, &QPushButton::clicked, this, [this] { PrintReviewedDocument(); });
}

ReviewWindow::~ReviewWindow() = default;

QPushButton* ReviewWindow::newButton(const QString& caption)
{
    return new QPushButton(caption, this);
}

// Places two captioned fields to a row. A pair starts at column 0 or 3 with its field one column
// further right, so a count of 5 gives row 2, caption in column 3 and field in column 4. The
// caption takes its parent from the field, which should therefore already sit in the fields
// container. A button shares the field's cell through a nested layout, with the field taking the
// spare width.
void ReviewWindow::addField(const QString& caption, QWidget* field, QWidget* button)
{
    const int row = m_fieldCount / 2;
    const int col = (m_fieldCount % 2) * 3;
    m_fields->addWidget(new QLabel(caption, field->parentWidget()), row, col);
    if (button) {
        auto* pair = new QHBoxLayout;
        pair->setSpacing(2);
        pair->addWidget(field, 1);
        pair->addWidget(button);
        m_fields->addLayout(pair, row, col + 1);
    } else {
        m_fields->addWidget(field, row, col + 1);
    }
    ++m_fieldCount;
}

QLineEdit* ReviewWindow::addTextField(const QString& caption, QWidget* button)
{
    QLineEdit* edit = newEdit(Edit_单号->parentWidget());
    // Subclasses create the button without a parent; from here on the container owns and deletes
    // it.
    if (button)
        button->setParent(Edit_单号->parentWidget());
    addField(caption, edit, button);
    return edit;
}

// The code is kept as a tag because the visible text of the box is the warehouse name; showHeader
// sets both.
QString ReviewWindow::warehouseTag() const
{
    return BoxTag(CB_仓库);
}

// The order matters. Permission is read first so that later overrides can use it, and showHeader
// makes the warehouse box editable before fillWarehouses touches its line edit. The grid and its
// lines follow, and applyState comes last, when header, list and grid all exist.
void ReviewWindow::onCreated()
{
    readPermission();
    const std::optional<ReviewHeader> header = LoadReviewHeader(gConnection, m_kind.type, m_number);
    // A failed load is reported but does not stop the window: the steps below go on with a default
    // ReviewHeader.
    if (!header)
        MessageBoxService::show(QStringLiteral("程序出错了，出错信息：\r\n") + gConnection.errorText());
    m_header = header.value_or(ReviewHeader());
    showHeader(m_header);
    fillWarehouses(m_header);

    m_grid = CreateStyledGrid(this, 外形框1);
    m_grid->setExtendLastCol(true);
    m_grid->setEditable(FlexGrid::EditNone);
    // Connected before the data source is set, so that a refresh caused by attaching the lines
    // already gets formatted.
    connect(m_grid, &FlexGrid::afterDataRefresh, this, [this] { formatGrid(); });
    if (!m_lines.isOpen()) {
        m_lines.setActiveConnection(&gConnection);
        if (!m_lines.open(ReviewLinesSql(gConnection.dialect(), m_kind.issue), {m_number}))
            MessageBoxService::show(QStringLiteral("程序出错了，出错信息：\r\n") + gConnection.errorText());
    }
    m_grid->setDataSource(&m_lines);
    applyState();
}

// The grid lets go of the recordset before it is closed, so it never holds a closed source. m_grid
// is still null if onCreated has not run.
void ReviewWindow::onWillBeDestroyed()
{
    if (m_grid)
        m_grid->setDataSource(nullptr);
    m_lines.close();
}

// Overrides call this first and then fill their own fields.
void ReviewWindow::showHeader(const ReviewHeader& h)
{
    Edit_单号->setText(h.编号);
    Edit_备注->setText(h.备注);
    Edit_经手人->setText(h.经手人);
    Edit_现金付款->setText(h.现付金额);
    // A document without a valid date leaves the box on its starting date.
    if (h.用户时间.isValid())
        Time_日期->setDate(h.用户时间);
    // QComboBox ignores setEditText unless it is editable, so this has to come first. The text
    // needs no matching list entry.
    CB_仓库->setEditable(true);
    CB_仓库->setEditText(h.仓库名称);
    SetBoxTag(CB_仓库, h.仓库编号);
}

// Depends on showHeader having made the box editable; lineEdit() returns null on a box that is
// not.
void ReviewWindow::fillWarehouses(const ReviewHeader&)
{
    // The list stays empty; text and tag show the document's warehouse.
    CB_仓库->lineEdit()->setReadOnly(true);
}

// Turns the box from plain text back into a real list, which drops the text showHeader put there.
// The list is then filled for the current user and the document's warehouse selected by code.
void ReviewWindow::fillViewableWarehouses(const ReviewHeader& h, bool disableWhenNone)
{
    CB_仓库->setEditable(false);
    CB_仓库->clear();
    FillComboFromTable(CB_仓库,
                       QStringLiteral("SELECT 仓库信息.编号 AS 编号, 仓库信息.名称 AS 名称 FROM 仓库信息 "
                                      "INNER JOIN 仓库查看权限 ON 仓库查看权限.仓库编号 = 仓库信息.编号 "
                                      "WHERE 仓库查看权限.员工编号 = ? ORDER BY 仓库信息.ID"),
                       true, {gCurrentUser.用户.编号});
    // The first entry is a default that stands just for a document without a warehouse code.
    if (CB_仓库->count() > 0)
        CB_仓库->setCurrentIndex(0);
    if (h.仓库编号.isEmpty())
        return;
    // The code is searched for and added as a number, so "12" is looked up as 12, not as text.
    const qint64 code = h.仓库编号.toLongLong();
    const int index = CB_仓库->findData(code);
    if (index >= 0) {
        CB_仓库->setCurrentIndex(index);
        return;
    }
    // The document's own warehouse stays selected even when the user may
    // not view it: a re-save must never move the document silently.
    const bool none = CB_仓库->count() == 0;
    // An entry without a name shows its code, so the box does not look empty.
    CB_仓库->addItem(h.仓库名称.isEmpty() ? h.仓库编号 : h.仓库名称, code);
    CB_仓库->setCurrentIndex(CB_仓库->count() - 1);
    // none was taken before the add, when the count was still 0. The box now holds the document's
    // warehouse alone, so there is nothing to choose between.
    if (none && disableWhenNone)
        CB_仓库->setEnabled(false);
}

// Runs after each data refresh, since a refresh can bring back the columns' own formats and
// widths.
void ReviewWindow::formatGrid()
{
    FlexGrid& g = *m_grid;
    for (int col = 0; col < g.Cols(); ++col) {
        // Columns are matched by their heading in row 0, so renaming 编号 in the issue query would
        // make the column visible again.
        if (m_kind.issue && g.TextMatrix(0, col) == QStringLiteral("编号"))
            g.setColHidden(col, true);
        // Amounts are shown without a currency sign: "$#,##0.00" becomes "#,##0.00", and a plain
        // "Currency" becomes an empty format.
        QString format = g.ColFormat(col);
        format.remove(u'$');
        format.remove(QStringLiteral("Currency"));
        g.setColFormat(col, format);
    }
    // The lines' own widths, so that a document's few lines fit the window
    // without scrolling to their amounts.
    if (g.Cols() > 0)
        g.AutoSize(0, g.Cols() - 1);
    // Column 2 is addressed by position, so this depends on the column order of ReviewLinesSql. It
    // precedes the widening, which then works with the final format.
    if (m_kind.type != DOC_TYPE_OTHER_RECEIPT)
        FormatGridNumberColumn(g, 2);
    WidenToShowWhole(g);
    CapGridToColumns(g, QStringLiteral("库房明细"));
    UpdateReviewTotals();
}

// Sums what the grid holds, not the recordset. The check allows a call before onCreated has made
// the grid.
void ReviewWindow::UpdateReviewTotals()
{
    if (m_grid)
        ShowLineTotals(SumLines(*m_grid), 状态条1, Edit_现金付款, Edit_记账);
}

// Works by number alone; nothing changed in the controls is passed along.
void ReviewWindow::RejectReviewedDocument()
{
    RejectDocument(m_number);
}

void ReviewWindow::PrintReviewedDocument()
{
    OutputGridReport(m_grid, 标签7->text(), {}, 0, true, this);
}

// Number and date come from the controls as they now stand, not from m_header.
void ReviewWindow::printTemplate(const QString& file, const QString& title, const QString& partner)
{
    PrintDocumentTemplate(m_grid, ReportTemplatePath(file), title, Edit_单号->text(), Time_日期->date().toString(QStringLiteral("yyyy-MM-dd")),
                          partner, gCurrentUser.公司.名称, true, this);
}

// Gathers the callbacks, runs the approval and reports it. When mayApprove refuses, it returns
// without a message of its own.
void ReviewWindow::approveReviewedDocument()
{
    if (!mayApprove())
        return;
    // A date the user typed over is no real date: refused by name whether or
    // not this window saves the document again.
    if (!CheckDateBoxes(this))
        return;
    const int type = m_kind.type;
    ReviewedDocument document;
    bool resaved = false;
    QString resaveMessage;
    // Stays empty for a window that does not re-save, and is passed on in that state.
    ResaveCallback resave;
    if (resavesDocument()) {
        // The document is read from the window once, before the approval starts. The callback
        // captures these locals by reference, so it must not be kept beyond this method.
        document = reviewedDocument();
        resave = [&document, &resaved, &resaveMessage](Connection& c) {
            // Clears the text of an earlier call, should the callback run more than once.
            resaveMessage.clear();
            resaved = ResaveReviewedDocument(c, document, &resaveMessage);
            return resaved;
        };
    }
    // The material issue's step log row belongs to the approval itself.
    BeforeCommitCallback beforeCommit;
    if (type == DOC_TYPE_MATERIAL_ISSUE) {
        // Written through the connection handed in, before the commit, so the row shares the fate
        // of the approval. showApproveResult leaves out its own log call for this case; otherwise
        // the step would be logged twice.
        beforeCommit = [this](Connection& c, ApproveOutcome outcome) {
            if (outcome == ApproveOutcome::StepDone)
                WriteSystemLog(c, m_kind.logText + m_number);
        };
    }
    const ApproveResult result =
        ApproveAndPost(gConnection, type, m_number, ApproverOf(gCurrentUser), resave, beforeCommit,
                       ActingUser{gCurrentUser.用户.编号, {}});
    // Comes before the result is shown, because showApproveResult may close the window.
    if (resaved)
        afterResave();
    showApproveResult(result, resaved, document, resaveMessage);
}

// Closes the window after a finished step or a final posting. The other outcomes show a message
// and leave it open with its contents.
void ReviewWindow::showApproveResult(const ApproveResult& result, bool resaved, const ReviewedDocument& document,
                                     const QString& resaveMessage)
{
    const int type = m_kind.type;
    auto log = [this] {
        if (!m_kind.logText.isEmpty())
            WriteSystemLog(m_kind.logText + m_number);
    };
    switch (result.outcome) {
    case ApproveOutcome::StepDone:
        if (type != DOC_TYPE_MATERIAL_ISSUE)
            log();
        MessageBoxService::show(MessageWithStoredText(QStringLiteral("审核完毕"), result));
        close();
        return;
    case ApproveOutcome::Final:
        // Both branches do the same two things; for an other receipt the log row follows the
        // message instead of preceding it.
        if (type == DOC_TYPE_OTHER_RECEIPT) {
            MessageBoxService::show(MessageWithStoredText(QStringLiteral("更新库存信息成功！"), result));
            log();
        } else {
            log();
            MessageBoxService::show(MessageWithStoredText(QStringLiteral("更新库存信息成功！"), result));
        }
        close();
        return;
    case ApproveOutcome::AlreadyDone:
        MessageBoxService::show(kAlreadyApproved);
        return;
    case ApproveOutcome::ResaveFailed:
        // The re-save's own message wins; the kind's general text fills in when it gave none.
        MessageBoxService::show(resaveMessage.isEmpty() ? m_kind.errorText : resaveMessage);
        return;
    case ApproveOutcome::PostingFailed: {
        // A database failure is not tied to a goods line, so no name or batch is looked up.
        if (result.posting.databaseFailed) {
            MessageBoxService::show(m_kind.errorText);
            return;
        }
        QString name;
        QString batch;
        const int index = result.posting.index;
        // The index counts from 0: with five re-saved lines, 2 names the third, while -1 or 5 goes
        // to StoredLineAt. Without a re-save the stored lines are the ones that were posted, so
        // they are asked directly.
        if (resaved && index >= 0 && index < static_cast<int>(document.lines.size())) {
            // The re-saved lines went with the rollback; the grid still shows them.
            name = document.lines[static_cast<size_t>(index)].名称.trimmed();
            // A sales issue carries a batch on each line; the other types use the one invoice of
            // the whole document.
            batch = type == DOC_TYPE_SALES_ISSUE ? document.lines[static_cast<size_t>(index)].发票号 : document.invoice;
        } else {
            StoredLineAt(gConnection, m_number, index, &name, &batch);
        }
        MessageBoxService::show(WithReason(PostingFailureText(m_kind, result.posting.code, name, batch),
                                           result.posting.reason));
        return;
    }
    case ApproveOutcome::NotAllowed:
        MessageBoxService::show(WithReason(m_kind.errorText, result.error));
        return;
    // These three outcomes leave the switch and share the general message below it.
    case ApproveOutcome::Error:
    case ApproveOutcome::CommitFailed:
    case ApproveOutcome::OutcomeUnknown:
        break;
    }
    MessageBoxService::show(MessageWithStoredText(m_kind.errorText, result));
}

// --- the six windows that only show their document ---------------------------

OtherReceiptReviewWindow::OtherReceiptReviewWindow(QWidget* parent)
    : ReviewWindow(DOC_TYPE_OTHER_RECEIPT, gOtherReceiptReviewNo, parent)
{
    // A second name for the same button, which the base has already connected; connecting it again
    // would approve twice per click.
    Button_保存 = Button_审核;
    CB_方式 = new QComboBox(Edit_单号->parentWidget());
    CB_方式->setEnabled(false);
    CB_供应商 = new QComboBox(Edit_单号->parentWidget());
    CB_供应商->setEnabled(false);
    // These continue the common grid: 方式 at row 2 left, 供应商 at row 2 right, and 发票号 at row 3 left.
    addField(QStringLiteral("方  式："), CB_方式);
    addField(QStringLiteral("供应商："), CB_供应商);
    Edit_发票号 = addTextField(QStringLiteral("发票号："));
    CB_仓库->setEnabled(false);
}

// Takes the same path as a click on the approve button, as do the matching methods of the classes
// below.
void OtherReceiptReviewWindow::ApproveOtherReceipt()
{
    approveReviewedDocument();
}

void OtherReceiptReviewWindow::showHeader(const ReviewHeader& h)
{
    ReviewWindow::showHeader(h);
    Edit_发票号->setText(h.发票号);
    // Made editable so that it can show text without a list; the constructor disabled the box, so
    // the user still cannot type in it.
    CB_方式->setEditable(true);
    CB_方式->setEditText(h.方式);
    CB_供应商->setEditable(true);
    CB_供应商->setEditText(h.供应商);
}

OtherIssueReviewWindow::OtherIssueReviewWindow(QWidget* parent)
    : ReviewWindow(DOC_TYPE_OTHER_ISSUE, gOtherIssueReviewNo, parent)
{
    CB_方式 = new QComboBox(Edit_单号->parentWidget());
    CB_方式->setEnabled(false);
    addField(QStringLiteral("方  式："), CB_方式);
    Button_选择人员 = new QPushButton(QStringLiteral("..."));
    Button_选择人员->setEnabled(false);
    Edit_收货人 = addTextField(QStringLiteral("收货方："), Button_选择人员);
    CB_仓库->setEnabled(false);
    // With the date disabled as well, the common date of this document cannot be changed in the
    // window.
    Time_日期->setEnabled(false);
}

void OtherIssueReviewWindow::ApproveOtherIssue()
{
    approveReviewedDocument();
}

void OtherIssueReviewWindow::showHeader(const ReviewHeader& h)
{
    ReviewWindow::showHeader(h);
    CB_方式->setEditable(true);
    CB_方式->setEditText(h.方式);
    Edit_收货人->setText(h.employeeThenPartner());
}

SalesReturnReviewWindow::SalesReturnReviewWindow(QWidget* parent)
    : ReviewWindow(DOC_TYPE_SALES_RETURN, gSalesReturnReviewNo, parent)
{
    Edit_原单号 = addTextField(QStringLiteral("原单号："));
    Button_选择收货方 = new QPushButton(QStringLiteral("..."));
    Button_选择收货方->setEnabled(false);
    Edit_退货方 = addTextField(QStringLiteral("客  户："), Button_选择收货方);
    CB_仓库->setEnabled(false);
}

void SalesReturnReviewWindow::ApproveSalesReturn()
{
    approveReviewedDocument();
}

// The party comes from partnerThenEmployee here, whereas the issue and purchase return windows use
// employeeThenPartner.
void SalesReturnReviewWindow::showHeader(const ReviewHeader& h)
{
    ReviewWindow::showHeader(h);
    Edit_原单号->setText(h.原单号);
    Edit_退货方->setText(h.partnerThenEmployee());
}

// Replaces the base's grid list with a template; the partner is the text shown in Edit_退货方.
void SalesReturnReviewWindow::PrintReviewedDocument()
{
    printTemplate(QStringLiteral("XT.grf"), QStringLiteral("销售退货单"), Edit_退货方->text());
}

// The warehouse box stays enabled here but still only displays: its list is empty and
// fillWarehouses makes its text read-only.
PurchaseReturnReviewWindow::PurchaseReturnReviewWindow(QWidget* parent)
    : ReviewWindow(DOC_TYPE_PURCHASE_RETURN, gPurchaseReturnReviewNo, parent)
{
    Edit_原单号 = addTextField(QStringLiteral("原单号："));
    Button_选择收货方 = new QPushButton(QStringLiteral("..."));
    Edit_供货方 = addTextField(QStringLiteral("供应商："), Button_选择收货方);
}

void PurchaseReturnReviewWindow::ApprovePurchaseReturn()
{
    approveReviewedDocument();
}

void PurchaseReturnReviewWindow::showHeader(const ReviewHeader& h)
{
    ReviewWindow::showHeader(h);
    Edit_原单号->setText(h.原单号);
    Edit_供货方->setText(h.employeeThenPartner());
}

ProductionReceiptReviewWindow::ProductionReceiptReviewWindow(QWidget* parent)
    : ReviewWindow(DOC_TYPE_PRODUCTION_RECEIPT, gProductionReceiptReviewNo, parent)
{
    Time_生产日期 = newDateBox(Edit_单号->parentWidget());
    Time_生产日期->setObjectName(QStringLiteral("Time_生产日期"));
    addField(QStringLiteral("生产日期："), Time_生产日期);
    CB_仓库->setEnabled(false);
}

void ProductionReceiptReviewWindow::ApproveProductionReceipt()
{
    approveReviewedDocument();
}

void ProductionReceiptReviewWindow::showHeader(const ReviewHeader& h)
{
    ReviewWindow::showHeader(h);
    // Without a valid production date the box keeps its starting date, just as Time_日期 does in the
    // base.
    if (h.生产日期.isValid())
        Time_生产日期->setDate(h.生产日期);
}

// The approval treats this type specially: approveReviewedDocument tests for its type and logs a
// finished step before the commit.
MaterialIssueReviewWindow::MaterialIssueReviewWindow(QWidget* parent)
    : ReviewWindow(DOC_TYPE_MATERIAL_ISSUE, gMaterialIssueReviewNo, parent)
{
    Button_选择收货方 = new QPushButton(QStringLiteral("..."));
    Button_选择收货方->setEnabled(false);
    Edit_领料方 = addTextField(QStringLiteral("领料方："), Button_选择收货方);
    CB_仓库->setEnabled(false);
}

void MaterialIssueReviewWindow::ApproveMaterialIssue()
{
    approveReviewedDocument();
}

void MaterialIssueReviewWindow::showHeader(const ReviewHeader& h)
{
    ReviewWindow::showHeader(h);
    Edit_领料方->setText(h.employeeThenPartner());
}
