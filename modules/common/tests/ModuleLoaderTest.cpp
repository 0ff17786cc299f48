/*
 * Loads shared libraries from the test's program folder through LoadModule and checks what each
 * load leaves behind: rows in a probe table, log rows and message boxes. SetUp creates the table,
 * sets the global user and company, and copies two libraries in under short names, which the tests
 * turn into paths with ModulePath. Failed loads are told apart by the text of the message box,
 * which also carries the path.
 */
#include "core/ModuleLoader.h"

#include <QFile>

#include <gtest/gtest.h>

#include "core/Globals.h"
#include "platform/db/Recordset.h"
#include "testsupport/ProgramTest.h"

namespace {

// A probe table the probe module writes into, and the two modules installed.
class ModuleLoaderTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A skip or fatal failure in the base SetUp ends just that function, so it is checked here
        // before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("CREATE TABLE 探针 (连接地址 VARCHAR(30), 用户 VARCHAR(50), 目标 VARCHAR(50))");
        // The expected log rows begin with company and user name, 总公司 then 管理员, so both globals
        // are set before a module is loaded.
        gCurrentUser.用户 = {QStringLiteral("1000001"), QStringLiteral("管理员")};
        gCurrentUser.公司 = {QStringLiteral("20001"), QStringLiteral("总公司")};
        install(QStringLiteral("sk_probe_module"), QStringLiteral("probe"));
        install(QStringLiteral("sk_no_entry_module"), QStringLiteral("broken"));
    }
    void install(const QString& built, const QString& as)
    {
        // QFile::copy does not overwrite, so the target name must be free; the damaged-module test
        // removes its file before it calls this.
        ASSERT_TRUE(QFile::copy(QStringLiteral(SK_TEST_MODULES "/") + built + QStringLiteral(".so"),
                                ModulePath(as)));
    }

};

int g_afterCloseCalls = 0;
void afterClose()
{
    ++g_afterCloseCalls;
}

} // namespace

TEST_P(ModuleLoaderTest, ModuleSeesTheLentConnectionUserAndTarget)
{
    CodeName warehouse{QStringLiteral("80001"), QStringLiteral("一号库")};
    // The counter outlives a test and this body runs again for another backend, so it starts from
    // zero here.
    g_afterCloseCalls = 0;
    LoadModule(ModulePath(QStringLiteral("probe")), &warehouse, afterClose);
    LoadModule(ModulePath(QStringLiteral("probe")));  // loaded again after the unload
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
    // The second load passes no callback, so two loads give one call.
    EXPECT_EQ(g_afterCloseCalls, 1);

    // The probe writes the address it sees as the same decimal text, so equality means it used
    // this very object and not a copy.
    const QString ours = QString::number(reinterpret_cast<quintptr>(&gConnection));
    EXPECT_EQ(column(QStringLiteral("SELECT 连接地址 FROM 探针")), (QStringList{ours, ours}));
    EXPECT_EQ(column(QStringLiteral("SELECT 用户 FROM 探针")), (QStringList{"管理员", "管理员"}));
    EXPECT_EQ(column(QStringLiteral("SELECT 目标 FROM 探针")), (QStringList{"一号库", ""}))
        << "without a target the module sees its own empty record";
    EXPECT_EQ(column(QStringLiteral("SELECT 公司 || 操作员 || 操作事件 FROM 系统日志")),
              (QStringList{"总公司管理员设置仓库权限：一号库", "总公司管理员设置仓库权限："}));
}

TEST_P(ModuleLoaderTest, MissingFileIsReportedAfterTheReportLogRow)
{
    OpenReportModule(QStringLiteral("salesdetail"), QStringLiteral("查看销售明细"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("加载程序模块失败：") + ModulePath(QStringLiteral("salesdetail"))});
    EXPECT_EQ(boxes.shown()[0].flags, 64);
    // The log row exists although the load failed, so logging does not depend on the module
    // opening.
    EXPECT_EQ(column(QStringLiteral("SELECT 操作事件 FROM 系统日志")), QStringList{QStringLiteral("查看销售明细")});
}

TEST_P(ModuleLoaderTest, LibraryWithoutTheEntryIsReported)
{
    LoadModule(ModulePath(QStringLiteral("broken")));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("文件可能被破坏：") + ModulePath(QStringLiteral("broken"))});
}

// A half-copied module (a real one, cut short) and one that calls what the
// program does not have each fail with the load message; the program goes
// on and loads a sound module afterwards.
TEST_P(ModuleLoaderTest, DamagedOrMismatchedModuleFailsWithTheLoadMessage)
{
    QFile real(QStringLiteral(SK_PROGRAM_BIN "/salesdetail.so"));
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    const QByteArray whole = real.readAll();
    // The longest cut is 64 KB; a library no larger than that would be written whole in that case
    // and would load.
    ASSERT_GT(whole.size(), 64 * 1024);
    struct Case {
        const char* name;
        QByteArray content;  // empty: the missing-symbol module
    };
    const Case cases[] = {
        {"cut at 1 KB", whole.left(1024)},
        {"cut at 4 KB", whole.left(4 * 1024)},
        {"cut at 16 KB", whole.left(16 * 1024)},
        {"cut at 64 KB", whole.left(64 * 1024)},
        {"a symbol the program does not export", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = ModulePath(QStringLiteral("damaged"));
        // The cases share one path, and the copy in install would fail on the file the previous
        // case left.
        QFile::remove(path);
        if (c.content.isEmpty()) {
            install(QStringLiteral("sk_missing_symbol_module"), QStringLiteral("damaged"));
        } else {
            // The file is closed and flushed at the end of this block, before LoadModule reads the
            // path.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(c.content), c.content.size());
        }
        // Messages pile up over the cases, so the check looks at those added by this load.
        const qsizetype before = boxes.texts().size();
        LoadModule(path);
        EXPECT_EQ(boxes.texts().mid(before), QStringList{QStringLiteral("加载程序模块失败：") + path});
    }
    const qsizetype before = boxes.texts().size();
    LoadModule(ModulePath(QStringLiteral("probe")));
    EXPECT_EQ(boxes.texts().size(), before) << boxes.texts().join(u'\n').toStdString();
    // A single row: none of the damaged loads reached the probe's code.
    EXPECT_EQ(column(QStringLiteral("SELECT 用户 FROM 探针")), QStringList{"管理员"});
}

SK_INSTANTIATE_BACKENDS(ModuleLoaderTest);
