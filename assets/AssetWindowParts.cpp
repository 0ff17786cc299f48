/*
 * Builds widgets and converts values in the same way for several asset windows. Picked people and
 * departments are kept as a shown name plus a code in the box's tag, and the two Put functions
 * keep person and department consistent. AssetDayValue and AssetDayText are the two directions
 * between a day and its stored text.
 */
#include "assets/AssetWindowParts.h"

#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "access/EmployeePicker.h"
#include "masterdata/MasterDataRules.h"
#include "platform/db/Connection.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/PictureButton.h"

PictureButton* AssetPictureButton(const QString& caption, QWidget* parent, int width)
{
    auto* button = new PictureButton(parent);
    // The caption is kept as the tag, not as the button's text.
    button->setTag(caption);
    button->setFixedSize(width, 26);
    return button;
}

QDateEdit* AssetDateBox(QWidget* parent)
{
    auto* box = new DateBox(QDate::currentDate(), parent);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setCalendarPopup(true);
    return box;
}

QLineEdit* ReadOnlyEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    return edit;
}

void PutPickedEmployee(QLineEdit* person, QLineEdit* department, const EmployeePick& pick)
{
    person->setText(pick.名称);
    SetBoxTag(person, pick.编号);
    department->setText(pick.部门名称);
    SetBoxTag(department, pick.部门编号);
}

void PutPickedDepartment(QLineEdit* person, QLineEdit* department, const OrgUnitPick& pick)
{
    // Compared before the tag is overwritten below. With "12" in the box, picking "15" clears the
    // person, while picking "12" again keeps it.
    if (pick.编号 != BoxTag(department)) {
        person->clear();
        SetBoxTag(person, {});
    }
    department->setText(pick.名称);
    SetBoxTag(department, pick.编号);
}

QVariant AssetDayValue(const QDate& date, const QTime& time)
{
    // As text: both backends read it back as that moment, and SQLite keeps
    // it in the form every other date-time of the database has.
    return date.isValid() ? QVariant(QDateTime(date, time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : QVariant();
}

QString AssetDayText(const QVariant& value)
{
    // "2024-05-01 00:00:00" becomes "2024-05-01"; empty text stays empty.
    return DbValueText(value).left(10);
}

void FormatAccessoryColumns(FlexGrid& grid)
{
    for (int col = 0; col < grid.Cols(); ++col) {
        // Row 0 holds the captions, so columns are found by text and may change their order.
        const QString caption = grid.TextMatrix(0, col);
        if (caption == QStringLiteral("编号") || caption == QStringLiteral("物品编号"))
            grid.setColHidden(col, true);
        QString format = grid.ColFormat(col);
        // Only the currency marks go; "$#,##0.00" keeps its grouping and decimals as "#,##0.00".
        format.remove(u'$').remove(QStringLiteral("Currency"));
        grid.setColFormat(col, format);
    }
}

// With duplicate captions the leftmost column is found.
int ColumnByCaption(const FlexGrid& grid, const QString& caption)
{
    for (int col = 0; col < grid.Cols(); ++col)
        if (grid.TextMatrix(0, col) == caption)
            return col;
    return -1;
}

IconListParts AddIconListParts(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* list = new QListWidget(page);
    list->setViewMode(QListView::IconMode);
    layout->addWidget(list, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    IconListParts parts{list, new QPushButton(QStringLiteral("增加")), new QPushButton(QStringLiteral("修改")),
                        new QPushButton(QStringLiteral("删除"))};
    for (QPushButton* button : {parts.add, parts.modify, parts.remove})
        buttons->addWidget(button);
    // The buttons were created without a parent; adding their row to the page's layout makes them
    // children of the page, which then owns them.
    layout->addLayout(buttons);
    return parts;
}

QString CurrentItemNumber(const QListWidget* list)
{
    // A list without a current item returns null here.
    const QListWidgetItem* item = list->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}
