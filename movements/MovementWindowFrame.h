#pragma once

#include <QString>

#include <QDate>

#include <functional>
#include <optional>
#include <vector>

#include "movements/MovementLines.h"

class FlexGrid;
class QBoxLayout;
class QComboBox;
class QDateEdit;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class StatusBar;
struct GoodsPick;

// The pieces the movement document windows are built from: heading, header
// fields in a grid of label and control pairs, the grid placeholders, the
// button row and the status bar, each named as the windows' handlers and
// tests address them.
namespace movement_frame {

QLabel* heading(QWidget* window, QBoxLayout* layout, const QString& text);

// Places "label control" pairs three to a row.
class Fields {
public:
    Fields(QWidget* window, QBoxLayout* layout);
    QLineEdit* readOnly(const QString& label, const QString& name);
    QLineEdit* edit(const QString& label, const QString& name);
    QComboBox* combo(const QString& label, const QString& name);
    QDateEdit* date(const QString& label, const QString& name);
    // A box that stays hidden with its label; the save still reads it.
    QLineEdit* hidden(const QString& label, const QString& name);
    QLabel* place(const QString& label, QWidget* control);

private:
    QWidget* m_window;
    QGridLayout* m_grid;
    int m_slot = 0;
};

QFrame* placeholder(QWidget* window, QBoxLayout* layout, const QString& name);
QPushButton* button(QWidget* window, QBoxLayout* row, const QString& caption, const QString& name);
// 状态条1 with the panes "统计", "数量:", "金额:".
StatusBar* totalsBar(QWidget* window, QBoxLayout* layout);

// The code a warehouse list carries for its chosen entry, "-1" for none.
QString comboCode(const QComboBox* combo);

// The grid's data rows as movement lines, read by caption.
std::vector<MovementLine> gridLines(const FlexGrid& grid);

// A header of the current user's for the number, warehouse, remark and date.
// `openedWithRight`: the right the window was opened with, which the save
// checks again as it writes.
MovementHeader userHeader(const QString& number, const QString& warehouse, const QString& remark, const QDate& date,
                          const QString& openedWithRight);

// Opens the goods picker over the window: with a warehouse its stock
// batches, else the catalogue. Picks reach `receive` while the window lives.
void pickGoodsFor(QWidget* window, const QString& warehouse, std::function<void(const GoodsPick&)> receive);

// The save button's course: the completeness notice and the question (in
// the document's order), the save, the date remembered when asked, the
// outcome shown; a saved document closes its window. True when saved.
struct SaveCourse {
    QString incomplete;  // empty: complete
    QString question;
    bool askFirst = false;
    std::optional<QDate> rememberDate;
};
bool runSave(QWidget* window, const SaveCourse& course, const std::function<MovementOutcome()>& save);

} // namespace movement_frame

// Visible warehouses of the current user, for FillComboFromTable.
inline const QString kVisibleWarehousesSql = QStringLiteral(
    "SELECT 仓库信息.编号, 仓库信息.名称 FROM 仓库查看权限 JOIN 仓库信息 ON 仓库查看权限.仓库编号 = 仓库信息.编号 "
    "WHERE 仓库查看权限.员工编号 = ?");
