/*
 * Shows a report's records in a table that can be used while a large result is still being read.
 * After setReport(), start() runs the report, gives it to the model and starts a timer; its feed()
 * reads in short slices and announces new rows at intervals. The model therefore keeps the number
 * of rows the table knows apart from the number of records read. A proxy between model and table
 * does the sorting, so rows are mapped back before a record number goes out to callers. Column
 * choices made on screen stay in the table until postColumnLayout() writes them into the report's
 * design.
 */
#include "platform/report/ReportViewer.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/report/Report.h"
#include "platform/report/ReportLayout.h"

namespace {

// Records read per request of the list when it is scrolled to its end.
constexpr int kRecordsPerFetch = 2000;
// Reading on in the background stops this long for the user's input.
constexpr qint64 kFeedSliceMs = 25;
// Each time the list hears of more records it lays itself out and paints
// again, which cost as much as reading them: while it reads on by itself it
// is told a few times a second, which looks the same.
constexpr qint64 kTellEveryMs = 200;

} // namespace

// The records of a report, one column per design column (hidden ones too,
// so column numbers stay those of the design). Only records the list has
// been told of are rows: a large result shows while it is still being read.
class ReportViewerModel : public QAbstractTableModel {
public:
    explicit ReportViewerModel(QObject* parent) : QAbstractTableModel(parent) {}

    // Null empties the list. Calling it again with the same report is the way to take over changed
    // columns or a record count that has dropped, since tell() can only add rows.
    void setReport(Report* report)
    {
        beginResetModel();
        m_report = report;
        m_fields.clear();
        m_rows = 0;
        if (m_report) {
            // The field positions are looked up once here, so data() need not search by name for
            // each cell. After a change to the design's columns this has to run again, as
            // postColumnLayout() does.
            for (const ReportColumn& c : m_report->design().detail.columns)
                m_fields << m_report->records().fieldIndex(c.field);
            // Records already read become rows as part of the reset and need no insert notice.
            m_rows = m_report->records().fetchedCount();
        }
        endResetModel();
    }

    // Asks for more than allRead(): with 5,000 records read and 4,000 told, everything may be read
    // but the list still lacks 1,000 rows, so this stays false.
    bool isComplete() const
    {
        return !m_report || (m_report->records().isComplete() && m_rows == m_report->records().fetchedCount());
    }

    // Whether every record has been read, told to the list or not.
    bool allRead() const { return !m_report || m_report->records().isComplete(); }

    // Reads up to `records` more (all for -1) and tells the list of every
    // record read since it last heard, also those read by somebody else.
    void readMore(int records)
    {
        readQuietly(records);
        tell();
    }

    // Reads up to `records` more (all for -1) without telling the list yet.
    void readQuietly(int records)
    {
        if (!m_report)
            return;
        ReportRecordset& all = m_report->records();
        // Called for its effect: to know the count, the recordset has to read to the end.
        if (records < 0)
            all.recordCount();
        else if (records > 0)
            all.fetchMore(records);
    }

    // Tells the list of every record read since it last heard.
    void tell()
    {
        if (!m_report)
            return;
        const int now = m_report->records().fetchedCount();
        if (now > m_rows) {
            // Qt wants the first and last new row, both included: 2,000 told and 5,000 read
            // announces rows 2,000 to 4,999. m_rows may change only between the begin and end
            // calls, or views and proxy lose step with the model.
            beginInsertRows({}, m_rows, now - 1);
            m_rows = now;
            endInsertRows();
        }
    }

    // The table calls this as it is scrolled to its end. It is also true when records are read but
    // not yet told; fetchMore() then announces them. Rows have no children, so a valid parent has
    // nothing to fetch.
    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && !isComplete(); }
    void fetchMore(const QModelIndex& parent) override
    {
        if (!parent.isValid())
            readMore(kRecordsPerFetch);
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || !m_report ? 0 : m_rows;
    }

    int columnCount(const QModelIndex& parent = {}) const override
    {
        // Counts the columns of the last reset, not those of the design, which may have changed
        // since without the table being told.
        return parent.isValid() || !m_report ? 0 : static_cast<int>(m_fields.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Checked against the design as well, because it can have fewer columns now than when
        // m_fields was built.
        if (!m_report || !index.isValid() || index.column() >= static_cast<int>(m_report->design().detail.columns.size()))
            return {};
        const ReportColumn& c = m_report->design().detail.columns.at(static_cast<size_t>(index.column()));
        const int field = m_fields.at(index.column());
        switch (role) {
        case Qt::DisplayRole:
            return FormatReportValue(m_report->records().value(index.row(), field), c.contentCell.format);
        // The unformatted value, which the proxy sorts by: numbers 9 and 10 sort as numbers, where
        // their display texts would put 10 first.
        case Qt::UserRole:
            return m_report->records().value(index.row(), field);
        case Qt::TextAlignmentRole:
            return static_cast<int>(ReportAlign::toQt(c.contentCell.align));
        case Qt::ForegroundRole: {
            const QColor color = ReportColor(c.contentCell.foreColor);
            // An empty variant leaves the colour to the table's own palette.
            return color.isValid() ? QVariant(color) : QVariant();
        }
        case Qt::BackgroundRole: {
            const QColor color = ReportColor(c.contentCell.backColor);
            return color.isValid() ? QVariant(color) : QVariant();
        }
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (!m_report || orientation != Qt::Horizontal || section < 0 || section >= columnCount()
            || section >= static_cast<int>(m_report->design().detail.columns.size()))
            return QAbstractTableModel::headerData(section, orientation, role);
        const ReportColumn& c = m_report->design().detail.columns.at(static_cast<size_t>(section));
        if (role == Qt::DisplayRole)
            return c.title;
        if (role == Qt::TextAlignmentRole)
            return static_cast<int>(ReportAlign::toQt(c.titleCell.align));
        return {};
    }

private:
    QPointer<Report> m_report;  // the program may drop its report while the list still shows
    // For each design column, the index of its field in the records; filled by setReport().
    QList<int> m_fields;
    // Records the list has been told of. The recordset may already have read more.
    int m_rows = 0;
};

// A sorted list shows every record in its place, so sorting reads them all first.
class ReportViewerProxy : public QSortFilterProxyModel {
public:
    ReportViewerProxy(ReportViewerModel* model, QObject* parent) : QSortFilterProxyModel(parent), m_model(model)
    {
        setSourceModel(model);
    }

    void sort(int column, Qt::SortOrder order) override
    {
        // Column -1 means back to the record order, for which nothing has to be read.
        if (column >= 0 && !m_model->isComplete()) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // Also announces the rows, so the proxy knows every record before it sorts.
            m_model->readMore(-1);
            QApplication::restoreOverrideCursor();
        }
        QSortFilterProxyModel::sort(column, order);
    }

private:
    ReportViewerModel* m_model;
};

ReportViewer::ReportViewer(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new QLabel(this);
    m_header->setAlignment(Qt::AlignCenter);
    m_header->hide();
    m_model = new ReportViewerModel(this);
    m_proxy = new ReportViewerProxy(m_model, this);
    m_proxy->setSortRole(Qt::UserRole);
    // The rest of a large result is read while the user looks at its start.
    m_feed = new QTimer(this);
    // An interval of 0 fires whenever the event loop has dealt with its waiting events, so input
    // and painting get their turn between two slices.
    m_feed->setInterval(0);
    connect(m_feed, &QTimer::timeout, this, &ReportViewer::feed);
    m_view = new QTableView(this);
    m_view->setModel(m_proxy);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->setDefaultSectionSize(22);
    m_view->verticalHeader()->hide();
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #b00000; padding: 4px;"));
    m_message->hide();
    layout->addWidget(m_header);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_message);
    setResortable(false);
    setColumnMove(false);

    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid())
            return;
        // The index belongs to the proxy; in a sorted list its row is the place on screen, not the
        // record number.
        const QModelIndex source = m_proxy->mapToSource(index);
        emit contentCellDblClick(source.row(), source.column());
    });
}

ReportViewer::~ReportViewer() = default;

// Only takes the report over and clears the list; nothing is run or shown until start(). The timer
// stops first so that feed() does not read on for the report being replaced.
void ReportViewer::setReport(Report* report)
{
    m_feed->stop();
    m_report = report;
    m_model->setReport(nullptr);
    m_error.clear();
    m_message->hide();
}

void ReportViewer::start()
{
    m_feed->stop();
    // Detached before run(), so the table holds no rows while the records are being replaced.
    m_model->setReport(nullptr);
    m_error.clear();
    m_message->hide();
    if (!m_report)
        return;
    // A failed run does not end the start: title and columns are still set up, with the message
    // below the list.
    if (!m_report->run())
        showError(m_report->errorText());
    // A list the user has sorted stays sorted, over every record.
    if (m_proxy->sortColumn() >= 0)
        m_report->records().recordCount();
    m_header->setText(m_report->title());
    // Comes after the run and any full read, because the reset takes the records read so far as
    // its first rows.
    m_model->setReport(m_report);
    applyColumns();
    if (m_proxy->rowCount() > 0)
        m_view->selectRow(0);
    // A result that was read whole needs no timer. Otherwise the clock for announcements starts
    // now, so the next rows are told after about 200 ms, or sooner if reading ends.
    if (!m_model->isComplete()) {
        m_told.start();
        m_feed->start();
    }
}

bool ReportViewer::isComplete() const
{
    return m_model->isComplete();
}

void ReportViewer::feed()
{
    QElapsedTimer slice;
    slice.start();
    // The time is looked at between blocks of 2,000 records, so a slice can run over by as long as
    // one block takes.
    while (!m_model->allRead() && slice.elapsed() < kFeedSliceMs)
        m_model->readQuietly(kRecordsPerFetch);
    // The last records are told at once, whatever the clock says; otherwise they wait for the
    // interval.
    if (m_model->allRead() || m_told.elapsed() >= kTellEveryMs) {
        m_model->tell();
        m_told.start();
    }
    // Also ends the timer when the report has been dropped, since a model without a report counts
    // as complete.
    if (m_model->isComplete())
        m_feed->stop();
    if (m_report && !m_report->records().fetchError().isEmpty()) {
        // As a query failing at once: no records, and why.
        m_feed->stop();
        // A reset, because rows already shown may have to go and tell() cannot take any away.
        m_model->setReport(m_report);
        showError(m_report->records().fetchError());
    }
}

// The message stays until the next setReport() or start() clears it.
void ReportViewer::showError(const QString& error)
{
    m_error = error;
    m_message->setText(QStringLiteral("报表数据查询失败:") + m_error);
    m_message->show();
}

void ReportViewer::applyColumns()
{
    if (!m_report)
        return;
    const auto& columns = m_report->design().detail.columns;
    QHeaderView* header = m_view->horizontalHeader();
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        const ReportColumn& c = columns.at(static_cast<size_t>(i));
        m_view->setColumnHidden(i, !c.visible);
        // Adding 0.5 before the cut rounds to the nearest pixel, 75.6 to 76. Anything under 20
        // pixels is raised to 20, so a very narrow column can still be seen and grabbed.
        header->resizeSection(i, std::max(20, static_cast<int>(Report::unitToPixels(c.width) + 0.5)));
    }
    header->setStretchLastSection(m_centerView);
}

// Changes the widths on screen only; the design receives them in postColumnLayout().
void ReportViewer::resizeColumnToFitText()
{
    m_view->resizeColumnsToContents();
}

// Gives the record's number in the order of the query, however the list is sorted, or -1 when no
// row is current.
int ReportViewer::currentRecord() const
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return -1;
    return m_proxy->mapToSource(current).row();
}

QVariant ReportViewer::currentRecordField(const QString& field) const
{
    const int record = currentRecord();
    if (!m_report || record < 0)
        return {};
    return m_report->records().value(record, field);
}

void ReportViewer::setCurrentRecord(int record)
{
    // Reads on until the record is a row or the result ends. With 2,000 rows told, record 4,500
    // takes two full blocks, to 4,000 and then 6,000.
    while (record >= m_model->rowCount() && !m_model->isComplete())
        m_model->readMore(kRecordsPerFetch);
    // A negative number, or one past the last record, gives an invalid index, and the current row
    // stays as it was.
    const QModelIndex index = m_proxy->mapFromSource(m_model->index(record, 0));
    if (index.isValid())
        m_view->setCurrentIndex(index);
}

// The number is that of the design column and stays valid when the user has moved columns; the
// design itself is not changed.
void ReportViewer::setColumnVisible(int designColumn, bool visible)
{
    m_view->setColumnHidden(designColumn, !visible);
}

bool ReportViewer::isColumnVisible(int designColumn) const
{
    return !m_view->isColumnHidden(designColumn);
}

bool ReportViewer::showColumnVisibleDialog()
{
    if (!m_report)
        return false;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ReportColumnsDialog"));
    dialog.setWindowTitle(QStringLiteral("设置可视列"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    const auto& columns = m_report->design().detail.columns;
    // One entry per design column, hidden ones included, so the row in this list is the column
    // number when the choices are applied below.
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        auto* item = new QListWidgetItem(columns.at(static_cast<size_t>(i)).title, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(isColumnVisible(i) ? Qt::Checked : Qt::Unchecked);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(list);
    layout->addWidget(buttons);
    // Cancelling returns before any column is touched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    for (int i = 0; i < list->count(); ++i)
        setColumnVisible(i, list->item(i)->checkState() == Qt::Checked);
    return true;
}

// Design column numbers from left to right as on screen: with columns 0, 1 and 2, the last moved
// to the front and 1 hidden, the result is 2, 0.
QList<int> ReportViewer::shownColumns() const
{
    QList<int> shown;
    const QHeaderView* header = m_view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            shown << logical;
    }
    return shown;
}

// Writes what the user sees, the order, visibility and widths, into the report's design. The
// column numbers change with it, so numbers kept from before no longer fit.
void ReportViewer::postColumnLayout()
{
    if (!m_report)
        return;
    auto& columns = m_report->design().detail.columns;
    const QHeaderView* header = m_view->horizontalHeader();
    std::vector<ReportColumn> ordered;
    ordered.reserve(columns.size());
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || logical >= static_cast<int>(columns.size()))
            continue;
        ReportColumn c = columns.at(static_cast<size_t>(logical));
        c.visible = !header->isSectionHidden(logical);
        // A hidden section measures 0, so its column keeps the design width and has one to come
        // back to.
        if (c.visible)
            c.width = Report::pixelsToUnit(header->sectionSize(logical));
        ordered.push_back(c);
    }
    // Replaces the columns only when each was found in the header; a header with fewer sections
    // would otherwise drop columns from the design.
    if (ordered.size() == columns.size())
        columns = ordered;
    // The list follows the design's new column order.
    m_model->setReport(m_report);
    // The design now holds the user's order, and moves left in the header would apply it a second
    // time. Dragging C to the front of A, B, C makes the design C, A, B, which the header must
    // show unmoved. Going from the left, each step leaves the sections already placed alone.
    for (int i = 0; i < header->count(); ++i)
        m_view->horizontalHeader()->moveSection(header->visualIndex(i), i);
    // Widths and visibility belong to section numbers, which now stand for other columns, so they
    // are set again from the design.
    applyColumns();
}

void ReportViewer::setGridTitle3D(bool on)
{
    m_view->horizontalHeader()->setHighlightSections(on);
}

void ReportViewer::setShowHeader(bool on)
{
    m_header->setVisible(on);
}

void ReportViewer::setBorderStyle(int style)
{
    m_view->setFrameShape(style == 3 ? QFrame::NoFrame : QFrame::StyledPanel);
}

void ReportViewer::setGridCenterView(bool on)
{
    // Kept because applyColumns() sets the stretching again at each start.
    m_centerView = on;
    m_view->horizontalHeader()->setStretchLastSection(on);
}

void ReportViewer::setBackgroundColor(int color)
{
    m_backgroundColor = color;
    updatePalette();
}

void ReportViewer::setSelectionBackColor(int color)
{
    m_selectionBack = color;
    updatePalette();
}

void ReportViewer::setSelectionForeColor(int color)
{
    m_selectionFore = color;
    updatePalette();
}

// Starts from the present palettes and sets only valid colours, so the three setters can be called
// in any order.
void ReportViewer::updatePalette()
{
    QPalette palette = m_view->palette();
    const QColor background = ReportColor(m_backgroundColor);
    if (background.isValid()) {
        // The colour around the list, where no rows are.
        palette.setColor(QPalette::Window, background);
        // Without this the widget would not paint its own background, and the colour set below
        // would not show.
        setAutoFillBackground(true);
        QPalette own = this->palette();
        own.setColor(QPalette::Window, background);
        setPalette(own);
    }
    const QColor back = ReportColor(m_selectionBack);
    if (back.isValid())
        palette.setColor(QPalette::Highlight, back);
    const QColor fore = ReportColor(m_selectionFore);
    if (fore.isValid())
        palette.setColor(QPalette::HighlightedText, fore);
    m_view->setPalette(palette);
}

void ReportViewer::setResortable(bool on)
{
    // Only a click on a title sorts: the list opens in its query's order.
    if (on && !m_view->isSortingEnabled())
        m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Switching sorting on makes the table sort at once by the header's indicator. With the
    // indicator at -1 that changes nothing; a real column would make the proxy read every record
    // first.
    m_view->setSortingEnabled(on);
    // Brings the rows back to the record order, which the proxy does without reading further
    // records.
    if (!on)
        m_proxy->sort(-1, Qt::AscendingOrder);
}

// Moving a column changes only its place on screen; its number stays that of the design until
// postColumnLayout().
void ReportViewer::setColumnMove(bool on)
{
    m_view->horizontalHeader()->setSectionsMovable(on);
}
