/*
 * Shows one stored transfer or pickup read-only and lets the user approve, reject or print it. The
 * constructor copies the document number from a global and builds the widgets; onCreated then
 * reads the header and uses the sending warehouse found there to open the lines. The grid reads
 * its rows through m_lines, and a data refresh runs formatLines, so totals follow what is loaded.
 * Approve and Reject act on the copied number. The grid has to be detached before m_lines is
 * closed.
 */
#include "movements/TransferReviewWindow.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "access/RejectDocument.h"
#include "core/Globals.h"
#include "core/GridReport.h"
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

// The warehouse table is joined twice, once per side, under two aliases. LEFT JOIN keeps the
// header row when a warehouse or the employee no longer exists. onCreated reads the columns by
// position, so a new column belongs at the end.
const char* const kHeader =
    "SELECT 员工信息.名称 AS 经手人, 出货仓.名称 AS 出货仓名称, 库单信息.仓库编号, 库单信息.编号, "
    "库单信息.用户时间 AS 发起日期, 库单信息.备注, 库单信息.收货仓编号, 收货仓.名称 AS 收货仓名称 FROM 库单信息 "
    "LEFT JOIN 仓库信息 出货仓 ON 出货仓.编号 = 库单信息.仓库编号 "
    "LEFT JOIN 仓库信息 收货仓 ON 收货仓.编号 = 库单信息.收货仓编号 "
    "LEFT JOIN 员工信息 ON 员工信息.编号 = 库单信息.经手人 WHERE 库单信息.编号 = ?";
// The lines of the 出货仓; goods no longer in the catalogue still show.
const char* const kLines =
    "SELECT 库房明细.商品编号 AS 编号, 商品信息.名称, 商品信息.规格, 商品信息.单位, ABS(库房明细.数量) AS 数量, "
    "库房明细.单价, {AMOUNT} AS 金额, 库房明细.发票号, 库房明细.摘要 FROM 库房明细 "
    "LEFT JOIN 商品信息 ON 商品信息.编号 = 库房明细.商品编号 "
    "WHERE 库房明细.仓库编号 = ? AND 库房明细.单据编号 = ? ORDER BY 库房明细.ID";

} // namespace

TransferReviewWindow::TransferReviewWindow(QWidget* parent)
    : TransferReviewWindow(DOC_TYPE_TRANSFER, parent)
{
}

TransferReviewWindow::TransferReviewWindow(int type, QWidget* parent)
    : Window(parent), m_type(type), m_lines(&gConnection)
{
    const bool pickup = type == DOC_TYPE_PICKUP;
    setObjectName(QString::fromLatin1(pickup ? "PickupReviewWindow" : kWindowName));
    setWindowTitle(pickup ? QStringLiteral("物品领用") : QStringLiteral("物品调拨"));
    resize(589, 434);
    // Read once: a later change of the global, such as another review being opened, does not alter
    // which document this window approves or rejects.
    m_docNo = pickup ? gPickupReviewNo : gTransferReviewNo;

    auto* layout = new QVBoxLayout(this);
    标签7 = heading(this, layout, pickup ? QStringLiteral("领货单") : QStringLiteral("调拨单"));
    Fields fields(this, layout);
    Edit_经手人 = fields.readOnly(QStringLiteral("经手人："), QStringLiteral("Edit_经手人"));
    Edit_单号 = fields.readOnly(QStringLiteral("单据号："), QStringLiteral("Edit_单号"));
    CB_仓库 = fields.combo(QStringLiteral("出货仓："), QStringLiteral("CB_仓库"));
    CB_收货仓 = fields.combo(QStringLiteral("收货仓："), QStringLiteral("CB_收货仓"));
    Time_日期 = fields.date(QStringLiteral("日  期："), QStringLiteral("Time_日期"));
    Edit_备注 = fields.readOnly(QStringLiteral("备  注："), QStringLiteral("Edit_备注"));
    CB_仓库->setEnabled(false);
    CB_收货仓->setEnabled(false);
    Time_日期->setEnabled(false);
    // Stays an empty frame until onCreated puts the grid into it.
    外形框1 = placeholder(this, layout, QStringLiteral("外形框1"));
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch(1);
    Button_添加 = button(this, buttons, QStringLiteral("添加"), QStringLiteral("Button_添加"));
    Button_删除 = button(this, buttons, QStringLiteral("删除"), QStringLiteral("Button_删除"));
    Button_打印 = button(this, buttons, QStringLiteral("打印"), QStringLiteral("Button_打印"));
    Button_审核 = button(this, buttons, QStringLiteral("审核"), QStringLiteral("Button_审核"));
    Button_拒批 = button(this, buttons, QStringLiteral("拒批"), QStringLiteral("Button_拒批"));
    状态条1 = totalsBar(this, layout);

    connect(Button_打印, &QPushButton::clicked, this, [this] { Print(); });
    connect(Button_审核, &QPushButton::clicked, this, [this] { Approve(); });
    connect(Button_拒批, &QPushButton::clicked, this, [this] { Reject(); });
}

void TransferReviewWindow::onCreated()
{
    Recordset header(&gConnection);
    QString source;
    // Without a header row the fields stay blank and source stays empty, but the window still
    // opens and shows the number.
    if (header.open(QString::fromUtf8(kHeader), {m_docNo}) && !header.eof()) {
        Edit_经手人->setText(header.text(0));
        CB_仓库->addItem(header.text(1));
        source = header.text(2);
        SetBoxTag(CB_仓库, source);
        // The first ten characters are the date part: "2026-12-31 08:00:00" gives 2026-12-31.
        Time_日期->setDate(QDate::fromString(header.text(4).left(10), QStringLiteral("yyyy-MM-dd")));
        Edit_备注->setText(header.text(5));
        CB_收货仓->addItem(header.text(7));
        SetBoxTag(CB_收货仓, header.text(6));
    }
    header.close();
    Edit_单号->setText(m_docNo);

    m_grid = CreateStyledGrid(外形框1, 外形框1, 0);
    m_grid->setExtendLastCol(true);
    m_grid->setEditable(0);
    // Connected before setDataSource, so a refresh raised by the first load is formatted as well.
    connect(m_grid, &FlexGrid::afterDataRefresh, this, [this] { formatLines(); });
    QString sql = QString::fromUtf8(kLines);
    // Sending lines are stored with a negative quantity, hence ABS here and in the quantity
    // column: -3 at 2.5 shows as 3 with an amount of 7.5.
    sql.replace(QStringLiteral("{AMOUNT}"), gConnection.dialect().money(QStringLiteral("ABS(库房明细.数量) * 库房明细.单价")));
    // The values follow the order of the placeholders, warehouse first. The warehouse condition
    // picks one side of the transfer; by number alone each line would appear twice, once out and
    // once in.
    m_lines.open(sql, {source, m_docNo});
    m_grid->setDataSource(&m_lines);
}

void TransferReviewWindow::formatLines()
{
    TidyRefreshedLines(*m_grid, {});
    FormatGridNumberColumn(*m_grid, 2);
    // Totals are summed from the grid's own rows, so the bar agrees with the lines on display.
    ShowLineTotals(SumLines(*m_grid), 状态条1, nullptr, nullptr);
}

void TransferReviewWindow::onWillBeDestroyed()
{
    // m_grid is still null if onCreated never ran. Detaching comes first because the grid would
    // otherwise keep pointing at a closed record set.
    if (m_grid)
        m_grid->setDataSource(nullptr);
    m_lines.close();
}

void TransferReviewWindow::Approve()
{
    const MovementOutcome outcome = ApproveMovementDocument(gConnection, m_type, m_docNo, ApproverOf(gCurrentUser),
                                                            ActingUser{gCurrentUser.用户.编号, {}});
    // The message is shown for success and failure alike; after a failure the window stays open
    // with the document in view.
    MessageBoxService::show(outcome.message);
    if (outcome.done)
        close();
}

void TransferReviewWindow::Reject()
{
    RejectDocument(m_docNo);
}

void TransferReviewWindow::Print()
{
    if (m_grid)
        OutputGridReport(m_grid, 标签7->text(), QString(), 0, true, this);
}
