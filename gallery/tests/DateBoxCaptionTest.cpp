#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include "gallery/DemoProgram.h"
#include "gallery/WindowTour.h"
#include "platform/ui/DateBox.h"

namespace {

// "日  期：" → "日期".
QString bare(QString caption)
{
    caption.remove(QChar(u'&'));
    for (const QChar c : {QChar(u' '), QChar(u'\u3000'), QChar(u':'), QChar(u'\uff1a')})
        caption.remove(c);
    return caption;
}

// The caption a user reads for a box: the nearest label or tick box on its
// left in the same line; empty when there is none.
QString seenCaption(const QWidget& window, const DateBox& box)
{
    const QRect at(box.mapTo(&window, QPoint()), box.size());
    QString caption;
    int nearest = INT_MAX;
    for (const QWidget* w : window.findChildren<const QWidget*>()) {
        QString text;
        if (auto* label = qobject_cast<const QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<const QAbstractButton*>(w))
            text = button->text();
        if (text.isEmpty() || !w->isVisibleTo(&window))
            continue;
        const QRect r(w->mapTo(&window, QPoint()), w->size());
        if (r.right() > at.left() + 2 || r.bottom() < at.top() || r.top() > at.bottom())
            continue;
        if (const int gap = at.left() - r.right(); gap < nearest) {
            nearest = gap;
            caption = bare(text);
        }
    }
    return caption;
}

} // namespace

// A date box's message names it by the caption the user sees beside it
// ("借出时间不是有效日期"); the second box of a span may add which end it is.
TEST(DateBoxCaption, EveryDateBoxIsNamedInItsMessageByTheCaptionBesideIt)
{
    DemoProgram program(QStringLiteral(SK_PROGRAM_BIN));
    ASSERT_TRUE(program.ok()) << program.error().toStdString();
    int boxes = 0;
    QStringList wrong;
    TourRegisteredWindows(program, [&](const QString& name, QWidget& window) {
        for (const DateBox* box : window.findChildren<const DateBox*>()) {
            if (!box->isVisibleTo(&window))
                continue;
            const QString seen = seenCaption(window, *box);
            if (seen.isEmpty())
                continue;
            ++boxes;
            if (!box->caption().startsWith(seen))
                wrong << QStringLiteral("%1 %2: captioned \"%3\", named \"%4\"")
                             .arg(name, box->objectName(), seen, box->caption());
        }
    });
    EXPECT_GT(boxes, 20) << "the tour met too few date boxes";
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}
