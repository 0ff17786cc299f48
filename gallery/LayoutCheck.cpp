#include "gallery/LayoutCheck.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QImage>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QWidget>

#include "core/ReadableColumns.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Canvas.h"

namespace {

constexpr int kTwipsPerPixel = 15;
// A plain row of a grid with no minimum of its own.
constexpr int kPlainRowTwips = 225;
// A window's title bar and the desktop's task bar take this much of the screen.
constexpr int kScreenChrome = 60;
// Borders of a pixel or two meet where controls sit side by side.
constexpr int kTolerance = 2;
// Rows whose cells are read for cut texts: more than any demo list holds.
constexpr int kCheckedRows = 2000;
// Grey levels apart at which a panel's edge is seen against the bar behind it.
constexpr int kSeenContrast = 32;

QString describe(const QWidget* w)
{
    QString text;
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    else if (auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    else if (auto* e = qobject_cast<const QLineEdit*>(w))
        text = e->text();
    QString out = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        out += QStringLiteral(" ") + w->objectName();
    if (!text.isEmpty())
        out += QStringLiteral(" \"%1\"").arg(text.left(20));
    const QRect r = w->geometry();
    return out + QStringLiteral(" (%1,%2 %3×%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Controls that draw their own insides: their children are theirs to place.
bool isWhole(const QWidget* w)
{
    return qobject_cast<const FlexGrid*>(w) || qobject_cast<const QAbstractScrollArea*>(w)
        || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QTabBar*>(w) || qobject_cast<const QCalendarWidget*>(w)
        || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w);
}

// A drawn band (a header's background) may reach across the widest the
// window can be: what lies past the window's right edge is not seen.
bool isBandPastTheRight(const QWidget* w, const QRect& inside)
{
    const QRect r = w->geometry();
    return qobject_cast<const Canvas*>(w) && inside.contains(r.topLeft()) && r.bottom() <= inside.bottom();
}

// The caption of a column that holds codes, quantities or amounts: these must
// not be cut by the grid's right edge either.
bool namesCodesOrNumbers(const QString& caption)
{
    for (const char* word : {"编号", "数量", "金额", "单价"})
        if (caption.contains(QString::fromUtf8(word)))
            return true;
    return false;
}

bool shown(const QWidget* w)
{
    return !w->isWindow() && w->isVisible();
}

QString sizeFault(const QWidget* w)
{
    if (w->width() <= 0 || w->height() <= 0)
        return QStringLiteral("has no size");
    if (auto* grid = qobject_cast<const FlexGrid*>(w)) {
        const int rows = grid->RowHeight(0) + 3 * qMax(grid->RowHeightMin(), kPlainRowTwips);
        if (w->height() < rows / kTwipsPerPixel)
            return QStringLiteral("cannot show its header and three rows");
        return {};
    }
    auto* button = qobject_cast<const QAbstractButton*>(w);
    if (!button || button->text().isEmpty())
        return {};
    QString caption = button->text();
    caption.remove(u'&');
    int needed = button->fontMetrics().horizontalAdvance(caption);
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        needed = button->sizeHint().width() - kTolerance;
    if (button->width() < needed)
        return QStringLiteral("is narrower than its caption");
    return {};
}

// Cells of the grid's starting view whose code, quantity or amount does not
// fit the visible part of its column: cut short with "…", or by the grid's
// right edge. One fault per column, naming its first cut cell.
void checkCells(const FlexGrid& grid, QStringList& faults)
{
    QTableView* view = grid.view();
    if (!view || !view->isVisible() || !view->model())
        return;
    const QAbstractItemModel& model = *view->model();
    // The room the item view's delegate leaves on either side of a cell's text.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int visibleRight = view->viewport()->width();
    const int rows = qMin(model.rowCount(), kCheckedRows);
    for (int col = 0; col < model.columnCount(); ++col) {
        if (view->isColumnHidden(col) || view->columnWidth(col) <= 0)
            continue;
        const int left = view->columnViewportPosition(col);
        const QString caption = model.headerData(col, Qt::Horizontal).toString();
        const int right = left + view->columnWidth(col);
        // A list wider than its grid is read by scrolling; a code or an
        // amount half past the edge reads as another one.
        const int shown = (namesCodesOrNumbers(caption) ? qMin(right, visibleRight) : right) - qMax(left, 0);
        if (shown <= 0 || left >= visibleRight)
            continue;
        for (int row = 0; row < rows; ++row) {
            if (view->isRowHidden(row))
                continue;
            const QModelIndex index = model.index(row, col);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty() || !MustShowWhole(text))
                continue;
            const QVariant font = index.data(Qt::FontRole);
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : view->font());
            // The cell's grid line and the text layout's rounding take the rest.
            const int needed = metrics.horizontalAdvance(text) + 2 * margin + 3;
            if (needed <= shown)
                continue;
            faults << QStringLiteral("%1 column %2 \"%3\" cuts \"%4\" (row %5): %6 px shown, %7 needed")
                          .arg(describe(&grid))
                          .arg(col)
                          .arg(caption, text)
                          .arg(row + 1)
                          .arg(shown)
                          .arg(needed);
            break;
        }
    }
}

// A status bar's panels are boxes: each edge is drawn where the bar shows it
// and stands out from the bar around it. A sunken panel's light lower edge
// vanishes on a light bar, and the panel reads as cut off.
void checkStatusPanels(const QStatusBar& bar, QStringList& faults)
{
    const QImage picture = const_cast<QStatusBar&>(bar).grab().toImage();
    const auto grey = [&picture](int x, int y) { return qGray(picture.pixel(x, y)); };
    for (const QFrame* panel : bar.findChildren<const QFrame*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!panel->isVisible() || panel->frameWidth() <= 0 || panel->width() < 3 || panel->height() < 3)
            continue;
        const QRect r = panel->geometry();
        const qreal scale = picture.deviceIndependentSize().width() > 0
                                ? picture.width() / picture.deviceIndependentSize().width()
                                : 1.0;
        const int midX = int((r.left() + r.width() / 2) * scale);
        const int midY = int((r.top() + r.height() / 2) * scale);
        struct Edge {
            const char* name;
            QPoint line;
            QPoint beside;
        };
        const Edge edges[] = {
            {"upper", QPoint(midX, int(r.top() * scale)), QPoint(midX, int((r.top() - 1) * scale))},
            {"lower", QPoint(midX, int(r.bottom() * scale)), QPoint(midX, int((r.bottom() + 1) * scale))},
            {"left", QPoint(int(r.left() * scale), midY), QPoint(int((r.left() - 1) * scale), midY)},
            {"right", QPoint(int(r.right() * scale), midY), QPoint(int((r.right() + 1) * scale), midY)},
        };
        for (const Edge& e : edges) {
            if (!picture.rect().contains(e.line)) {
                faults << describe(panel) + QStringLiteral(" in the status bar is cut off at its %1 edge")
                                                .arg(QString::fromLatin1(e.name));
                continue;
            }
            if (picture.rect().contains(e.beside) && qAbs(grey(e.line.x(), e.line.y()) - grey(e.beside.x(), e.beside.y())) < kSeenContrast)
                faults << describe(panel) + QStringLiteral(" in the status bar shows no %1 edge")
                                                .arg(QString::fromLatin1(e.name));
        }
    }
}

void checkChildren(const QWidget& parent, const QRect& windowRect, const QWidget& window, QStringList& faults)
{
    QList<const QWidget*> children;
    for (const QWidget* c : parent.findChildren<const QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (shown(c))
            children << c;

    const QRect inside = parent.rect().adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance);
    for (const QWidget* c : children) {
        if (!inside.contains(c->geometry()) && !isBandPastTheRight(c, inside))
            faults << describe(c) + QStringLiteral(" lies outside its parent ") + describe(&parent);
        else if (!windowRect.contains(QRect(c->mapTo(&window, QPoint(0, 0)), c->size()))
                 && !isBandPastTheRight(c, windowRect.translated(-c->parentWidget()->mapTo(&window, QPoint(0, 0)))))
            faults << describe(c) + QStringLiteral(" lies outside the window");
        if (const QString fault = sizeFault(c); !fault.isEmpty())
            faults << describe(c) + QStringLiteral(" ") + fault;
        if (auto* grid = qobject_cast<const FlexGrid*>(c))
            checkCells(*grid, faults);
        if (auto* bar = qobject_cast<const QStatusBar*>(c))
            checkStatusPanels(*bar, faults);
    }
    for (qsizetype i = 0; i < children.size(); ++i) {
        const QRect a = children[i]->geometry();
        for (qsizetype j = i + 1; j < children.size(); ++j) {
            const QRect b = children[j]->geometry();
            const QRect common = a.intersected(b);
            if (common.width() <= kTolerance || common.height() <= kTolerance || a.contains(b) || b.contains(a))
                continue;
            faults << describe(children[i]) + QStringLiteral(" and ") + describe(children[j]) + QStringLiteral(" overlap");
        }
    }
    for (const QWidget* c : children)
        if (!isWhole(c))
            checkChildren(*c, windowRect, window, faults);
}

} // namespace

QStringList LayoutFaults(QWidget& window)
{
    QStringList faults;
    const QSize room(kSmallestScreen.width(), kSmallestScreen.height() - kScreenChrome);
    if (window.width() > room.width() || window.height() > room.height())
        faults << QStringLiteral("the window (%1×%2) is larger than a %3×%4 screen")
                      .arg(window.width())
                      .arg(window.height())
                      .arg(kSmallestScreen.width())
                      .arg(kSmallestScreen.height());
    if (const QScreen* screen = window.screen(); screen && window.isVisible()) {
        const QRect frame = window.frameGeometry();
        const QRect area = screen->availableGeometry();
        if (!area.contains(frame))
            faults << QStringLiteral("the window's frame (%1,%2 %3×%4) runs past the screen's available area (%5×%6)")
                          .arg(frame.x())
                          .arg(frame.y())
                          .arg(frame.width())
                          .arg(frame.height())
                          .arg(area.width())
                          .arg(area.height());
    }
    const QRect windowRect = window.rect().adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance);
    checkChildren(window, windowRect, window, faults);
    return faults;
}
