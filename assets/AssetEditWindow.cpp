#include "assets/AssetEditWindow.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

#include "access/EmployeePicker.h"
#include "assets/AssetOperations.h"
#include "assets/AssetGridRows.h"
#include "assets/AssetPictureWindow.h"
#include "assets/AssetSave.h"
#include "assets/AssetWindowParts.h"
#include "assets/CustomFieldWindows.h"
#include "masterdata/BasicDataWindow.h"
#include "masterdata/ColumnCaps.h"
#include "masterdata/GoodsCatalogue.h"
#include "masterdata/MasterDataGlobals.h"
#include "masterdata/MasterDataRules.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/Decimal4.h"
#include "platform/text/TypedNumber.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/WindowLoader.h"
#include "shell/AssetMainWindow.h"
#include "shell/core/Globals.h"
#include "shell/core/ListFilling.h"
#include "shell/core/RightCheck.h"
#include "shell/core/SerialNumbers.h"
#include "shell/core/StyledGrid.h"
#include "shell/core/SystemLog.h"
#include "shell/core/WindowRegistry.h"

bool gAssetCopyMode = false;
QList<QPair<QString, QString>> gAssetFieldSnapshot;

namespace {

const QString kAddTitle = QStringLiteral("增加固定资产");
const QString kEditTitle = QStringLiteral("查看/修改资产信息");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kAccessoryPage = QStringLiteral("附属资产");
const QString kDocumentPage = QStringLiteral("文档管理");
const QString kPicturePage = QStringLiteral("图片信息");
const QString kCustomPage = QStringLiteral("自定义信息");
const QStringList kAccessoryEditable = {QStringLiteral("单价"), QStringLiteral("数量"), QStringLiteral("入帐日期"),
                                        QStringLiteral("过保日期"), QStringLiteral("备注")};

QString newAssetNumber()
{
    return NewAssetNumber(gConnection);
}

QString listCode(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? QString() : QString::number(combo->currentData().toLongLong());
}

// The value a snapshot keeps of a main-tab control: its tag, else its text.
QString snapshotValue(const QWidget* control)
{
    const QString tag = BoxTag(control);
    if (!tag.isEmpty())
        return tag;
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    return {};
}

bool isMainTabControl(const QObject* control)
{
    const QString name = control->objectName();
    return name.startsWith(QStringLiteral("Edit_")) || name.startsWith(QStringLiteral("CB_"));
}

QPushButton* pageButton(const QString& caption, QHBoxLayout* row)
{
    auto* button = new QPushButton(caption);
    row->addWidget(button);
    return button;
}

QString selectedNumber(const QListWidget* list)
{
    const QListWidgetItem* item = list->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

} // namespace

bool GridHasChanges(const FlexGrid& grid)
{
    for (int row = 1; row < grid.Rows(); ++row)
        if (std::fabs(grid.RowData(row).toDouble()) > 0.0000001)
            return true;
    return false;
}

AssetEditWindow::AssetEditWindow(QWidget* parent)
    : Window(parent)
{
    setWindowTitle(kAddTitle);
    resize(653, 430);

    资产信息夹 = new QTabWidget(this);
    auto* mainPage = new QWidget;
    外形框4 = new QFrame(mainPage);
    外形框4->setFrameShape(QFrame::StyledPanel);
    (new QVBoxLayout(mainPage))->addWidget(外形框4);
    m_fields = new QGridLayout(外形框4);

    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(外形框4);
        e->setObjectName(QString::fromUtf8(name));
        return e;
    };
    const auto combo = [this](const char* name) {
        auto* c = new QComboBox(外形框4);
        c->setObjectName(QString::fromUtf8(name));
        return c;
    };
    const auto withButton = [this](QLineEdit* e, QPushButton*& button) {
        auto* box = new QWidget(外形框4);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        button = new QPushButton(QStringLiteral("..."), box);
        button->setFixedWidth(28);
        row->addWidget(e);
        row->addWidget(button);
        return box;
    };

    Edit_资产编号 = edit("Edit_资产编号");
    Edit_资产名称 = edit("Edit_资产名称");
    Edit_资产名称->setReadOnly(true);
    Edit_规格 = edit("Edit_规格");
    Edit_单位 = edit("Edit_单位");
    Edit_单位->setReadOnly(true);
    CB_供应商 = combo("CB_供应商");
    CB_供应商->setEditable(true);
    Edit_数量 = edit("Edit_数量");
    Edit_单价 = edit("Edit_单价");
    Edit_资产总值 = edit("Edit_资产总值");
    Edit_使用人员 = edit("Edit_使用人员");
    CB_使用情况 = combo("CB_使用情况");
    CB_来源 = combo("CB_来源");
    CB_存放地点 = combo("CB_存放地点");
    Edit_使用部门 = edit("Edit_使用部门");
    Edit_使用部门->setReadOnly(true);
    Edit_净残值率 = edit("Edit_净残值率");
    CB_折旧方法 = combo("CB_折旧方法");
    CB_折旧方法->addItems({QStringLiteral("不计提折旧"), QStringLiteral("平均年限法"), QStringLiteral("年数总和法"),
                        QStringLiteral("双倍余额递减法")});
    CB_折旧方法->setCurrentIndex(-1);
    Edit_使用年限 = edit("Edit_使用年限");
    Edit_备注 = edit("Edit_备注");

    addField(QStringLiteral("资产编号"), Edit_资产编号);
    addField(QStringLiteral("资产名称"), withButton(Edit_资产名称, Button_选择物品));
    addField(QStringLiteral("规    格"), Edit_规格);
    addField(QStringLiteral("单位"), Edit_单位);
    addField(QStringLiteral("供 应 商"), CB_供应商);
    addField(QStringLiteral("生产日期"), dateField(Edit_生产日期, Tmr_生产日期, QStringLiteral("生产日期")));
    addField(QStringLiteral("过保日期"), dateField(Edit_过保日期, Tmr_过保日期, QStringLiteral("过保日期")));
    addField(QStringLiteral("数量"), Edit_数量);
    addField(QStringLiteral("单价"), Edit_单价);
    addField(QStringLiteral("总值"), Edit_资产总值);
    addField(QStringLiteral("使用人员"), withButton(Edit_使用人员, Button_选择人员));
    addField(QStringLiteral("使用情况"), CB_使用情况);
    addField(QStringLiteral("资产来源"), CB_来源);
    addField(QStringLiteral("存放地点"), CB_存放地点);
    addField(QStringLiteral("使用部门"), withButton(Edit_使用部门, Button_选择部门));
    addField(QStringLiteral("入账日期"), dateField(Edit_入账日期, Tmr_入账日期, QStringLiteral("入账日期")));
    addField(QStringLiteral("净 残 值"), Edit_净残值率);
    addField(QStringLiteral("折旧方法"), CB_折旧方法);
    addField(QStringLiteral("使用年限"), Edit_使用年限);
    addField(QStringLiteral("备    注"), Edit_备注, 3);
    const QString assets = QStringLiteral("固定资产");
    CapToColumn(Edit_资产编号, assets, QStringLiteral("资产编号"));
    CapToColumn(Edit_规格, assets, QStringLiteral("资产规格"));
    CapToColumn(CB_供应商->lineEdit(), assets, QStringLiteral("供应商"));

    // 附属资产
    auto* accessoryPage = new QWidget;
    auto* accessoryLayout = new QVBoxLayout(accessoryPage);
    外形框5 = new QFrame(accessoryPage);
    accessoryLayout->addWidget(外形框5, 1);
    auto* accessoryButtons = new QHBoxLayout;
    accessoryButtons->addStretch();
    超级按钮6 = pageButton(QStringLiteral("增加"), accessoryButtons);
    超级按钮5 = pageButton(QStringLiteral("删除"), accessoryButtons);
    accessoryLayout->addLayout(accessoryButtons);
    日期框1 = AssetDateBox(accessoryPage);
    日期框1->hide();
    日期框1->installEventFilter(this);

    // 文档管理
    auto* documentPage = new QWidget;
    auto* documentLayout = new QVBoxLayout(documentPage);
    超级列表框_文档信息 = new QListWidget(documentPage);
    超级列表框_文档信息->setViewMode(QListView::IconMode);
    documentLayout->addWidget(超级列表框_文档信息, 1);
    auto* documentButtons = new QHBoxLayout;
    documentButtons->addStretch();
    超级按钮16 = pageButton(QStringLiteral("增加"), documentButtons);
    超级按钮13 = pageButton(QStringLiteral("修改"), documentButtons);
    超级按钮15 = pageButton(QStringLiteral("删除"), documentButtons);
    documentLayout->addLayout(documentButtons);

    // 图片信息
    auto* picturePage = new QWidget;
    auto* pictureLayout = new QVBoxLayout(picturePage);
    超级列表框_图片信息 = new QListWidget(picturePage);
    超级列表框_图片信息->setViewMode(QListView::IconMode);
    pictureLayout->addWidget(超级列表框_图片信息, 1);
    auto* pictureButtons = new QHBoxLayout;
    pictureButtons->addStretch();
    超级按钮12 = pageButton(QStringLiteral("增加"), pictureButtons);
    超级按钮9 = pageButton(QStringLiteral("修改"), pictureButtons);
    超级按钮11 = pageButton(QStringLiteral("删除"), pictureButtons);
    pictureLayout->addLayout(pictureButtons);

    // 自定义信息
    auto* customPage = new QWidget;
    auto* customLayout = new QVBoxLayout(customPage);
    外形框8 = new QFrame(customPage);
    customLayout->addWidget(外形框8, 1);
    auto* customButtons = new QHBoxLayout;
    customButtons->addStretch();
    超级按钮18 = pageButton(QStringLiteral("增加"), customButtons);
    超级按钮17 = pageButton(QStringLiteral("删除"), customButtons);
    customLayout->addLayout(customButtons);

    资产信息夹->addTab(mainPage, QStringLiteral("主资产"));
    资产信息夹->addTab(accessoryPage, kAccessoryPage);
    资产信息夹->addTab(documentPage, kDocumentPage);
    资产信息夹->addTab(picturePage, kPicturePage);
    资产信息夹->addTab(customPage, kCustomPage);

    画板1 = new Canvas(this);
    画板1->hide();
    Button_保存并添加 = AssetPictureButton(QStringLiteral("保存并添加"), this, 90);
    Button_保存 = AssetPictureButton(QStringLiteral("保存"), this);
    Button_离开 = AssetPictureButton(QStringLiteral("离开"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_保存并添加);
    buttons->addWidget(Button_保存);
    buttons->addWidget(Button_离开);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(资产信息夹, 1);
    layout->addLayout(buttons);

    QPointer<AssetEditWindow> self(this);
    connect(Button_离开, &QAbstractButton::clicked, this, &QWidget::close);
    connect(Button_保存, &QAbstractButton::clicked, this, [this] { SaveAssetAndClose(); });
    connect(Button_保存并添加, &QAbstractButton::clicked, this, [this] { SaveAndAddAsset(); });
    connect(Edit_单价, &QLineEdit::textChanged, this, [this] { UpdateAssetTotal(); });
    connect(Edit_数量, &QLineEdit::textChanged, this, [this] { UpdateAssetTotal(); });
    // Pickers are modeless and may answer after the editor has gone.
    const auto pickGoodsFor = [self](void (AssetEditWindow::*receive)(const GoodsPick&)) {
        return [self, receive] {
            gGoodsPickCallback = [self, receive](GoodsPick pick) {
                if (self)
                    (self.data()->*receive)(pick);
            };
            PickGoodsModeless();
        };
    };
    connect(Button_选择物品, &QPushButton::clicked, this, pickGoodsFor(&AssetEditWindow::OnGoodsPicked));
    connect(Button_选择人员, &QPushButton::clicked, this, [self] {
        gEmployeePickCallback = [self](const EmployeePick& pick) {
            if (self)
                self->OnUserPicked(pick);
        };
        PickEmployee();
    });
    connect(Button_选择部门, &QPushButton::clicked, this, [self] {
        gBasicDataPickCallback = [self](const QString& code, const QString& name) {
            if (self)
                self->OnDepartmentPicked(code, name);
        };
        gBasicDataPickMode = 2;
        gBasicDataKind = 4;
        OpenWindow(QString::fromUtf8(BasicDataWindow::kWindowName));
    });
    connect(资产信息夹, &QTabWidget::currentChanged, this, [this] { FillAssetEditorTab(); });
    connect(超级按钮6, &QPushButton::clicked, this, pickGoodsFor(&AssetEditWindow::OnAccessoryPicked));
    connect(超级按钮5, &QPushButton::clicked, this, [this] { DeleteAccessoryRow(); });
    connect(日期框1, &QDateEdit::dateChanged, this, [this] { m_accessoryDateChanged = true; });
    connect(日期框1->calendarWidget(), &QCalendarWidget::clicked, this, [this] { SetAccessoryDate(); });

    connect(超级按钮12, &QPushButton::clicked, this, [this] { AddAssetPicture(); });
    connect(超级按钮9, &QPushButton::clicked, this, [this] { ModifyAssetPicture(); });
    connect(超级按钮11, &QPushButton::clicked, this, [this] { DeleteAssetPicture(); });
    connect(超级列表框_图片信息, &QListWidget::itemDoubleClicked, this, [this] {
        const QString number = selectedNumber(超级列表框_图片信息);
        if (!number.isEmpty())
            ShowAssetPicture(number);
    });
    connect(超级按钮16, &QPushButton::clicked, this, [this] { AddAssetDocument(); });
    connect(超级按钮13, &QPushButton::clicked, this, [this] { ModifyAssetDocument(); });
    connect(超级按钮15, &QPushButton::clicked, this, [this] { DeleteAssetDocumentItem(); });
    connect(超级列表框_文档信息, &QListWidget::itemDoubleClicked, this, [this] {
        const QString number = selectedNumber(超级列表框_文档信息);
        if (!number.isEmpty())
            OpenAssetDocument(number);
    });
    connect(超级按钮18, &QPushButton::clicked, this, [this] { AddCustomItem(); });
    connect(超级按钮17, &QPushButton::clicked, this, [this] { DeleteCustomItemRow(); });
}

void AssetEditWindow::addField(const QString& caption, QWidget* field, int span)
{
    if (span > 1)
        m_nextField += m_nextField % 2;
    const int row = m_nextField / 2;
    const int col = (m_nextField % 2) * 2;
    m_fields->addWidget(new QLabel(caption, 外形框4), row, col);
    m_fields->addWidget(field, row, col + 1, 1, span);
    m_nextField += span > 1 ? 2 : 1;
}

QWidget* AssetEditWindow::dateField(QLineEdit*& edit, QDateEdit*& box, const QString& name)
{
    auto* holder = new QWidget(外形框4);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    edit = new QLineEdit(holder);
    edit->setObjectName(QStringLiteral("Edit_") + name);
    box = AssetDateBox(holder);
    box->setObjectName(QStringLiteral("Tmr_") + name);
    box->hide();
    row->addWidget(edit);
    row->addWidget(box);
    edit->installEventFilter(this);
    box->installEventFilter(this);
    QDateEdit* b = box;
    connect(box, &QDateEdit::dateChanged, this, [this] { m_dateBoxChanged = true; });
    connect(box->calendarWidget(), &QCalendarWidget::clicked, this, [this, b] { CloseDateBox(b, true); });
    return holder;
}

QLineEdit* AssetEditWindow::editFor(QDateEdit* box) const
{
    if (box == Tmr_生产日期)
        return Edit_生产日期;
    if (box == Tmr_过保日期)
        return Edit_过保日期;
    if (box == Tmr_入账日期)
        return Edit_入账日期;
    return nullptr;
}

bool AssetEditWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == Edit_生产日期 || watched == Edit_过保日期 || watched == Edit_入账日期) {
            OpenDateBox(static_cast<QLineEdit*>(watched));
            return true;
        }
    }
    if (auto* box = qobject_cast<QDateEdit*>(watched)) {
        const bool enter = event->type() == QEvent::KeyPress
                           && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return
                               || static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
        // The calendar popup takes the focus while the user chooses in it.
        const bool left = event->type() == QEvent::FocusOut && !box->calendarWidget()->isVisible();
        if (box == 日期框1) {
            if (enter || (left && m_accessoryDateChanged))
                SetAccessoryDate();
            else if (left)
                HideAccessoryDatePicker();
        } else if (enter) {
            CloseDateBox(box, true);
        } else if (left) {
            CloseDateBox(box, m_dateBoxChanged);
        }
    }
    return Window::eventFilter(watched, event);
}

void AssetEditWindow::OpenDateBox(QLineEdit* edit)
{
    QDateEdit* box = edit == Edit_生产日期 ? Tmr_生产日期 : edit == Edit_过保日期 ? Tmr_过保日期 : Tmr_入账日期;
    const QDate shown = QDate::fromString(edit->text().left(10), kDateFormat);
    {
        const QSignalBlocker quiet(box);
        box->setDate(shown.isValid() ? shown : QDate::currentDate());
    }
    m_dateBoxChanged = false;
    m_openDateBox = box;
    edit->hide();
    edit->setEnabled(false);
    box->show();
    box->setFocus();
}

void AssetEditWindow::CloseDateBox(QDateEdit* box, bool takeDate)
{
    QLineEdit* edit = editFor(box);
    if (!edit || box->isHidden())
        return;
    // A typed text that is no real date keeps the box open with it; a typed
    // real date is a date the user gave.
    if (auto* typed = qobject_cast<DateBox*>(box)) {
        const QDate before = box->date();
        if (!typed->takeTyped())
            return;
        takeDate = takeDate || box->date() != before;
    }
    // Only a date the user gave is taken: leaving an empty field without
    // choosing keeps it empty, and choosing today is a choice like any other.
    if (takeDate)
        edit->setText(box->date().toString(kDateFormat));
    m_openDateBox = nullptr;
    m_dateBoxChanged = false;
    box->hide();
    edit->show();
    edit->setEnabled(true);
}

// --- life ----------------------------------------------------------------------

void AssetEditWindow::onCreated()
{
    m_asset.setActiveConnection(&gConnection);
    m_accessories.setActiveConnection(&gConnection);
    m_custom.setActiveConnection(&gConnection);
    if (gEditedAssetNo.isEmpty() || gAssetCopyMode) {
        Edit_资产编号->setText(newAssetNumber());
        Edit_入账日期->setText(QDate::currentDate().toString(kDateFormat));
    } else {
        // Department, person and place change only through a transfer.
        Edit_资产编号->setReadOnly(true);
        Button_选择部门->hide();
        Button_选择人员->hide();
        Edit_使用人员->setReadOnly(true);
        CB_存放地点->setEnabled(false);
        setWindowTitle(kEditTitle);
    }
    m_painter.Bind(画板1);
    for (PictureButton* button : {Button_保存, Button_离开, Button_保存并添加})
        m_painter.Paint(button, GradientButton::greenGrey());
}

void AssetEditWindow::onFirstActivated()
{
    FillComboFromTable(CB_来源, QStringLiteral("资产来源"));
    FillComboFromTable(CB_存放地点, QStringLiteral("仓库信息"));
    FillComboFromTable(CB_使用情况, QStringLiteral("使用情况"));
    FillComboFromTable(CB_供应商, QStringLiteral("供应商信息"));

    m_accessoryGrid = CreateStyledGrid(外形框5, 外形框5, 0);
    connect(m_accessoryGrid, &FlexGrid::afterDataRefresh, this, [this] { formatAccessoryGrid(); });
    connect(m_accessoryGrid, &FlexGrid::beforeEdit, this, [this](int, int col, bool& cancel) {
        cancel = !kAccessoryEditable.contains(m_accessoryGrid->TextMatrix(0, col));
    });
    connect(m_accessoryGrid, &FlexGrid::afterEdit, this, [this](int row, int) {
        if (m_accessoryGrid->RowData(row).toInt() == ASSET_ROW_UNCHANGED)
            m_accessoryGrid->setRowData(row, ASSET_ROW_MODIFIED);
    });
    connect(m_accessoryGrid, &FlexGrid::dblClick, this, [this] { ShowAccessoryDatePicker(); });
    connect(m_accessoryGrid, &FlexGrid::afterRowColChange, this, [this] { HideAccessoryDatePicker(); });
    m_accessoryGrid->setExtendLastCol(true);
    m_accessoryGrid->setEditable(FlexGrid::EditKeyboardMouse);

    m_customGrid = CreateStyledGrid(外形框8, 外形框8, 0);
    connect(m_customGrid, &FlexGrid::afterDataRefresh, this, [this] { formatCustomGrid(); });
    connect(m_customGrid, &FlexGrid::beforeEdit, this, [this](int, int col, bool& cancel) {
        cancel = m_customGrid->TextMatrix(0, col) != QStringLiteral("项目内容");
    });
    connect(m_customGrid, &FlexGrid::afterEdit, this, [this](int row, int) {
        const int counted = ColumnByCaption(*m_customGrid, QStringLiteral("重复编号"));
        if (m_customGrid->ValueMatrix(row, counted) >= 1 && m_customGrid->RowData(row).toInt() == ASSET_ROW_UNCHANGED)
            m_customGrid->setRowData(row, ASSET_ROW_MODIFIED);
    });
    m_customGrid->setExtendLastCol(true);
    m_customGrid->setEditable(FlexGrid::EditKeyboardMouse);

    if (!gEditedAssetNo.isEmpty()) {
        LoadAssetFields(gEditedAssetNo);
        SnapshotAssetFields();
        if (gAssetCopyMode)
            gEditedAssetNo.clear();
    }
}

void AssetEditWindow::onWillBeDestroyed()
{
    m_pictureImages.Destroy();
    m_documentIcons.Destroy();
    gAssetPictureChanges.clear();
    gAssetDocumentChanges.clear();
    gAssetFieldSnapshot.clear();
    m_accessories.close();
    m_custom.close();
    gEditedAssetNo.clear();
    gAssetCopyMode = false;
}

// --- main tab ------------------------------------------------------------------

bool AssetEditWindow::LoadAssetFields(const QString& assetNo)
{
    const std::optional<AssetDetail> a = LoadAssetDetail(gConnection, assetNo);
    if (!a)
        return false;
    Edit_单位->setText(a->单位);
    Edit_备注->setText(a->备注);
    Edit_单价->setText(a->资产单价);
    Edit_数量->setText(a->资产数量);
    Edit_规格->setText(a->规格);
    Edit_使用人员->setText(a->使用人名称);
    SetBoxTag(Edit_使用人员, a->使用人编号);
    Edit_净残值率->setText(a->净残值);
    Edit_资产总值->setText(a->资产总价);
    Edit_使用年限->setText(a->预计使用年限);
    Edit_资产名称->setText(a->物品名称);
    SetBoxTag(Edit_资产名称, a->物品编号);
    if (!gAssetCopyMode)
        Edit_资产编号->setText(a->资产编号);
    Edit_过保日期->setText(a->过保日期);
    Edit_生产日期->setText(a->生产日期);
    Edit_入账日期->setText(a->入账日期);
    Edit_使用部门->setText(a->使用部门名称);
    SetBoxTag(Edit_使用部门, a->使用部门编号);
    if (!a->资产来源编号.isEmpty())
        FindListItemByData(CB_来源, a->资产来源编号.toLongLong());
    if (!a->存放地点编号.isEmpty())
        FindListItemByData(CB_存放地点, a->存放地点编号.toLongLong());
    if (!a->使用情况编号.isEmpty())
        FindListItemByData(CB_使用情况, a->使用情况编号.toLongLong());
    CB_折旧方法->setCurrentIndex(a->折旧方式.isEmpty() ? -1 : a->折旧方式.toInt());
    CB_供应商->setEditText(a->供应商);
    m_loaded = {a->操作时间戳, a->使用部门编号, a->存放地点编号, a->使用人编号};
    return true;
}

void AssetEditWindow::SnapshotAssetFields()
{
    gAssetFieldSnapshot.clear();
    for (QWidget* control : 外形框4->findChildren<QWidget*>())
        if (isMainTabControl(control))
            gAssetFieldSnapshot.append({control->objectName(), snapshotValue(control)});
}

bool AssetEditWindow::AssetFieldsChanged() const
{
    if (gAssetFieldSnapshot.isEmpty())
        return true;
    for (QWidget* control : 外形框4->findChildren<QWidget*>()) {
        if (!isMainTabControl(control))
            continue;
        for (const auto& [name, value] : gAssetFieldSnapshot)
            if (name == control->objectName()) {
                if (value != snapshotValue(control))
                    return true;
                break;
            }
    }
    return false;
}

void AssetEditWindow::UpdateAssetTotal()
{
    const Decimal4 price = ReadTypedNumber(Edit_单价->text()).value.value_or(Decimal4());
    const Decimal4 quantity = ReadTypedNumber(Edit_数量->text()).value.value_or(Decimal4());
    Edit_资产总值->setText(price.times(quantity).text());
}

void AssetEditWindow::OnGoodsPicked(const GoodsPick& pick)
{
    Edit_资产名称->setText(pick.名称);
    SetBoxTag(Edit_资产名称, pick.编号);
    if (Edit_规格->text().isEmpty() && !gEditedAssetNo.isEmpty())
        Edit_规格->setText(pick.规格);
    Edit_单位->setText(pick.单位);
    Edit_单价->setText(pick.单价);
    CB_供应商->setEditText(pick.产地);
}

void AssetEditWindow::OnUserPicked(const EmployeePick& pick)
{
    PutPickedEmployee(Edit_使用人员, Edit_使用部门, pick);
}

void AssetEditWindow::OnDepartmentPicked(const QString& code, const QString& name)
{
    PutPickedDepartment(Edit_使用人员, Edit_使用部门, {code, name});
}

// --- accessory tab -------------------------------------------------------------

void AssetEditWindow::FillAssetEditorTab()
{
    HideAccessoryDatePicker();
    const QString page = 资产信息夹->tabText(资产信息夹->currentIndex());
    if (page == kDocumentPage && 超级列表框_文档信息->count() == 0) {
        LoadAssetDocumentList(gEditedAssetNo);
    } else if (page == kPicturePage && 超级列表框_图片信息->count() == 0) {
        LoadAssetPictureList(gEditedAssetNo);
    } else if (page == kCustomPage && m_customGrid && m_customGrid->Rows() <= 1) {
        loadCustomGrid();
    } else if (page == kAccessoryPage && m_accessoryGrid && m_accessoryGrid->Rows() <= 1) {
        const AssetStatement statement = AccessoryListStatement(gEditedAssetNo);
        m_accessories.open(statement.sql, statement.params);
        m_accessoryGrid->setDataSource(&m_accessories);
        m_accessoryGrid->setRow(0);
    }
}

void AssetEditWindow::formatAccessoryGrid()
{
    FormatAccessoryColumns(*m_accessoryGrid);
}

void AssetEditWindow::OnAccessoryPicked(const GoodsPick& pick)
{
    if (m_accessoryGrid)
        AppendPickedAccessory(*m_accessoryGrid, pick);
}

void AssetEditWindow::DeleteAccessoryRow()
{
    if (!m_accessoryGrid || m_accessoryGrid->Row() < 1)
        return;
    if (!MessageBoxService::ask(QStringLiteral("将删除选中的配件,是否继续?")))
        return;
    const int row = m_accessoryGrid->Row();
    m_accessoryGrid->setRowHidden(row, true);
    // A row never stored has nothing to delete.
    m_accessoryGrid->setRowData(row, m_accessoryGrid->RowData(row).toInt() == ASSET_ROW_NEW ? ASSET_ROW_UNCHANGED : ASSET_ROW_DELETED);
}

void AssetEditWindow::ShowAccessoryDatePicker()
{
    FlexGrid* grid = m_accessoryGrid;
    if (!grid || grid->lastMousePos().y() <= 25 || grid->Row() < 1)
        return;
    const QString caption = grid->TextMatrix(0, grid->Col());
    if (caption != QStringLiteral("入帐日期") && caption != QStringLiteral("过保日期"))
        return;
    const QRect cell = grid->cellRect(grid->Row(), grid->Col());
    const QPoint topLeft = grid->mapTo(日期框1->parentWidget(), cell.topLeft());
    const QDate shown = QDate::fromString(grid->TextMatrix(grid->Row(), grid->Col()).left(10), kDateFormat);
    {
        const QSignalBlocker quiet(日期框1);
        日期框1->setDate(shown.isValid() ? shown : QDate::currentDate());
    }
    m_accessoryDateChanged = false;
    日期框1->setGeometry(QRect(topLeft, QSize(std::max(cell.width(), 90), std::max(cell.height(), 22))));
    日期框1->show();
    日期框1->raise();
    日期框1->setFocus();
}

void AssetEditWindow::SetAccessoryDate()
{
    FlexGrid* grid = m_accessoryGrid;
    if (!grid || 日期框1->isHidden() || grid->Row() < 1)
        return;
    // A typed text that is no real date keeps the picker open with it.
    if (auto* typed = qobject_cast<DateBox*>(日期框1); typed && !typed->takeTyped())
        return;
    const int row = grid->Row();
    const int col = grid->Col();
    const QString date = 日期框1->date().toString(kDateFormat);
    if (date != grid->TextMatrix(row, col)) {
        grid->setTextMatrix(row, col, date);
        if (grid->RowData(row).toInt() == ASSET_ROW_UNCHANGED)
            grid->setRowData(row, ASSET_ROW_MODIFIED);
    }
    HideAccessoryDatePicker();
    grid->setColWidth(col, 1080);
}

void AssetEditWindow::HideAccessoryDatePicker()
{
    m_accessoryDateChanged = false;
    日期框1->hide();
}

// --- pictures --------------------------------------------------------------------

void AssetEditWindow::LoadAssetPictureList(const QString& assetNo)
{
    m_pictureImages.Attach(超级列表框_图片信息, 100, 100);
    const AssetStatement statement = PictureListStatement(assetNo);
    if (!m_asset.open(statement.sql, statement.params))
        return;
    超级列表框_图片信息->clear();
    m_pictureImages.RemoveAll();
    for (m_asset.moveFirst(); !m_asset.eof(); m_asset.moveNext()) {
        const int image = m_pictureImages.AddPicture(m_asset.field(QStringLiteral("图片数据")).toByteArray());
        auto* item = new QListWidgetItem(m_pictureImages.icon(image), m_asset.text(QStringLiteral("图片说明")));
        item->setData(Qt::UserRole, m_asset.text(QStringLiteral("图片编号")));
        超级列表框_图片信息->addItem(item);
    }
    m_asset.close();
}

void AssetEditWindow::AddAssetPicture()
{
    QPointer<AssetEditWindow> self(this);
    gPictureCallback = [self](const QByteArray& jpeg, const QString& caption, int mode) {
        if (self)
            self->StorePendingPicture(jpeg, caption, mode);
    };
    gPictureMode = 1;
    WindowLoader::loadModal(new AssetPictureWindow, this);
}

void AssetEditWindow::ModifyAssetPicture()
{
    const QListWidgetItem* item = 超级列表框_图片信息->currentItem();
    if (!item) {
        MessageBoxService::show(QStringLiteral("请先选中需要修改的图片!"), MessageBoxService::Information);
        return;
    }
    QPointer<AssetEditWindow> self(this);
    gPictureCallback = [self](const QByteArray& jpeg, const QString& caption, int mode) {
        if (self)
            self->StorePendingPicture(jpeg, caption, mode);
    };
    gPictureMode = 0;
    gPictureCaption = item->text();
    WindowLoader::loadModal(new AssetPictureWindow, this);
}

void AssetEditWindow::StorePendingPicture(const QByteArray& jpeg, const QString& caption, int mode)
{
    m_pictureImages.Attach(超级列表框_图片信息, 100, 100);
    const int image = m_pictureImages.AddPicture(jpeg);
    if (mode == 1) {
        const QString number = NewPictureNumber();
        if (number.isEmpty()) {
            MessageBoxService::show(gConnection.errorText(), MessageBoxService::Warning);
            return;
        }
        gAssetPictureChanges.append({jpeg, caption, number, ASSET_CHANGE_ADDED});
        auto* item = new QListWidgetItem(m_pictureImages.icon(image), caption);
        item->setData(Qt::UserRole, number);
        超级列表框_图片信息->addItem(item);
        return;
    }
    QListWidgetItem* item = 超级列表框_图片信息->currentItem();
    if (!item)
        return;
    const QString number = item->data(Qt::UserRole).toString();
    item->setIcon(m_pictureImages.icon(image));
    item->setText(caption);
    for (PictureChange& change : gAssetPictureChanges)
        if (change.图片编号 == number && change.state != ASSET_CHANGE_DELETED) {
            change.图片数据 = jpeg;
            change.图片说明 = caption;
            return;
        }
    gAssetPictureChanges.append({jpeg, caption, number, ASSET_CHANGE_REPLACED});
}

void AssetEditWindow::DeleteAssetPicture()
{
    QListWidgetItem* item = 超级列表框_图片信息->currentItem();
    if (!MessageBoxService::ask(QStringLiteral("是否删除选中的图片?")) || !item)
        return;
    const QString number = item->data(Qt::UserRole).toString();
    delete item;
    for (qsizetype i = 0; i < gAssetPictureChanges.size(); ++i)
        if (gAssetPictureChanges[i].图片编号 == number && gAssetPictureChanges[i].state == ASSET_CHANGE_ADDED) {
            gAssetPictureChanges.removeAt(i);
            return;
        }
    gAssetPictureChanges.append({{}, {}, number, ASSET_CHANGE_DELETED});
}

// --- documents -------------------------------------------------------------------

void AssetEditWindow::LoadAssetDocumentList(const QString& assetNo)
{
    m_documentIcons.Attach(超级列表框_文档信息, 32, 32);
    const AssetStatement statement = DocumentListStatement(assetNo);
    if (!m_asset.open(statement.sql, statement.params))
        return;
    超级列表框_文档信息->clear();
    m_documentIcons.RemoveAll();
    for (m_asset.moveFirst(); !m_asset.eof(); m_asset.moveNext()) {
        const QString name = m_asset.text(QStringLiteral("名称"));
        auto* item = new QListWidgetItem(m_documentIcons.icon(m_documentIcons.AddFileTypeIcon(name)), name);
        item->setData(Qt::UserRole, m_asset.text(QStringLiteral("编号")));
        超级列表框_文档信息->addItem(item);
    }
    m_asset.close();
}

namespace {

// A chosen file, or empty after telling why it cannot be taken.
QString chooseDocument()
{
    const QString path = FileDialog::openFile();
    if (path.isEmpty())
        return {};
    if (QFileInfo(path).size() >= kAssetDocumentLimit) {
        MessageBoxService::show(QStringLiteral("为了利于数据传输保存,请不要添加大于5M的文件!!"),
                                MessageBoxService::Information);
        return {};
    }
    return path;
}

} // namespace

void AssetEditWindow::AddAssetDocument()
{
    const QString path = chooseDocument();
    if (path.isEmpty())
        return;
    const QString name = DocumentNameOfPath(path);
    m_documentIcons.Attach(超级列表框_文档信息, 32, 32);
    const int icon = m_documentIcons.AddFileTypeIcon(name);
    const QString number = NewDocumentNumber();
    if (number.isEmpty()) {
        MessageBoxService::show(gConnection.errorText(), MessageBoxService::Warning);
        return;
    }
    gAssetDocumentChanges.append({number, name, path, ASSET_CHANGE_ADDED});
    auto* item = new QListWidgetItem(m_documentIcons.icon(icon), name);
    item->setData(Qt::UserRole, number);
    超级列表框_文档信息->addItem(item);
}

void AssetEditWindow::ModifyAssetDocument()
{
    QListWidgetItem* item = 超级列表框_文档信息->currentItem();
    if (!item) {
        MessageBoxService::show(QStringLiteral("请先选中需要修改的文档!"), MessageBoxService::Information);
        return;
    }
    const QString path = chooseDocument();
    if (path.isEmpty())
        return;
    const QString name = DocumentNameOfPath(path);
    m_documentIcons.Attach(超级列表框_文档信息, 32, 32);
    const QString number = item->data(Qt::UserRole).toString();
    item->setIcon(m_documentIcons.icon(m_documentIcons.AddFileTypeIcon(name)));
    item->setText(name);
    for (DocumentChange& change : gAssetDocumentChanges)
        if (change.编号 == number && change.state != ASSET_CHANGE_DELETED) {
            change.path = path;
            change.名称 = name;
            return;
        }
    gAssetDocumentChanges.append({number, name, path, ASSET_CHANGE_REPLACED});
}

void AssetEditWindow::DeleteAssetDocumentItem()
{
    QListWidgetItem* item = 超级列表框_文档信息->currentItem();
    if (!MessageBoxService::ask(QStringLiteral("是否删除选中的文档?")) || !item)
        return;
    const QString number = item->data(Qt::UserRole).toString();
    delete item;
    gAssetDocumentChanges.append({number, {}, {}, ASSET_CHANGE_DELETED});
}

// --- custom items ----------------------------------------------------------------

void AssetEditWindow::loadCustomGrid()
{
    const AssetStatement statement = CustomPageStatement(gEditedAssetNo);
    m_custom.open(statement.sql, statement.params);
    m_customGrid->setDataSource(&m_custom);
    m_customGrid->setRow(0);
}

void AssetEditWindow::formatCustomGrid()
{
    FlexGrid& grid = *m_customGrid;
    for (int col = 0; col < grid.Cols(); ++col) {
        const QString caption = grid.TextMatrix(0, col);
        grid.setColHidden(col, caption == QStringLiteral("项目编号") || caption == QStringLiteral("重复编号"));
    }
}

void AssetEditWindow::AddCustomItem()
{
    QPointer<AssetEditWindow> self(this);
    gCustomItemCallback = [self](const QString& number, const QString& name, const QString& value) {
        if (self)
            self->AddCustomItemRow(number, name, value);
    };
    WindowLoader::loadModal(new AssetCustomItemWindow, this);
}

void AssetEditWindow::AddCustomItemRow(const QString& number, const QString& name, const QString& value)
{
    if (!m_customGrid)
        return;
    const bool formatted = m_customGrid->Cols() >= 4;
    AppendCustomItem(*m_customGrid, number, name, value);
    if (!formatted)
        formatCustomGrid();
}

void AssetEditWindow::DeleteCustomItemRow()
{
    if (!m_customGrid || m_customGrid->Row() < 1)
        return;
    if (!MessageBoxService::ask(QStringLiteral("将删除选中项,是否继续?")))
        return;
    const int row = m_customGrid->Row();
    if (m_customGrid->ValueMatrix(row, ColumnByCaption(*m_customGrid, QStringLiteral("重复编号"))) > 0) {
        m_customGrid->setRowData(row, ASSET_ROW_DELETED);
        m_customGrid->setRowHidden(row, true);
    } else {
        m_customGrid->RemoveItem(row);
    }
}

// --- save ------------------------------------------------------------------------

AssetFields AssetEditWindow::currentFields() const
{
    AssetFields f;
    f.资产编号 = Edit_资产编号->text().trimmed();
    f.物品编号 = BoxTag(Edit_资产名称).trimmed();
    f.物品名称 = Edit_资产名称->text();
    f.资产规格 = Edit_规格->text();
    f.供应商 = CB_供应商->currentText();
    f.出厂日期 = Edit_生产日期->text();
    f.资产数量 = Edit_数量->text();
    f.资产单价 = Edit_单价->text();
    f.资产总价 = Edit_资产总值->text();
    f.使用部门编号 = BoxTag(Edit_使用部门);
    f.存放地点编号 = listCode(CB_存放地点);
    f.使用人编号 = BoxTag(Edit_使用人员);
    f.使用情况编号 = listCode(CB_使用情况);
    f.资产来源 = listCode(CB_来源);
    f.入帐日期 = Edit_入账日期->text();
    f.预计使用年限 = Edit_使用年限->text();
    f.净残值 = Edit_净残值率->text();
    f.备注 = Edit_备注->text();
    f.过保日期 = Edit_过保日期->text();
    f.折旧方式 = CB_折旧方法->currentIndex();
    return f;
}

bool AssetEditWindow::nothingToSave() const
{
    return !gEditedAssetNo.isEmpty() && !gAssetFieldSnapshot.isEmpty() && !AssetFieldsChanged()
           && gAssetPictureChanges.isEmpty() && gAssetDocumentChanges.isEmpty()
           && !(m_customGrid && GridHasChanges(*m_customGrid)) && !(m_accessoryGrid && GridHasChanges(*m_accessoryGrid));
}

bool AssetEditWindow::SaveAsset()
{
    if (nothingToSave())
        return true;
    AssetSaveRequest request;
    request.fields = currentFields();
    request.editedAssetNo = gEditedAssetNo;
    request.loaded = m_loaded;
    if (m_accessoryGrid)
        request.accessories = AccessoryRowsOf(*m_accessoryGrid);
    AddAssetSaveParts(request, gAssetPictureChanges, gAssetDocumentChanges,
                      m_customGrid ? CustomValueRowsOf(*m_customGrid) : std::vector<CustomValueRow>());
    const AssetSaveResult result = SaveAssetRecord(gConnection, request, gCurrentUser.用户);
    if (!result.ok) {
        MessageBoxService::show(result.message, result.icon);
        return false;
    }
    gReuseAssetTreeNode = true;
    QueryAssetList();
    WriteSystemLog(result.logEvent);
    MessageBoxService::show(result.message, result.icon);
    return true;
}

bool AssetEditWindow::askToSave()
{
    if (!gEditedAssetNo.isEmpty() && !RequireRight(QStringLiteral("24")))
        return false;
    return MessageBoxService::ask(gEditedAssetNo.isEmpty() ? QStringLiteral("即将保存固定资产,是否继续?")
                                                           : QStringLiteral("本次操作将会被记录留档,是否继续保存?"));
}

void AssetEditWindow::SaveAssetAndClose()
{
    // An unchanged asset closes without a question, a write or a log row.
    if (nothingToSave()) {
        close();
        return;
    }
    if (askToSave() && SaveAsset())
        close();
}

void AssetEditWindow::SaveAndAddAsset()
{
    if (nothingToSave() || (askToSave() && SaveAsset()))
        resetForNextAsset();
}

void AssetEditWindow::resetForNextAsset()
{
    gEditedAssetNo.clear();
    for (QLineEdit* e : {Edit_单位, Edit_备注, Edit_单价, Edit_数量, Edit_规格, Edit_净残值率, Edit_资产总值, Edit_使用年限,
                         Edit_资产编号, Edit_过保日期, Edit_生产日期, Edit_入账日期})
        e->clear();
    for (QLineEdit* e : {Edit_使用人员, Edit_资产名称, Edit_使用部门}) {
        e->clear();
        SetBoxTag(e, {});
    }
    for (QComboBox* c : {CB_来源, CB_供应商, CB_折旧方法, CB_存放地点, CB_使用情况}) {
        c->setCurrentIndex(-1);
        c->setEditText({});
    }
    gAssetPictureChanges.clear();
    gAssetDocumentChanges.clear();
    gAssetFieldSnapshot.clear();
    m_loaded = {};
    for (FlexGrid* grid : {m_accessoryGrid, m_customGrid})
        if (grid)
            grid->setRows(1);
    超级列表框_图片信息->clear();
    超级列表框_文档信息->clear();
    Edit_资产编号->setReadOnly(false);
    Edit_使用人员->setReadOnly(false);
    Button_选择部门->show();
    Button_选择人员->show();
    CB_存放地点->setEnabled(true);
    setWindowTitle(kAddTitle);
    Edit_资产编号->setText(newAssetNumber());
    Edit_入账日期->setText(QDate::currentDate().toString(kDateFormat));
}

// --- openers ---------------------------------------------------------------------

namespace {

void openEditorForCurrentAsset(const QString& right, const QString& busyText, bool copy)
{
    if (!RequireRight(right))
        return;
    const SelectedAsset asset = GetCurrentAssetRow();
    if (asset.资产编号.isEmpty())
        return;
    if (WindowLoader::findOpen(QString::fromUtf8(AssetEditWindow::kWindowName))) {
        MessageBoxService::show(busyText, MessageBoxService::Information);
    } else {
        gAssetCopyMode = copy;
        gEditedAssetNo = asset.资产编号;
    }
    OpenWindow(QString::fromUtf8(AssetEditWindow::kWindowName));
}

} // namespace

void OpenAssetEditor()
{
    openEditorForCurrentAsset(QStringLiteral("24"), QStringLiteral("正在修改或添加固定资产,请处理完后再操作!"), false);
}

void CopyAsset()
{
    openEditorForCurrentAsset(QStringLiteral("12"), QStringLiteral("正在处理相关工作,请处理完后再操作!"), true);
}
