#include "shell/ProgramStart.h"

#include <gtest/gtest.h>

#include "platform/testing/ScriptedMessageBoxes.h"
#include "platform/testing/TempProgramFolder.h"
#include "shell/core/ConnectionSettingsFile.h"
#include "shell/core/Globals.h"
#include "shell/core/InstallationSettings.h"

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

TEST_F(ProgramStartTest, UnreachableServerShowsOnlyTheConnectionMessage)
{
    ASSERT_TRUE(WriteConnectionSettingsFile(folder.file(QStringLiteral("Client.dat")),
                                            {QStringLiteral("127.0.0.1:1"), QStringLiteral("sa"),
                                             QStringLiteral("pw"), QStringLiteral("Quorvale")},
                                            ClientFilePassPhrase()));
    installSteps(log, true);
    EXPECT_EQ(ProgramStart(), 0);
    ASSERT_EQ(boxes.texts(), QStringList{kConnectionFailed});
    EXPECT_EQ(boxes.shown()[0].flags, 64);
    EXPECT_EQ(log.logins, 0);
    EXPECT_EQ(gMainMode, 1);
}

TEST_F(ProgramStartTest, MissingEmbeddedDatabaseIsAConnectionFailure)
{
    installSteps(log, true);
    EXPECT_EQ(ProgramStart(), 0);
    EXPECT_EQ(boxes.texts(), QStringList{kConnectionFailed});
    EXPECT_EQ(log.logins, 0);
}

TEST_F(ProgramStartTest, CancelledLoginEndsSilentlyBeforeTheQueue)
{
    // An empty embedded database file: the schema is created on connect.
    QFile(folder.file(QStringLiteral("DataBase/Quorvale.db"))).open(QIODevice::WriteOnly);
    installSteps(log, false);
    EXPECT_EQ(ProgramStart(), 0);
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(log.logins, 1);
    EXPECT_EQ(log.scripts, 0);
    EXPECT_EQ(log.mainWindows, 0);
}

TEST_F(ProgramStartTest, SuccessfulLoginRunsQueueThenMainWindow)
{
    QFile(folder.file(QStringLiteral("DataBase/Quorvale.db"))).open(QIODevice::WriteOnly);
    installSteps(log, true);
    EXPECT_EQ(ProgramStart(), -1);
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(log.scripts, 1);
    EXPECT_EQ(log.mainWindows, 1);
    EXPECT_TRUE(gConnection.isOpen());
}
