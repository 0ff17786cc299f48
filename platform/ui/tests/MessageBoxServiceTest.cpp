#include "platform/ui/MessageBoxService.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

#include "platform/ui/ScreenPlacement.h"

namespace {

struct SeenBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int answer = 0;
};

// Shows a real box through the service and, while it is open, notes its icon
// and presses Enter on it, as a user who only confirms would.
SeenBox showAndPressEnter(int flags)
{
    SeenBox seen;
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.icon = box->icon();
        QWidget* target = box->focusWidget() ? box->focusWidget() : box;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        if (box->isVisible())
            box->done(0);  // Enter did nothing: never hang the test
    });
    seen.answer = MessageBoxService::show(QStringLiteral("确定吗？"), flags);
    return seen;
}

} // namespace

TEST(MessageBoxService, EnterAnswersTheDefaultButtonOfAQuestion)
{
    EXPECT_EQ(showAndPressEnter(MessageBoxService::Question).answer, MessageBoxService::Yes);
    EXPECT_EQ(showAndPressEnter(MessageBoxService::Question | MessageBoxService::DefaultSecond).answer,
              MessageBoxService::No);
}

TEST(MessageBoxService, IconFollowsTheFlags)
{
    const struct {
        int flags;
        QMessageBox::Icon icon;
    } cases[] = {
        {MessageBoxService::Plain, QMessageBox::NoIcon},
        {MessageBoxService::Information, QMessageBox::Information},
        {MessageBoxService::Warning, QMessageBox::Warning},
        {MessageBoxService::Question, QMessageBox::Question},
    };
    for (const auto& c : cases)
        EXPECT_EQ(showAndPressEnter(c.flags).icon, c.icon) << c.flags;
}

TEST(MessageBoxService, ScriptedAnswererSeesTheDefaultFlag)
{
    int seenFlags = -1;
    MessageBoxService::Handler previous = MessageBoxService::setHandler([&](const QString&, int flags, const QString&) {
        seenFlags = flags;
        return MessageBoxService::No;
    });
    EXPECT_FALSE(MessageBoxService::askDefaultNo(QStringLiteral("清除？")));
    EXPECT_EQ(seenFlags, MessageBoxService::Question | MessageBoxService::DefaultSecond);
    MessageBoxService::setHandler(std::move(previous));
}

// A box of a short text is still as wide as its title needs under the
// window manager's title bar, which would otherwise cut it ("仓… .0").
TEST(MessageBoxService, AShortMessageLeavesItsTitleWhole)
{
    const QString title = QStringLiteral("仓库管理系统V4.0 - 物品流动明细查询");
    // A manager that draws large titles in a tall bar.
    const std::optional<QMargins> previous = OverrideWindowFrame(QMargins(4, 45, 4, 4));
    int width = 0;
    int shownWidth = 0;
    QTimer::singleShot(0, [&width, &shownWidth] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // As wide from the moment it shows: a manager may frame it and make
        // it active only later, or never.
        shownWidth = box->width();
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(box, &activate);
        // The box sizes itself again whenever its layout changes.
        box->layout()->invalidate();
        QCoreApplication::processEvents();
        width = box->width();
        box->done(0);
    });
    MessageBoxService::show(QStringLiteral("好"), MessageBoxService::Information, title);
    EXPECT_GE(shownWidth, WidthForTitle(title));
    EXPECT_GE(width, WidthForTitle(title));
    OverrideWindowFrame(previous);
}
