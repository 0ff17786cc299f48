/*
 * Builds the main form of the asset editor and moves values between its controls and the asset
 * record. The controls are laid out in a two-column grid. LoadAssetFields fills them from the
 * database and currentFields reads them back for the save. Names chosen in a picker show as text
 * while their codes travel as box tags. SnapshotAssetFields records the values after a load, and
 * AssetFieldsChanged later compares the controls with that global record. Each date field is a
 * line edit that gives way to a date box on a left click and returns when the box closes.
 */
#include "assets/AssetEditMainPage.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "access/EmployeePicker.h"
#include "assets/AssetEditorParts.h"
#include "assets/AssetOperations.h"
#include "assets/AssetWindowParts.h"
#include "assets/Assets.h"
#include "core/Globals.h"
#include "core/ListFilling.h"
#include "core/WindowRegistry.h"
#include "masterdata/BasicDataWindow.h"
#include "masterdata/ColumnCaps.h"
#include "masterdata/GoodsCatalogue.h"
#include "masterdata/MasterDataGlobals.h"
#include "masterdata/MasterDataRules.h"
#include "platform/text/Decimal4.h"
#include "platform/text/TypedNumber.h"
#include "platform/ui/DateBox.h"

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// The code behind the chosen entry as text: an entry whose data is 7 gives "7", and a combo with
// no choice gives an empty string rather than "0".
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

// Selection goes by object name, so a new field takes part in change detection only if it is named
// with one of these prefixes. The Tmr_ date boxes stay out; their dates count once they are
// written into the line edit.
bool isMainTabControl(const QObject* control)
{
    const QString name = control->objectName();
    return name.startsWith(QStringLiteral("Edit_")) || name.startsWith(QStringLiteral("CB_"));
}

} // namespace

AssetEditMainPage::AssetEditMainPage(QWidget* parent)
    : QWidget(parent)
{
    外形框4 = new QFrame(this);
    外形框4->setFrameShape(QFrame::StyledPanel);
    (new QVBoxLayout(this))->addWidget(外形框4);
    m_fields = new QGridLayout(外形框4);

    // The object name is more than a label: the snapshot stores each value under it and finds it
    // again by it, so names must be set and must differ.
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
    // Adding the edit to the row moves it from 外形框4 into the box. It is then a grandchild of the
    // frame, which is why the snapshot relies on the recursive search of findChildren.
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
    // Editable, so that a supplier outside the list can be typed. This must come before the
    // lineEdit() call further down, because a combo that is not editable has no line edit.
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
    // The position in this list is the value that is loaded and saved: "2" stands for 年数总和法.
    // Reordering or inserting entries would change the meaning of stored assets.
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

    // textChanged also fires when the program sets the text, so loading an asset or picking goods
    // recalculates the total too, not only typing.
    connect(Edit_单价, &QLineEdit::textChanged, this, [this] { UpdateAssetTotal(); });
    connect(Edit_数量, &QLineEdit::textChanged, this, [this] { UpdateAssetTotal(); });
    // Pickers are modeless and may answer after the editor has gone.
    QPointer<AssetEditMainPage> self(this);
    connect(Button_选择物品, &QPushButton::clicked, this, [self] {
        // The callback is a global that can outlive this page, so it holds the guarded pointer and
        // not a plain this.
        gGoodsPickCallback = [self](GoodsPick pick) {
            if (self)
                self->OnGoodsPicked(pick);
        };
        PickGoodsModeless();
    });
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
        // Callback, mode and kind are all set before the window is opened, so they are in place
        // when it comes up.
        gBasicDataPickMode = 2;
        gBasicDataKind = 4;
        OpenWindow(QString::fromUtf8(BasicDataWindow::kWindowName));
    });
}

// Places caption and field in the next free cell, two fields to a row. Counter 5 gives row 2 with
// the label in column 2 and the field in column 3. A wide field must start a row: 备注 comes at
// counter 19, is moved to 20, and takes row 10 from column 1 through 3, leaving the counter at 22.
void AssetEditMainPage::addField(const QString& caption, QWidget* field, int span)
{
    if (span > 1)
        m_nextField += m_nextField % 2;
    const int row = m_nextField / 2;
    const int col = (m_nextField % 2) * 2;
    m_fields->addWidget(new QLabel(caption, 外形框4), row, col);
    m_fields->addWidget(field, row, col + 1, 1, span);
    m_nextField += span > 1 ? 2 : 1;
}

// Creates the edit and its hidden date box side by side in one holder, so that showing one and
// hiding the other swaps them in place. Both pointers are references to the members and are set
// here. The box must have its calendar popup enabled, since calendarWidget() returns null
// otherwise.
QWidget* AssetEditMainPage::dateField(QLineEdit*& edit, QDateEdit*& box, const QString& name)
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
    // A click in the calendar is taken as a choice even when it hits the date already shown, for
    // which dateChanged would not fire.
    connect(box->calendarWidget(), &QCalendarWidget::clicked, this, [this, b] { CloseDateBox(b, true); });
    return holder;
}

QLineEdit* AssetEditMainPage::editFor(QDateEdit* box) const
{
    if (box == Tmr_生产日期)
        return Edit_生产日期;
    if (box == Tmr_过保日期)
        return Edit_过保日期;
    if (box == Tmr_入账日期)
        return Edit_入账日期;
    return nullptr;
}

bool AssetEditMainPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == Edit_生产日期 || watched == Edit_过保日期 || watched == Edit_入账日期) {
            OpenDateBox(static_cast<QLineEdit*>(watched));
            // The press is consumed, so the line edit never places a caret and the date is entered
            // through the box.
            return true;
        }
    }
    if (auto* box = qobject_cast<QDateEdit*>(watched)) {
        const bool enter = event->type() == QEvent::KeyPress
                           && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return
                               || static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
        // The calendar popup takes the focus while the user chooses in it.
        const bool left = event->type() == QEvent::FocusOut && !box->calendarWidget()->isVisible();
        // Enter takes the date shown even if it was not altered; losing the focus takes it only if
        // it was changed.
        if (enter)
            CloseDateBox(box, true);
        else if (left)
            CloseDateBox(box, m_dateBoxChanged);
    }
    return QWidget::eventFilter(watched, event);
}

// Expects one of the three date edits; anything else would end up with the box of 入账日期.
void AssetEditMainPage::OpenDateBox(QLineEdit* edit)
{
    QDateEdit* box = edit == Edit_生产日期 ? Tmr_生产日期 : edit == Edit_过保日期 ? Tmr_过保日期 : Tmr_入账日期;
    // Only the date part is parsed: "2024-03-05 00:00:00" is cut to "2024-03-05". An empty or
    // unreadable text starts the box at today.
    const QDate shown = QDate::fromString(edit->text().left(10), kDateFormat);
    {
        // Presetting the date must not look like a choice by the user, so its signal is held back
        // and the changed flag starts out false.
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

void AssetEditMainPage::CloseDateBox(QDateEdit* box, bool takeDate)
{
    QLineEdit* edit = editFor(box);
    // A box that is already hidden is left alone, so a second request, such as a focus loss
    // arriving after the hide, does not write the field again.
    if (!edit || box->isHidden())
        return;
    // A typed text that is no real date keeps the box open with it; a typed
    // real date is a date the user gave.
    if (auto* typed = qobject_cast<DateBox*>(box)) {
        const QDate before = box->date();
        if (!typed->takeTyped())
            return;
        // With the box at 2024-05-01 and 2024-05-09 typed, the date differs after takeTyped, so it
        // is taken even when the caller passed false.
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

// Has to run before LoadAssetFields, which selects entries by their code and can find them only in
// filled lists.
void AssetEditMainPage::FillLists()
{
    FillComboFromTable(CB_来源, QStringLiteral("资产来源"));
    FillComboFromTable(CB_存放地点, QStringLiteral("仓库信息"));
    FillComboFromTable(CB_使用情况, QStringLiteral("使用情况"));
    FillComboFromTable(CB_供应商, QStringLiteral("供应商信息"));
}

// Also reverses LockPlacement, because the same window can go on from a stored asset to a new one.
void AssetEditMainPage::StartNewAsset(const QString& assetNo)
{
    Edit_资产编号->setReadOnly(false);
    Edit_使用人员->setReadOnly(false);
    Button_选择部门->show();
    Button_选择人员->show();
    CB_存放地点->setEnabled(true);
    Edit_资产编号->setText(assetNo);
    Edit_入账日期->setText(QDate::currentDate().toString(kDateFormat));
}

void AssetEditMainPage::LockPlacement()
{
    Edit_资产编号->setReadOnly(true);
    // The department edit is read-only from the constructor on, so hiding its button is enough to
    // close it. The person can be typed for a new asset and needs the read-only flag below as
    // well.
    Button_选择部门->hide();
    Button_选择人员->hide();
    Edit_使用人员->setReadOnly(true);
    CB_存放地点->setEnabled(false);
}

bool AssetEditMainPage::LoadAssetFields(const QString& assetNo)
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
    // Set after price and quantity, whose change signals each recalculate the total; in the other
    // order the product would replace the stored total.
    Edit_资产总值->setText(a->资产总价);
    Edit_使用年限->setText(a->预计使用年限);
    Edit_资产名称->setText(a->物品名称);
    SetBoxTag(Edit_资产名称, a->物品编号);
    // A copy keeps the new number that StartNewAsset put there; the other fields come from the
    // source asset.
    if (!gAssetCopyMode)
        Edit_资产编号->setText(a->资产编号);
    Edit_过保日期->setText(a->过保日期);
    Edit_生产日期->setText(a->生产日期);
    Edit_入账日期->setText(a->入账日期);
    Edit_使用部门->setText(a->使用部门名称);
    SetBoxTag(Edit_使用部门, a->使用部门编号);
    // An empty code is skipped because it would convert to 0 and start a search for an entry with
    // that code.
    if (!a->资产来源编号.isEmpty())
        FindListItemByData(CB_来源, a->资产来源编号.toLongLong());
    if (!a->存放地点编号.isEmpty())
        FindListItemByData(CB_存放地点, a->存放地点编号.toLongLong());
    if (!a->使用情况编号.isEmpty())
        FindListItemByData(CB_使用情况, a->使用情况编号.toLongLong());
    // The stored text is the list position: "1" selects 平均年限法, and an empty one leaves the combo
    // without a choice.
    CB_折旧方法->setCurrentIndex(a->折旧方式.isEmpty() ? -1 : a->折旧方式.toInt());
    CB_供应商->setEditText(a->供应商);
    // The timestamp and placement as they were read, given to the save as the loaded version. The
    // values are positional and must follow the member order of AssetVersion.
    m_loaded = {a->操作时间戳, a->使用部门编号, a->存放地点编号, a->使用人编号};
    return true;
}

void AssetEditMainPage::SnapshotAssetFields()
{
    gAssetFieldSnapshot.clear();
    for (QWidget* control : 外形框4->findChildren<QWidget*>())
        if (isMainTabControl(control))
            gAssetFieldSnapshot.append({control->objectName(), snapshotValue(control)});
}

bool AssetEditMainPage::AssetFieldsChanged() const
{
    // Without a snapshot there is nothing to compare with, so the asset counts as changed.
    if (gAssetFieldSnapshot.isEmpty())
        return true;
    for (QWidget* control : 外形框4->findChildren<QWidget*>()) {
        if (!isMainTabControl(control))
            continue;
        for (const auto& [name, value] : gAssetFieldSnapshot)
            if (name == control->objectName()) {
                // Values are compared, not edits: a quantity changed from 5 to 6 and back to 5 is
                // unchanged, while "5.0" in place of "5" is a change.
                if (value != snapshotValue(control))
                    return true;
                break;
            }
    }
    return false;
}

// An empty or unreadable number counts as zero, so price 2.5 with quantity 4 gives ten and a
// missing price gives zero. A total typed by hand lasts until price or quantity next changes.
void AssetEditMainPage::UpdateAssetTotal()
{
    const Decimal4 price = ReadTypedNumber(Edit_单价->text()).value.value_or(Decimal4());
    const Decimal4 quantity = ReadTypedNumber(Edit_数量->text()).value.value_or(Decimal4());
    Edit_资产总值->setText(price.times(quantity).text());
}

void AssetEditMainPage::ClearFields()
{
    // The total comes after price and quantity in this list because clearing those writes a newly
    // calculated total into it.
    for (QLineEdit* e : {Edit_单位, Edit_备注, Edit_单价, Edit_数量, Edit_规格, Edit_净残值率, Edit_资产总值, Edit_使用年限,
                         Edit_资产编号, Edit_过保日期, Edit_生产日期, Edit_入账日期})
        e->clear();
    for (QLineEdit* e : {Edit_使用人员, Edit_资产名称, Edit_使用部门}) {
        e->clear();
        SetBoxTag(e, {});
    }
    for (QComboBox* c : {CB_来源, CB_供应商, CB_折旧方法, CB_存放地点, CB_使用情况}) {
        c->setCurrentIndex(-1);
        // A supplier typed by hand can stand in the combo while its index is already -1; resetting
        // the index would then leave the text, so it is emptied separately.
        c->setEditText({});
    }
    m_loaded = {};
}

void AssetEditMainPage::OnGoodsPicked(const GoodsPick& pick)
{
    Edit_资产名称->setText(pick.名称);
    SetBoxTag(Edit_资产名称, pick.编号);
    if (Edit_规格->text().isEmpty() && !gEditedAssetNo.isEmpty())
        Edit_规格->setText(pick.规格);
    Edit_单位->setText(pick.单位);
    // Setting the price updates the total through textChanged.
    Edit_单价->setText(pick.单价);
    CB_供应商->setEditText(pick.产地);
}

void AssetEditMainPage::OnUserPicked(const EmployeePick& pick)
{
    PutPickedEmployee(Edit_使用人员, Edit_使用部门, pick);
}

void AssetEditMainPage::OnDepartmentPicked(const QString& code, const QString& name)
{
    PutPickedDepartment(Edit_使用人员, Edit_使用部门, {code, name});
}

// Goods, department and person are saved by the codes in their tags, the lists by the code of the
// chosen entry, and the supplier as plain text. A list without a choice gives an empty code, but
// the depreciation method gives -1.
AssetFields AssetEditMainPage::currentFields() const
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
