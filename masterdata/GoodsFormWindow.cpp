/*
 * Holds what editors of a goods record have in common: the shared fields, the button row, the
 * right check and the exchange between fields and record. A derived window places the widgets and
 * supplies loading and saving. m_item refers to the opener's record, so its 编号 decides between add
 * and modify at any moment, and changes here are seen outside. The first activation fills the
 * lists and loads the item, the save buttons go through the virtual save(), and destruction
 * empties the key parts of the record.
 */
#include "masterdata/GoodsFormWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/Globals.h"
#include "core/ListFilling.h"
#include "core/RightCheck.h"
#include "masterdata/ColumnCaps.h"
#include "masterdata/GoodsItems.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/Numbers.h"
#include "platform/text/PinyinInitials.h"
#include "platform/text/Width.h"
#include "platform/ui/MessageBoxService.h"

namespace {

const char* const kSelectCategories = "SELECT 编号, 名称 FROM 商品信息 WHERE 级别 = 0 ORDER BY ID";

} // namespace

// The fields are created but not placed; the derived constructor has to put them into a layout, as
// it does with the button row.
GoodsFormWindow::GoodsFormWindow(GoodsItemRecord& item, QWidget* parent) : Window(parent), m_item(item)
{
    Edit_商品名称 = new QLineEdit(this);
    Edit_拼音简称 = new QLineEdit(this);
    CB_单位 = new QComboBox(this);
    CB_单位->setEditable(true);
    Edit_商品规格 = new QLineEdit(this);
    CB_所属分类 = new QComboBox(this);
    CB_隐藏 = new QCheckBox(QStringLiteral("隐藏"), this);

    Button_保存并添加 = new QPushButton(QStringLiteral("保存并添加"), this);
    Button_确认 = new QPushButton(QStringLiteral("确认"), this);
    Button_取消 = new QPushButton(QStringLiteral("取消"), this);
    Button_应用 = new QPushButton(QStringLiteral("应用"), this);
    m_buttons = new QHBoxLayout;
    m_buttons->addWidget(Button_保存并添加);
    m_buttons->addStretch();
    m_buttons->addWidget(Button_确认);
    m_buttons->addWidget(Button_取消);
    m_buttons->addWidget(Button_应用);

    const QString goods = QStringLiteral("商品信息");
    CapToColumn(Edit_商品名称, goods, QStringLiteral("名称"));
    CapToColumn(Edit_拼音简称, goods, QStringLiteral("简称"));
    CapToColumn(CB_单位->lineEdit(), goods, QStringLiteral("单位"));
    CapToColumn(Edit_商品规格, goods, QStringLiteral("规格"));
    // Fires on setText as well as on typing, so a short name has to be set after the name or it is
    // replaced by the initials.
    connect(Edit_商品名称, &QLineEdit::textChanged, this,
            [this](const QString& name) { Edit_拼音简称->setText(TextInitials(name)); });
    // activated is sent for a choice by the user, not when code selects an entry. This keeps 上级 in
    // the record up to date, which is why readSharedFields leaves the category out.
    connect(CB_所属分类, &QComboBox::activated, this, [this](int index) {
        m_item.上级 = {QString::number(CB_所属分类->itemData(index).toLongLong()), CB_所属分类->itemText(index)};
    });
    connect(Button_应用, &QPushButton::clicked, this, [this] { save(); });
    connect(Button_确认, &QPushButton::clicked, this, &GoodsFormWindow::saveAndClose);
    connect(Button_保存并添加, &QPushButton::clicked, this, &GoodsFormWindow::saveAndAddAnother);
    connect(Button_取消, &QPushButton::clicked, this, &QWidget::close);
}

void GoodsFormWindow::addFieldRow(QGridLayout* grid, int row, const char* leftLabel, QWidget* left,
                                  const char* rightLabel, QWidget* right)
{
    grid->addWidget(new QLabel(QString::fromUtf8(leftLabel)), row, 0);
    grid->addWidget(left, row, 1);
    if (rightLabel)
        grid->addWidget(new QLabel(QString::fromUtf8(rightLabel)), row, 2);
    grid->addWidget(right, row, 3);
}

// A code of blanks counts as none. The answer is not cached, so it changes once a new item gets
// its 编号.
bool GoodsFormWindow::adding() const
{
    return TrimBlanks(m_item.编号).isEmpty();
}

// Units are filled before loading so that the item's unit can be found in the list. The category
// is selected after loading, since 上级 may come from the stored row; when adding it is what the
// opener set.
void GoodsFormWindow::onFirstActivated()
{
    FillUnitCombo(CB_单位);
    if (!adding())
        loadItem();
    FillComboFromTable(CB_所属分类, QString::fromUtf8(kSelectCategories), true);
    FindListItemByData(CB_所属分类, TextToInteger(m_item.上级.编号));
}

// The record outlives the window. Emptying these two makes the next opening start as an add
// without an old category, unless the opener sets them.
void GoodsFormWindow::onWillBeDestroyed()
{
    m_item.编号.clear();
    m_item.上级 = {};
}

// The right is checked before the input, so a user without it is not asked for a name. A name of
// blanks counts as empty.
bool GoodsFormWindow::mayStore(const QString& emptyNameText)
{
    if (!RequireRight(QStringLiteral("28")))
        return false;
    if (TrimBlanks(Edit_商品名称->text()).isEmpty()) {
        MessageBoxService::show(emptyNameText);
        Edit_商品名称->setFocus();
        return false;
    }
    return true;
}

// Names the same right that mayStore checks, so both must be changed together.
ActingUser GoodsFormWindow::actingUser()
{
    return ActingUser{gCurrentUser.用户.编号, QStringLiteral("28")};
}

void GoodsFormWindow::readSharedFields()
{
    m_item.名称 = Edit_商品名称->text();
    m_item.简称 = Edit_拼音简称->text();
    m_item.规格 = Edit_商品规格->text();
    m_item.单位 = CB_单位->currentText();
    m_item.隐藏 = CB_隐藏->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

void GoodsFormWindow::showSharedFields()
{
    Edit_商品规格->setText(m_item.规格);
    // The name first: typing it refills the short name, which is shown as stored.
    Edit_商品名称->setText(m_item.名称);
    Edit_拼音简称->setText(m_item.简称);
    // Selecting the entry keeps the index in step with the text. The text is then set in any case,
    // so a unit missing from the list is still shown.
    const int unit = CB_单位->findText(m_item.单位);
    if (unit >= 0)
        CB_单位->setCurrentIndex(unit);
    CB_单位->setCurrentText(m_item.单位);
    CB_隐藏->setChecked(m_item.隐藏 == QLatin1String("1"));
}

// Writes through the reference into the opener's record. With 编号 gone the form is an add again; of
// the category only the code is kept, not its name.
void GoodsFormWindow::clearForm()
{
    const QString category = m_item.上级.编号;
    m_item = GoodsItemRecord();
    m_item.上级.编号 = category;
    for (QLineEdit* edit : {Edit_商品规格, Edit_拼音简称, Edit_商品名称})
        edit->clear();
    CB_单位->setCurrentText(QString());
    CB_隐藏->setChecked(false);
}

void GoodsFormWindow::saveAndClose()
{
    if (save())
        close();
}

void GoodsFormWindow::saveAndAddAnother()
{
    // clearForm is virtual, so the derived window's own fields are emptied as well.
    if (!save())
        return;  // the form keeps what the user typed
    setWindowTitle(QStringLiteral("添加新商品"));
    clearForm();
}

// "$#,##0.00" becomes "#,##0.00", and "Currency" becomes an empty format. Formats with neither
// come back unchanged.
void GoodsFormWindow::stripMoneyFormats(FlexGrid& grid)
{
    for (int col = 0; col < grid.Cols(); ++col) {
        QString format = grid.ColFormat(col);
        format.remove(u'$').remove(QStringLiteral("Currency"));
        grid.setColFormat(col, format);
    }
}
