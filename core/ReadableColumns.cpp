#include "core/ReadableColumns.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QStyle>
#include <QTableView>

#include <cmath>

#include "platform/grid/FlexGrid.h"
#include "platform/text/Numbers.h"

namespace {

constexpr int kTwipsPerPixel = 15;
// Rows measured: beyond that a list is read by scrolling, not at a glance.
constexpr int kMeasuredRows = 2000;
// Ten digits of the 9-point font the designed widths were chosen for.
constexpr double kDesignedDigitsWidth = 60.0;
// "2026-12-18 10:20:30"
constexpr qsizetype kLongestDateTime = 19;

} // namespace

bool MustShowWhole(const QString& text)
{
    // The one space a user reads past: between a date and its time.
    static const QRegularExpression dateTime(QStringLiteral(R"(^\d{4}-\d{1,2}-\d{1,2} \d{1,2}:\d{2}(:\d{2})?$)"));
    if (text.contains(u' ') && text.size() <= kLongestDateTime)
        return dateTime.match(text).hasMatch();
    return IsCodeOrNumberText(text);
}

int PixelsToShowWhole(const FlexGrid& grid, int col)
{
    const QTableView* view = grid.view();
    const QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model || col < 0 || col >= model->columnCount())
        return 0;
    // The delegate keeps this much room on either side of a cell's text.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QFontMetrics plain(view->font());
    int needed = 0;
    const int rows = qMin(model->rowCount(), kMeasuredRows);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model->index(row, col);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!MustShowWhole(text))
            continue;
        const QVariant font = index.data(Qt::FontRole);
        const int width = font.isValid() ? QFontMetrics(font.value<QFont>()).horizontalAdvance(text)
                                         : plain.horizontalAdvance(text);
        // A pixel or two more than the delegate's own sum: its text layout
        // rounds the advance of each glyph on its own.
        needed = qMax(needed, width + 2 * margin + 4);
    }
    return needed;
}

void WidenToShowWhole(FlexGrid& grid)
{
    for (int col = 0; col < grid.Cols(); ++col) {
        if (grid.ColHidden(col) || grid.ColWidth(col) <= 0)
            continue;
        const int needed = PixelsToShowWhole(grid, col) * kTwipsPerPixel;
        if (needed > grid.ColWidth(col))
            grid.setColWidth(col, needed);
    }
}

namespace {

constexpr qsizetype kDayLength = 10;

// "yyyy-MM-dd 00:00", with ":00" and a fraction of zeros or not. Asked of
// every cell of a list, so no pattern engine.
bool isMidnight(QStringView text)
{
    if (text.size() < 16 || text[4] != u'-' || text[7] != u'-' || text[10] != u' ')
        return false;
    for (const qsizetype i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!text[i].isDigit())
            return false;
    QStringView rest = text.mid(11);
    if (!rest.startsWith(u"00:00"))
        return false;
    rest = rest.mid(5);
    if (rest.isEmpty())
        return true;
    if (!rest.startsWith(u":00"))
        return false;
    rest = rest.mid(3);
    if (rest.isEmpty())
        return true;
    if (rest.size() < 2 || rest[0] != u'.')
        return false;
    for (const QChar c : rest.mid(1))
        if (c != u'0')
            return false;
    return true;
}

} // namespace

void ShowDaysWithoutMidnight(FlexGrid& grid)
{
    for (int col = 0; col < grid.Cols(); ++col) {
        bool days = false;
        bool timed = false;
        for (int row = grid.FixedRows(); row < grid.Rows() && !timed; ++row) {
            const QString& text = grid.TextMatrix(row, col);
            if (text.isEmpty())
                continue;
            days = isMidnight(text);
            timed = !days;
        }
        if (days && !timed)
            grid.changeColumnTexts(col, [](const QString& text) { return text.left(kDayLength); });
    }
}

void MakeReadable(FlexGrid& grid)
{
    ShowDaysWithoutMidnight(grid);
    WidenToShowWhole(grid);
}

namespace {

double fontScale(const QFont& font)
{
    return qMax(1.0, QFontMetricsF(font).horizontalAdvance(QStringLiteral("0123456789")) / kDesignedDigitsWidth);
}

} // namespace

int ScaledToFont(const QWidget& widget, int designedPixels)
{
    return int(std::lround(designedPixels * fontScale(widget.font())));
}

void SetDesignedColumnWidths(FlexGrid& grid, const QList<int>& pixels)
{
    const double scale = fontScale(grid.view() ? grid.view()->font() : grid.font());
    for (int col = 0; col < pixels.size() && col < grid.Cols(); ++col)
        grid.setColWidth(col, int(std::lround(pixels.at(col) * scale)) * kTwipsPerPixel);
}
