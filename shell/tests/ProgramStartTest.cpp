#include "shell/ProgramStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include <unistd.h>

#include "core/ConnectionSettingsFile.h"
#include "core/Globals.h"
#include "core/InstallationSettings.h"
#include "platform/testing/ScriptedMessageBoxes.h"
#include "platform/testing/TempProgramFolder.h"
#include "platform/testing/TestDatabase.h"
#include "platform/ui/MessageBoxService.h"

namespace {

const QString kConnectionFailed = QStringLiteral("连接服务器失败!重检查服务是否启动!");

struct StepLog {
    int logins = 0;
    int scripts = 0;
    int mainWindows = 0;
};

void installSteps(StepLog& log, bool loginSucceeds)
{
    Startup().login = [&log, loginSucceeds] {
        ++log.logins;
        gLoginOk = loginSucceeds ? 1 : 0;
        return loginSucceeds;
    };
    Startup().runStartupScript = [&log] { ++log.scripts; };
    Startup().openMainWindow = [&log] {
        ++log.mainWindows;
        return true;
    };
}

class ProgramStartTest : public ::testing::Test {
protected:
    void SetUp() override { InitGlobals(); }
    // A database as the attacher leaves it before the schema: a file of the
    // embedded database's own, without tables.
    void makeDatabase()
    {
        DatabaseTarget t;
        t.sqliteFile = folder.file(QStringLiteral("DataBase/Quorvale.db"));
        t.createIfMissing = true;
        Connection made;
        ASSERT_TRUE(made.open(t)) << made.errorText().toStdString();
        ASSERT_GT(QFileInfo(t.sqliteFile).size(), 0);
    }
    void TearDown() override
    {
        Startup() = {};
        ReleaseGlobals();
    }
    TempProgramFolder folder;
    ScriptedMessageBoxes boxes;
    StepLog log;
};

} // namespace

// The start-up message, then on its own line why the database was not
// reached: the user is to know what to mend.
TEST_F(ProgramStartTest, ConnectionFailureShowsTheMessageAndItsReason)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* reason;  // part of the second line
    };
    const Case cases[] = {
        {"server that does not answer",
         [this] {
             ASSERT_TRUE(WriteConnectionSettingsFile(folder.file(QStringLiteral("Client.dat")),
                                                     {QStringLiteral("127.0.0.1:1"), QStringLiteral("sa"),
                                                      QStringLiteral("pw"), QStringLiteral("Quorvale")},
                                                     ClientFilePassPhrase()));
         },
         "127.0.0.1"},
        {"embedded database missing", [this] { ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("Client.dat")))); },
         "数据库文件不存在"},
        {"embedded database that cannot be opened",
         [this] { ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("DataBase/Quorvale.db")))); },
         "unable to open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseGlobals();
        InitGlobals();
        c.arrange();
        const size_t before = boxes.shown().size();
        installSteps(log, true);
        EXPECT_EQ(ProgramStart(), 0);
        ASSERT_EQ(boxes.shown().size(), before + 1);
        const QStringList lines = boxes.shown().back().text.split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 2) << boxes.shown().back().text.toStdString();
        EXPECT_EQ(lines[0], kConnectionFailed);
        EXPECT_TRUE(lines[1].contains(QString::fromUtf8(c.reason))) << lines[1].toStdString();
        EXPECT_EQ(boxes.shown().back().flags, 64);
        EXPECT_EQ(log.logins, 0);
        EXPECT_EQ(gMainMode, 1);
    }
}

TEST_F(ProgramStartTest, CancelledLoginEndsSilentlyBeforeTheQueue)
{
    // A database without tables: the schema is created on connect.
    makeDatabase();
    installSteps(log, false);
    EXPECT_EQ(ProgramStart(), 0);
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(log.logins, 1);
    EXPECT_EQ(log.scripts, 0);
    EXPECT_EQ(log.mainWindows, 0);
}

TEST_F(ProgramStartTest, SuccessfulLoginRunsQueueThenMainWindow)
{
    makeDatabase();
    installSteps(log, true);
    EXPECT_EQ(ProgramStart(), -1);
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(log.scripts, 1);
    EXPECT_EQ(log.mainWindows, 1);
    EXPECT_TRUE(gConnection.isOpen());
}

// A settings file that exists but cannot be read must not send a site's
// documents into a local file: the program says so and stops. Only a missing
// file means the embedded database.
TEST_F(ProgramStartTest, UnreadableSettingsFileStopsTheProgram)
{
    makeDatabase();
    const QByteArray contents[] = {QByteArray("\x13\x88\xfe\x01random bytes\x7f", 17), QByteArray()};
    for (const QByteArray& content : contents) {
        SCOPED_TRACE(content.size());
        QFile file(folder.file(QStringLiteral("Client.dat")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        const size_t before = boxes.shown().size();
        installSteps(log, true);
        EXPECT_EQ(ProgramStart(), 0);
        ASSERT_EQ(boxes.shown().size(), before + 1);
        EXPECT_EQ(boxes.shown().back().text, QString::fromUtf8(kSettingsFileUnreadable));
        EXPECT_EQ(boxes.shown().back().flags, MessageBoxService::Warning);
        EXPECT_EQ(log.logins, 0);
        EXPECT_FALSE(gConnection.isOpen());
    }
}

// A spoilt storekeeper.ini is named itself: Client.dat, enciphered under the
// pass phrase kept there, is not to blame.
TEST_F(ProgramStartTest, SpoiltInstallationSettingsAreNamedNotTheClientFile)
{
    {
        QSettings ini(folder.file(QStringLiteral("storekeeper.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Security/ClientKey"), QStringLiteral("abcd1234"));
    }
    ASSERT_TRUE(WriteConnectionSettingsFile(folder.file(QStringLiteral("Client.dat")),
                                            {QStringLiteral("."), {}, {}, QStringLiteral("Quorvale")},
                                            ClientFilePassPhrase()));
    makeDatabase();
    QFile ini(folder.file(QStringLiteral("storekeeper.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(QByteArray("\x13\x88\xfe\x01random bytes\x7f", 17));
    ini.close();
    installSteps(log, true);
    EXPECT_EQ(ProgramStart(), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QString::fromUtf8(kInstallationSettingsUnreadable));
    EXPECT_EQ(boxes.shown()[0].flags, MessageBoxService::Warning);
    EXPECT_EQ(log.logins, 0);
    EXPECT_FALSE(gConnection.isOpen());
}

// A settings file with a line its reader skips (a comment saved in the
// local code page, a stray word) still gives its keys: the program starts.
TEST_F(ProgramStartTest, InstallationSettingsWithAStrayLineStillStart)
{
    QFile ini(folder.file(QStringLiteral("storekeeper.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(QByteArray("; \xd7\xa2\xca\xcd\r\n[Security]\r\nClientKey=abcd1234\r\nstray\r\n"));
    ini.close();
    ASSERT_EQ(ClientFilePassPhrase(), QStringLiteral("abcd1234"));
    ASSERT_TRUE(WriteConnectionSettingsFile(folder.file(QStringLiteral("Client.dat")),
                                            {QStringLiteral("."), {}, {}, QStringLiteral("Quorvale")},
                                            ClientFilePassPhrase()));
    makeDatabase();
    installSteps(log, true);
    EXPECT_EQ(ProgramStart(), -1);
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(log.logins, 1);
}

// A damaged embedded database is named as damaged, not as a server that
// cannot be reached, whether its header or a page met first is spoilt.
// A program folder the embedded database cannot be opened in is named for
// what is wrong with it, not as a server that did not start; a folder whose
// name is no valid UTF-8 stops the program before anything is read, rather
// than the current folder being taken for it.
TEST_F(ProgramStartTest, AProgramFolderThatCannotServeSaysWhy)
{
    makeDatabase();
    const QString made = folder.file(QStringLiteral("DataBase/Quorvale.db"));
    QTemporaryDir elsewhere;
    // Longer than the engine takes for a file's full name.
    QString deep = elsewhere.path();
    while (QFile::encodeName(deep).size() < 600)
        deep += QStringLiteral("/长长的文件夹名称长长的文件夹名称");
    ASSERT_TRUE(QDir().mkpath(deep + QStringLiteral("/DataBase")));
    ASSERT_TRUE(QFile::copy(made, deep + QStringLiteral("/DataBase/Quorvale.db")));
    // A folder the program may not write in (root may write anywhere).
    const QString shut = elsewhere.filePath(QStringLiteral("只读"));
    ASSERT_TRUE(QDir().mkpath(shut + QStringLiteral("/DataBase")));
    ASSERT_TRUE(QFile::copy(made, shut + QStringLiteral("/DataBase/Quorvale.db")));
    ASSERT_TRUE(QFile::setPermissions(shut + QStringLiteral("/DataBase"),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const bool mayWriteAnywhere = ::geteuid() == 0;
    struct Case {
        const char* name;
        QByteArray home;  // the program folder's name as the system gives it
        const char* text;
    };
    const Case cases[] = {
        {"a path longer than the engine takes", QFile::encodeName(deep), "数据库文件的路径太长"},
        {"a folder name that is no UTF-8", QFile::encodeName(elsewhere.path()) + "/\xff\xfe", "不是有效的 UTF-8 编码"},
        {"a database folder that may not be written", QFile::encodeName(shut), "数据库文件夹不允许写入"},
    };
    const QByteArray previous = qgetenv("STOREKEEPER_HOME");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (mayWriteAnywhere && c.home == QFile::encodeName(shut)) {
            std::cout << "[  NOTE    ] a read-only folder is writable for root: case skipped\n";
            continue;
        }
        ReleaseGlobals();
        InitGlobals();
        qputenv("STOREKEEPER_HOME", c.home);
        const size_t before = boxes.shown().size();
        installSteps(log, true);
        const int exitCode = ProgramStart();
        qputenv("STOREKEEPER_HOME", previous);
        EXPECT_EQ(exitCode, 0);
        ASSERT_EQ(boxes.shown().size(), before + 1) << boxes.texts().join(u'|').toStdString();
        const QString text = boxes.shown().back().text;
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.text))) << text.toStdString();
        EXPECT_FALSE(text.contains(kConnectionFailed)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("unable to open"))) << text.toStdString();
        EXPECT_EQ(boxes.shown().back().flags, MessageBoxService::Warning);
        EXPECT_EQ(log.logins, 0);
    }
    QFile::setPermissions(shut + QStringLiteral("/DataBase"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                  | QFileDevice::ExeOwner);
}

TEST_F(ProgramStartTest, DamagedDatabaseFileIsNamedAsDamaged)
{
    const QString path = folder.file(QStringLiteral("DataBase/Quorvale.db"));
    struct Case {
        const char* name;
        qint64 at;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"not a database", 0, QByteArray(100, 'x')},
        {"malformed", 100, QByteArray(400, '\xff')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            DatabaseTarget t;
            t.sqliteFile = path;
            t.createIfMissing = true;
            Connection made;
            ASSERT_TRUE(made.open(t));
            ASSERT_TRUE(made.execute(QStringLiteral("PRAGMA journal_mode=DELETE")));
            ASSERT_TRUE(made.execute(QStringLiteral("CREATE TABLE 样本 (名称 VARCHAR(50))")));
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(c.at));
        file.write(c.bytes);
        file.close();
        const size_t before = boxes.shown().size();
        installSteps(log, true);
        EXPECT_EQ(ProgramStart(), 0);
        ASSERT_EQ(boxes.shown().size(), before + 1) << boxes.texts().join(u'|').toStdString();
        const QString text = boxes.shown().back().text;
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(kDatabaseFileUnusable) + QStringLiteral("数据库文件已损坏")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Quorvale.db"))) << text.toStdString();
        EXPECT_EQ(log.logins, 0);
        QFile::remove(path);
    }
}

// An empty file is what is left of a database, not a new one: the program
// says it is damaged and leaves it as it is, for repair; only the attacher
// makes a database.
TEST_F(ProgramStartTest, EmptyDatabaseFileIsDamagedAndLeftAsItIs)
{
    const QString path = folder.file(QStringLiteral("DataBase/Quorvale.db"));
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    installSteps(log, true);
    EXPECT_EQ(ProgramStart(), 0);
    ASSERT_EQ(boxes.shown().size(), 1u) << boxes.texts().join(u'|').toStdString();
    const QString text = boxes.shown()[0].text;
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(kDatabaseFileUnusable) + QStringLiteral("数据库文件已损坏")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Quorvale.db"))) << text.toStdString();
    EXPECT_EQ(boxes.shown()[0].flags, MessageBoxService::Warning);
    EXPECT_EQ(log.logins, 0);
    EXPECT_FALSE(gConnection.isOpen());
    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_EQ(QDir(folder.file(QStringLiteral("DataBase"))).entryList(QDir::Files), QStringList{QStringLiteral("Quorvale.db")});
}

namespace {

// A database the program reaches but cannot bring up to date: a table of
// the first shell step is already there, in a shape of its own.
class ProgramStartUpgradeTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InitGlobals();
        const DatabaseTarget& t = db->target();
        const ConnectionSettings settings = t.isEmbedded()
            ? ConnectionSettings{QStringLiteral("."), QString(), QString(), kDefaultDatabaseName}
            : ConnectionSettings{t.host + u':' + QString::number(t.port), t.user, t.password, t.database};
        ASSERT_TRUE(WriteConnectionSettingsFile(folder.file(QStringLiteral("Client.dat")), settings,
                                                ClientFilePassPhrase()));
        DatabaseTarget target = ConnectionTargetFor(settings);
        target.createIfMissing = true;
        Connection old;
        ASSERT_TRUE(old.open(target)) << old.errorText().toStdString();
        ASSERT_TRUE(old.execute(QStringLiteral("CREATE TABLE 备份信息 (旧列 INTEGER)")));
    }
    void TearDown() override
    {
        Startup() = {};
        gConnection.close();
        ReleaseGlobals();
        BackendTest::TearDown();
    }
    TempProgramFolder folder;
    ScriptedMessageBoxes boxes;
    StepLog log;
};

} // namespace

TEST_P(ProgramStartUpgradeTest, FailedUpgradeShowsTheStepAndTheDatabaseMessageAndEnds)
{
    installSteps(log, true);
    EXPECT_EQ(ProgramStart(), 0);
    ASSERT_EQ(boxes.shown().size(), 1u) << boxes.texts().join(u'|').toStdString();
    const auto& box = boxes.shown()[0];
    EXPECT_EQ(box.title, QStringLiteral("出错提示"));
    EXPECT_EQ(box.flags, MessageBoxService::Warning);
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("数据库结构升级失败"))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("shell 1"))) << "the step: " << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("exists"))) << "the database's message: " << box.text.toStdString();
    EXPECT_FALSE(box.text.contains(kConnectionFailed));
    EXPECT_EQ(log.logins, 0);
    EXPECT_FALSE(gConnection.isOpen());
}

SK_INSTANTIATE_BACKENDS(ProgramStartUpgradeTest);
