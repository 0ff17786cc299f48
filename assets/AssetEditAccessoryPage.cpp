/*
 * Edits an asset's accessories in a grid and records each change as a state on its row, which
 * HasChanges and Rows report to the caller. CreateGrid must run first; until then the methods that
 * need the grid do nothing or return an empty result. FillOnce loads the stored accessories, and
 * the goods picker appends new ones. A date box laid over a date cell writes back through
 * SetAccessoryDate, with m_dateChanged telling whether leaving the box should store its date.
 */
#include "assets/AssetEditAccessoryPage.h"

#include <QCalendarWidget>
#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "assets/AssetEditorParts.h"
#include "assets/AssetGridRows.h"
#include "assets/AssetOperations.h"
#include "assets/AssetWindowParts.h"
#include "core/Globals.h"
#include "core/StyledGrid.h"
#include "masterdata/GoodsCatalogue.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/MessageBoxService.h"

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
// Captions of the columns that may be edited; beforeEdit compares them with the caption row, so
// they must match its texts exactly.
const QStringList kEditable = {QStringLiteral("单价"), QStringLiteral("数量"), QStringLiteral("入帐日期"),
                               QStringLiteral("过保日期"), QStringLiteral("备注")};

} // namespace

AssetEditAccessoryPage::AssetEditAccessoryPage(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    外形框5 = new QFrame(this);
    layout->addWidget(外形框5, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    超级按钮6 = new QPushButton(QStringLiteral("增加"));
    buttons->addWidget(超级按钮6);
    超级按钮5 = new QPushButton(QStringLiteral("删除"));
    buttons->addWidget(超级按钮5);
    layout->addLayout(buttons);
    日期框1 = AssetDateBox(this);
    日期框1->hide();
    日期框1->installEventFilter(this);

    // The picker is modeless and may answer after the editor has gone.
    QPointer<AssetEditAccessoryPage> self(this);
    connect(超级按钮6, &QPushButton::clicked, this, [self] {
        gGoodsPickCallback = [self](GoodsPick pick) {
            if (self)
                self->OnAccessoryPicked(pick);
        };
        PickGoodsModeless();
    });
    connect(超级按钮5, &QPushButton::clicked, this, [this] { DeleteAccessoryRow(); });
    connect(日期框1, &QDateEdit::dateChanged, this, [this] { m_dateChanged = true; });
    // Clicking the day already shown changes no date, so the click itself has to take the date and
    // close the box.
    connect(日期框1->calendarWidget(), &QCalendarWidget::clicked, this, [this] { SetAccessoryDate(); });
}

void AssetEditAccessoryPage::CreateGrid()
{
    m_accessories.setActiveConnection(&gConnection);
    m_grid = CreateStyledGrid(外形框5, 外形框5, 0);
    connect(m_grid, &FlexGrid::afterDataRefresh, this, [this] { FormatAccessoryColumns(*m_grid); });
    connect(m_grid, &FlexGrid::beforeEdit, this, [this](int, int col, bool& cancel) {
        cancel = !kEditable.contains(m_grid->TextMatrix(0, col));
    });
    connect(m_grid, &FlexGrid::afterEdit, this, [this](int row, int) {
        // Only an unchanged row becomes modified. A new row must stay ASSET_ROW_NEW, because
        // DeleteAccessoryRow uses that state to recognise a row that was never stored.
        if (m_grid->RowData(row).toInt() == ASSET_ROW_UNCHANGED)
            m_grid->setRowData(row, ASSET_ROW_MODIFIED);
    });
    connect(m_grid, &FlexGrid::dblClick, this, [this] { ShowAccessoryDatePicker(); });
    // SetAccessoryDate writes to the current cell, so the box must not stay open once the current
    // cell has moved.
    connect(m_grid, &FlexGrid::afterRowColChange, this, [this] { HideAccessoryDatePicker(); });
    m_grid->setExtendLastCol(true);
    m_grid->setEditable(FlexGrid::EditKeyboardMouse);
}

void AssetEditAccessoryPage::FillOnce(const QString& assetNo)
{
    // Row 0 holds the captions, so more than one row means there is content, perhaps only a row
    // just picked, which a new fill would replace.
    if (!m_grid || m_grid->Rows() > 1)
        return;
    const AssetStatement statement = AccessoryListStatement(assetNo);
    m_accessories.open(statement.sql, statement.params);
    m_grid->setDataSource(&m_accessories);
    m_grid->setRow(0);
}

bool AssetEditAccessoryPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == 日期框1) {
        const bool enter = event->type() == QEvent::KeyPress
                           && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return
                               || static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
        // The calendar popup takes the focus while the user chooses in it.
        const bool left = event->type() == QEvent::FocusOut && !日期框1->calendarWidget()->isVisible();
        // Enter takes the date even if it was not changed. Leaving the box takes it only after a
        // change; otherwise passing through an empty cell would store today's date, which the box
        // shows there.
        if (enter || (left && m_dateChanged))
            SetAccessoryDate();
        else if (left)
            HideAccessoryDatePicker();
    }
    return QWidget::eventFilter(watched, event);
}

void AssetEditAccessoryPage::OnAccessoryPicked(const GoodsPick& pick)
{
    if (m_grid)
        AppendPickedAccessory(*m_grid, pick);
}

void AssetEditAccessoryPage::DeleteAccessoryRow()
{
    if (!m_grid || m_grid->Row() < 1)
        return;
    if (!MessageBoxService::ask(QStringLiteral("将删除选中的配件,是否继续?")))
        return;
    const int row = m_grid->Row();
    // Hidden rather than removed, so that the row can still carry its deleted state to the save.
    m_grid->setRowHidden(row, true);
    // A row never stored has nothing to delete.
    m_grid->setRowData(row, m_grid->RowData(row).toInt() == ASSET_ROW_NEW ? ASSET_ROW_UNCHANGED : ASSET_ROW_DELETED);
}

void AssetEditAccessoryPage::ShowAccessoryDatePicker()
{
    FlexGrid* grid = m_grid;
    // A double click at a height of 25 or less is ignored, as is one while the caption row is
    // current.
    if (!grid || grid->lastMousePos().y() <= 25 || grid->Row() < 1)
        return;
    const QString caption = grid->TextMatrix(0, grid->Col());
    if (caption != QStringLiteral("入帐日期") && caption != QStringLiteral("过保日期"))
        return;
    const QRect cell = grid->cellRect(grid->Row(), grid->Col());
    // The box is not a child of the grid, so the cell's corner is translated into the coordinates
    // of the box's parent.
    const QPoint topLeft = grid->mapTo(日期框1->parentWidget(), cell.topLeft());
    // Only the date part is read: "2024-03-05 00:00:00" is cut to "2024-03-05". An empty or
    // unreadable cell gives an invalid date, and the box then starts at today.
    const QDate shown = QDate::fromString(grid->TextMatrix(grid->Row(), grid->Col()).left(10), kDateFormat);
    {
        const QSignalBlocker quiet(日期框1);
        日期框1->setDate(shown.isValid() ? shown : QDate::currentDate());
    }
    m_dateChanged = false;
    // Never smaller than 90 by 22: over a cell of 60 by 18 the box is 90 by 22, over one of 120 by
    // 30 it fits exactly.
    日期框1->setGeometry(QRect(topLeft, QSize(std::max(cell.width(), 90), std::max(cell.height(), 22))));
    日期框1->show();
    日期框1->raise();
    // Without the focus the box would get no FocusOut, and leaving it would not close it.
    日期框1->setFocus();
}

void AssetEditAccessoryPage::SetAccessoryDate()
{
    FlexGrid* grid = m_grid;
    if (!grid || 日期框1->isHidden() || grid->Row() < 1)
        return;
    // A typed text that is no real date keeps the picker open with it.
    if (auto* typed = qobject_cast<DateBox*>(日期框1); typed && !typed->takeTyped())
        return;
    const int row = grid->Row();
    const int col = grid->Col();
    const QString date = 日期框1->date().toString(kDateFormat);
    // An equal text leaves the row's state alone. The whole text counts: a cell reading
    // "2024-03-05 00:00:00" differs from "2024-03-05", so the row becomes modified.
    if (date != grid->TextMatrix(row, col)) {
        grid->setTextMatrix(row, col, date);
        if (grid->RowData(row).toInt() == ASSET_ROW_UNCHANGED)
            grid->setRowData(row, ASSET_ROW_MODIFIED);
    }
    HideAccessoryDatePicker();
    grid->setColWidth(col, 1080);
}

void AssetEditAccessoryPage::HideAccessoryDatePicker()
{
    // Cleared before hiding, because hiding the focused box sends it a FocusOut, which eventFilter
    // must not take for leaving with a changed date.
    m_dateChanged = false;
    日期框1->hide();
}

bool AssetEditAccessoryPage::HasChanges() const
{
    return m_grid && GridHasChanges(*m_grid);
}

std::vector<AccessoryRow> AssetEditAccessoryPage::Rows() const
{
    return m_grid ? AccessoryRowsOf(*m_grid) : std::vector<AccessoryRow>();
}

void AssetEditAccessoryPage::Clear()
{
    if (m_grid)
        m_grid->setRows(1);
}

void AssetEditAccessoryPage::Close()
{
    m_accessories.close();
}
