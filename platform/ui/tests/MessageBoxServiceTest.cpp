#include "platform/ui/MessageBoxService.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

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
