/*
 * Tests data initialisation from the coded item file through to the database. Generate has an
 * external program code a plain XML list with a mask, and LoadInitItems reads it back with the
 * same mask; the window tests place such a file in the program folder, open the seedloader module
 * and press its buttons. An item is a text with the SQL statements to run for it, and the outcome
 * is read from the tables, the log and the message boxes. The file must be written and the answer
 * to the question queued before the module is opened.
 */
#include <QFile>
#include <QListWidget>
#include <QProcess>

#include "access/Passwords.h"
#include "core/ProgramFolder.h"
#include "modules/common/InitItems.h"
#include "modules/common/tests/ModulesTest.h"
#include "platform/testing/TestFiles.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Window.h"

namespace {

// Compared as whole texts, so a change of wording in the module has to be made here too.
const char* const kQuestion = "将对勾选的项目进行初始化，被初始化的数据将不可恢复，还要继续吗？";
const char* const kDone = "已经按您的选择初始化数据！";

// Codes a plain item list the way the build codes init.dat.
bool Generate(const QString& plain, const QString& coded, int mask)
{
    // False covers a program that does not start, one that runs longer than 30 seconds, a crash
    // and a non-zero exit code.
    QProcess generator;
    generator.start(QStringLiteral(SK_INIT_GENERATOR), {plain, coded, QString::number(mask)});
    return generator.waitForFinished(30000) && generator.exitStatus() == QProcess::NormalExit
        && generator.exitCode() == 0;
}

class SeedLoaderTest : public ModulesTest {
protected:
    void SetUp() override
    {
        ModulesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        logIn("1000002", "张三", "87");
        exec("INSERT INTO 仓库信息 (编号, 名称) VALUES ('1', '一号库'), ('2', '二号库')");
        // A log row from before the run, which shows whether the log was cleared or added to.
        exec("INSERT INTO 系统日志 (操作事件) VALUES ('旧事件')");
    }

    // init.dat in the program folder with these items.
    void writeItems(const QByteArray& items)
    {
        const QString plain = folder.file(QStringLiteral("items.xml"));
        ASSERT_TRUE(WriteTestFile(plain, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><初始化>" + items + "</初始化>"));
        // Coded with the mask that also reads the program's own init.dat, so the module can decode
        // it.
        ASSERT_TRUE(Generate(plain, ProgramFile(QStringLiteral("init.dat")), SK_INIT_MASK));
    }

    // Opens seedloader, ticks the items at the given positions and confirms.
    QStringList run(std::initializer_list<int> ticked)
    {
        QStringList listed;
        // Queued ahead, because the question comes up while the window is still open, inside the
        // call to open below.
        boxes.answer(MessageBoxService::Yes);
        windows.onModal(QStringLiteral("InitializationWindow"), [&](Window& w) {
            EXPECT_EQ(w.windowTitle(), QStringLiteral("数据初始化"));
            auto* list = Control<QListWidget>(w, "超级列表框1");
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
            // Ticking all and then inverting leaves nothing ticked whatever the window starts
            // with, and uses both buttons on the way.
            Control<PictureButton>(w, "Button_全选")->click();
            Control<PictureButton>(w, "Button_反选")->click();  // none ticked now
            // QListWidget::item gives null past the end, so the positions must lie within the
            // items written.
            for (int i : ticked)
                list->item(i)->setCheckState(Qt::Checked);
            Control<PictureButton>(w, "Button_确定")->click();
        });
        open(QStringLiteral("seedloader"));
        return listed;
    }
};

} // namespace

TEST(InitFileTest, GeneratorAndDecoderRoundTripGbkTexts)
{
    TempProgramFolder folder;
    const QString plain = folder.file(QStringLiteral("plain.xml"));
    const QString coded = folder.file(QStringLiteral("init.dat"));
    // The element names differ from those in writeItems, 项 and 句 here against 项目 and 语句 there, and
    // both are read: the nesting decides what is an item and what a statement.
    ASSERT_TRUE(WriteTestFile(plain, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><根><项>库存单据"
                                     "<句>DELETE FROM 库房明细 WHERE 摘要 = '盘点·调整'</句><句>DELETE FROM 库单信息</句>"
                                     "</项><项>空项</项></根>"));
    ASSERT_TRUE(Generate(plain, coded, 0x37));
    const QByteArray bytes = ReadTestFile(coded);
    EXPECT_FALSE(bytes.contains("DELETE")) << "texts are stored coded";

    const std::vector<InitItem> items = LoadInitItems(coded, 0x37);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, QStringLiteral("库存单据"));
    EXPECT_EQ(items[0].statements,
              Texts({"DELETE FROM 库房明细 WHERE 摘要 = '盘点·调整'", "DELETE FROM 库单信息"}));
    EXPECT_EQ(items[1].text, QStringLiteral("空项"));
    EXPECT_TRUE(items[1].statements.isEmpty());

    // The other mask still yields at least one item, which the index relies on; it is the text
    // that comes out different.
    EXPECT_NE(LoadInitItems(coded, 0x38)[0].text, QStringLiteral("库存单据")) << "another mask cannot read it";
    // A missing file gives an empty list and not an error, which is why the window can open
    // without init.dat.
    EXPECT_TRUE(LoadInitItems(folder.file(QStringLiteral("missing.dat")), 0x37).empty());
}

TEST(InitFileTest, BuiltInitDatHoldsTheFourItems)
{
    const std::vector<InitItem> items = LoadInitItems(QStringLiteral(SK_PROGRAM_BIN "/init.dat"), SK_INIT_MASK);
    QStringList names;
    for (const InitItem& item : items)
        names << item.text;
    EXPECT_EQ(names, Texts({"库存单据", "固定资产", "系统日志", "审批流程"}));
    for (const InitItem& item : items) {
        // An item without statements would delete nothing and still be logged as done, as 空项 shows
        // further down.
        EXPECT_FALSE(item.statements.isEmpty());
        for (const QString& sql : item.statements)
            EXPECT_TRUE(sql.startsWith(QStringLiteral("DELETE FROM "))) << sql.toStdString();
    }
    EXPECT_TRUE(items[0].statements.contains(QStringLiteral("DELETE FROM 审批进度")));
}

// An item whose second statement fails keeps its first statement undone
// and gets no log row; the other ticked item is done; no success message.
TEST_P(SeedLoaderTest, FailingItemIsUndoneAndNotReportedAsDone)
{
    // 无此表 does not exist, so the second statement fails after the first has emptied 仓库信息. The
    // unticked item deletes from the same table, so the warehouses found afterwards prove both
    // that the first item was rolled back and that the third did not run.
    writeItems("<项目>仓库<语句>DELETE FROM 仓库信息</语句><语句>DELETE FROM 无此表</语句></项目>"
               "<项目>日志<语句>DELETE FROM 系统日志</语句></项目>"
               "<项目>未勾选<语句>DELETE FROM 仓库信息</语句></项目>");
    EXPECT_EQ(run({0, 1}), Texts({"仓库", "日志", "未勾选"}));
    EXPECT_EQ(boxes.texts().value(0), QString::fromUtf8(kQuestion));
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("警告"));
    // Two boxes: the question and the error of the failed item. Fatal, because the second one is
    // read next.
    ASSERT_EQ(boxes.shown().size(), 2u) << boxes.texts().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.texts()[1].contains(QStringLiteral("无此表"))) << boxes.texts()[1].toStdString();
    EXPECT_FALSE(boxes.texts().contains(QString::fromUtf8(kDone)));
    EXPECT_EQ(column(QStringLiteral("SELECT 编号 FROM 仓库信息 ORDER BY 编号")), Texts({"1", "2"}));
    // 旧事件 is gone and the item's own row is there, so the row is written after the item's
    // statements; the other way round it would have been deleted too.
    EXPECT_EQ(logEvents(), Texts({"初始化数据：日志"}));
}

// Every item done: the log rows and the closing message; an employee table
// that still has a row gets no administrator.
TEST_P(SeedLoaderTest, SuccessfulRunLogsEachItemAndSaysSo)
{
    // The second item has no statements and still counts as done, with its own log row.
    writeItems("<项目>仓库<语句>DELETE FROM 仓库信息</语句></项目><项目>空项</项目>");
    run({0, 1});
    EXPECT_EQ(boxes.texts(), (QStringList{QString::fromUtf8(kQuestion), QString::fromUtf8(kDone)}));
    EXPECT_TRUE(column(QStringLiteral("SELECT 编号 FROM 仓库信息")).isEmpty());
    EXPECT_EQ(logEvents(), Texts({"旧事件", "初始化数据：仓库", "初始化数据：空项"}));
    // 1000002 is there from the login in SetUp, so the table is not empty.
    EXPECT_EQ(column(QStringLiteral("SELECT 编号 FROM 员工信息")), Texts({"1000002"}));
}

// An empty employee table gets the administrator, who can log in with the
// initial password; without init.dat the list is empty and only the check runs.
TEST_P(SeedLoaderTest, EmptyEmployeeTableGetsTheAdministrator)
{
    // Removes the employee the login left, the one thing that keeps the administrator from being
    // added.
    exec("DELETE FROM 员工信息");
    EXPECT_TRUE(run({}).isEmpty());
    EXPECT_EQ(boxes.texts(), (QStringList{QString::fromUtf8(kQuestion), QString::fromUtf8(kDone)}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 编号, 名称, 级别, 职位, 工号, 允许登录, 可搜隐藏商品 FROM 员工信息")),
              Texts({"1000001|管理员|1|管理员|1000001|1|1"}));
    // The row does not show whether the password fits, so it is tried through the password check,
    // which also returns the employee's number.
    QString password = InitialAdministratorPassword();
    QString code;
    EXPECT_TRUE(CheckUserPassword(conn, QStringLiteral("管理员"), password, &code, true));
    EXPECT_EQ(code, QStringLiteral("1000001"));
}

// The question answered no: nothing runs.
TEST_P(SeedLoaderTest, AnsweringNoRunsNothing)
{
    writeItems("<项目>仓库<语句>DELETE FROM 仓库信息</语句></项目>");
    // With no employees left, an administrator check that ran in spite of the answer would leave a
    // row behind.
    exec("DELETE FROM 员工信息");
    boxes.answer(MessageBoxService::No);
    windows.onModal(QStringLiteral("InitializationWindow"), [&](Window& w) {
        Control<QListWidget>(w, "超级列表框1")->item(0)->setCheckState(Qt::Checked);
        Control<PictureButton>(w, "Button_确定")->click();
    });
    open(QStringLiteral("seedloader"));
    EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(kQuestion)});
    EXPECT_EQ(column(QStringLiteral("SELECT 编号 FROM 仓库信息 ORDER BY 编号")), Texts({"1", "2"}));
    EXPECT_TRUE(column(QStringLiteral("SELECT 编号 FROM 员工信息")).isEmpty());
}

SK_INSTANTIATE_BACKENDS(SeedLoaderTest);
