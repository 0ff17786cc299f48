/*
 * Tries an impossible date in each usable date box of a window and records a test failure unless
 * the button press is refused with exactly one message. The text is replaced by key events, as a
 * user would do it, and each box gets its old date back before the next is tried.
 */
#include "testsupport/DateBoxWalk.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/testing/ScriptedMessageBoxes.h"
#include "platform/ui/DateBox.h"

namespace {

void TypeOver(DateBox& box, const QString& text)
{
    box.setFocus();
    QApplication::processEvents();
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&box, text);
}

// "查询(&F)" → "查询".
QString Bare(QString caption)
{
    // Only a bracketed accelerator at the very end is cut out whole; elsewhere just the & goes, so
    // "&Find" becomes "Find".
    static const QRegularExpression accelerator(QStringLiteral(R"(\(&\w\)$)"));
    return caption.remove(accelerator).remove(u'&');
}

bool Press(QWidget& window, const QString& button)
{
    // Buttons are tried before actions. The object name matches by its ending, so 保存 finds
    // Button_保存 whatever its caption says.
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        if (b->isVisibleTo(&window) && b->isEnabled()
            && (b->objectName().endsWith(u'_' + button) || Bare(b->text()) == button)) {
            b->click();
            return true;
        }
    }
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->isEnabled() && Bare(action->text()) == button) {
            action->trigger();
            return true;
        }
    }
    return false;
}

} // namespace

QStringList WalkDateBoxes(QWidget& window, const QString& button, const ScriptedMessageBoxes& boxes)
{
    QStringList walked;
    // The press may close the window and delete its boxes, so both are held by QPointer and tested
    // before they are read again.
    QPointer<QWidget> alive(&window);
    for (DateBox* found : window.findChildren<DateBox*>()) {
        QPointer<DateBox> box(found);
        if (!box->isVisibleTo(&window) || !box->isEnabled() || box->isReadOnly())
            continue;
        const QString caption = box->caption();
        walked << caption;
        SCOPED_TRACE(caption.toStdString());
        const QDate before = box->date();
        TypeOver(*box, QStringLiteral("2026-02-30"));
        // Counted just before the press, so that earlier messages stay out of the comparison.
        const qsizetype shown = boxes.texts().size();
        if (!Press(window, button)) {
            ADD_FAILURE() << "no button " << button.toStdString();
            return walked;
        }
        QApplication::processEvents();
        EXPECT_EQ(boxes.texts().mid(shown), QStringList{caption + QStringLiteral("不是有效日期")});
        if (!alive || !box) {
            ADD_FAILURE() << "the window went on and closed";
            return walked;
        }
        EXPECT_EQ(box->text(), QStringLiteral("2026-02-30"));
        EXPECT_EQ(box->date(), before);
        // The box must accept its old date again, or it would also refuse the press made for the
        // next box.
        TypeOver(*box, before.toString(QStringLiteral("yyyy-M-d")));
        EXPECT_TRUE(box->takeTyped());
        EXPECT_EQ(box->date(), before);
    }
    return walked;
}
