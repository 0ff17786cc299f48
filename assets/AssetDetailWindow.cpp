/*
 * Builds the two-tab asset form that the concrete asset windows extend, and fills it from the
 * database. The constructor places the common fields; a derived constructor then appends its own
 * through addField and addRemarkRow, which share one running cell counter. onCreated connects the
 * recordset and paints the buttons, onFirstActivated makes the accessory grid, and showAsset loads
 * one asset and hands it on to showOwnFields. The accessory query waits until its tab is shown.
 */
#include "assets/AssetDetailWindow.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "assets/AssetOperations.h"
#include "assets/AssetWindowParts.h"
#include "core/Globals.h"
#include "core/StyledGrid.h"
#include "masterdata/MasterDataRules.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PictureButton.h"

namespace {

// Both the tab's caption and the text LoadAccessoryTab compares with, so the two cannot drift
// apart.
const QString kAccessoryTab = QStringLiteral("附属资产");

} // namespace

AssetDetailWindow::AssetDetailWindow(const QString& title, const QString& saveCaption, QWidget* parent)
    : Window(parent)
{
    setWindowTitle(title);
    resize(653, 430);

    资产信息夹 = new QTabWidget(this);
    auto* mainTab = new QWidget;
    资产信息夹->addTab(mainTab, QStringLiteral("主资产"));
    外形框5 = new QFrame;
    资产信息夹->addTab(外形框5, kAccessoryTab);
    外形框4 = new QFrame(mainTab);
    外形框4->setFrameShape(QFrame::StyledPanel);
    auto* mainLayout = new QVBoxLayout(mainTab);
    mainLayout->addWidget(外形框4);
    m_fields = new QGridLayout(外形框4);

    Edit_资产编号 = ReadOnlyEdit(外形框4);
    Edit_资产名称 = ReadOnlyEdit(外形框4);
    Edit_规格 = ReadOnlyEdit(外形框4);
    Edit_单位 = ReadOnlyEdit(外形框4);
    CB_供应商 = new QComboBox(外形框4);
    CB_供应商->setEditable(true);
    CB_供应商->setEnabled(false);
    Edit_生产日期 = ReadOnlyEdit(外形框4);
    Edit_过保日期 = ReadOnlyEdit(外形框4);
    Edit_数量 = ReadOnlyEdit(外形框4);
    Edit_单价 = ReadOnlyEdit(外形框4);
    Edit_资产总值 = ReadOnlyEdit(外形框4);
    // Created here but not placed: a derived window puts it on the layout with addRemarkRow once
    // its own fields are in.
    Edit_备注 = new QLineEdit(外形框4);
    addField(QStringLiteral("资产编号"), Edit_资产编号);
    addField(QStringLiteral("资产名称"), Edit_资产名称);
    addField(QStringLiteral("规    格"), Edit_规格);
    addField(QStringLiteral("单位"), Edit_单位);
    addField(QStringLiteral("供 应 商"), CB_供应商);
    addField(QStringLiteral("生产日期"), Edit_生产日期);
    addField(QStringLiteral("过保日期"), Edit_过保日期);
    addField(QStringLiteral("数量"), Edit_数量);
    addField(QStringLiteral("单价"), Edit_单价);
    addField(QStringLiteral("总值"), Edit_资产总值);

    画板1 = new Canvas(this);
    画板1->hide();
    Button_打印凭证 = AssetPictureButton(QStringLiteral("打印凭证"), this);
    Button_保存 = AssetPictureButton(saveCaption, this);
    Button_离开 = AssetPictureButton(QStringLiteral("离开"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button_打印凭证);
    buttons->addStretch();
    buttons->addWidget(Button_保存);
    buttons->addWidget(Button_离开);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(资产信息夹, 1);
    layout->addLayout(buttons);

    // Runs at each tab change; LoadAccessoryTab itself decides whether there is anything to load.
    connect(资产信息夹, &QTabWidget::currentChanged, this, [this] { LoadAccessoryTab(); });
    connect(Button_离开, &QAbstractButton::clicked, this, &QWidget::close);
}

// A row holds two fields, each with a caption cell and a field cell. With m_nextField at 5, row is
// 5 / 2 = 2 and col is (5 % 2) * 2 = 2, so the caption goes to column 2 and the field to column 3.
void AssetDetailWindow::addField(const QString& caption, QWidget* field)
{
    const int row = m_nextField / 2;
    const int col = (m_nextField % 2) * 2;
    m_fields->addWidget(new QLabel(caption, 外形框4), row, col);
    m_fields->addWidget(field, row, col + 1);
    ++m_nextField;
}

void AssetDetailWindow::addRemarkRow()
{
    // An odd count means the right half of the current row is free; it is skipped so that the
    // remark starts a row. After 17 fields the count becomes 18 and the remark lands in row 9.
    m_nextField += m_nextField % 2;
    const int row = m_nextField / 2;
    m_fields->addWidget(new QLabel(QStringLiteral("备    注"), 外形框4), row, 0);
    m_fields->addWidget(Edit_备注, row, 1, 1, 3);
    m_nextField += 2;
}

void AssetDetailWindow::onCreated()
{
    m_accessories.setActiveConnection(&gConnection);
    m_painter.Bind(画板1);
    for (PictureButton* button : {Button_保存, Button_离开, Button_打印凭证})
        m_painter.Paint(button, GradientButton::greenGrey());
}

void AssetDetailWindow::onFirstActivated()
{
    m_accessoryGrid = CreateStyledGrid(外形框5, 外形框5, 0);
    // Connected before a data source is set, so that the refresh of the first fill is not missed.
    connect(m_accessoryGrid, &FlexGrid::afterDataRefresh, this, [this] { FormatAccessoryGrid(); });
    m_accessoryGrid->setExtendLastCol(true);
    m_accessoryGrid->setEditable(FlexGrid::EditNone);
}

void AssetDetailWindow::onWillBeDestroyed()
{
    m_accessories.close();
}

bool AssetDetailWindow::showAsset(const QString& assetNo)
{
    const std::optional<AssetDetail> asset = LoadAssetDetail(gConnection, assetNo);
    // Fields are written only after a successful load; otherwise they keep what they held and
    // showOwnFields is not called.
    if (!asset)
        return false;
    Edit_资产编号->setText(asset->资产编号);
    Edit_资产名称->setText(asset->物品名称);
    SetBoxTag(Edit_资产名称, asset->物品编号);
    Edit_规格->setText(asset->规格);
    Edit_单位->setText(asset->单位);
    CB_供应商->setEditText(asset->供应商);
    Edit_生产日期->setText(asset->生产日期);
    Edit_过保日期->setText(asset->过保日期);
    Edit_数量->setText(asset->资产数量);
    Edit_单价->setText(asset->资产单价);
    Edit_资产总值->setText(asset->资产总价);
    Edit_备注->setText(asset->备注);
    showOwnFields(*asset);
    return true;
}

void AssetDetailWindow::LoadAccessoryTab()
{
    // Read once, at the first showing; an asset without accessories is
    // asked again at every showing.
    if (资产信息夹->tabText(资产信息夹->currentIndex()) != kAccessoryTab || !m_accessoryGrid
        || m_accessoryGrid->Rows() > 1)
        return;
    const AssetStatement statement = AccessoryListStatement(accessoryAssetNo());
    m_accessories.open(statement.sql, statement.params);
    // The grid stays bound to this recordset, which is why it is a member, closed only in
    // onWillBeDestroyed.
    m_accessoryGrid->setDataSource(&m_accessories);
    m_accessoryGrid->setRow(0);
}

void AssetDetailWindow::FormatAccessoryGrid()
{
    FormatAccessoryColumns(*m_accessoryGrid);
}
