#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

class PictureButton;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class FlexGrid;
class QWidget;
struct EmployeePick;
struct OrgUnitPick;

// Small pieces the asset operation windows and their services share.

// A painted button whose face the window's painter draws at creation.
PictureButton* AssetPictureButton(const QString& caption, QWidget* parent, int width = 72);
// A date box showing "yyyy-MM-dd", today to start with.
QDateEdit* AssetDateBox(QWidget* parent);
QLineEdit* ReadOnlyEdit(QWidget* parent);

// An employee picked for a person box brings the employee's department along.
void PutPickedEmployee(QLineEdit* person, QLineEdit* department, const EmployeePick& pick);
// A department picked for a department box: a person of another department
// no longer fits and is cleared.
void PutPickedDepartment(QLineEdit* person, QLineEdit* department, const OrgUnitPick& pick);

// A day as the asset tables store it: a date-time ("yyyy-MM-dd HH:mm:ss",
// midnight unless told) on both backends, so ranges compare moments alike;
// NULL for no date.
QVariant AssetDayValue(const QDate& date, const QTime& time = QTime(0, 0));
// The "yyyy-MM-dd" text of a stored date or date-time.
QString AssetDayText(const QVariant& value);

// The accessory lists: the code columns hidden, money shown as plain numbers.
void FormatAccessoryColumns(FlexGrid& grid);
// The column whose caption (row 0) is the text; -1 when none is.
int ColumnByCaption(const FlexGrid& grid, const QString& caption);

// The asset editor's pages that show one icon per picture or document: the
// list above the buttons 增加, 修改 and 删除, which sit on the right.
struct IconListParts {
    QListWidget* list;
    QPushButton* add;
    QPushButton* modify;
    QPushButton* remove;
};
IconListParts AddIconListParts(QWidget* page);
// The number kept with the list's current item; empty without one.
QString CurrentItemNumber(const QListWidget* list);
