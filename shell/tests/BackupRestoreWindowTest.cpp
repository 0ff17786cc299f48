/*
 * Drives the restore window through its own buttons against a real test database, with message
 * boxes and modal windows scripted. SetUp prepares the users, rights and backup folder; each test
 * then adds records and passes its user actions to openWindow, which runs them while the window is
 * open. Checks on the database follow once the window has returned.
 */
#include "shell/BackupRestoreWindow.h"

#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "platform/db/Recordset.h"
#include "platform/testing/ScriptedMessageBoxes.h"
#include "platform/testing/ScriptedWindows.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/WindowLoader.h"
#include "shell/ProgramStart.h"
#include "core/ConnectionSettingsFile.h"
#include "shell/DatabaseBackup.h"
#include "core/Globals.h"
#include "core/SettingsFile.h"
#include "core/WindowRegistry.h"
#include "shell/tests/WidgetTexts.h"
#include "testsupport/ProgramTest.h"

namespace {

// The form in which a backup made today is recorded, so tests can find its row.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

// An administrator, a backup folder in config.dat and the backup windows
// registered.
class BackupRestoreWindowTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Rights are codes joined by $: 50 allows backing up and 51 restoring.
        ASSERT_TRUE(gConnection.execute(QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 权限, 允许登录) VALUES ('100001', '管理员', '50$51', 1)")));
        ASSERT_TRUE(gConnection.execute(QStringLiteral("INSERT INTO 员工信息 (编号, 名称) VALUES ('200001', '李四')")));
        gCurrentUser.用户 = {QStringLiteral("100001"), QStringLiteral("管理员")};
        ASSERT_TRUE(WriteConfigValue(ConfigFilePath(), QStringLiteral("Config"), QStringLiteral("Bakpath"),
                                     backups.path()));
        RegisterBackupWindows();
    }
    QString employeeName(const QString& code)
    {
        Recordset rs(&gConnection);
        if (!rs.open(QStringLiteral("SELECT 名称 FROM 员工信息 WHERE 编号 = ?"), {code}) || rs.eof())
            return QStringLiteral("<none>");
        return rs.text(0);
    }
    void addRecords(const QStringList& days)
    {
        // These rows get neither a backup file nor a digest; they serve as list entries only.
        for (const QString& day : days)
            ASSERT_TRUE(gConnection.execute(QStringLiteral("INSERT INTO 备份信息 (备份记录) VALUES (?)"), {day}));
    }
    // Opens the window the way "数据恢复" does, with the user's actions scripted.
    void openWindow(const std::function<void(BackupRestoreWindow&)>& user)
    {
        ScriptedWindows windows;
        // The activation event is sent before the user's actions, which expect the list to be
        // filled already.
        windows.onModal(QStringLiteral("BackupRestoreWindow"), [&user](Window& w) {
            auto& window = static_cast<BackupRestoreWindow&>(w);
            QEvent activate(QEvent::WindowActivate);
            QCoreApplication::sendEvent(&window, &activate);
            user(window);
        });
        ASSERT_TRUE(OpenWindow(QStringLiteral("BackupRestoreWindow")));
        // Exactly one modal load also shows that the window opened no further one.
        EXPECT_EQ(windows.modalLoads(), QStringList{QStringLiteral("BackupRestoreWindow")});
    }

    QTemporaryDir backups;
};

TEST_P(BackupRestoreWindowTest, RestoresTheChosenBackupAfterClosingTheOtherWindows)
{
    {
        // The inner scope ends this script before the next one starts, so the backup's messages do
        // not mix with those of the restore.
        ScriptedMessageBoxes boxes;
        OpenWindow(QStringLiteral("BackupCommand"));
        ASSERT_EQ(boxes.texts().last(), QStringLiteral("备份成功"));
    }
    // Added after today's backup, so they are listed above it: the order is latest record first,
    // not latest date.
    addRecords({QStringLiteral("20240101"), QStringLiteral("20240102")});
    // Changed after the backup was made; only a real restore can bring 李四 back.
    ASSERT_TRUE(gConnection.execute(QStringLiteral("UPDATE 员工信息 SET 名称 = '王五' WHERE 编号 = '200001'")));
    // Held by a QPointer because closing may delete the window; the check below accepts either a
    // null pointer or a window still closing.
    QPointer<Window> other = WindowLoader::loadModeless(new Window);
    ASSERT_TRUE(other);

    ScriptedMessageBoxes boxes;
    openWindow([&](BackupRestoreWindow& w) {
        EXPECT_EQ(ColumnTexts(w.超级列表框1, 0), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        ASSERT_EQ(ColumnTexts(w.超级列表框1, 1), (QStringList{QStringLiteral("20240102"), QStringLiteral("20240101"), today()}));
        // Row 2 is today's record, the only one of the three with a file behind it.
        w.超级列表框1->setCurrentItem(w.超级列表框1->topLevelItem(2));
        w.Button_增加->click();
        EXPECT_TRUE(w.isClosing()) << boxes.texts().join(u'|').toStdString();
    });
    EXPECT_TRUE(!other || other->isClosing()) << "the other window was closed first";
    ASSERT_TRUE(gConnection.isOpen());
    EXPECT_EQ(employeeName(QStringLiteral("200001")), QStringLiteral("李四"));
}

// Both clicks must end in the same request to choose a record, with the window still open, the
// connection untouched and no successful restore logged.
TEST_P(BackupRestoreWindowTest, RestoreWithoutASelectedRecordLeavesTheConnectionAlone)
{
    addRecords({QStringLiteral("20240101"), QStringLiteral("20240102")});
    ScriptedMessageBoxes boxes;
    openWindow([&](BackupRestoreWindow& w) {
        QTreeWidget& list = *w.超级列表框1;
        // Nothing current; then a row that is only the keyboard's current
        // one, which nobody selected.
        list.setCurrentItem(nullptr);
        w.Button_增加->click();
        list.setCurrentItem(list.topLevelItem(1), 0, QItemSelectionModel::NoUpdate);
        ASSERT_EQ(list.currentItem(), list.topLevelItem(1));
        ASSERT_TRUE(list.selectedItems().isEmpty());
        w.Button_增加->click();
        EXPECT_FALSE(w.isClosing());
    });
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("请选择需要还原的记录项"), QStringLiteral("请选择需要还原的记录项")}));
    EXPECT_TRUE(gConnection.isOpen());
    EXPECT_EQ(QueryColumn(gConnection, QStringLiteral("SELECT COUNT(*) FROM 系统日志 WHERE 操作事件 = '还原数据库：成功'")),
              QStringList{QStringLiteral("0")});
}

TEST_P(BackupRestoreWindowTest, DeletesTheTickedRecordsOnly)
{
    addRecords({QStringLiteral("20240101"), QStringLiteral("20240102"), QStringLiteral("20240103"),
                QStringLiteral("20240104"), QStringLiteral("20240105")});
    ScriptedMessageBoxes boxes;
    openWindow([&](BackupRestoreWindow& w) {
        // Newest first, rows 0, 2 and 4 are 20240105, 20240103 and 20240101, so 20240104 and
        // 20240102 remain.
        for (const int row : {0, 2, 4})
            w.超级列表框1->topLevelItem(row)->setCheckState(0, Qt::Checked);
        w.Button_删除->click();
        // The remaining rows keep their old numbers 2 and 4; the list is not renumbered.
        EXPECT_EQ(ColumnTexts(w.超级列表框1, 0), (QStringList{QStringLiteral("2"), QStringLiteral("4")}));
        EXPECT_EQ(ColumnTexts(w.超级列表框1, 1), (QStringList{QStringLiteral("20240104"), QStringLiteral("20240102")}));
    });
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("确定要删除被勾选的记录吗？")});
    // Read back from the table, to show that the records are gone there and not just from the
    // list.
    QStringList records;
    ASSERT_TRUE(ReadBackupRecords(gConnection, &records));
    EXPECT_EQ(records, (QStringList{QStringLiteral("20240104"), QStringLiteral("20240102")}));
}

TEST_P(BackupRestoreWindowTest, AListThatCannotBeReadShowsTheError)
{
    // Dropped before the window opens, so its first reading of the list fails; the window still
    // opens, empty, with a single message.
    ASSERT_TRUE(gConnection.execute(QStringLiteral("DROP TABLE 备份信息")));
    ScriptedMessageBoxes boxes;
    openWindow([](BackupRestoreWindow& w) { EXPECT_EQ(w.超级列表框1->topLevelItemCount(), 0); });
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("程序出错了，出错信息：\r\n")));
}

// Parameterized tests run only for the values instantiated here.
SK_INSTANTIATE_BACKENDS(BackupRestoreWindowTest);
