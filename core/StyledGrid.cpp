/*
 * Puts a FlexGrid over a placeholder widget and gives it one fixed look. Both creators take the
 * same path: find or make the grid inside the placeholder, size it, restyle and empty it; the
 * editable variant then overrides some of those settings. An event filter keeps the sizes in step
 * afterwards. Number formatting is a separate step that reads the captions in row 0, so the titles
 * must be in place before it runs.
 */
#include "core/StyledGrid.h"

#include <QEvent>
#include <QWidget>

#include "platform/grid/FlexGrid.h"

namespace {

// Keeps a grid covering its placeholder when the placeholder changes size.
class CoverPlaceholder : public QObject {
public:
    // The grid is the QObject parent, so the filter is deleted along with the grid it resizes.
    CoverPlaceholder(QWidget* placeholder, FlexGrid* grid) : QObject(grid), m_placeholder(placeholder), m_grid(grid)
    {
        placeholder->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_placeholder && event->type() == QEvent::Resize)
            m_grid->setGeometry(m_placeholder->rect());
        // The event is not consumed; the placeholder still gets its own resize.
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_placeholder;
    FlexGrid* m_grid;
};

void ApplyStandardLook(FlexGrid& grid, int fixedCols)
{
    grid.setSelectionMode(FlexGrid::SelectionByRow);
    grid.setForeColorSel(0);
    grid.setGridLinesFixed(14);
    grid.setRowHeight(0, 360);
    grid.setRowHeightMin(340);
    grid.setGridLines(2);
    grid.setBackColorSel(11337727);
    grid.setExplorerBar(5);
    grid.setAutoSizeMode(0);
    grid.setAppearance(2);
    grid.setBackColorAlternate(16772829);
    grid.setScrollTrack(true);
    grid.setFixedCols(fixedCols);
    grid.setAllowUserResizing(1);
    // Row 0, the title row, is all that stays, which is how a reused grid loses its old lines.
    grid.setRows(1);
    grid.setCols(0);
}

} // namespace

FlexGrid* CreateStyledGrid(QWidget* parent, QWidget* placeholder, int fixedCols)
{
    // isAncestorOf is false for the widget itself, so equality is tested apart; CreateEditableGrid
    // passes the same widget twice.
    if (!parent || !placeholder || (parent != placeholder && !parent->isAncestorOf(placeholder)))
        return nullptr;
    // The grid lives inside its placeholder, so that every layout pass and
    // resize that moves the placeholder takes the grid along; a grid beside
    // it would keep the rectangle the placeholder had before the first pass.
    FlexGrid* grid = placeholder->findChild<FlexGrid*>(QString(), Qt::FindDirectChildrenOnly);
    if (!grid) {
        // The filter is made only with a new grid, so repeated calls do not pile up filters on the
        // placeholder.
        grid = new FlexGrid(placeholder);
        new CoverPlaceholder(placeholder, grid);
    }
    grid->setGeometry(placeholder->rect());
    grid->show();
    ApplyStandardLook(*grid, fixedCols);
    placeholder->setFocus();
    return grid;
}

FlexGrid* CreateEditableGrid(QWidget* placeholder)
{
    FlexGrid* grid = CreateStyledGrid(placeholder, placeholder, 0);
    if (!grid)
        return nullptr;
    grid->setBackColorAlternate(16644855);
    grid->setExtendLastCol(true);
    grid->setBackColorFixed(16313827);
    grid->setGridLines(8);
    grid->setEditable(FlexGrid::EditKeyboardMouse);
    return grid;
}

void FormatGridNumberColumn(FlexGrid& grid, std::optional<int> decimals)
{
    QString format = QStringLiteral("0#.##");
    if (decimals) {
        // 2 gives "0#.##" and 0 gives "0#."; -3 is raised to 0, so only -1 removes the format.
        format = *decimals == -1 ? QString() : QStringLiteral("0#.") + QString(qMax(0, *decimals), u'#');
    }
    for (int col = 0; col < grid.Cols(); ++col) {
        const QString caption = grid.TextMatrix(0, col);
        if (caption == QStringLiteral("单价") || caption == QStringLiteral("金额") || caption == QStringLiteral("平均单价")) {
            grid.setColFormat(col, format);
            grid.AutoSize(col);
        }
    }
}
