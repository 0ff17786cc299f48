/*
 * Supplies the shared parts of the movement document windows, from building the form to saving it.
 * The layout helpers create named widgets and add them to the caller's layout. For a save,
 * gridLines and userHeader collect what was entered and who enters it, and runSave takes the user
 * through notice, question, save and result. The goods picker is reached through globals that must
 * be set before it opens.
 */
#include "movements/MovementWindowFrame.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "core/Globals.h"
#include "masterdata/GoodsCatalogue.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/StatusBar.h"
#include "stock/DocumentDates.h"
#include "stock/DocumentLineGrid.h"

namespace movement_frame {

QLabel* heading(QWidget* window, QBoxLayout* layout, const QString& text)
{
    auto* label = new QLabel(text, window);
    label->setObjectName(QStringLiteral("标签7"));
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSize(font.pointSize() + 8);
    font.setBold(true);
    label->setFont(font);
    layout->addWidget(label);
    return label;
}

Fields::Fields(QWidget* window, QBoxLayout* layout)
    : m_window(window), m_grid(new QGridLayout)
{
    // Adding the grid to the outer layout also gives it an owner; it was created without a parent.
    layout->addLayout(m_grid);
}

QLabel* Fields::place(const QString& label, QWidget* control)
{
    // Each pair takes two grid columns, three pairs to a row. Slot 4 is the fifth pair: row 1,
    // label in column 2, control in column 3.
    const int row = m_slot / 3;
    const int col = (m_slot % 3) * 2;
    auto* caption = new QLabel(label, m_window);
    m_grid->addWidget(caption, row, col);
    m_grid->addWidget(control, row, col + 1);
    ++m_slot;
    return caption;
}

QLineEdit* Fields::edit(const QString& label, const QString& name)
{
    auto* box = new QLineEdit(m_window);
    box->setObjectName(name);
    place(label, box);
    return box;
}

QLineEdit* Fields::readOnly(const QString& label, const QString& name)
{
    QLineEdit* box = edit(label, name);
    box->setReadOnly(true);
    return box;
}

QLineEdit* Fields::hidden(const QString& label, const QString& name)
{
    auto* box = new QLineEdit(m_window);
    box->setObjectName(name);
    // place returns the caption so that it can be hidden along with its box. The pair still uses
    // up a slot, so later fields do not move into its position.
    place(label, box)->hide();
    box->hide();
    return box;
}

QComboBox* Fields::combo(const QString& label, const QString& name)
{
    auto* box = new QComboBox(m_window);
    box->setObjectName(name);
    place(label, box);
    return box;
}

QDateEdit* Fields::date(const QString& label, const QString& name)
{
    auto* box = new DateBox(QDate::currentDate(), m_window);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setCalendarPopup(true);
    box->setObjectName(name);
    place(label, box);
    return box;
}

QFrame* placeholder(QWidget* window, QBoxLayout* layout, const QString& name)
{
    auto* frame = new QFrame(window);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    // The stretch of 1 lets the frame take the height that widgets added without stretch leave
    // over.
    layout->addWidget(frame, 1);
    return frame;
}

QPushButton* button(QWidget* window, QBoxLayout* row, const QString& caption, const QString& name)
{
    auto* b = new QPushButton(caption, window);
    b->setObjectName(name);
    row->addWidget(b);
    return b;
}

StatusBar* totalsBar(QWidget* window, QBoxLayout* layout)
{
    auto* bar = new StatusBar(window);
    bar->setObjectName(QStringLiteral("状态条1"));
    bar->setParts({120, 200, -1});
    bar->setPartText(0, QStringLiteral("统计"));
    bar->setPartText(1, QStringLiteral("数量:"));
    bar->setPartText(2, QStringLiteral("金额:"));
    layout->addWidget(bar);
    return bar;
}

QString comboCode(const QComboBox* combo)
{
    // "-1" is the value NoWarehouse recognises as nothing chosen, so a missing list and an empty
    // selection are treated alike by the saves.
    if (!combo || combo->currentIndex() < 0)
        return QStringLiteral("-1");
    // The code passes through a number, so a stored text "007" comes out as "7".
    return QString::number(combo->currentData().toLongLong());
}

std::vector<MovementLine> gridLines(const FlexGrid& grid)
{
    // Columns are found by caption, so their order in the grid does not matter. A missing column
    // gives -1, and its cells then read as empty.
    const int code = LineColumn(grid, QStringLiteral("编号"));
    const int name = LineColumn(grid, QStringLiteral("名称"));
    const int quantity = LineColumn(grid, QStringLiteral("数量"));
    const int price = LineColumn(grid, QStringLiteral("单价"));
    const int batch = LineColumn(grid, QStringLiteral("发票号"));
    const int remark = LineColumn(grid, QStringLiteral("摘要"));
    // Numbers whole, as loaded or picked, not as the grid shows them.
    auto cell = [&grid](int row, int col) { return col >= 0 ? grid.ExactText(row, col) : QString(); };
    std::vector<MovementLine> lines;
    // Row 0 holds the captions. Blank rows are kept on purpose: LinesWithNames reports index + 1,
    // which matches the grid row only while no row has been left out.
    for (int row = 1; row < grid.Rows(); ++row)
        lines.push_back({cell(row, code), cell(row, name), cell(row, quantity), cell(row, price), cell(row, batch),
                         cell(row, remark)});
    return lines;
}

MovementHeader userHeader(const QString& number, const QString& warehouse, const QString& remark, const QDate& date,
                          const QString& openedWithRight)
{
    MovementHeader h;
    h.编号 = number;
    h.经手人 = gCurrentUser.用户.编号;
    h.店面编号 = gCurrentUser.公司.编号;
    h.仓库编号 = warehouse;
    h.备注 = remark;
    h.日期 = date;
    h.initiator = ApproverOf(gCurrentUser);
    // Carries the user's code together with the right, so the save can check both against the
    // current state instead of relying on the check made at opening.
    h.acting = ActingUser{gCurrentUser.用户.编号, openedWithRight};
    return h;
}

void pickGoodsFor(QWidget* window, const QString& warehouse, std::function<void(const GoodsPick&)> receive)
{
    // The guarded pointer becomes null when the window is destroyed, so a pick that arrives later
    // is dropped instead of reaching a receiver whose window is gone.
    QPointer<QWidget> alive(window);
    // Both globals are replaced on each call and must be set before PickGoods. A later call from
    // another window takes over the callback.
    gGoodsPickWarehouse = warehouse;
    gGoodsPickCallback = [alive, receive = std::move(receive)](GoodsPick pick) {
        if (alive)
            receive(pick);
    };
    PickGoods(window);
}

bool runSave(QWidget* window, const SaveCourse& course, const std::function<MovementOutcome()>& save)
{
    // askFirst decides the order. Without it, an incomplete document is refused before any
    // question; with it, the user confirms first and sees the notice afterwards. Either way save
    // is not called for an incomplete document.
    if (!course.askFirst && !course.incomplete.isEmpty()) {
        MessageBoxService::show(course.incomplete);
        return false;
    }
    if (!MessageBoxService::ask(course.question))
        return false;
    if (course.askFirst && !course.incomplete.isEmpty()) {
        MessageBoxService::show(course.incomplete);
        return false;
    }
    const MovementOutcome outcome = save();
    // Remembered only once the document is stored, so a refused or failed save leaves the earlier
    // date in place.
    if (outcome.done && course.rememberDate)
        RememberDocumentDate(*course.rememberDate);
    MessageBoxService::show(outcome.message);
    // After a failure the window stays open with its entries, so the user can correct them and
    // save again.
    if (!outcome.done)
        return false;
    window->close();
    return true;
}

} // namespace movement_frame
