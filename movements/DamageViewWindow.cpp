/*
 * Shows one saved damage report and lets the user print or close it. The constructor builds the
 * form and copies the document number from gDamageViewNo, so that global must be set before the
 * window is made. onCreated then reads the header and the lines by this number, and
 * onWillBeDestroyed takes the grid off its records before they close.
 */
#include "movements/DamageViewWindow.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/Globals.h"
#include "core/GridReport.h"
#include "core/StyledGrid.h"
#include "masterdata/MasterDataRules.h"
#include "movements/MovementReviewNumbers.h"
#include "movements/MovementWindowFrame.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/StatusBar.h"

using namespace movement_frame;

namespace {

// onCreated reads these columns by position, so a new column belongs at the end. The left joins
// keep the header row when an employee, warehouse or supplier entry is missing.
const char* const kHeader =
    "SELECT 员工信息.名称 AS 经手人, 库单信息.仓库编号, 仓库信息.名称 AS 报损仓, 库单信息.原单号, 库单信息.编号, "
    "库单信息.用户时间, 库单信息.备注, COALESCE(收货人信息.名称, 供应商信息.名称) AS 供货方 FROM 库单信息 "
    "LEFT JOIN 供应商信息 ON 供应商信息.编号 = 库单信息.供应商编号 "
    "LEFT JOIN 仓库信息 ON 仓库信息.编号 = 库单信息.仓库编号 "
    "LEFT JOIN 员工信息 ON 员工信息.编号 = 库单信息.经手人 "
    "LEFT JOIN 员工信息 收货人信息 ON 收货人信息.编号 = 库单信息.申请人 WHERE 库单信息.编号 = ?";
// Issued quantities are stored negative; ABS turns a stored -5 back into the 5 that was typed.
// {AMOUNT} has to be replaced before the statement is opened.
const char* const kLines =
    "SELECT 库房明细.商品编号 AS 编号, 商品信息.名称, 商品信息.规格, 商品信息.单位, ABS(库房明细.数量) AS 数量, "
    "库房明细.单价, {AMOUNT} AS 金额, 库房明细.发票号, 库房明细.摘要 FROM 库房明细 "
    "JOIN 商品信息 ON 商品信息.编号 = 库房明细.商品编号 WHERE 库房明细.单据编号 = ? ORDER BY 库房明细.ID";

} // namespace

DamageViewWindow::DamageViewWindow(QWidget* parent)
    : Window(parent), m_docNo(gDamageViewNo), m_lines(&gConnection)
{
    setObjectName(QString::fromLatin1(kWindowName));
    setWindowTitle(QStringLiteral("物品报损"));
    resize(589, 434);
    auto* layout = new QVBoxLayout(this);
    标签7 = heading(this, layout, QStringLiteral("报损单"));
    Fields fields(this, layout);
    Edit_经手人 = fields.readOnly(QStringLiteral("经手人："), QStringLiteral("Edit_经手人"));
    CB_仓库 = fields.combo(QStringLiteral("报损仓："), QStringLiteral("CB_仓库"));
    Edit_单号 = fields.readOnly(QStringLiteral("单据号："), QStringLiteral("Edit_单号"));
    Time_日期 = fields.date(QStringLiteral("日  期："), QStringLiteral("Time_日期"));
    Edit_备注 = fields.readOnly(QStringLiteral("备  注："), QStringLiteral("Edit_备注"));
    Edit_现金付款 = fields.hidden(QStringLiteral("现金付款："), QStringLiteral("Edit_现金付款"));
    Edit_记账 = fields.hidden(QStringLiteral("记  账："), QStringLiteral("Edit_记账"));
    CB_仓库->setEnabled(false);
    Time_日期->setEnabled(false);
    外形框1 = placeholder(this, layout, QStringLiteral("外形框1"));
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch(1);
    Button_添加 = button(this, buttons, QStringLiteral("添加"), QStringLiteral("Button_添加"));
    Button_删除 = button(this, buttons, QStringLiteral("删除"), QStringLiteral("Button_删除"));
    Button_打印 = button(this, buttons, QStringLiteral("打印"), QStringLiteral("Button_打印"));
    Button_保存 = button(this, buttons, QStringLiteral("确定"), QStringLiteral("Button_保存"));
    Button_添加->setEnabled(false);
    Button_删除->setEnabled(false);
    状态条1 = totalsBar(this, layout);

    connect(Button_打印, &QPushButton::clicked, this, [this] { PrintDamageView(); });
    // Despite its name this button saves nothing; it carries the caption 确定 and closes the window.
    connect(Button_保存, &QPushButton::clicked, this, [this] { close(); });
}

void DamageViewWindow::onCreated()
{
    Recordset header(&gConnection);
    // An unknown number leaves the fields blank, and the grid is still set up below.
    if (header.open(QString::fromUtf8(kHeader), {m_docNo}) && !header.eof()) {
        Edit_经手人->setText(header.text(0));
        CB_仓库->addItem(header.text(2));
        // The box shows the warehouse name while its code is kept in the tag.
        SetBoxTag(CB_仓库, header.text(1));
        Edit_单号->setText(header.text(4));
        // The first ten characters are the date: "2024-03-05 14:20:00" is parsed as "2024-03-05".
        Time_日期->setDate(QDate::fromString(header.text(5).left(10), QStringLiteral("yyyy-MM-dd")));
        Edit_备注->setText(header.text(6));
    }
    header.close();

    m_grid = CreateStyledGrid(外形框1, 外形框1, 0);
    // Shown as stored: unit prices keep their four decimals.
    connect(m_grid, &FlexGrid::afterDataRefresh, this, [this] {
        // Connected before setDataSource, so a refresh raised by binding the records is already
        // handled. Row 0 holds the captions, which are the column aliases of kLines.
        for (int col = 0; col < m_grid->Cols(); ++col) {
            if (m_grid->TextMatrix(0, col) == QStringLiteral("编号"))
                m_grid->setColHidden(col, true);
            QString format = m_grid->ColFormat(col);
            format.remove(u'$');
            format.remove(QStringLiteral("Currency"));
            m_grid->setColFormat(col, format);
        }
    });
    m_grid->setExtendLastCol(true);
    m_grid->setEditable(0);
    QString sql = QString::fromUtf8(kLines);
    // The product is wrapped by the connection's dialect, so the money expression is not fixed in
    // kLines.
    sql.replace(QStringLiteral("{AMOUNT}"), gConnection.dialect().money(QStringLiteral("ABS(库房明细.数量) * 库房明细.单价")));
    m_lines.open(sql, {m_docNo});
    m_grid->setDataSource(&m_lines);
}

void DamageViewWindow::onWillBeDestroyed()
{
    // The grid must let go of the records before they are closed, or it could still reach into a
    // closed recordset. It is null if onCreated never ran.
    if (m_grid)
        m_grid->setDataSource(nullptr);
    m_lines.close();
}

void DamageViewWindow::PrintDamageView()
{
    if (m_grid)
        OutputGridReport(m_grid, 标签7->text(), QString(), 0, true, this);
}
