/*
 * The form for adding or changing a package: shared goods fields from GoodsFormWindow, a remark,
 * and a grid of the materials inside. The constructor builds the fields, but the grid does not
 * exist until onCreated, so whatever touches `m_grid` must run after that. loadItem fills the form
 * and remembers the loaded state, picking and removing change just the grid, and save reads the
 * form and grid back and writes them together. Row 0 of the grid is the header, so materials start
 * at row 1.
 */
#include "masterdata/PackageEditWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/StyledGrid.h"
#include "masterdata/ColumnCaps.h"
#include "masterdata/PackageItems.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/Width.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/WindowLoader.h"

namespace {

// One width per column in the order of the format string: 编号 has 900, 名称 1440 and so on to 摘要. The
// two column indexes below follow the same order, counted from 0, so a change of columns must
// touch them all.
const int kColumnWidths[] = {900, 1440, 825, 615, 675, 900};  // twips
constexpr int kColQuantity = 4;
constexpr int kColNote = 5;
constexpr quint32 kButtonFace = 0x8000000Fu;

PictureButton* pictureButton(const QString& caption, QWidget* parent)
{
    auto* button = new PictureButton(parent);
    button->setTag(caption);
    button->setFixedSize(54, 24);
    return button;
}

} // namespace

PackageEditWindow::PackageEditWindow(QWidget* parent) : GoodsFormWindow(gPackageEditItem, parent)
{
    setWindowTitle(QStringLiteral("添加包裹"));
    resize(464, 473);

    选择夹1 = new QTabWidget(this);
    auto* general = new QWidget;
    选择夹1->addTab(general, QStringLiteral("常规"));
    Edit_备注 = new QLineEdit(general);
    auto* 标签24 = new QFrame(general);
    标签24->setFrameShape(QFrame::HLine);
    标签1 = new QLabel(QStringLiteral("原料："), general);
    超级按钮11 = pictureButton(QStringLiteral("添加"), general);
    超级按钮12 = pictureButton(QStringLiteral("添加"), general);
    超级按钮10 = pictureButton(QStringLiteral("删除"), general);
    超级按钮9 = pictureButton(QStringLiteral("清空"), general);
    超级按钮11->setToolTip(QStringLiteral("打开计算器"));
    超级按钮9->setToolTip(QStringLiteral("删除材料"));
    外形框1 = new QFrame(general);
    外形框1->setMinimumHeight(171);

    auto* fields = new QGridLayout;
    // The fields placed here, such as Edit_商品名称, are not created in this constructor; the base
    // class has to have made them by now. Edit_备注 is this window's own, so loading, saving and
    // clearing handle it separately.
    addFieldRow(fields, 0, "包裹名称：", Edit_商品名称, "拼音简称：", Edit_拼音简称);
    addFieldRow(fields, 1, "默认单位：", CB_单位, "包裹规格：", Edit_商品规格);
    addFieldRow(fields, 2, "所属类别：", CB_所属分类, nullptr, CB_隐藏);
    fields->addWidget(new QLabel(QStringLiteral("备    注："), general), 3, 0);
    fields->addWidget(Edit_备注, 3, 1, 1, 3);
    auto* materialBar = new QHBoxLayout;
    materialBar->addWidget(标签1);
    materialBar->addStretch();
    for (PictureButton* button : {超级按钮11, 超级按钮12, 超级按钮10, 超级按钮9})
        materialBar->addWidget(button);
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addLayout(fields);
    generalLayout->addWidget(标签24);
    generalLayout->addLayout(materialBar);
    generalLayout->addWidget(外形框1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(选择夹1, 1);
    layout->addLayout(buttonRow());

    connect(超级按钮12, &QAbstractButton::clicked, this, &PackageEditWindow::pickMaterials);
    connect(超级按钮10, &QAbstractButton::clicked, this, &PackageEditWindow::removeMaterial);
    connect(超级按钮9, &QAbstractButton::clicked, this, &PackageEditWindow::clearMaterials);
}

void OpenPackageEditWindow()
{
    WindowLoader::loadModeless(PackageEditWindow::kWindowName, [] { return new PackageEditWindow; });
}

void PackageEditWindow::onCreated()
{
    setWindowTitle(adding() ? QStringLiteral("添加包裹") : QStringLiteral("修改包裹"));
    // The recordset needs its connection before loadItem opens it.
    m_contents.setActiveConnection(&gConnection);
    m_grid = CreateStyledGrid(外形框1, 外形框1);
    // The captions are more than display: the edit check compares the header text with 数量 and 摘要,
    // so renaming a column here also changes what can be edited.
    m_grid->setFormatString(QStringLiteral("编号|名称|规格|单位|数量|摘要"));
    shapeGrid();
    m_grid->setBackColorFixed(kButtonFace);
    m_grid->setEditable(FlexGrid::EditKeyboardMouse);
}

void PackageEditWindow::shapeGrid()
{
    // The grid may have fewer or more columns than the six widths, so both limits are checked.
    for (int col = 0; col < m_grid->Cols() && col < 6; ++col)
        m_grid->setColWidth(col, kColumnWidths[col]);
    if (m_grid->Cols() > 0)
        m_grid->setColAlignment(0, FlexGrid::AlignLeftCenter);
    // A refill brings new columns: their lengths come with them.
    CapGridToColumns(*m_grid, QStringLiteral("包裹信息"));
}

// The handlers are connected before the base class does its first activation, so a grid refresh it
// sets off already finds them.
void PackageEditWindow::onFirstActivated()
{
    connect(m_grid, &FlexGrid::beforeEdit, this, [this](int, int col, bool& cancel) {
        const QString caption = m_grid->TextMatrix(0, col);
        // Setting `cancel` stops the edit. A click in 名称 sets it to true, one in 数量 to false, so
        // the data taken from the goods stays fixed.
        cancel = caption != QStringLiteral("数量") && caption != QStringLiteral("摘要");
    });
    connect(m_grid, &FlexGrid::afterDataRefresh, this, [this] {
        stripMoneyFormats(*m_grid);
        // The widths, alignment and length limits are applied again because a data refresh
        // rebuilds the columns.
        shapeGrid();
    });
    GoodsFormWindow::onFirstActivated();
}

void PackageEditWindow::onWillBeDestroyed()
{
    GoodsFormWindow::onWillBeDestroyed();
    m_contents.close();
}

// `m_loaded` keeps the row and the contents version as they were read, apart from the edits made
// later in `m_item`; save passes it along. If the item cannot be loaded the fields stay as they
// are, and the contents are still queried by its code.
void PackageEditWindow::loadItem()
{
    if (LoadGoodsItem(gConnection, m_item.编号, m_item)) {
        m_loaded.row = m_item;
        LoadPackageContentsVersion(gConnection, m_item.编号, m_loaded.contents);
        Edit_备注->setText(m_item.备注);
        showSharedFields();
    }
    m_contents.open(PackageContentsStatement(), {m_item.编号});
    m_grid->setDataSource(&m_contents);
}

// A material already in the grid is left alone, so picking it twice neither adds a row nor changes
// its quantity.
void PackageEditWindow::OnGoodsPicked(const GoodsPick& pick)
{
    for (int row = 1; row < m_grid->Rows(); ++row)
        if (TrimBlanks(m_grid->TextMatrix(row, 0)) == pick.编号)
            return;
    // Rows() counts the header, so it is also the index of the new row: with two materials it is
    // 3, and rows 1 and 2 stay as they were. The texts must follow the column order.
    const int row = m_grid->Rows();
    m_grid->setRows(row + 1);
    const QString texts[] = {pick.编号, pick.名称, pick.规格, pick.单位, pick.数量, pick.备注};
    for (int col = 0; col < 6; ++col)
        m_grid->setTextMatrix(row, col, texts[col]);
}

void PackageEditWindow::pickMaterials()
{
    // The callback sits in a global and can outlive this window. The QPointer turns null when the
    // window is destroyed, so a late pick does nothing.
    QPointer<PackageEditWindow> self(this);
    gGoodsPickCallback = [self](GoodsPick pick) {
        if (self)
            self->OnGoodsPicked(pick);
    };
    PickGoods(this);
}

void PackageEditWindow::removeMaterial()
{
    const int row = m_grid->Row();
    // Row 0 is the header and a lower value means no selection; neither may be removed.
    if (row < 1)
        return;
    if (MessageBoxService::ask(QStringLiteral("移除选中的商品吗?")))
        m_grid->RemoveItem(row);
}

void PackageEditWindow::clearMaterials()
{
    if (MessageBoxService::ask(QStringLiteral("确认清空所有材料商品吗?")))
        m_grid->setRows(1);
}

bool PackageEditWindow::save()
{
    if (!mayStore(QStringLiteral("请输入包裹名称！")))
        return false;
    // A cell still being edited has not passed its text to the grid yet; without this the last
    // typed quantity or note would be missing from the contents.
    m_grid->FinishEditing();
    readSharedFields();
    m_item.备注 = Edit_备注->text();
    // Of each row just the code, quantity and note are stored; 名称, 规格 and 单位 are there for
    // display. A grid with no materials gives an empty list.
    std::vector<PackageContent> contents;
    // A loaded quantity is read whole, as stored, not as the grid shows it.
    for (int row = 1; row < m_grid->Rows(); ++row)
        contents.push_back(
            {m_grid->TextMatrix(row, 0), m_grid->ExactText(row, kColQuantity), m_grid->TextMatrix(row, kColNote)});
    const WriteResult outcome = adding() ? AddPackage(gConnection, m_item, contents, &m_loaded, actingUser())
                                         : UpdatePackage(gConnection, m_item, contents, m_loaded, actingUser());
    // A message is shown whenever there is one, whatever the status; the return value depends on
    // ok() alone.
    if (!outcome.message.isEmpty())
        MessageBoxService::show(outcome.message);
    return outcome.ok();
}

void PackageEditWindow::clearForm()
{
    GoodsFormWindow::clearForm();
    Edit_备注->clear();
    // The materials stay: the next package often has the same.
}
