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
#include <QTabBar>
#include <QWidget>

#include "platform/grid/FlexGrid.h"

namespace {

constexpr int kTwipsPerPixel = 15;
// A plain row of a grid with no minimum of its own.
constexpr int kPlainRowTwips = 225;
// A window's title bar and the desktop's task bar take this much of the screen.
constexpr int kScreenChrome = 60;
// Borders of a pixel or two meet where controls sit side by side.
constexpr int kTolerance = 2;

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

void checkChildren(const QWidget& parent, const QRect& windowRect, const QWidget& window, QStringList& faults)
{
    QList<const QWidget*> children;
    for (const QWidget* c : parent.findChildren<const QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (shown(c))
            children << c;

    const QRect inside = parent.rect().adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance);
    for (const QWidget* c : children) {
        if (!inside.contains(c->geometry()))
            faults << describe(c) + QStringLiteral(" lies outside its parent ") + describe(&parent);
        else if (!windowRect.contains(QRect(c->mapTo(&window, QPoint(0, 0)), c->size())))
            faults << describe(c) + QStringLiteral(" lies outside the window");
        if (const QString fault = sizeFault(c); !fault.isEmpty())
            faults << describe(c) + QStringLiteral(" ") + fault;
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
    const QRect windowRect = window.rect().adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance);
    checkChildren(window, windowRect, window, faults);
    return faults;
}
