/*
 * Checks the fixture's own promises on each backend: a complete and private database, logins with
 * the stored rights, scripted message boxes, writes that fail on demand, and a clean state
 * afterwards. Most tests act through the fixture's helpers and then look at the result through
 * gConnection or the globals. The last one calls the two clean-up functions itself, because their
 * effect could not be checked once the test body has ended.
 */
#include "testsupport/ProgramTest.h"

#include <QPointer>

#include <gtest/gtest-spi.h>

#include "core/RightCheck.h"
#include "core/SerialNumbers.h"
#include "core/WindowRegistry.h"
#include "masterdata/MasterDataGlobals.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowLoader.h"
#include "schema/Schema.h"

namespace {

class Fixture : public ProgramTest {};

// A window that refuses to close when asked, as an editor with unsaved
// changes does.
class StubbornWindow : public Window {
protected:
    bool mayClose() override { return false; }
};

} // namespace

TEST_P(Fixture, DatabaseHasTheWholeSchemaAndTheProcedures)
{
    for (const SchemaPart& part : SchemaParts())
        EXPECT_EQ(SchemaVersion(conn, part.owner), part.steps.back().version) << part.owner.toStdString();
    // 生成尾号 runs: the procedures are registered.
    EXPECT_EQ(MakeSerialNumber(QStringLiteral("测试"), QStringLiteral("T")), QStringLiteral("T0001"));
}

TEST_P(Fixture, EachTestGetsADatabaseOfItsOwn)
{
    exec("INSERT INTO 仓库信息 (编号, 名称) VALUES ('01', '总仓')");
    // Another test's database, made the same way, has the schema but not the row.
    std::unique_ptr<TestDatabase> other;
    // The PostgreSQL copy brings its schema along from the template; the SQLite database starts
    // without one and gets it from EnsureSchema below.
    if (onPostgres()) {
        QString error;
        other = std::make_unique<TestDatabase>(backend(), SchemaTemplateDatabase(&error));
    } else {
        other = std::make_unique<TestDatabase>(backend());
    }
    ASSERT_TRUE(other->ok()) << other->error().toStdString();
    // Declared after `other`, so it is destroyed first and the connection is gone before its
    // database is.
    Connection second;
    ASSERT_TRUE(second.open(other->target()));
    if (onSqlite()) {
        ASSERT_TRUE(EnsureSchema(second));
    }
    EXPECT_EQ(QueryColumn(second, QStringLiteral("SELECT COUNT(*) FROM 仓库信息")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(column("SELECT 名称 FROM 仓库信息"), Texts({"总仓"}));
}

TEST_P(Fixture, LogInTakesTheStoredRights)
{
    // Both rows are in place before the login, which keeps the employee row and replaces only its
    // rights; that is why 库管 and 总公司 can be expected below.
    exec("INSERT INTO 公司信息 (编号, 名称) VALUES ('20001', '总公司')");
    exec("INSERT INTO 员工信息 (编号, 名称, 店面编号, 上级, 职位) VALUES ('1000002', '张三', '20001', '20001', '库管')");
    logIn("1000002", "张三", "52$53");
    EXPECT_EQ(gCurrentUser.用户.名称, QStringLiteral("张三"));
    EXPECT_EQ(gCurrentUser.公司.名称, QStringLiteral("总公司"));
    EXPECT_EQ(gCurrentUser.职位, QStringLiteral("库管"));
    EXPECT_TRUE(RequireRight(QStringLiteral("53")));
    // A second login as the same user replaces the rights.
    logIn("1000002", "张三", "54");
    EXPECT_FALSE(RequireRight(QStringLiteral("53")));
    EXPECT_TRUE(RequireRight(QStringLiteral("54")));
    // Of the three checks only the second, for 53 after the rights became 54, is refused, so
    // exactly one message is expected.
    EXPECT_EQ(boxes.texts(), QStringList{kRightRefusedText});
}

TEST_P(Fixture, UnscriptedQuestionFailsTheTest)
{
    // EXPECT_NONFATAL_FAILURE runs its statement inside a static function of a local class, which
    // cannot use ordinary locals; the static pointer carries `local` in.
    static ScriptedMessageBoxes* own = nullptr;
    ScriptedMessageBoxes local;
    own = &local;
    // One answer for two questions: the first takes No, the second finds the queue empty, gets
    // true and is recorded as unscripted.
    local.answer(MessageBoxService::No);
    EXPECT_FALSE(MessageBoxService::ask(QStringLiteral("删除吗？")));
    EXPECT_TRUE(MessageBoxService::ask(QStringLiteral("全部删除吗？")));
    EXPECT_EQ(local.unscripted(), QStringList{QStringLiteral("全部删除吗？")});
    EXPECT_NONFATAL_FAILURE(ExpectEveryQuestionScripted(*own), "全部删除吗？");
}

TEST_P(Fixture, FailOnBreaksWritesUntilAllowedAgain)
{
    failOn("仓库信息", "INSERT", "磁盘已满");
    // Calls conn.execute directly, since the fixture's exec would fail the test on the very error
    // wanted here.
    EXPECT_FALSE(conn.execute(QStringLiteral("INSERT INTO 仓库信息 (编号, 名称) VALUES ('01', '总仓')")));
    EXPECT_NE(conn.errorText().indexOf(QStringLiteral("磁盘已满")), -1) << conn.errorText().toStdString();
    allowAgain("仓库信息");
    // Fails the test if the insert is still blocked, and leaves a row for the DELETE below to act
    // on.
    exec("INSERT INTO 仓库信息 (编号, 名称) VALUES ('01', '总仓')");
    // The same table can be broken a second time.
    failOn("仓库信息", "DELETE", "只读");
    EXPECT_FALSE(conn.execute(QStringLiteral("DELETE FROM 仓库信息")));
}

TEST_P(Fixture, TearDownLeavesNothingForTheNextTest)
{
    // QPointer turns null when the window is destroyed, which shows that even a window refusing to
    // close is deleted.
    QPointer<Window> window = WindowLoader::loadModeless(new StubbornWindow);
    ASSERT_TRUE(window);
    int opened = 0;
    RegisterWindow(QStringLiteral("GoodsManagerWindow"), [&opened] { ++opened; });
    logIn("1000002", "张三", "52");
    // Values unlike the starting ones, such as 3 against 0, so that the reset has something to
    // undo.
    gBasicDataKind = 3;
    gEditedPartnerCode = QStringLiteral("P01");
    gCategoryPickCallback = [](const QString&, const QString&) {};

    // Windows go first, while the globals and the open gConnection they may use still stand;
    // ResetProgramGlobals then closes the connection.
    CloseProgramWindows();
    ResetProgramGlobals();

    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(IsWindowRegistered(QStringLiteral("GoodsManagerWindow")));
    EXPECT_FALSE(gConnection.isOpen());
    EXPECT_TRUE(gCurrentUser.用户.编号.isEmpty());
    EXPECT_EQ(gBasicDataKind, 0);
    EXPECT_TRUE(gEditedPartnerCode.isEmpty());
    EXPECT_FALSE(gCategoryPickCallback);
}

SK_INSTANTIATE_BACKENDS(Fixture);
