/*
 * Drives windows through loading, activation, closing and destruction, and checks the input boxes,
 * file dialogs and timers around them. EventLogWindow writes a word to a list at each window
 * event, and the tests read the order from that list. Scripted objects stand in for the user:
 * their answers are queued before the call that asks for them. Between an action and its check the
 * tests call settle(), since activation and deletion may arrive as later events.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/testing/ScriptedDialogs.h"
#include "platform/testing/ScriptedMessageBoxes.h"
#include "platform/testing/ScriptedWindows.h"
#include "platform/ui/InputBox.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowLoader.h"
#include "platform/ui/WindowTimer.h"

namespace {

// Records its window events; asks before closing when told to.
class EventLogWindow : public Window {
    Q_OBJECT
public:
    explicit EventLogWindow(QStringList* log) : m_log(log)
    {
        resize(200, 100);
        m_edit = new QLineEdit(this);
        m_ok = new QPushButton(QStringLiteral("确定"), this);
        m_ok->move(0, 40);
        // The result is set before close(), so that a modal load can return the number typed. Text
        // that is not a number gives 0, as toInt() does.
        connect(m_ok, &QPushButton::clicked, this, [this] {
            setResult(m_edit->text().toInt());
            close();
        });
    }
    QLineEdit* m_edit;
    QPushButton* m_ok;
    bool m_askOnClose = false;

protected:
    void onCreated() override { *m_log << QStringLiteral("created"); }
    void onFirstActivated() override { *m_log << QStringLiteral("activated"); }
    void onSizeChanged() override { *m_log << QStringLiteral("size"); }
    // Logged before the question, so a refused close leaves its entry too. Without m_askOnClose no
    // box is shown and the window may close at once.
    bool mayClose() override
    {
        *m_log << QStringLiteral("mayClose");
        return !m_askOnClose || MessageBoxService::ask(QStringLiteral("是否退出？"));
    }
    void onWillBeDestroyed() override { *m_log << QStringLiteral("destroyed"); }

private:
    // Borrowed, not owned. The list must outlive the window, which still writes to it while being
    // destroyed.
    QStringList* m_log;
};

// Delivers what is pending, then the deferred deletions: processEvents() alone may leave objects
// given to deleteLater() alive, and a test would still find a closed window.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(WindowTest, ModelessWindowRunsItsEventsInOrderAndMayRefuseToClose)
{
    QStringList log;
    ScriptedMessageBoxes boxes;
    // The QPointer turns null when the window is deleted, which is how the end of the test sees
    // that closing destroyed it.
    QPointer<EventLogWindow> window = new EventLogWindow(&log);
    window->m_askOnClose = true;
    ASSERT_EQ(WindowLoader::loadModeless(window), window.data());
    settle();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.first(), QStringLiteral("created"));
    EXPECT_EQ(log.count(QStringLiteral("activated")), 1);

    window->resize(300, 120);
    EXPECT_EQ(log.last(), QStringLiteral("size"));

    // The first answer refuses: mayClose() returns false, so the window stays visible and no
    // "destroyed" entry follows.
    boxes.answer(MessageBoxService::No);
    window->close();
    settle();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(log.last(), QStringLiteral("mayClose"));

    // Activating the window again must not repeat the first activation, so the count stays at 1.
    window->activateWindow();
    settle();
    EXPECT_EQ(log.count(QStringLiteral("activated")), 1);

    boxes.answer(MessageBoxService::Yes);
    window->close();
    settle();
    EXPECT_FALSE(window);
    // The last two entries show that the window asked before it was destroyed. Each of the two
    // close attempts showed the question once.
    EXPECT_EQ(log.mid(log.size() - 2), (QStringList{QStringLiteral("mayClose"), QStringLiteral("destroyed")}));
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("是否退出？"), QStringLiteral("是否退出？")}));
}

TEST(WindowTest, ModelessLoadByClassBringsTheOpenWindowToFront)
{
    QStringList log;
    int made = 0;
    // Counts how often a window is really built. The second load finds the first window open, so
    // the factory runs once and made stays 1.
    auto make = [&] {
        ++made;
        return new EventLogWindow(&log);
    };
    Window* first = WindowLoader::loadModeless(QStringLiteral("EventLogWindow"), make);
    Window* second = WindowLoader::loadModeless(QStringLiteral("EventLogWindow"), make);
    EXPECT_EQ(first, second);
    EXPECT_EQ(made, 1);
    first->close();
    settle();
    EXPECT_EQ(WindowLoader::findOpen(QStringLiteral("EventLogWindow")), nullptr);
}

TEST(WindowTest, ModalLoadIsDrivenByItsScriptWithoutBlocking)
{
    QStringList log;
    ScriptedWindows windows;
    // The script runs while loadModal() has the window open. It types 42 and clicks the button,
    // whose handler sets the result and closes, so loadModal() returns 42.
    windows.onModal(QStringLiteral("EventLogWindow"), [](Window& w) {
        auto& window = static_cast<EventLogWindow&>(w);
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.isCreated());
        QTest::keyClicks(window.m_edit, QStringLiteral("42"));
        QTest::mouseClick(window.m_ok, Qt::LeftButton);
    });
    EXPECT_EQ(WindowLoader::loadModal(new EventLogWindow(&log)), 42);
    EXPECT_TRUE(log.contains(QStringLiteral("activated")));
    EXPECT_EQ(log.last(), QStringLiteral("destroyed"));

    // Without a script the window closes as if the user had closed it,
    // even when it would ask first.
    log.clear();
    auto* unscripted = new EventLogWindow(&log);
    unscripted->m_askOnClose = true;
    EXPECT_EQ(WindowLoader::loadModal(unscripted), 0);
    // The closing question is skipped, so no scripted answer is needed, and the result stays 0.
    EXPECT_FALSE(log.contains(QStringLiteral("mayClose")));
    EXPECT_EQ(log.last(), QStringLiteral("destroyed"));
    // Loads are recorded with or without a script.
    EXPECT_EQ(windows.modalLoads(), (QStringList{QStringLiteral("EventLogWindow"), QStringLiteral("EventLogWindow")}));
    settle();
}

TEST(WindowTest, InputBoxesAndFileDialogsTakeScriptedAnswersInOrder)
{
    ScriptedInputBoxes inputs;
    ScriptedFileDialogs files;
    // The spaces are deliberate: askInteger() must still read this answer as 7.
    inputs.answer(QStringLiteral(" 7 "));
    inputs.cancel();
    inputs.answer(QStringLiteral("办公用品"));
    files.answer(QStringLiteral("/tmp/a.jpg"));

    EXPECT_EQ(InputBox::askInteger(QStringLiteral("请输入数量"), QStringLiteral("提示"), 1), 7);
    EXPECT_FALSE(InputBox::ask(QStringLiteral("请输入新分类名称"), QStringLiteral("添加分类")).has_value());
    EXPECT_EQ(InputBox::ask(QStringLiteral("请输入新分类名称")).value_or(QString()), QStringLiteral("办公用品"));
    EXPECT_FALSE(InputBox::ask(QStringLiteral("再问")).has_value());  // queue empty: cancelled
    // The fourth request found no answer left but is recorded like the others.
    ASSERT_EQ(inputs.asked().size(), 4u);
    EXPECT_EQ(inputs.asked()[0].initial, QStringLiteral("1"));
    EXPECT_TRUE(inputs.asked()[0].integer);
    EXPECT_EQ(inputs.asked()[1].title, QStringLiteral("添加分类"));

    EXPECT_EQ(FileDialog::openFile(QStringLiteral("选择图片"), QStringLiteral("图片 (*.jpg)")), QStringLiteral("/tmp/a.jpg"));
    // The one file answer is used up, so this dialog counts as cancelled and gives an empty path.
    EXPECT_EQ(FileDialog::chooseFolder(QStringLiteral("备份目录")), QString());
    ASSERT_EQ(files.asked().size(), 2u);
    EXPECT_EQ(files.asked()[1].kind, FileDialog::Kind::Folder);
}

// The real box stops at the length asked for, whatever is typed into it.
TEST(WindowTest, AnInputBoxTakesNoMoreThanItsLength)
{
    // Tells a box that was really typed into from one the timer never found.
    bool typed = false;
    QTimer::singleShot(0, [&typed] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        auto* box = dialog ? dialog->findChild<QLineEdit*>() : nullptr;
        if (!box)
            return;
        // Typing replaces the selected old name. Otherwise its two characters would take up part
        // of the 200, and the result would not be 200 equal ones.
        box->selectAll();
        for (int i = 0; i < 201; ++i)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QStringLiteral("名"), Qt::NoModifier);
        typed = true;
        dialog->accept();
    });
    const std::optional<QString> name = InputBox::ask(QStringLiteral("请输入新分类名称"), {}, QStringLiteral("旧名"), 200);
    ASSERT_TRUE(typed);
    EXPECT_EQ(name.value_or(QString()), QString(200, u'名'));

    ScriptedInputBoxes inputs;
    // Scripted answers obey the length as well: with a limit of 100 the 201 characters are cut to
    // 100, and without one all 201 come back.
    inputs.answer(QString(201, u'名'));
    inputs.answer(QString(201, u'名'));
    EXPECT_EQ(InputBox::ask(QStringLiteral("请输入新分类名称"), {}, {}, 100).value_or(QString()).size(), 100);
    EXPECT_EQ(InputBox::ask(QStringLiteral("请输入新分类名称")).value_or(QString()).size(), 201);
}

TEST(WindowTest, ManualTimersTickOnlyWhenFired)
{
    ManualTimers timers;
    QObject owner;
    int once = 0;
    WindowTimer::singleShot(1000, &owner, [&once] { ++once; });
    WindowTimer periodic(&owner);
    QSignalSpy ticks(&periodic, &WindowTimer::timeout);
    periodic.start(50);

    // Longer than two periods of 50 ms, so a timer running on real time would have ticked by now.
    QTest::qWait(120);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(ticks.count(), 0);

    // fireAll() returns how many timers it fired: first the one-shot and the periodic one, then
    // the periodic one alone, which has ticked twice by then.
    EXPECT_EQ(timers.fireAll(), 2);
    EXPECT_EQ(timers.fireAll(), 1);  // the one-shot timer is gone
    EXPECT_EQ(once, 1);
    EXPECT_EQ(ticks.count(), 2);
    periodic.stop();
    EXPECT_EQ(timers.fireAll(), 0);
}

#include "WindowTest.moc"
