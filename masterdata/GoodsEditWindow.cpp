/*
 * Edits one goods item on two pages, placing the fields and buttons that GoodsFormWindow creates
 * and adding its own. The item lives in gGoodsEditItem, which the base holds by reference, so the
 * opener fills it before the window is created. Loading copies the stored row into the fields and
 * into m_loaded; saving reads the fields back, writes the item together with m_loaded and signals
 * the new list row. The recent movements are queried when the second page is shown, not at
 * opening.
 */
#include "masterdata/GoodsEditWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/StyledGrid.h"
#include "masterdata/ColumnCaps.h"
#include "masterdata/GoodsItems.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/Decimal4.h"
#include "platform/text/Width.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/WindowLoader.h"

namespace {

constexpr quint32 kOutboundColor = 255;

} // namespace

GoodsEditWindow::GoodsEditWindow(QWidget* owner)
    : GoodsFormWindow(gGoodsEditItem, owner)
{
    setWindowTitle(QStringLiteral("添加商品"));
    resize(464, 372);

    选择夹1 = new QTabWidget(this);
    auto* general = new QWidget;
    auto* advanced = new QWidget;
    选择夹1->addTab(general, QStringLiteral("常规"));
    选择夹1->addTab(advanced, QStringLiteral("高级"));

    Edit_商品产地 = new QLineEdit(general);
    Edit_单价 = new QLineEdit(general);
    CapToColumn(Edit_商品产地, QStringLiteral("商品信息"), QStringLiteral("产地"));
    auto* 标签24 = new QFrame(general);
    标签24->setFrameShape(QFrame::HLine);
    Edit_备注 = new QPlainTextEdit(general);

    // The shared fields were created as children of the window. Qt moves them to the first page
    // when this grid joins that page's layout.
    auto* fields = new QGridLayout;
    addFieldRow(fields, 0, "商品名称：", Edit_商品名称, "拼音简称：", Edit_拼音简称);
    addFieldRow(fields, 1, "默认单位：", CB_单位, "商品规格：", Edit_商品规格);
    addFieldRow(fields, 2, "所属类别：", CB_所属分类, "商品产地：", Edit_商品产地);
    // No label on the right, as the check box carries its own text.
    addFieldRow(fields, 3, "参考单价：", Edit_单价, nullptr, CB_隐藏);
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addLayout(fields);
    generalLayout->addWidget(标签24);
    generalLayout->addWidget(new QLabel(QStringLiteral("备注："), general));
    generalLayout->addWidget(Edit_备注);

    Edit_警报下限 = new QLineEdit(advanced);
    Edit_警报上限 = new QLineEdit(advanced);
    标签8 = new QLabel(QStringLiteral("近期变动"), advanced);
    外形框1 = new QFrame(advanced);
    外形框1->setMinimumHeight(160);
    auto* limits = new QHBoxLayout;
    limits->addWidget(new QLabel(QStringLiteral("警报下限："), advanced));
    limits->addWidget(Edit_警报下限);
    limits->addWidget(new QLabel(QStringLiteral("警报上限："), advanced));
    limits->addWidget(Edit_警报上限);
    auto* advancedLayout = new QVBoxLayout(advanced);
    advancedLayout->addLayout(limits);
    advancedLayout->addWidget(标签8);
    advancedLayout->addWidget(外形框1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(选择夹1, 1);
    layout->addLayout(buttonRow());

    // Page 1 is "高级". Its list needs m_movementGrid, which onCreated creates, so this page must
    // not be selected before that.
    connect(选择夹1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            showMovements();
    });
}

GoodsEditWindow* OpenGoodsEditWindow(QWidget* owner)
{
    return qobject_cast<GoodsEditWindow*>(
        WindowLoader::loadModeless(GoodsEditWindow::kWindowName, [owner] { return new GoodsEditWindow(owner); }));
}

void GoodsEditWindow::onCreated()
{
    setWindowTitle(adding() ? QStringLiteral("添加商品") : QStringLiteral("修改商品"));
    m_movementGrid = CreateStyledGrid(外形框1, 外形框1);
    m_movementGrid->setEditable(FlexGrid::EditNone);
    m_movements.setActiveConnection(&gConnection);
    // Outbound lines are stored negative: shown without the sign, in red.
    m_movementGrid->setFilterData([this](int row, int col, QString& value) {
        // "-5" becomes " 5": the blank takes the place of the sign. The row number is noted here
        // and coloured in afterDataRefresh, since the sign is gone from the value by then.
        if (m_movementGrid->ColKey(col) == QStringLiteral("数量") && value.startsWith(u'-')) {
            value[0] = u' ';
            m_outboundRows.push_back(row);
        }
    });
    connect(m_movementGrid, &FlexGrid::afterDataRefresh, this, [this] {
        stripMoneyFormats(*m_movementGrid);
        const int lastCol = m_movementGrid->Cols() - 1;
        for (int row : m_outboundRows)
            m_movementGrid->setCellForeColor(row, 0, row, lastCol, kOutboundColor);
        // Row numbers are valid for one refresh only; left in place they would colour unrelated
        // rows next time.
        m_outboundRows.clear();
    });
}

void GoodsEditWindow::onWillBeDestroyed()
{
    GoodsFormWindow::onWillBeDestroyed();
    m_movements.close();
}

// The base calls this only when modifying. If the item can't be loaded, the fields and m_loaded
// are left as they were.
void GoodsEditWindow::loadItem()
{
    if (!LoadGoodsItem(gConnection, m_item.编号, m_item))
        return;
    // Taken before the user can edit anything, as the state a later save is compared with.
    m_loaded = m_item;
    Edit_单价->setText(Decimal4::parseLeading(m_item.单价).exactText());
    Edit_备注->setPlainText(m_item.备注);
    Edit_商品产地->setText(m_item.产地);
    showSharedFields();
    Edit_警报上限->setText(m_item.上限);
    Edit_警报下限->setText(m_item.下限);
}

// The base closes or clears the form on true, so true must mean that the item was stored. On false
// the user's input stays in the fields.
bool GoodsEditWindow::save()
{
    if (!mayStore(QStringLiteral("请输入商品名称！")))
        return false;
    GoodsItemRecord& item = m_item;
    readSharedFields();
    item.单价 = Edit_单价->text();
    item.产地 = Edit_商品产地->text();
    item.备注 = Edit_备注->toPlainText();
    item.上限 = Edit_警报上限->text();
    item.下限 = Edit_警报下限->text();

    // Read before the write: as soon as the item has a 编号, adding() turns false and a new item
    // would be announced as a rewritten one.
    const bool adds = adding();
    const WriteResult outcome =
        adds ? AddGoodsItem(gConnection, item, &m_loaded, actingUser()) : UpdateGoodsItem(gConnection, item, m_loaded, actingUser());
    if (outcome.ok()) {
        // Built after the write so that a new item's 编号 is included. The receiver gets the cells
        // by position, so their order must match the columns of the goods list.
        const QStringList row{item.编号, ToHalfWidth(item.名称), item.规格, item.单位, item.单价, item.产地, item.备注,
                              QStringLiteral("1")};
        if (adds)
            emit goodsAdded(row);
        else
            emit goodsRewritten(item.编号, row);
    }
    // Shown whatever the outcome, because a successful write may carry a message too.
    if (!outcome.message.isEmpty())
        MessageBoxService::show(outcome.message);
    return outcome.ok();
}

// The base empties the whole record except the category code. The limits left in their fields get
// back into it when save reads them.
void GoodsEditWindow::clearForm()
{
    GoodsFormWindow::clearForm();
    Edit_单价->clear();
    Edit_商品产地->clear();
    Edit_备注->clear();
    // The category and the alarm limits stay for the next item.
}

// Rows noted earlier are dropped first, so they can't colour the list about to be shown.
void GoodsEditWindow::showMovements()
{
    m_outboundRows.clear();
    const QString code = m_item.编号;
    // A new item has no movements: the grid is detached from the recordset and cut to its heading
    // row.
    if (adding()) {
        m_movementGrid->setDataSource(nullptr);
        m_movementGrid->setRows(1);
        m_movementGrid->setFormatString(QStringLiteral("单据编号|名称|数量|单价|摘要"));
    } else {
        // The values are bound in this order, item code first, then the user's 编号.
        m_movements.open(RecentMovementsStatement(gConnection), {code, gCurrentUser.用户.编号});
        m_movementGrid->setDataSource(&m_movements);
    }
    FormatGridNumberColumn(*m_movementGrid, 2);
}
