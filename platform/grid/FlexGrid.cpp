/*
 * Shows and edits a table held in FlexGridModel, addressed by row numbers that include the caption
 * row. Views and model indexes leave that row out, so m_frame.fixedRows is added or subtracted
 * wherever a number crosses over. Shape changes run between the model's begin and end calls, and
 * after a reset applyColumns and applyRowStates push stored widths and hidden states to the view
 * again. A second view on the same model, m_still, covers the fixed and frozen columns. A cell may
 * carry an exact Decimal4 beside its shown text, and writing plain text drops it.
 */
#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QCollator>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/db/Recordset.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/grid/WinColor.h"
#include "platform/ui/InputCodes.h"

namespace {

// Conversions to pixels are integer divisions and drop the remainder: 100 twips become 6 pixels,
// which read back as 90 twips.
constexpr int kTwipsPerPixel = 15;
// AutoSize measures at most this many rows: beyond that the widths no longer
// change in practice, while measuring every row of a large list would stall.
constexpr int kAutoSizeRows = 2000;

// Whether a loaded text may show a stored number rounded to 13 significant
// digits. A stored value has at most four decimals, so only one of a billion
// or more can have more digits: ten digits before the point, or an exponent.
// Every other text is the value itself and costs the fill nothing more.
bool MayShowRoundedNumber(const QString& text)
{
    // "-1234567890.5" has ten leading digits and qualifies, "999999999.1234" has nine and does
    // not. "1.5e+12" qualifies through its exponent, while a word containing an e fails for want
    // of a leading digit.
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    int digits = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i)
        ++digits;
    return digits >= 10 || (digits > 0 && text.contains(u'e'));
}

} // namespace

// ---------------------------------------------------------------------------
// FlexGrid

FlexGrid::FlexGrid(QWidget* parent) : QWidget(parent)
{
    m_model = new FlexGridModel(this, m_frame);
    // Through these two functions an edit reaches the grid's signals: mayEdit answers false when a
    // beforeEdit handler cancels, and edited leads to afterEdit.
    m_model->mayEdit = [this](int row, int col) { return askBeforeEdit(row, col); };
    m_model->edited = [this](int row, int col) { notifyAfterEdit(row, col); };
    m_view = new FlexGridView(this, m_model);
    m_view->setModel(m_model);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->horizontalHeader()->setSectionsClickable(true);
    m_view->setWordWrap(false);
    m_view->setTextElideMode(Qt::ElideRight);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Row 1 becomes current on the first cursor key, not on creation.
    m_view->setTabKeyNavigation(true);

    // The grid starts with one row that has no cells. setCols later resizes the cells of existing
    // rows, this one included.
    m_model->rows.resize(1);
    m_model->rows.front().cells.clear();

    // The selection model exists only once setModel has run, so the connection comes after it.
    // Without a current cell the row is reported as 0 when there is a caption row and as -1 when
    // there is none, the same answer Row() gives.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                const int oldRow = previous.isValid() ? previous.row() + m_frame.fixedRows : (m_frame.fixedRows > 0 ? 0 : -1);
                const int newRow = current.isValid() ? current.row() + m_frame.fixedRows : (m_frame.fixedRows > 0 ? 0 : -1);
                onCurrentChanged(oldRow, previous.isValid() ? previous.column() : -1, newRow,
                                 current.isValid() ? current.column() : -1);
            });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, &FlexGrid::onHeaderClicked);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionMoved, this, &FlexGrid::onSectionMoved);
    // Mouse events arrive at the viewports and key presses at the view itself, so eventFilter has
    // to be installed on both kinds of object.
    m_view->viewport()->installEventFilter(this);
    m_view->horizontalHeader()->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);

    setSelectionMode(SelectionFree);
    setEditable(EditNone);
    setExplorerBar(0);
    setAllowUserResizing(0);
    applyPalette();
}

FlexGrid::~FlexGrid() = default;

QTableView* FlexGrid::view() const
{
    return m_view;
}

// --- shape -------------------------------------------------------------------

int FlexGrid::Rows() const
{
    return static_cast<int>(m_model->rows.size());
}

void FlexGrid::setRows(int rows)
{
    rows = qMax(0, rows);
    const int old = Rows();
    if (rows == old)
        return;
    const int cols = Cols();
    auto makeRow = [cols]() {
        FlexRow r;
        r.cells = QList<QString>(cols);
        return r;
    };
    // As long as the caption row is present before and after, only body rows change and no reset
    // is needed. Growing from 3 to 5 rows with one caption row announces model rows 2 to 3 as
    // inserted, and shrinking back announces the same two as removed.
    if (old >= m_frame.fixedRows && rows >= m_frame.fixedRows) {
        if (rows > old) {
            m_model->beginInsert(old - m_frame.fixedRows, rows - m_frame.fixedRows - 1);
            m_model->rows.reserve(static_cast<size_t>(rows));
            for (int i = old; i < rows; ++i)
                m_model->rows.push_back(makeRow());
            m_model->endInsert();
        } else {
            m_model->beginRemove(rows - m_frame.fixedRows, old - m_frame.fixedRows - 1);
            m_model->rows.resize(static_cast<size_t>(rows));
            m_model->endRemove();
        }
        return;
    }
    // Here the count drops below or rises from below the number of fixed rows, so the change
    // cannot be told as body rows coming or going. The reset makes it necessary to apply columns
    // and row states again.
    m_model->beginReset();
    if (rows < old) {
        m_model->rows.resize(static_cast<size_t>(rows));
    } else {
        for (int i = old; i < rows; ++i)
            m_model->rows.push_back(makeRow());
    }
    m_model->endReset();
    applyColumns();
    applyRowStates();
}

int FlexGrid::Cols() const
{
    return static_cast<int>(m_model->columns.size());
}

void FlexGrid::setCols(int cols)
{
    cols = qMax(0, cols);
    if (cols == Cols())
        return;
    m_model->beginReset();
    m_model->columns.resize(static_cast<size_t>(cols));
    for (FlexRow& row : m_model->rows) {
        row.cells.resize(cols);
        // A row's styles are optional and may be absent, so they are cut only where they exist and
        // reach past the new width.
        if (row.styles && static_cast<int>(row.styles->size()) > cols)
            row.styles->resize(static_cast<size_t>(cols));
        // Exact values are kept by column number. One left behind would come back to life under a
        // new, empty cell if the grid were widened again.
        std::erase_if(row.exact, [cols](const auto& entry) { return entry.first >= cols; });
    }
    m_model->endReset();
    applyColumns();
    applyRowStates();
}

void FlexGrid::setFixedRows(int rows)
{
    // The single header of the view can show one caption row at most, so larger numbers are cut to
    // 1.
    rows = qBound(0, rows, 1);
    if (rows == m_frame.fixedRows)
        return;
    // The stored rows stay as they are, but row 0 changes between caption and body row. Every
    // model row number shifts by one with it, which calls for a reset.
    m_model->beginReset();
    m_frame.fixedRows = rows;
    m_model->endReset();
    m_view->horizontalHeader()->setVisible(m_frame.fixedRows > 0);
    applyColumns();
    applyRowStates();
}

// Only marks the leftmost columns as fixed; stored columns are neither added nor moved. The number
// is kept as given, and stillCols limits it to the columns that exist.
void FlexGrid::setFixedCols(int cols)
{
    m_frame.fixedCols = qMax(0, cols);
    m_model->cellsChanged(0, 0, Rows() - 1, Cols() - 1);
    updateStill();
}

void FlexGrid::setFrozenCols(int cols)
{
    m_frozenCols = qMax(0, cols);
    updateStill();
}

int FlexGrid::stillCols() const
{
    // One fixed and two frozen columns of ten give 3. In a grid of two columns the same settings
    // give 2.
    return qMin(Cols(), m_frame.fixedCols + m_frozenCols);
}

// Both views share the model, but each keeps its own list of hidden rows, so rows are hidden
// through this method to keep the two aligned. It takes a model row, without the caption row.
void FlexGrid::setViewRowHidden(int modelRow, bool hidden)
{
    m_view->setRowHidden(modelRow, hidden);
    if (m_still)
        m_still->setRowHidden(modelRow, hidden);
}

// Builds the overlay when it is first needed and afterwards copies the main view's state into it.
// It can be called again at will, since connections and filters are set up only in the branch that
// creates the view.
void FlexGrid::updateStill()
{
    const int still = stillCols();
    if (still == 0) {
        // The overlay is hidden rather than deleted, so it can be shown again later with its
        // connections intact.
        if (m_still)
            m_still->hide();
        return;
    }
    if (!m_still) {
        m_still = new FlexGridView(this, m_model);
        // The parent is the main view and not its viewport, so the overlay can cover the captions
        // as well as the cells.
        m_still->setParent(m_view);
        m_still->setModel(m_model);
        // With one selection model the current cell and the selection are the same in both views.
        // This must follow setModel, which gives a view a selection model of its own.
        m_still->setSelectionModel(m_view->selectionModel());
        m_still->setFocusPolicy(Qt::NoFocus);
        m_still->verticalHeader()->hide();
        m_still->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_still->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_still->horizontalHeader()->setHighlightSections(false);
        m_still->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_still->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_still->setFrameShape(QFrame::NoFrame);
        m_still->setWordWrap(false);
        m_view->viewport()->stackUnder(m_still);
        // The two connections do not chase each other: a slider that is set to the value it
        // already has emits nothing.
        connect(m_still->verticalScrollBar(), &QAbstractSlider::valueChanged, m_view->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(m_view->verticalScrollBar(), &QAbstractSlider::valueChanged, m_still->verticalScrollBar(),
                &QAbstractSlider::setValue);
        // stillCols() is asked when the signal arrives, so a later change in the number of fixed
        // or frozen columns counts here without connecting again.
        connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
            if (m_still && col < stillCols()) {
                m_still->setColumnWidth(col, size);
                placeStill();
            }
        });
        connect(m_still->horizontalHeader(), &QHeaderView::sectionClicked, this, &FlexGrid::onHeaderClicked);
        m_still->viewport()->installEventFilter(this);
        m_still->horizontalHeader()->viewport()->installEventFilter(this);
    }
    mirrorLook();
    m_still->horizontalHeader()->setVisible(m_view->horizontalHeader()->isVisible());
    m_still->horizontalHeader()->setFixedHeight(m_view->horizontalHeader()->height());
    m_still->verticalHeader()->setMinimumSectionSize(m_view->verticalHeader()->minimumSectionSize());
    m_still->verticalHeader()->setDefaultSectionSize(m_view->verticalHeader()->defaultSectionSize());
    for (int c = 0; c < Cols(); ++c) {
        // The overlay has all the model's columns, so those past the still ones are hidden, along
        // with the still ones that the main view hides.
        m_still->setColumnHidden(c, c >= still || m_view->isColumnHidden(c));
        if (c < still)
            m_still->setColumnWidth(c, m_view->columnWidth(c));
    }
    const int rows = m_model->rowCount();
    for (int r = 0; r < rows; ++r) {
        if (m_still->isRowHidden(r) != m_view->isRowHidden(r))
            m_still->setRowHidden(r, m_view->isRowHidden(r));
    }
    placeStill();
    m_still->show();
}

// Called after changes to colours, grid lines, edit triggers or selection mode, since the overlay
// would otherwise keep its old look. It does nothing until the overlay exists.
void FlexGrid::mirrorLook()
{
    if (!m_still)
        return;
    m_still->setPalette(m_view->palette());
    m_still->horizontalHeader()->setPalette(m_view->horizontalHeader()->palette());
    m_still->setAlternatingRowColors(m_view->alternatingRowColors());
    m_still->setShowGrid(m_view->showGrid());
    m_still->setGridStyle(m_view->gridStyle());
    m_still->setEditTriggers(m_view->editTriggers());
    m_still->setSelectionBehavior(m_view->selectionBehavior());
    m_still->setSelectionMode(m_view->selectionMode());
}

void FlexGrid::placeStill()
{
    if (!m_still)
        return;
    int width = 0;
    // Hidden columns add nothing to the width, so the overlay ends exactly where the first
    // scrolling column begins.
    for (int c = 0; c < stillCols(); ++c) {
        if (!m_view->isColumnHidden(c))
            width += m_view->columnWidth(c);
    }
    const int frame = m_view->frameWidth();
    // The offset steps over the main view's frame. The height is the viewport plus the visible
    // header, which leaves the horizontal scroll bar uncovered.
    m_still->setGeometry(frame, frame, width,
                         m_view->viewport()->height() + (m_view->horizontalHeader()->isVisible()
                                                              ? m_view->horizontalHeader()->height()
                                                              : 0));
    m_still->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value());
}

void FlexGrid::setFormatString(const QString& format)
{
    const QStringList captions = format.split(u'|');
    // The columns are set first so that a row added below already has the right number of cells.
    // "<Name|>Count" gives two columns, the first aligned left and the second right.
    setCols(static_cast<int>(captions.size()));
    if (Rows() < 1)
        setRows(1);
    for (int c = 0; c < captions.size(); ++c) {
        QString caption = captions.at(c);
        int alignment = -1;
        // Several marks in a row are all removed and the last one counts: "<>Count" ends up
        // aligned right. A caption without a mark leaves the column's alignment as it was.
        while (!caption.isEmpty() && (caption.front() == u'<' || caption.front() == u'^' || caption.front() == u'>')) {
            alignment = caption.front() == u'<' ? AlignLeftCenter
                : caption.front() == u'^'      ? AlignCenterCenter
                                               : AlignRightCenter;
            caption.remove(0, 1);
        }
        if (alignment >= 0)
            m_model->columns[static_cast<size_t>(c)].alignment = alignment;
        m_model->rows.front().cells[c] = caption;
    }
    m_model->cellsChanged(0, 0, Rows() - 1, Cols() - 1);
}

// Empties texts, styles and exact values in place, the caption row included. The number of rows
// and columns, the row data and the column settings stay.
void FlexGrid::Clear()
{
    for (FlexRow& row : m_model->rows) {
        for (QString& cell : row.cells)
            cell.clear();
        row.styles.reset();
        row.exact.clear();
    }
    m_model->cellsChanged(0, 0, Rows() - 1, Cols() - 1);
}

// --- cells ---------------------------------------------------------------------

const QString& FlexGrid::TextMatrix(int row, int col) const
{
    // The method returns a reference, so a position outside the grid needs an empty string that
    // outlives the call.
    static const QString none;
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols())
        return none;
    return m_model->rows[static_cast<size_t>(row)].cells.at(col);
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text)
{
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols())
        return;
    FlexRow& r = m_model->rows[static_cast<size_t>(row)];
    r.cells[col] = text;
    // An exact value left in place would win over the new text in ValueMatrix, DecimalMatrix and
    // ExactText.
    r.dropExact(col);
    m_model->cellsChanged(row, col, row, col);
}

void FlexGrid::setDecimalMatrix(int row, int col, const Decimal4& value)
{
    // The text goes first because setTextMatrix drops the exact value. The new one is added after
    // it, and only when the shown text differs from the exact one. The range is tested again
    // because setTextMatrix returns without a word when the cell does not exist.
    setTextMatrix(row, col, value.text());
    if (row >= 0 && row < Rows() && col >= 0 && col < Cols() && value.exactText() != value.text())
        m_model->rows[static_cast<size_t>(row)].setExact(col, value);
}

void FlexGrid::setNumberMatrix(int row, int col, const QString& text)
{
    const std::optional<Decimal4> value = Decimal4::parseExact(text);
    // The number path is taken only when the parsed value spells out to the very same text.
    // Anything else, including another spelling of the same number, is stored as it was given.
    if (value && value->exactText() == text)
        setDecimalMatrix(row, col, *value);
    else
        setTextMatrix(row, col, text);
}

// Carries the exact value across together with its rounded text, but not the styles. A source row
// outside its grid reads as empty text and so clears the target cell.
void FlexGrid::copyCell(const FlexGrid& from, int fromRow, int fromCol, int row, int col)
{
    const Decimal4* exact = from.exactValue(fromRow, fromCol);
    if (exact)
        setDecimalMatrix(row, col, *exact);
    else
        setTextMatrix(row, col, from.TextMatrix(fromRow, fromCol));
}

// A null result means the row does not exist or the cell has no value beyond its text. Callers
// then fall back on TextMatrix.
const Decimal4* FlexGrid::exactValue(int row, int col) const
{
    if (row < 0 || row >= Rows())
        return nullptr;
    return m_model->rows[static_cast<size_t>(row)].exactValue(col);
}

QString FlexGrid::ExactText(int row, int col) const
{
    const Decimal4* exact = exactValue(row, col);
    return exact ? exact->exactText() : TextMatrix(row, col);
}

// Passes the text of each body cell in the column through the function and announces the column
// once at the end, instead of once a cell as setTextMatrix would. The caption is left out.
void FlexGrid::changeColumnTexts(int col, const std::function<QString(const QString&)>& change)
{
    if (col < 0 || col >= Cols() || Rows() <= m_frame.fixedRows)
        return;
    for (size_t row = static_cast<size_t>(m_frame.fixedRows); row < m_model->rows.size(); ++row) {
        FlexRow& r = m_model->rows[row];
        QString changed = change(r.cells.at(col));
        // A text the function returns unchanged keeps its exact value, because the two still
        // belong together.
        if (changed != r.cells.at(col)) {
            r.cells[col] = std::move(changed);
            r.dropExact(col);
        }
    }
    m_model->cellsChanged(m_frame.fixedRows, col, Rows() - 1, col);
}

// Tries the exact value first, then the tick box reading, then the text as a number. "1,234.5"
// gives 1234.5, "true" gives -1 as a ticked box does, and other text gives 0, so 0 does not prove
// that a number was there.
double FlexGrid::ValueMatrix(int row, int col) const
{
    if (const Decimal4* exact = exactValue(row, col))
        return exact->toDouble();
    const QString& text = TextMatrix(row, col);
    if (m_model->isBooleanColumn(col))
        return FlexIsCheckedText(text) ? -1.0 : 0.0;
    double v = 0;
    if (FlexReadNumber(text, &v))
        return v;
    if (text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return -1.0;
    return 0.0;
}

// Unlike ValueMatrix, this tells an unreadable text from zero: the result is then empty.
std::optional<Decimal4> FlexGrid::DecimalMatrix(int row, int col) const
{
    if (const Decimal4* exact = exactValue(row, col))
        return *exact;
    return FlexReadDecimal(TextMatrix(row, col));
}

QStringList FlexGrid::rowTexts(int row) const
{
    if (row < 0 || row >= Rows())
        return {};
    return QStringList(m_model->rows[static_cast<size_t>(row)].cells);
}

int FlexGrid::CellChecked(int row, int col) const
{
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols())
        return NoCheckbox;
    const FlexRow& r = m_model->rows[static_cast<size_t>(row)];
    // In a tick box column the text itself is the state. Elsewhere, and in the caption row, the
    // state lives in the cell's style, which may not exist.
    if (m_model->isBooleanColumn(col) && row >= m_frame.fixedRows)
        return FlexIsCheckedText(r.cells.at(col)) ? Checked : Unchecked;
    const FlexCellStyle* style = r.style(col);
    return style ? style->checked : NoCheckbox;
}

void FlexGrid::setCellChecked(int row, int col, int state)
{
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols())
        return;
    FlexRow& r = m_model->rows[static_cast<size_t>(row)];
    // A tick box cell stores its state as text, so reading, sorting and saving see it. In other
    // cells the tick sits beside the text, and the text stays as it was.
    if (m_model->isBooleanColumn(col) && row >= m_frame.fixedRows) {
        r.cells[col] = state == Checked ? QStringLiteral("-1") : QStringLiteral("0");
        r.dropExact(col);
    } else
        r.style(col, Cols())->checked = state;
    m_model->cellsChanged(row, col, row, col);
}

namespace {

// Applies one change to the style of each cell in a rectangle and announces the rectangle once.
// The corners may come in either order, and parts outside the grid are cut off.
template <typename Apply>
void forRange(FlexGridModel* model, int row1, int col1, int row2, int col2, Apply apply)
{
    const int rows = static_cast<int>(model->rows.size());
    const int cols = static_cast<int>(model->columns.size());
    // A negative end means the same row as the start. This has to come before the swap: 3 and -1
    // mean row 3 alone, whereas swapping first would turn them into rows 0 to 3.
    if (row2 < 0)
        row2 = row1;
    if (col2 < 0)
        col2 = col1;
    if (row1 > row2)
        std::swap(row1, row2);
    if (col1 > col2)
        std::swap(col1, col2);
    row1 = qMax(0, row1);
    col1 = qMax(0, col1);
    row2 = qMin(rows - 1, row2);
    col2 = qMin(cols - 1, col2);
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c)
            apply(*model->rows[static_cast<size_t>(r)].style(c, cols));
    if (row1 <= row2 && col1 <= col2)
        model->cellsChanged(row1, col1, row2, col2);
}

} // namespace

void FlexGrid::setCellForeColor(int row1, int col1, int row2, int col2, quint32 color)
{
    forRange(m_model, row1, col1, row2, col2, [color](FlexCellStyle& s) { s.foreColor = color; });
}

void FlexGrid::setCellBackColor(int row1, int col1, int row2, int col2, quint32 color)
{
    forRange(m_model, row1, col1, row2, col2, [color](FlexCellStyle& s) { s.backColor = color; });
}

void FlexGrid::setCellFontBold(int row1, int col1, int row2, int col2, bool bold)
{
    forRange(m_model, row1, col1, row2, col2, [bold](FlexCellStyle& s) { s.bold = bold ? 1 : 0; });
}

void FlexGrid::setCellAlignment(int row1, int col1, int row2, int col2, int alignment)
{
    forRange(m_model, row1, col1, row2, col2, [alignment](FlexCellStyle& s) { s.alignment = alignment; });
}

// The result is wider than the 32-bit colour so that -1 can stand for no colour without clashing
// with a real one.
qint64 FlexGrid::CellForeColor(int row, int col) const
{
    if (row < 0 || row >= Rows())
        return -1;
    const FlexCellStyle* s = m_model->rows[static_cast<size_t>(row)].style(col);
    return s ? s->foreColor : -1;
}

qint64 FlexGrid::CellBackColor(int row, int col) const
{
    if (row < 0 || row >= Rows())
        return -1;
    const FlexCellStyle* s = m_model->rows[static_cast<size_t>(row)].style(col);
    return s ? s->backColor : -1;
}

// --- columns -----------------------------------------------------------------

QString FlexGrid::ColFormat(int col) const
{
    return col >= 0 && col < Cols() ? m_model->columns[static_cast<size_t>(col)].format : QString();
}

void FlexGrid::setColFormat(int col, const QString& format)
{
    if (col < 0 || col >= Cols())
        return;
    m_model->columns[static_cast<size_t>(col)].format = format;
    m_model->cellsChanged(m_frame.fixedRows, col, Rows() - 1, col);
}

bool FlexGrid::ColHidden(int col) const
{
    return col >= 0 && col < Cols() && m_model->columns[static_cast<size_t>(col)].hidden;
}

int FlexGrid::ColMaxLength(int col) const
{
    if (col < 0 || col >= Cols())
        return 0;
    return m_model->columns[static_cast<size_t>(col)].maxLength;
}

void FlexGrid::setColMaxLength(int col, int length)
{
    if (col >= 0 && col < Cols())
        m_model->columns[static_cast<size_t>(col)].maxLength = std::max(0, length);
}

void FlexGrid::setColHidden(int col, bool hidden)
{
    if (col < 0 || col >= Cols())
        return;
    m_model->columns[static_cast<size_t>(col)].hidden = hidden;
    // The main view is set before the overlay is updated, because updateStill reads the hidden
    // state from it. The flag in the model's column lets applyColumns restore the state after a
    // reset.
    m_view->setColumnHidden(col, hidden);
    if (m_still)
        updateStill();
}

int FlexGrid::ColWidth(int col) const
{
    if (col < 0 || col >= Cols())
        return 0;
    const FlexColumn& c = m_model->columns[static_cast<size_t>(col)];
    if (c.widthTwips >= 0)
        return c.widthTwips;
    // A column without a width of its own shows the default, or the width
    // its place had before the grid was bound again: what the user sees.
    if (!c.hidden && col < m_view->model()->columnCount())
        return m_view->columnWidth(col) * kTwipsPerPixel;
    // The view reports a width of 0 for a hidden column, so the default width is given instead.
    return m_view->horizontalHeader()->defaultSectionSize() * kTwipsPerPixel;
}

// Twips are stored as given and turned into pixels by applyColumn. A negative width means the
// column has none of its own, and the view keeps the width it has.
void FlexGrid::setColWidth(int col, int twips)
{
    if (col < 0 || col >= Cols())
        return;
    m_model->columns[static_cast<size_t>(col)].widthTwips = twips;
    applyColumn(col);
}

QString FlexGrid::ColKey(int col) const
{
    return col >= 0 && col < Cols() ? m_model->columns[static_cast<size_t>(col)].key : QString();
}

void FlexGrid::setColKey(int col, const QString& key)
{
    if (col >= 0 && col < Cols())
        m_model->columns[static_cast<size_t>(col)].key = key;
}

// Case does not matter, and the first of several equal keys wins. An empty key finds the first
// column that has no key.
int FlexGrid::ColIndex(const QString& key) const
{
    for (int c = 0; c < Cols(); ++c) {
        if (m_model->columns[static_cast<size_t>(c)].key.compare(key, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

int FlexGrid::ColDataType(int col) const
{
    return col >= 0 && col < Cols() ? m_model->columns[static_cast<size_t>(col)].dataType : 0;
}

void FlexGrid::setColDataType(int col, int type)
{
    if (col < 0 || col >= Cols())
        return;
    m_model->columns[static_cast<size_t>(col)].dataType = type;
    if (type == DataTypeBoolean) {
        // Tick boxes hold "-1" or "0", whatever the texts were before.
        for (int r = m_frame.fixedRows; r < Rows(); ++r) {
            FlexRow& gridRow = m_model->rows[static_cast<size_t>(r)];
            QString& cell = gridRow.cells[col];
            // "5" and "True" become "-1", while an empty text or a word becomes "0". The original
            // texts are gone afterwards, even if the type is changed back.
            cell = FlexIsCheckedText(cell) ? QStringLiteral("-1") : QStringLiteral("0");
            gridRow.dropExact(col);
        }
    }
    m_model->cellsChanged(m_frame.fixedRows, col, Rows() - 1, col);
}

int FlexGrid::ColAlignment(int col) const
{
    return col >= 0 && col < Cols() ? m_model->columns[static_cast<size_t>(col)].alignment : AlignGeneral;
}

void FlexGrid::setColAlignment(int col, int alignment)
{
    if (col < 0 || col >= Cols())
        return;
    m_model->columns[static_cast<size_t>(col)].alignment = alignment;
    m_model->cellsChanged(m_frame.fixedRows, col, Rows() - 1, col);
}

int FlexGrid::ColSort(int col) const
{
    return col >= 0 && col < Cols() ? m_model->columns[static_cast<size_t>(col)].sort : SortNone;
}

void FlexGrid::setColSort(int col, int sort)
{
    if (col >= 0 && col < Cols())
        m_model->columns[static_cast<size_t>(col)].sort = sort;
}

void FlexGrid::AutoSize(int col1, int col2)
{
    if (col2 < 0)
        col2 = col1;
    if (col1 > col2)
        std::swap(col1, col2);
    col1 = qMax(0, col1);
    col2 = qMin(Cols() - 1, col2);
    const QFontMetrics cellMetrics(m_view->font());
    const QFontMetrics captionMetrics(m_view->horizontalHeader()->font());
    // The caption row does not use up the limit: with one fixed row, rows 1 to 2000 are measured.
    const int last = qMin(Rows(), m_frame.fixedRows + kAutoSizeRows);
    for (int c = col1; c <= col2; ++c) {
        int width = 0;
        if (m_frame.fixedRows > 0)
            width = captionMetrics.horizontalAdvance(m_model->rows.front().cells.at(c)) + 16;
        const bool boolean = m_model->isBooleanColumn(c);
        for (int r = m_frame.fixedRows; r < last; ++r) {
            const FlexRow& row = m_model->rows[static_cast<size_t>(r)];
            // The text is measured as the column format shows it, not as stored. Tick boxes have
            // no text to measure and get a minimum of 24 pixels below.
            const QString shown = boolean ? QString() : FormatGridNumber(row.cells.at(c), ColFormat(c));
            width = qMax(width, cellMetrics.horizontalAdvance(shown) + 10);
        }
        if (boolean)
            width = qMax(width, 24);
        // A widest text of 80 pixels plus the margin of 10 is stored as 1350 twips. Kept in the
        // column, the width survives later resets.
        m_model->columns[static_cast<size_t>(c)].widthTwips = width * kTwipsPerPixel;
        applyColumn(c);
    }
}

// --- rows ----------------------------------------------------------------------

QVariant FlexGrid::RowData(int row) const
{
    return row >= 0 && row < Rows() ? m_model->rows[static_cast<size_t>(row)].data : QVariant();
}

void FlexGrid::setRowData(int row, const QVariant& data)
{
    if (row >= 0 && row < Rows())
        m_model->rows[static_cast<size_t>(row)].data = data;
}

bool FlexGrid::RowHidden(int row) const
{
    return row >= 0 && row < Rows() && m_model->rows[static_cast<size_t>(row)].hidden;
}

void FlexGrid::setRowHidden(int row, bool hidden)
{
    if (row < 0 || row >= Rows())
        return;
    FlexRow& r = m_model->rows[static_cast<size_t>(row)];
    r.hidden = hidden;
    // The caller's own flag and the folding of a group are kept apart, so a row hidden by the
    // caller stays hidden when its group is opened. For the caption row the flag is only recorded.
    if (row >= m_frame.fixedRows)
        setViewRowHidden(row - m_frame.fixedRows, r.hidden || r.folded);
}

int FlexGrid::RowHeight(int row) const
{
    if (row < 0 || row >= Rows())
        return 0;
    if (row < m_frame.fixedRows)
        return m_view->horizontalHeader()->height() * kTwipsPerPixel;
    return m_view->rowHeight(row - m_frame.fixedRows) * kTwipsPerPixel;
}

void FlexGrid::setRowHeight(int row, int twips)
{
    if (row < 0 || row >= Rows())
        return;
    m_model->rows[static_cast<size_t>(row)].heightTwips = twips;
    // A height below one pixel becomes one. For body rows the minimum then applies: 150 twips are
    // 10 pixels, which a minimum of 300 twips raises to 20. The stored height remains 150.
    const int px = qMax(1, twips / kTwipsPerPixel);
    if (row < m_frame.fixedRows)
        m_view->horizontalHeader()->setFixedHeight(px);
    else
        m_view->setRowHeight(row - m_frame.fixedRows, qMax(px, m_rowHeightMin / kTwipsPerPixel));
}

void FlexGrid::setRowHeightMin(int twips)
{
    m_rowHeightMin = qMax(0, twips);
    const int px = m_rowHeightMin / kTwipsPerPixel;
    // A minimum below one pixel leaves the header's sizes alone. Otherwise the default height is
    // raised to the minimum where needed, but not lowered.
    if (px > 0) {
        m_view->verticalHeader()->setMinimumSectionSize(px);
        m_view->verticalHeader()->setDefaultSectionSize(qMax(px, m_view->verticalHeader()->defaultSectionSize()));
    }
}

bool FlexGrid::IsSubtotal(int row) const
{
    return row >= 0 && row < Rows() && m_model->rows[static_cast<size_t>(row)].groupLevel >= 0;
}

void FlexGrid::AddItem(const QString& tabSeparated, int row)
{
    AddRow(tabSeparated.split(u'\t'), row);
}

// Adds one row and returns nothing about its place: an insert row in the caption area or past the
// end means append. AddItem ends up here after splitting its text at tabs.
void FlexGrid::AddRow(const QStringList& cells, int row)
{
    const int cols = Cols();
    FlexRow r;
    r.cells = QList<QString>(cols);
    // Surplus texts are dropped and missing ones leave empty cells, so the row has exactly Cols()
    // cells as the other methods expect.
    for (int c = 0; c < cols && c < cells.size(); ++c)
        r.cells[c] = cells.at(c);
    if (row < m_frame.fixedRows || row >= Rows())
        row = Rows();
    // A grid emptied below its fixed rows gets the caption row back first. Without it the model
    // row computed below would be negative.
    if (Rows() < m_frame.fixedRows) {
        setRows(m_frame.fixedRows);
        row = Rows();
    }
    m_model->beginInsert(row - m_frame.fixedRows, row - m_frame.fixedRows);
    m_model->rows.insert(m_model->rows.begin() + row, std::move(r));
    m_model->endInsert();
}

void FlexGrid::RemoveItem(int row)
{
    // Caption rows cannot be removed here, and a row outside the grid is ignored.
    if (row < m_frame.fixedRows || row >= Rows())
        return;
    m_model->beginRemove(row - m_frame.fixedRows, row - m_frame.fixedRows);
    m_model->rows.erase(m_model->rows.begin() + row);
    m_model->endRemove();
}

// Searches body rows from startRow on, hidden rows and group rows included, and returns the first
// match or -1. Without fullMatch the cell only has to begin with the text, so an empty text
// matches the first row looked at.
int FlexGrid::FindRow(const QString& text, int startRow, int col, bool caseSensitive, bool fullMatch) const
{
    if (col < 0 || col >= Cols())
        return -1;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int r = qMax(startRow, m_frame.fixedRows); r < Rows(); ++r) {
        const QString& cell = m_model->rows[static_cast<size_t>(r)].cells.at(col);
        if (fullMatch ? cell.compare(text, cs) == 0 : cell.startsWith(text, cs))
            return r;
    }
    return -1;
}

double FlexGrid::Aggregate(int function, int row1, int col1, int row2, int col2) const
{
    if (row1 > row2)
        std::swap(row1, row2);
    if (col1 > col2)
        std::swap(col1, col2);
    row1 = qMax(row1, m_frame.fixedRows);
    row2 = qMin(row2, Rows() - 1);
    col1 = qMax(col1, 0);
    col2 = qMin(col2, Cols() - 1);
    double sum = 0;
    double best = 0;
    int count = 0;
    for (int r = row1; r <= row2; ++r) {
        // Group rows already hold totals of the rows below them, so counting them would add the
        // same amounts twice.
        if (m_model->rows[static_cast<size_t>(r)].groupLevel >= 0)
            continue;
        for (int c = col1; c <= col2; ++c) {
            double v = 0;
            if (!FlexReadNumber(TextMatrix(r, c), &v))
                continue;
            // The first number found becomes the best value. Starting from 0 would give 0 as the
            // largest of -5 and -3.
            if (count == 0)
                best = v;
            else if (function == SubtotalMax)
                best = qMax(best, v);
            else if (function == SubtotalMin)
                best = qMin(best, v);
            sum += v;
            ++count;
        }
    }
    switch (function) {
    case SubtotalSum: return sum;
    case SubtotalCount: return count;
    // Cells that are no number take no part, so 10, "abc" and 20 average to 15. A range without
    // numbers gives 0 for any function.
    case SubtotalAverage: return count ? sum / count : 0.0;
    case SubtotalMax:
    case SubtotalMin: return best;
    default: return 0.0;
    }
}

// --- current cell and selection -------------------------------------------------

int FlexGrid::Row() const
{
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid())
        return current.row() + m_frame.fixedRows;
    return m_frame.fixedRows > 0 ? 0 : -1;
}

// A row outside the body, such as 0 under a caption row or -1, clears both the current cell and
// the selection. Otherwise the current column is kept.
void FlexGrid::setRow(int row)
{
    if (row < m_frame.fixedRows || row >= Rows()) {
        m_view->selectionModel()->clearCurrentIndex();
        m_view->selectionModel()->clearSelection();
        return;
    }
    // Without a current cell the first column that is not fixed is used, limited to the last
    // column the grid has.
    const int col = qBound(0, Col() < 0 ? m_frame.fixedCols : Col(), qMax(0, Cols() - 1));
    Select(row, col);
}

int FlexGrid::Col() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.column() : (Cols() > 0 ? m_frame.fixedCols : -1);
}

void FlexGrid::setCol(int col)
{
    const int row = Row();
    if (row >= m_frame.fixedRows && col >= 0 && col < Cols())
        Select(row, col);
}

int FlexGrid::RowSel() const
{
    const QItemSelection selection = m_view->selectionModel()->selection();
    const int row = Row();
    if (selection.isEmpty())
        return row;
    // The last range made counts, and the end opposite the current row is returned. With rows 2 to
    // 5 selected and row 2 current the answer is 5, and with row 5 current it is 2.
    const QItemSelectionRange& range = selection.last();
    const int top = range.top() + m_frame.fixedRows;
    const int bottom = range.bottom() + m_frame.fixedRows;
    return row == top ? bottom : top;
}

int FlexGrid::ColSel() const
{
    const QItemSelection selection = m_view->selectionModel()->selection();
    const int col = Col();
    if (selection.isEmpty())
        return col;
    const QItemSelectionRange& range = selection.last();
    return col == range.left() ? range.right() : range.left();
}

void FlexGrid::Select(int row, int col, int rowSel, int colSel)
{
    if (row < m_frame.fixedRows || row >= Rows() || col < 0 || col >= Cols())
        return;
    if (rowSel < 0)
        rowSel = row;
    if (colSel < 0)
        colSel = col;
    rowSel = qBound(m_frame.fixedRows, rowSel, Rows() - 1);
    colSel = qBound(0, colSel, Cols() - 1);
    QItemSelectionModel* sm = m_view->selectionModel();
    const QModelIndex current = m_model->index(row - m_frame.fixedRows, col);
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (m_selectionMode == SelectionByRow || m_selectionMode == SelectionListBox)
        flags |= QItemSelectionModel::Rows;
    else if (m_selectionMode == SelectionByColumn)
        flags |= QItemSelectionModel::Columns;
    // NoUpdate moves the current cell without touching the selection, which the next call replaces
    // in one step. Handlers of afterRowColChange run in between and still see the old selection.
    sm->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    sm->select(QItemSelection(m_model->index(qMin(row, rowSel) - m_frame.fixedRows, qMin(col, colSel)),
                              m_model->index(qMax(row, rowSel) - m_frame.fixedRows, qMax(col, colSel))),
               flags);
}

// The set merges ranges that share rows and puts the result in ascending order, whatever order the
// user selected them in.
std::vector<int> FlexGrid::selectedRowList() const
{
    std::set<int> rows;
    const QItemSelection selection = m_view->selectionModel()->selection();
    for (const QItemSelectionRange& range : selection) {
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.insert(r + m_frame.fixedRows);
    }
    return std::vector<int>(rows.begin(), rows.end());
}

std::vector<int> FlexGrid::selectedRowsInSelectionOrder() const
{
    // The selection model keeps its ranges in the order they were made.
    std::vector<int> rows;
    // Remembers rows already listed, so a row covered by several ranges appears once, at its first
    // place. Picking row 5 and then row 2 gives 5, 2 here and 2, 5 from selectedRowList.
    std::set<int> seen;
    const QItemSelection selection = m_view->selectionModel()->selection();
    for (const QItemSelectionRange& range : selection) {
        for (int r = range.top(); r <= range.bottom(); ++r)
            if (seen.insert(r + m_frame.fixedRows).second)
                rows.push_back(r + m_frame.fixedRows);
    }
    return rows;
}

int FlexGrid::SelectedRows() const
{
    return static_cast<int>(selectedRowList().size());
}

// Counts from 0 in ascending row order and gives -1 outside the list. The list is built anew on
// each call, so a loop over a large selection is cheaper on selectedRowList.
int FlexGrid::SelectedRow(int index) const
{
    const std::vector<int> rows = selectedRowList();
    return index >= 0 && index < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(index)] : -1;
}

void FlexGrid::setSelectionMode(int mode)
{
    m_selectionMode = mode;
    switch (mode) {
    case SelectionByRow:
        m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_view->setSelectionMode(QAbstractItemView::ContiguousSelection);
        break;
    case SelectionByColumn:
        m_view->setSelectionBehavior(QAbstractItemView::SelectColumns);
        m_view->setSelectionMode(QAbstractItemView::ContiguousSelection);
        break;
    // This mode alone allows separate rows to be picked. The others keep the selection in one
    // block.
    case SelectionListBox:
        m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        break;
    default:
        m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
        m_view->setSelectionMode(QAbstractItemView::ContiguousSelection);
        break;
    }
    mirrorLook();
}

// --- behaviour -----------------------------------------------------------------

void FlexGrid::setEditable(int mode)
{
    m_frame.editable = mode;
    applyEditTriggers();
    m_model->cellsChanged(m_frame.fixedRows, 0, Rows() - 1, Cols() - 1);
}

bool FlexGrid::isEditing() const
{
    return m_view->editing();
}

void FlexGrid::FinishEditing()
{
    m_view->finishEditing();
}

void FlexGrid::applyEditTriggers()
{
    // A mode other than the two keyboard ones leaves the view without triggers, so the user cannot
    // start an edit. mirrorLook then gives the overlay the same triggers, as fixed and frozen
    // cells are clicked there.
    QAbstractItemView::EditTriggers triggers = QAbstractItemView::NoEditTriggers;
    if (m_frame.editable == EditKeyboard)
        triggers = QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;
    else if (m_frame.editable == EditKeyboardMouse)
        triggers = QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
            | QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked;
    m_view->setEditTriggers(triggers);
    mirrorLook();
}

void FlexGrid::setExplorerBar(int bits)
{
    m_explorerBar = bits;
    QHeaderView* header = m_view->horizontalHeader();
    // The arrow appears only once a column has been sorted. Whether a click sorts at all is
    // decided in onHeaderClicked, which reads the stored bits.
    header->setSortIndicatorShown((bits & ExplorerSortShow) != 0 && m_sortColumn >= 0);
    header->setSectionsMovable((bits & ExplorerMove) != 0);
}

void FlexGrid::setExtendLastCol(bool on)
{
    m_extendLastCol = on;
    m_view->horizontalHeader()->setStretchLastSection(on);
}

void FlexGrid::setAllowUserResizing(int mode)
{
    m_allowUserResizing = mode;
    // Mode 1 lets the user resize columns, 2 rows and 3 both. Other numbers fix both.
    const bool columns = mode == 1 || mode == 3;
    const bool rows = mode == 2 || mode == 3;
    m_view->horizontalHeader()->setSectionResizeMode(columns ? QHeaderView::Interactive : QHeaderView::Fixed);
    m_view->verticalHeader()->setSectionResizeMode(rows ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void FlexGrid::setGridLines(int style)
{
    m_gridLines = style;
    // Style 0 turns the lines off. The view knows far fewer styles than there are numbers, so the
    // number is stored as given and mapped to solid or dotted lines.
    m_view->setShowGrid(style != 0);
    switch (style) {
    case 3: case 4: case 5: case 7: case 10: case 11: case 12:
        m_view->setGridStyle(Qt::DotLine);
        break;
    default:
        m_view->setGridStyle(Qt::SolidLine);
        break;
    }
    mirrorLook();
}

void FlexGrid::setAppearance(int appearance)
{
    m_appearance = appearance;
    m_view->setFrameShape(appearance == 0 ? QFrame::NoFrame : QFrame::StyledPanel);
}

void FlexGrid::setScrollTrack(bool on)
{
    // Qt's views always follow the scroll bar while it is dragged.
    m_scrollTrack = on;
}

void FlexGrid::setBackColor(quint32 color) { m_backColor = color; applyPalette(); }
void FlexGrid::setForeColor(quint32 color) { m_foreColor = color; applyPalette(); }
void FlexGrid::setBackColorAlternate(quint32 color) { m_backColorAlternate = color; applyPalette(); }
void FlexGrid::setBackColorSel(quint32 color) { m_backColorSel = color; applyPalette(); }
void FlexGrid::setForeColorSel(quint32 color) { m_foreColorSel = color; applyPalette(); }

void FlexGrid::setBackColorFixed(quint32 color)
{
    m_frame.backColorFixed = color;
    applyPalette();
}

void FlexGrid::setForeColorFixed(quint32 color)
{
    m_frame.foreColorFixed = color;
    applyPalette();
}

// Rebuilds the palettes from all stored colours at once, so the colour setters need no order among
// themselves and each just stores its value first.
void FlexGrid::applyPalette()
{
    QPalette p = m_view->palette();
    p.setColor(QPalette::Base, WinColorToQColor(m_backColor));
    p.setColor(QPalette::Text, WinColorToQColor(m_foreColor));
    p.setColor(QPalette::AlternateBase, WinColorToQColor(m_backColorAlternate));
    p.setColor(QPalette::Highlight, WinColorToQColor(m_backColorSel));
    p.setColor(QPalette::HighlightedText, WinColorToQColor(m_foreColorSel));
    p.setColor(QPalette::Inactive, QPalette::Highlight, WinColorToQColor(m_backColorSel));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, WinColorToQColor(m_foreColorSel));
    m_view->setPalette(p);
    // With equal colours there is nothing to alternate, so the striping is switched off.
    m_view->setAlternatingRowColors(m_backColorAlternate != m_backColor);
    mirrorLook();
    QPalette hp = m_view->horizontalHeader()->palette();
    hp.setColor(QPalette::Button, WinColorToQColor(m_frame.backColorFixed));
    hp.setColor(QPalette::Window, WinColorToQColor(m_frame.backColorFixed));
    hp.setColor(QPalette::ButtonText, WinColorToQColor(m_frame.foreColorFixed));
    m_view->horizontalHeader()->setPalette(hp);
    m_view->viewport()->update();
}

// --- sorting and groups ----------------------------------------------------------

namespace {

struct SortKey {
    bool numeric = false;
    double number = 0;
    QString text;
};

} // namespace

// Sorts the body rows by one column and moves whole rows, so row data, styles, hidden flags and
// exact values travel with their texts. The caption row stays put.
void FlexGrid::sortByColumn(int col, int order)
{
    if (col < 0 || col >= Cols() || order == SortNone)
        return;
    // Read before the reset further down, which leaves the view without a current cell.
    const int keepCol = Col();
    const int first = m_frame.fixedRows;
    const int count = Rows() - first;
    // With nothing to reorder the signal is still sent, so listeners hear of each valid request,
    // but the sort column is not remembered.
    if (count < 2) {
        emit afterSort(col, order);
        return;
    }
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    const bool noCase = order == SortStringNoCaseAscending || order == SortStringNoCaseDescending
        || order == SortGenericAscending || order == SortGenericDescending;
    collator.setCaseSensitivity(noCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    const bool numericOnly = order == SortNumericAscending || order == SortNumericDescending;
    // This range test depends on the string sort constants being neighbours, from the first one
    // named here to the last.
    const bool stringOnly = order >= SortStringNoCaseAscending && order <= SortStringDescending;
    const bool descending = order == SortGenericDescending || order == SortNumericDescending
        || order == SortStringNoCaseDescending || order == SortStringDescending;

    // Row positions are sorted instead of the rows, against keys worked out once per row, so a
    // comparison does not have to read the text again.
    std::vector<int> order_(static_cast<size_t>(count));
    std::vector<SortKey> keys(static_cast<size_t>(count));
    std::vector<QCollatorSortKey> collated;
    collated.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        order_[static_cast<size_t>(i)] = i;
        const QString& text = m_model->rows[static_cast<size_t>(first + i)].cells.at(col);
        SortKey& k = keys[static_cast<size_t>(i)];
        k.numeric = !stringOnly && FlexReadNumber(text, &k.number);
        // In a numeric sort a text that is no number counts as 0 and lands between the negative
        // and the positive values.
        if (numericOnly && !k.numeric) {
            k.numeric = true;
            k.number = 0;
        }
        collated.push_back(collator.sortKey(text));
    }
    // The sort is stable because Sort relies on it for several columns. Descending order tests for
    // greater instead of turning the result round, so equal rows keep their order there too. In a
    // generic descending sort texts come before numbers.
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        const SortKey& ka = keys[static_cast<size_t>(a)];
        const SortKey& kb = keys[static_cast<size_t>(b)];
        int cmp;
        if (ka.numeric && kb.numeric)
            cmp = ka.number < kb.number ? -1 : (ka.number > kb.number ? 1 : 0);
        else if (ka.numeric != kb.numeric)
            cmp = ka.numeric ? -1 : 1;  // numbers before texts
        else
            cmp = collated[static_cast<size_t>(a)].compare(collated[static_cast<size_t>(b)]);
        return descending ? cmp > 0 : cmp < 0;
    });
    std::vector<FlexRow> sorted;
    sorted.reserve(static_cast<size_t>(count));
    // From here until the rows are moved back, the body rows in the model are hollow, so their
    // texts must not be read in between.
    for (int i : order_)
        sorted.push_back(std::move(m_model->rows[static_cast<size_t>(first + i)]));
    const int current = Row();
    m_model->beginReset();
    std::move(sorted.begin(), sorted.end(), m_model->rows.begin() + first);
    m_model->endReset();
    applyColumns();
    applyRowStates();
    // The cursor stays at the same position in the grid, not on the same record, which may have
    // moved elsewhere.
    if (current >= m_frame.fixedRows)
        Select(current, qMax(0, keepCol));
    m_sortColumn = col;
    m_sortOrder = order;
    if (m_explorerBar & ExplorerSortShow) {
        m_view->horizontalHeader()->setSortIndicatorShown(true);
        m_view->horizontalHeader()->setSortIndicator(col, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    emit afterSort(col, order);
}

void FlexGrid::Sort(int order)
{
    // Both columns are read before the loop, because sortByColumn ends by selecting a single cell
    // and so shrinks the selection.
    int c1 = Col();
    int c2 = ColSel();
    if (c1 > c2)
        std::swap(c1, c2);
    if (c1 < 0)
        return;
    // Later keys first, so the stable sorts leave the first key in charge.
    for (int c = c2; c >= c1; --c) {
        // With per-column orders, a column set to SortNone takes no part.
        const int o = order == SortUseColSort ? ColSort(c) : order;
        if (o != SortNone)
            sortByColumn(c, o);
    }
}

void FlexGrid::Subtotal(int function, int groupOn, int totalOn, quint32 backColor, quint32 foreColor, bool fontBold,
                        const QString& caption)
{
    m_model->beginReset();
    auto& rows = m_model->rows;
    // Earlier group rows go first and folded rows open up, so repeated calls replace the groups
    // instead of piling them up. SubtotalClear stops after this step.
    rows.erase(std::remove_if(rows.begin() + qMin<int>(m_frame.fixedRows, static_cast<int>(rows.size())), rows.end(),
                              [](const FlexRow& r) { return r.groupLevel >= 0; }),
               rows.end());
    for (FlexRow& r : rows)
        r.folded = false;
    const int cols = Cols();
    if (function != SubtotalClear && groupOn >= 0 && groupOn < cols) {
        std::vector<FlexRow> out;
        out.reserve(rows.size() * 2);
        for (int i = 0; i < m_frame.fixedRows && i < static_cast<int>(rows.size()); ++i)
            out.push_back(std::move(rows[static_cast<size_t>(i)]));
        // A group is a run of neighbouring rows with the same text: A, A, B, A gives three groups.
        // Sorting by the column first yields one group a value.
        size_t i = static_cast<size_t>(m_frame.fixedRows);
        while (i < rows.size()) {
            const QString key = rows[i].cells.at(groupOn);
            size_t j = i;
            double sum = 0;
            double best = 0;
            int count = 0;
            while (j < rows.size() && rows[j].cells.at(groupOn) == key) {
                double v = 0;
                if (totalOn >= 0 && totalOn < cols && FlexReadNumber(rows[j].cells.at(totalOn), &v)) {
                    if (count == 0)
                        best = v;
                    else if (function == SubtotalMax)
                        best = qMax(best, v);
                    else if (function == SubtotalMin)
                        best = qMin(best, v);
                    sum += v;
                    ++count;
                }
                ++j;
            }
            FlexRow group;
            group.cells = QList<QString>(cols);
            group.groupLevel = 0;
            // "Total %s" for the key "A" gives "Total A", and an empty caption shows the key
            // alone. If both columns are the same, the total written below replaces this text.
            group.cells[groupOn] = caption.isEmpty() ? key : QString(caption).replace(QLatin1String("%s"), key);
            if (totalOn >= 0 && totalOn < cols && function != SubtotalNone) {
                double v = function == SubtotalSum ? sum
                    : function == SubtotalCount   ? count
                    : function == SubtotalAverage ? (count ? sum / count : 0.0)
                                                  : best;
                // Thirteen significant digits hide the binary remainder of a sum: 0.1 plus 0.2
                // shows as 0.3.
                group.cells[totalOn] = QString::number(v, 'g', 13);
            }
            for (int c = 0; c < cols; ++c) {
                FlexCellStyle* s = group.style(c, cols);
                s->backColor = backColor;
                // A foreground of 0 leaves the text colour of the group row unset.
                if (foreColor != 0)
                    s->foreColor = foreColor;
                if (fontBold)
                    s->bold = 1;
            }
            // The group row goes in front of its members. setCollapsed depends on this order when
            // it looks for them below the group row.
            out.push_back(std::move(group));
            for (; i < j; ++i)
                out.push_back(std::move(rows[i]));
        }
        rows = std::move(out);
    }
    m_model->endReset();
    applyColumns();
    applyRowStates();
}

void FlexGrid::setCollapsed(int row, bool collapsed)
{
    if (!IsSubtotal(row))
        return;
    FlexRow& group = m_model->rows[static_cast<size_t>(row)];
    group.collapsed = collapsed;
    // Members are the rows down to the next group row or the end of the grid. Opening a group
    // shows a member only if the caller has not hidden it as well.
    for (int r = row + 1; r < Rows() && m_model->rows[static_cast<size_t>(r)].groupLevel < 0; ++r) {
        FlexRow& member = m_model->rows[static_cast<size_t>(r)];
        member.folded = collapsed;
        setViewRowHidden(r - m_frame.fixedRows, member.hidden || member.folded);
    }
    m_model->cellsChanged(row, 0, row, Cols() - 1);
}

bool FlexGrid::isCollapsed(int row) const
{
    return IsSubtotal(row) && m_model->rows[static_cast<size_t>(row)].collapsed;
}

// --- data binding ----------------------------------------------------------------

void FlexGrid::setDataSource(Recordset* recordset)
{
    // Kept for later DataRefresh calls. Null ends the binding but leaves the rows already shown,
    // since DataRefresh then returns at once.
    m_source = recordset;
    DataRefresh();
}

// Reads the whole recordset into the grid again. Row data, styles, hidden flags and group rows are
// lost with the old rows, and a closed recordset leaves just the caption row and the fixed
// columns.
void FlexGrid::DataRefresh()
{
    if (!m_source)
        return;
    const Recordset& rs = *m_source;
    const bool open = rs.isOpen();
    const int fields = open ? rs.fieldCount() : 0;
    const int records = open ? rs.recordCount() : 0;
    const int fixedCols = m_frame.fixedCols;
    const int cols = fixedCols + fields;

    m_model->beginReset();
    auto& columns = m_model->columns;
    columns.resize(static_cast<size_t>(cols));
    for (int f = 0; f < fields; ++f) {
        FlexColumn& column = columns[static_cast<size_t>(fixedCols + f)];
        // Format, width, alignment and the other settings of a data column start over, so callers
        // have to set them again after a refresh. Fixed columns keep theirs.
        column = FlexColumn();
        column.key = rs.fieldName(f);
        // The first value that is not null decides whether the column holds tick boxes. A column
        // with nothing but nulls stays a text column.
        for (int r = 0; r < records; ++r) {
            const QVariant v = rs.value(r, f);
            if (!v.isNull()) {
                if (v.typeId() == QMetaType::Bool)
                    column.dataType = DataTypeBoolean;
                break;
            }
        }
    }
    auto& rows = m_model->rows;
    rows.clear();
    rows.resize(static_cast<size_t>(m_frame.fixedRows + records));
    if (m_frame.fixedRows > 0) {
        FlexRow& caption = rows.front();
        caption.cells = QList<QString>(cols);
        for (int f = 0; f < fields; ++f)
            caption.cells[fixedCols + f] = rs.fieldName(f);
    }
    std::vector<bool> boolean(static_cast<size_t>(fields));
    for (int f = 0; f < fields; ++f)
        boolean[static_cast<size_t>(f)] = columns[static_cast<size_t>(fixedCols + f)].dataType == DataTypeBoolean;
    for (int r = 0; r < records; ++r) {
        const int gridRow = m_frame.fixedRows + r;
        QList<QString>& cells = rows[static_cast<size_t>(gridRow)].cells;
        cells.resize(cols);
        for (int f = 0; f < fields; ++f) {
            QString text;
            if (boolean[static_cast<size_t>(f)]) {
                const QVariant v = rs.value(r, f);
                text = v.isNull() ? QString() : (v.toBool() ? QStringLiteral("-1") : QStringLiteral("0"));
            } else {
                text = rs.valueText(r, f);
            }
            // The filter may rewrite the text through the reference. It runs before the exact
            // value is looked up, so a rewritten text no longer matches the stored number and gets
            // no exact value.
            if (m_filterData)
                m_filterData(gridRow, fixedCols + f, text);
            if (MayShowRoundedNumber(text)) {
                const std::optional<Decimal4> exact = rs.decimalValue(r, f);
                // 1234567890.1234 has fourteen digits and shows as 1234567890.123, so the full
                // value is kept beside it. A text that already shows the whole value needs none.
                if (exact && exact->text() == text && exact->exactText() != text)
                    rows[static_cast<size_t>(gridRow)].setExact(fixedCols + f, *exact);
            }
            cells[fixedCols + f] = std::move(text);
        }
    }
    m_model->endReset();
    // The rows are back in the recordset's order, so the remembered sort no longer holds and the
    // next caption click starts ascending.
    m_sortColumn = -1;
    m_view->horizontalHeader()->setSortIndicatorShown(false);
    applyColumns();
    if (m_autoResize && cols > 0)
        AutoSize(0, cols - 1);
    // Moving to the first row can emit afterRowColChange, so such handlers run before
    // afterDataRefresh.
    if (records > 0)
        setRow(m_frame.fixedRows);
    emit afterDataRefresh();
}

// --- applying state to the view -------------------------------------------------------

void FlexGrid::applyColumn(int col)
{
    // The column must exist, as the index is not checked here. A column without a width of its own
    // keeps whatever width the view has.
    const FlexColumn& c = m_model->columns[static_cast<size_t>(col)];
    m_view->setColumnHidden(col, c.hidden);
    if (c.widthTwips >= 0)
        m_view->setColumnWidth(col, c.widthTwips / kTwipsPerPixel);
}

void FlexGrid::applyColumns()
{
    for (int c = 0; c < Cols(); ++c)
        applyColumn(c);
    m_view->horizontalHeader()->setStretchLastSection(m_extendLastCol);
    // Comes last because the overlay copies hidden states and widths from the main view, which
    // have just been set.
    if (m_still)
        updateStill();
}

void FlexGrid::applyRowStates()
{
    const int rows = Rows();
    for (int r = m_frame.fixedRows; r < rows; ++r) {
        const FlexRow& row = m_model->rows[static_cast<size_t>(r)];
        // Only hiding is pushed: a row without either flag is left as the view has it.
        if (row.hidden || row.folded)
            setViewRowHidden(r - m_frame.fixedRows, true);
        if (row.heightTwips >= 0)
            m_view->setRowHeight(r - m_frame.fixedRows, row.heightTwips / kTwipsPerPixel);
    }
}

// --- events --------------------------------------------------------------------------

void FlexGrid::onCurrentChanged(int oldRow, int oldCol, int newRow, int newCol)
{
    emit afterRowColChange(oldRow, oldCol, newRow, newCol);
}

void FlexGrid::onHeaderClicked(int col)
{
    if (!(m_explorerBar & ExplorerSort))
        return;
    // The first click on a caption sorts ascending, the second on the same one descending, the
    // third ascending again. After a sort in another order a click starts with ascending.
    const bool ascending = !(m_sortColumn == col && m_sortOrder == SortGenericAscending);
    sortByColumn(col, ascending ? SortGenericAscending : SortGenericDescending);
}

void FlexGrid::onSectionMoved(int logical, int oldVisual, int newVisual)
{
    if (m_moving)
        return;
    // Moving a caption moves the column itself, so addressing follows what
    // the user sees.
    m_moving = true;
    QHeaderView* header = m_view->horizontalHeader();
    // The header's own move is taken back, so its visual and logical order stay equal and the
    // stored columns are moved instead. This call emits sectionMoved again, and m_moving stops
    // that second round.
    header->moveSection(newVisual, oldVisual);
    m_moving = false;
    Q_UNUSED(logical);
    const int from = oldVisual;
    const int to = newVisual;
    m_model->beginReset();
    // Taking the item out first makes the target its final index: moving 0 to 2 turns A, B, C, D
    // into B, C, A, D.
    auto moveIn = [from, to](auto& list) {
        auto item = std::move(list[static_cast<size_t>(from)]);
        list.erase(list.begin() + from);
        list.insert(list.begin() + to, std::move(item));
    };
    moveIn(m_model->columns);
    for (FlexRow& row : m_model->rows) {
        row.cells.move(from, to);
        for (auto& entry : row.exact) {
            // Exact values carry their column number and must follow their cells. For a move from
            // 0 to 2, column 0 becomes 2, 1 becomes 0 and 2 becomes 1, while the others keep their
            // number.
            int& c = entry.first;
            if (c == from)
                c = to;
            else if (from < to && c > from && c <= to)
                --c;
            else if (from > to && c >= to && c < from)
                ++c;
        }
        if (row.styles && static_cast<int>(row.styles->size()) > qMax(from, to))
            moveIn(*row.styles);
    }
    m_model->endReset();
    applyColumns();
    applyRowStates();
}

bool FlexGrid::askBeforeEdit(int row, int col)
{
    bool cancel = false;
    // A handler cancels by setting the referenced flag, so it has to be connected directly. A
    // queued one would run after the answer was given.
    emit beforeEdit(row, col, cancel);
    return !cancel;
}

void FlexGrid::notifyAfterEdit(int row, int col)
{
    emit afterEdit(row, col);
}

QRect FlexGrid::cellRect(int row, int col) const
{
    if (row < m_frame.fixedRows || row >= Rows() || col < 0 || col >= Cols())
        return {};
    // The rectangle is relative to the viewport and is moved into the grid's own coordinates
    // below, so that a widget placed on the grid can use it. A hidden cell gives an empty
    // rectangle.
    const QRect r = m_view->visualRect(m_model->index(row - m_frame.fixedRows, col));
    if (r.isEmpty())
        return {};
    return QRect(m_view->viewport()->mapTo(this, r.topLeft()), r.size());
}

bool FlexGrid::eventFilter(QObject* watched, QEvent* event)
{
    QTableView* still = m_still;
    // The overlay covers part of the main view and receives the mouse there, so events of both
    // views take the same path and raise the same signals.
    const bool inStill = still && (watched == still->viewport() || watched == still->horizontalHeader()->viewport());
    QTableView* view = inStill ? still : m_view;
    const bool body = watched == view->viewport();
    const bool header = watched == view->horizontalHeader()->viewport();
    if (body || header) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(event);
            m_lastMousePos = static_cast<QWidget*>(watched)->mapTo(this, me->position().toPoint());
            bool cancel = false;
            emit beforeMouseDown(MouseButtonCode(me->button()), ShiftCode(me->modifiers()), m_lastMousePos.x(),
                                 m_lastMousePos.y(), cancel);
            // Returning true swallows the press, so the view neither moves the current cell nor
            // starts an edit.
            if (cancel)
                return true;
            break;
        }
        case QEvent::MouseButtonRelease:
            // Sent on each release, so a double click brings click, dblClick and then click once
            // more.
            emit click();
            break;
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(event);
            m_lastMousePos = static_cast<QWidget*>(watched)->mapTo(this, me->position().toPoint());
            if (body && m_frame.outlineBar != 0) {
                // The position belongs to the view that got the event. The overlay starts at
                // another place and scrolls apart from the main view, so the right view has to be
                // asked.
                const QModelIndex index = view->indexAt(me->position().toPoint());
                if (index.isValid() && IsSubtotal(index.row() + m_frame.fixedRows)) {
                    const int row = index.row() + m_frame.fixedRows;
                    // The group folds or opens before dblClick is sent, so a handler already sees
                    // the new state.
                    setCollapsed(row, !isCollapsed(row));
                }
            }
            emit dblClick();
            break;
        }
        case QEvent::Resize:
            // The overlay is sized from the main viewport, which also changes when a scroll bar
            // appears or goes.
            if (!inStill && body)
                placeStill();
            break;
        default:
            break;
        }
    } else if (watched == m_view && event->type() == QEvent::KeyPress) {
        // Keys are watched on the main view only, since the overlay does not take the focus. The
        // signal cannot cancel the key, which goes on to the view.
        auto* ke = static_cast<QKeyEvent*>(event);
        emit keyDown(ke->key(), ShiftCode(ke->modifiers()));
    }
    return QWidget::eventFilter(watched, event);
}
