/*
 * Supplies a Qt table view with rows of text cells, and carries edits back into them. Stored rows
 * count from the first caption row, while model rows start after the fixed ones, so each index is
 * shifted by fixedRows, read in place from the grid's frame. Painting goes through data(), which
 * puts a cell's own style before the column's or the grid's settings. A text edit passes
 * FlexGridView::edit, which asks mayEdit, then the delegate's editor, then setData; a tick goes to
 * setData without an editor. A changed text drops the exact number kept beside it, so the two
 * cannot disagree.
 */
#include "platform/grid/FlexGridModel.h"

#include <QLineEdit>
#include <QStyledItemDelegate>

#include "platform/grid/FlexCellText.h"
#include "platform/grid/WinColor.h"

// The numeric flag matters only for AlignGeneral and codes outside the list, which both end in the
// default branch.
Qt::Alignment FlexAlignment(int flex, bool numeric)
{
    switch (flex) {
    case FlexCodes::AlignLeftTop: return Qt::AlignLeft | Qt::AlignTop;
    case FlexCodes::AlignLeftCenter: return Qt::AlignLeft | Qt::AlignVCenter;
    case FlexCodes::AlignLeftBottom: return Qt::AlignLeft | Qt::AlignBottom;
    case FlexCodes::AlignCenterTop: return Qt::AlignHCenter | Qt::AlignTop;
    case FlexCodes::AlignCenterCenter: return Qt::AlignCenter;
    case FlexCodes::AlignCenterBottom: return Qt::AlignHCenter | Qt::AlignBottom;
    case FlexCodes::AlignRightTop: return Qt::AlignRight | Qt::AlignTop;
    case FlexCodes::AlignRightCenter: return Qt::AlignRight | Qt::AlignVCenter;
    case FlexCodes::AlignRightBottom: return Qt::AlignRight | Qt::AlignBottom;
    default: return (numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
}

// ---------------------------------------------------------------------------
// Storage

FlexCellStyle* FlexRow::style(int col, int cols)
{
    // Styles are allocated on the first write, so a row without cell styles holds only a null
    // pointer.
    if (!styles)
        styles = std::make_unique<std::vector<FlexCellStyle>>(static_cast<size_t>(cols));
    // Columns may have been added since the vector was made. Growing it can move the entries, so a
    // pointer from an earlier call must not be kept.
    if (static_cast<int>(styles->size()) < cols)
        styles->resize(static_cast<size_t>(cols));
    return col >= 0 && col < static_cast<int>(styles->size()) ? &(*styles)[static_cast<size_t>(col)] : nullptr;
}

// Reading never allocates. Null means the cell has no style entry, also for a column added after
// the row's styles were made, and callers then fall back to the column or grid settings.
const FlexCellStyle* FlexRow::style(int col) const
{
    if (!styles || col < 0 || col >= static_cast<int>(styles->size()))
        return nullptr;
    return &(*styles)[static_cast<size_t>(col)];
}

// The pointer leads into the row's own list and lasts only until that list changes.
const Decimal4* FlexRow::exactValue(int col) const
{
    for (const auto& [c, value] : exact)
        if (c == col)
            return &value;
    return nullptr;
}

// Overwrites an existing entry so that a column has at most one, since exactValue returns the
// first match.
void FlexRow::setExact(int col, const Decimal4& value)
{
    for (auto& [c, kept] : exact) {
        if (c == col) {
            kept = value;
            return;
        }
    }
    exact.emplace_back(col, value);
}

void FlexRow::dropExact(int col)
{
    std::erase_if(exact, [col](const auto& entry) { return entry.first == col; });
}

// ---------------------------------------------------------------------------
// Model

FlexGridModel::FlexGridModel(QWidget* grid, const FlexGridFrame& frame)
    : QAbstractTableModel(grid), m_grid(grid), m_frame(frame)
{
}

int FlexGridModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a cell has no child rows.
    if (parent.isValid())
        return 0;
    // With one fixed row, five stored rows give four model rows, and an empty grid gives 0 instead
    // of -1.
    return qMax(0, static_cast<int>(rows.size()) - m_frame.fixedRows);
}

int FlexGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns.size());
}

bool FlexGridModel::isBooleanColumn(int col) const
{
    return col >= 0 && col < static_cast<int>(columns.size())
        && columns[static_cast<size_t>(col)].dataType == FlexCodes::DataTypeBoolean;
}

QString FlexGridModel::displayText(const FlexRow& row, int col) const
{
    const QString& text = row.cells.at(col);
    // Group rows skip the column's number format. The outline mark is added to this copy only, so
    // editing and lookups still see the stored text.
    QString shown = row.groupLevel >= 0 ? text : FormatGridNumber(text, columns[static_cast<size_t>(col)].format);
    if (row.groupLevel >= 0 && m_frame.outlineBar != 0 && col == m_frame.outlineCol)
        shown.prepend(row.collapsed ? QStringLiteral("⊞ ") : QStringLiteral("⊟ "));
    return shown;
}

QVariant FlexGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int gridRow = index.row() + m_frame.fixedRows;
    const int col = index.column();
    // Guards the row and column lookups; cells.at(col) further down also relies on each row
    // holding a text for every column.
    if (gridRow >= static_cast<int>(rows.size()) || col >= static_cast<int>(columns.size()))
        return {};
    const FlexRow& row = rows[static_cast<size_t>(gridRow)];
    const FlexCellStyle* style = row.style(col);
    // A group row in a check box column shows its text, not a box.
    const bool boolean = isBooleanColumn(col) && row.groupLevel < 0;
    const bool fixedCol = col < m_frame.fixedCols;
    switch (role) {
    case Qt::DisplayRole:
        // The stored "-1" or "0" is not drawn beside the box.
        return boolean ? QVariant() : QVariant(displayText(row, col));
    case Qt::EditRole:
        return row.cells.at(col);
    case Qt::ToolTipRole: {
        const QString text = row.cells.at(col);
        return text.size() > 20 ? QVariant(text) : QVariant();
    }
    case Qt::CheckStateRole:
        if (boolean)
            return FlexIsCheckedText(row.cells.at(col)) ? Qt::Checked : Qt::Unchecked;
        // Outside a check box column the tick lives in the cell's style, and the text is shown
        // along with it.
        if (style && style->checked != FlexCodes::NoCheckbox)
            return style->checked == FlexCodes::Checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole: {
        const int flex = style && style->alignment >= 0 ? style->alignment : columns[static_cast<size_t>(col)].alignment;
        return QVariant::fromValue(FlexAlignment(flex, FlexReadNumber(row.cells.at(col), nullptr)));
    }
    case Qt::ForegroundRole:
        // Negative means no colour of its own; 0 is a real colour, black. An empty result leaves
        // the choice to the view.
        if (style && style->foreColor >= 0)
            return WinColorToQColor(quint32(style->foreColor));
        if (fixedCol)
            return WinColorToQColor(m_frame.foreColorFixed);
        return {};
    case Qt::BackgroundRole:
        if (style && style->backColor >= 0)
            return WinColorToQColor(quint32(style->backColor));
        if (fixedCol)
            return WinColorToQColor(m_frame.backColorFixed);
        return {};
    case Qt::FontRole:
        if (style && style->bold >= 0) {
            QFont font = m_grid->font();
            font.setBold(style->bold == 1);
            return font;
        }
        return {};
    default:
        return {};
    }
}

QVariant FlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns.size()))
        return {};
    // Without fixed rows the first stored row is data, so the captions stay blank instead of
    // repeating it.
    if (role == Qt::DisplayRole)
        return m_frame.fixedRows > 0 && !rows.empty() ? rows.front().cells.at(section) : QString();
    if (role == Qt::TextAlignmentRole) {
        const FlexCellStyle* style = rows.empty() ? nullptr : rows.front().style(section);
        // Captions ignore the column's alignment and are centred unless the caption cell has its
        // own.
        const int flex = style && style->alignment >= 0 ? style->alignment : FlexCodes::AlignCenterCenter;
        return QVariant::fromValue(FlexAlignment(flex, false));
    }
    if (role == Qt::ForegroundRole)
        return WinColorToQColor(m_frame.foreColorFixed);
    if (role == Qt::BackgroundRole)
        return WinColorToQColor(m_frame.backColorFixed);
    return {};
}

Qt::ItemFlags FlexGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const int gridRow = index.row() + m_frame.fixedRows;
    const int col = index.column();
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_frame.editable == FlexCodes::EditNone || col < m_frame.fixedCols
        || gridRow >= static_cast<int>(rows.size()))
        return f;
    const FlexRow& row = rows[static_cast<size_t>(gridRow)];
    if (row.groupLevel >= 0)
        return f;
    const FlexCellStyle* style = row.style(col);
    // Tick cells are not editable as well, so no text editor opens over the box.
    if (isBooleanColumn(col) || (style && style->checked != FlexCodes::NoCheckbox))
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

bool FlexGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    const int gridRow = index.row() + m_frame.fixedRows;
    const int col = index.column();
    if (gridRow >= static_cast<int>(rows.size()) || col >= static_cast<int>(columns.size()))
        return false;
    FlexRow& row = rows[static_cast<size_t>(gridRow)];
    if (role == Qt::CheckStateRole) {
        // A tick opens no editor and so never meets the question in FlexGridView::edit; it is
        // asked here before anything changes.
        if (!mayEdit(gridRow, col))
            return false;
        // Qt::Checked is 2 while FlexCodes::Checked is 1, so the state is compared in Qt's codes
        // and translated when stored.
        const bool on = value.toInt() == Qt::Checked;
        if (isBooleanColumn(col)) {
            row.cells[col] = on ? QStringLiteral("-1") : QStringLiteral("0");
            row.dropExact(col);
        }
        else if (FlexCellStyle* style = row.style(col, static_cast<int>(columns.size())))
            style->checked = on ? FlexCodes::Checked : FlexCodes::Unchecked;
        emit dataChanged(index, index);
        edited(gridRow, col);
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    // An editor left without a change keeps the value the cell was loaded
    // with; a changed text is the user's value from now on.
    const QString text = value.toString();
    if (text != row.cells.at(col)) {
        row.cells[col] = text;
        row.dropExact(col);
    }
    // Both calls run even when the text is unchanged; edited comes last, when the new text is
    // stored and the views have been told.
    emit dataChanged(index, index);
    edited(gridRow, col);
    return true;
}

// Takes grid rows. With one fixed row, rows 0 to 3 announce the captions and then model rows 0 to
// 2; rows 0 to 0 give r2 = -1, so only the captions are announced.
void FlexGridModel::cellsChanged(int gridRow1, int col1, int gridRow2, int col2)
{
    const int fixed = m_frame.fixedRows;
    if (gridRow1 < fixed)
        captionsChanged();
    const int r1 = qMax(gridRow1, fixed) - fixed;
    const int r2 = gridRow2 - fixed;
    if (r2 >= r1 && r2 >= 0 && col2 >= col1 && col1 >= 0)
        emit dataChanged(index(r1, col1), index(r2, col2));
}

// ---------------------------------------------------------------------------
// View

namespace {

// The editor of a cell takes no more characters than its column keeps.
class FlexCellDelegate : public QStyledItemDelegate {
public:
    FlexCellDelegate(FlexGridModel* model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        const size_t col = static_cast<size_t>(index.column());
        // The cast yields null for editors that are not line edits, and a maxLength of 0 leaves
        // the editor's own limit in place.
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && col < m_model->columns.size()
                                                          && m_model->columns[col].maxLength > 0)
            line->setMaxLength(m_model->columns[col].maxLength);
        return editor;
    }

private:
    FlexGridModel* m_model;
};

} // namespace

FlexGridView::FlexGridView(QWidget* parent, FlexGridModel* model) : QTableView(parent), m_model(model)
{
    // The view does not take ownership of a delegate set on it, so the delegate is made its child.
    setItemDelegate(new FlexCellDelegate(model, this));
}

void FlexGridView::finishEditing()
{
    // Committing must come before closing: it sends the editor's text through the delegate to
    // setData, and closing gives the editor up. NoHint keeps the view from moving on to another
    // cell.
    if (QWidget* editor = indexWidget(currentIndex()); editor && editing()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool FlexGridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Repeats the conditions for opening an editor, so mayEdit is asked only when one would open
    // and not on every click or key. Other calls still go to the base class, which also passes the
    // event to the delegate; that is how a click ticks a box.
    const bool wouldEdit = index.isValid() && state() != EditingState
        && (editTriggers() & trigger) && (model()->flags(index) & Qt::ItemIsEditable);
    if (wouldEdit && !m_model->mayEdit(index.row() + m_model->frame().fixedRows, index.column()))
        return false;
    return QTableView::edit(index, trigger, event);
}

