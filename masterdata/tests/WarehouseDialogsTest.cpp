/*
 * Tests adding, renaming and moving warehouses through the basic data window and its modal
 * dialogs, along with the viewing grants of a new warehouse. A handler for the dialog is
 * registered before the button is clicked; it fills the fields and presses a dialog button while
 * that click is still being handled. Storing a warehouse and granting it are two separate writes
 * with a question box between them. Several tests therefore make one write fail, or read through a
 * second connection while a box is up.
 */
#include "masterdata/WarehouseDialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "core/ModuleLoader.h"
#include "core/RightCheck.h"
#include "masterdata/BasicDataWindow.h"
#include "masterdata/MasterDataRules.h"
#include "masterdata/Warehouses.h"
#include "masterdata/tests/OrgDataFixture.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"

namespace {

// Opens the basic data window on the warehouse list with one company and two employees added to
// the user 1000001 of the base fixture.
class Warehouses : public OrgDataTest {
protected:
    void SetUp() override
    {
        OrgDataTest::SetUp();
        // A skip or fatal failure in the base set-up only returns from that function, so it is
        // checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // With a single company the add dialog has it chosen already, so add can leave its company
        // argument at 0.
        exec("INSERT INTO 公司信息 (编号, 名称) VALUES ('20001', '总公司')");
        exec("INSERT INTO 员工信息 (编号, 名称) VALUES ('1000002', '张三'), ('1000003', '李四')");
        // The window takes its kind from this global when it opens, so it is set first.
        gBasicDataKind = 6;
        OpenBasicDataWindow();
        window = openWindow<BasicDataWindow>("BasicDataWindow");
        ASSERT_TRUE(window);
    }

    // Fills the next add dialog and confirms it.
    void add(const QString& name, int company = 0)
    {
        // The values are captured by copy. The handler runs during the click below, so the dialog
        // has been dealt with when add returns.
        windows.onModal(QStringLiteral("WarehouseAddWindow"), [=](Window& w) {
            auto& dialog = static_cast<WarehouseAddWindow&>(w);
            // 0 leaves the dialog's own choice alone; index 1 picks the second company.
            if (company != 0)
                dialog.Cb_公司->setCurrentIndex(company);
            dialog.编辑框1->setText(name);
            dialog.按钮1->click();
        });
        window->Button_增加->click();
    }

    QStringList rightsOf(const char* code)
    {
        // Sorted by employee code, so the result can be compared as a list.
        return column("SELECT 员工编号 FROM 仓库查看权限 WHERE 仓库编号 = ? ORDER BY 员工编号", {QString::fromUtf8(code)});
    }

    BasicDataWindow* window = nullptr;
};

} // namespace

TEST_P(Warehouses, EverybodyOrOnlyTheUserSeesANewWarehouse)
{
    boxes.answer(MessageBoxService::Yes);
    // Both the plain space in front and the full-width space behind are trimmed: the stored name
    // is 一号库.
    add(QStringLiteral(" 一号库　"));
    boxes.answer(MessageBoxService::No);
    add(QStringLiteral("二号库"));

    EXPECT_EQ(column("SELECT 编号 || ':' || 名称 || ':' || 上级 FROM 仓库信息 ORDER BY ID"),
              (QStringList{QStringLiteral("80001:一号库:20001"), QStringLiteral("80002:二号库:20001")}));
    // Yes grants the warehouse to the three employees on record; No, checked next, leaves just the
    // user's own row.
    EXPECT_EQ(rightsOf("80001"),
              (QStringList{QStringLiteral("1000001"), QStringLiteral("1000002"), QStringLiteral("1000003")}));
    EXPECT_EQ(rightsOf("80002"), QStringList{QStringLiteral("1000001")});
    const QString question = QStringLiteral("添加仓库成功,是否分配授权到所有员工？");
    // Only the user sees the second one: the grant module opens for it (it
    // is not installed here, so the loader says so).
    EXPECT_EQ(boxes.texts(), (QStringList{question, question,
                                          QStringLiteral("加载程序模块失败：") + ModulePath(QStringLiteral("storegrant"))}));
    FlexGrid& grid = *window->grid();
    // The caption row plus two warehouses: the list was refreshed after each add.
    ASSERT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.TextMatrix(2, 1), QStringLiteral("80002"));
    EXPECT_EQ(grid.TextMatrix(2, 2), QStringLiteral("二号库"));
    EXPECT_EQ(logEvents(), (QStringList{QStringLiteral("添加新仓库:一号库"), QStringLiteral("添加新仓库:二号库")}));
}

// The user is told the warehouse was added only once another client can
// see it; a failed insert asks nothing.
TEST_P(Warehouses, SuccessIsAskedAfterTheWarehouseIsStoredAndAFailedInsertAsksNothing)
{
    // Makes inserts into the warehouse table fail with this text until allowAgain lifts it.
    failOn("仓库信息", "INSERT", "仓库信息写入失败");
    add(QStringLiteral("一号库"));
    // One box only, the error. The grant question would have been a second one.
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().first().startsWith(QStringLiteral("新存放地点增加失败！请重试"))) << boxes.texts().first().toStdString();
    EXPECT_TRUE(column("SELECT 编号 FROM 仓库信息").isEmpty());
    EXPECT_EQ(window->grid()->Rows(), 1);
    allowAgain("仓库信息");

    Connection other;
    ASSERT_TRUE(openAnother(other));
    QStringList seenByOther;
    int depth = -1;
    // Runs while the question is up. The second connection sees only committed rows, and a depth
    // of 0 shows that no transaction is open on the program's own connection at that moment.
    const auto previous = MessageBoxService::setHandler([&](const QString&, int, const QString&) {
        seenByOther = QueryColumn(other, QStringLiteral("SELECT 名称 FROM 仓库信息"));
        depth = gConnection.transactionDepth();
        return MessageBoxService::Yes;
    });
    add(QStringLiteral("二号库"));
    // The handler refers to local variables, so the previous one goes back before they end.
    MessageBoxService::setHandler(previous);
    EXPECT_EQ(seenByOther, QStringList{QStringLiteral("二号库")});
    EXPECT_EQ(depth, 0);
    // The warehouse has the first code, 80001: the failed insert used none up. The handler
    // answered Yes, hence three grants.
    EXPECT_EQ(rightsOf("80001"),
              (QStringList{QStringLiteral("1000001"), QStringLiteral("1000002"), QStringLiteral("1000003")}));
}

// The grants are a write of their own: when they fail, the warehouse stays
// (granted to nobody), the reason is shown and no grant module opens.
TEST_P(Warehouses, FailingGrantKeepsTheWarehouseAndShowsWhy)
{
    failOn("仓库查看权限", "INSERT", "仓库查看权限写入失败");
    // Both answers write to the grant table, one for everybody and one for the user alone, so both
    // have to survive the failure.
    for (const int answer : {MessageBoxService::Yes, MessageBoxService::No}) {
        boxes.answer(answer);
        add(answer == MessageBoxService::Yes ? QStringLiteral("一号库") : QStringLiteral("二号库"));
    }
    EXPECT_EQ(column("SELECT 编号 || ':' || 名称 FROM 仓库信息 ORDER BY ID"),
              (QStringList{QStringLiteral("80001:一号库"), QStringLiteral("80002:二号库")}));
    EXPECT_TRUE(column("SELECT 员工编号 FROM 仓库查看权限").isEmpty());
    EXPECT_EQ(window->grid()->Rows(), 3);
    EXPECT_EQ(logEvents(), (QStringList{QStringLiteral("添加新仓库:一号库"), QStringLiteral("添加新仓库:二号库")}));
    const QStringList texts = boxes.texts();
    // Two boxes for each add. The questions stand at 0 and 2, each followed by its reason at 1 and
    // 3.
    ASSERT_EQ(texts.size(), 4) << texts.join(u'/').toStdString();
    for (int i : {0, 2}) {
        EXPECT_EQ(texts[i], QStringLiteral("添加仓库成功,是否分配授权到所有员工？"));
        EXPECT_TRUE(texts[i + 1].startsWith(QStringLiteral("分配仓库授权失败！\n"))) << texts[i + 1].toStdString();
        EXPECT_TRUE(texts[i + 1].contains(QStringLiteral("仓库查看权限写入失败"))) << texts[i + 1].toStdString();
    }
}

// The log row may fail without failing the save, alike on both backends, and
// its warning waits until the warehouse is committed: another client sees
// the warehouse by the time the box is up.
TEST_P(Warehouses, FailingLogRowStoresTheWarehouseAndWarnsAfterTheCommit)
{
    // Without its table the log insert fails, while the warehouse insert still works.
    exec("DROP TABLE 系统日志");
    Connection other;
    ASSERT_TRUE(openAnother(other));
    struct Seen {
        int flags;
        int depth;
        QStringList stored;
    };
    std::vector<Seen> seen;
    // Notes for each box its flags, the transaction depth and what the other client can read at
    // that time.
    const auto previous = MessageBoxService::setHandler([&](const QString&, int flags, const QString&) {
        seen.push_back({flags, gConnection.transactionDepth(), QueryColumn(other, QStringLiteral("SELECT 名称 FROM 仓库信息"))});
        return MessageBoxService::Ok;
    });
    // Called directly and not through the dialog, so the grant question does not mix with the log
    // warning.
    const WriteResult result = AddWarehouse(gConnection, QStringLiteral("一号库"), QStringLiteral("20001"));
    MessageBoxService::setHandler(previous);
    EXPECT_EQ(result.status, WriteResult::Done) << result.message.toStdString();
    // The grant uses the code returned by the add, and it works although the log row was lost.
    EXPECT_TRUE(GrantNewWarehouse(gConnection, result.code, WarehouseGrant::OnlyUser, QStringLiteral("1000001")).ok());
    EXPECT_EQ(column("SELECT 名称 FROM 仓库信息"), QStringList{QStringLiteral("一号库")});
    EXPECT_EQ(rightsOf(result.code.toUtf8().constData()), QStringList{QStringLiteral("1000001")});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].flags, MessageBoxService::Warning);
    EXPECT_EQ(seen[0].depth, 0);
    EXPECT_EQ(seen[0].stored, QStringList{QStringLiteral("一号库")});
}

TEST_P(Warehouses, AddRefusesMissingCompanyButNotANameAnotherWarehouseHas)
{
    // The second company takes away the dialog's automatic choice, so the first add below is
    // refused for lack of a company.
    exec("INSERT INTO 公司信息 (编号, 名称) VALUES ('20002', '分公司')");
    exec("INSERT INTO 仓库信息 (编号, 名称, 上级) VALUES ('80001', '一号库', '20001')");
    add(QStringLiteral("二号库"));           // two companies: none chosen yet
    add(QStringLiteral("  "), 1);            // blank: the dialog closes
    boxes.answer(MessageBoxService::Yes);
    add(QStringLiteral("一号库"), 1);        // the other company's store of the same name
    // The blank name shows no box, so three adds leave two texts.
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("请选择新添仓库所属公司"),
                                          QStringLiteral("添加仓库成功,是否分配授权到所有员工？")}));
    EXPECT_EQ(column("SELECT 编号 || ':' || 名称 || ':' || 上级 FROM 仓库信息 ORDER BY ID"),
              (QStringList{QStringLiteral("80001:一号库:20001"), QStringLiteral("80002:一号库:20002")}));
    // Each of the three adds opened the dialog, the refused and the blank one included.
    EXPECT_EQ(windows.modalLoads().size(), 3);
}

TEST_P(Warehouses, EditRenamesAndMovesAWarehouseAndGuardsItsGrants)
{
    exec("INSERT INTO 公司信息 (编号, 名称) VALUES ('20002', '分公司')");
    exec("INSERT INTO 仓库信息 (编号, 名称, 上级) VALUES ('80001', '一号库', '20001'), ('80002', '二号库', '20001')");
    // The rows were inserted behind the window's back; choosing the kind again reloads the list.
    window->chooseKind(6);
    FlexGrid& grid = *window->grid();
    ASSERT_EQ(grid.Rows(), 3);

    // Edits the warehouse in row 1, setting company and name, then presses either the grant button
    // or the confirm button. It expects the dialog to open on company 20001, so the warehouse has
    // to belong to that company each time.
    const auto edit = [&](const QString& name, int company, bool grants = false) {
        grid.setRow(1);
        windows.onModal(QStringLiteral("WarehouseEditWindow"), [=](Window& w) {
            auto& dialog = static_cast<WarehouseEditWindow&>(w);
            EXPECT_EQ(dialog.Cb_公司->currentData().toLongLong(), 20001);
            dialog.Cb_公司->setCurrentIndex(company);
            dialog.编辑框1->setText(name);
            (grants ? dialog.按钮3 : dialog.按钮1)->click();
        });
        window->Button_修改->click();
    };
    edit(QString(), 1);
    edit(QStringLiteral("二号库"), 0);
    // Changes the user's rights so that the grant button in the next edit is refused.
    ASSERT_TRUE(gConnection.execute(QStringLiteral("UPDATE 员工信息 SET 权限 = '6' WHERE 编号 = '1000001'")));
    // The name typed here is not stored: the log below goes straight from 二号库 to 总仓.
    edit(QStringLiteral("一号库"), 0, true);
    // Comes last in this row of edits because it moves the warehouse to 20002, after which the
    // company check in edit would fail.
    edit(QStringLiteral(" 总仓 "), 1);

    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("仓库名称不能留空,请填写完整信息."), kRightRefusedText}));
    // The name is stored as typed, its spaces included.
    EXPECT_EQ(column("SELECT 名称 || ':' || 上级 FROM 仓库信息 ORDER BY ID"),
              (QStringList{QStringLiteral(" 总仓 :20002"), QStringLiteral("二号库:20001")}));
    EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral(" 总仓 "));
    // The name of the other warehouse was no obstacle.
    EXPECT_EQ(logEvents(), (QStringList{QStringLiteral("修改仓库信息一号库->二号库"),
                                        QStringLiteral("修改仓库信息二号库-> 总仓 ")}));

    // Only an empty name is refused: one of spaces is a name.
    exec("UPDATE 仓库信息 SET 上级 = '20001' WHERE 编号 = '80001'");
    // The line above moved the warehouse back to 20001, as edit expects.
    edit(QStringLiteral("　"), 1);
    // Still the two boxes from before, so this edit raised none.
    EXPECT_EQ(boxes.texts().size(), 2);
    EXPECT_EQ(column("SELECT 名称 FROM 仓库信息 WHERE 编号 = '80001'"), QStringList{QStringLiteral("　")});
}

TEST_P(Warehouses, ANameWithATabIsListedWhole)
{
    boxes.answer(MessageBoxService::Yes);
    add(QStringLiteral("一号\t库"));
    FlexGrid& grid = *window->grid();
    ASSERT_EQ(grid.Rows(), 2);
    // The name has to arrive as one cell. Split at the tab, column 2 would hold just 一号.
    EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("一号\t库"));
    EXPECT_EQ(column("SELECT 名称 FROM 仓库信息"), QStringList{QStringLiteral("一号\t库")});
}

// A modify that fails says what failed and, on the next line, why: a NUL
// in the name, or the warehouse deleted by another client meanwhile.
TEST_P(Warehouses, AFailedModifyGivesItsReason)
{
    exec("INSERT INTO 仓库信息 (编号, 名称, 上级) VALUES ('80001', '一号库', '20001')");
    window->chooseKind(6);
    // One failing modify: the typed name, whether the row is deleted while the dialog is open, and
    // the exact text of the box expected.
    struct Case {
        const char* name;
        QString typed;
        bool deleteMeanwhile;
        QString reason;
    };
    const Case cases[] = {
        // Refused by its field before anything is tried, as a name too long is.
        {"NUL in the name", QStringLiteral("一") + QChar(0) + QStringLiteral("号"), false,
         QStringLiteral("仓库名称中含有空字符(NUL),不能保存")},
        {"deleted meanwhile", QStringLiteral("总仓"), true, QStringLiteral("修改存放地点失败！\n该仓库已不存在。")},
    };
    // The order matters: the second case deletes the row that the first one still needs.
    for (const Case& c : cases) {
        // Boxes add up over the cases, so the count taken here lets mid pick out those of this
        // case.
        const qsizetype before = boxes.texts().size();
        window->grid()->setRow(1);
        windows.onModal(QStringLiteral("WarehouseEditWindow"), [&](Window& w) {
            auto& dialog = static_cast<WarehouseEditWindow&>(w);
            dialog.编辑框1->setText(c.typed);
            // Deleted after the dialog has loaded the warehouse and before it saves, so the save
            // finds no row.
            if (c.deleteMeanwhile)
                exec("DELETE FROM 仓库信息 WHERE 编号 = '80001'");
            dialog.按钮1->click();
        });
        window->Button_修改->click();
        EXPECT_EQ(boxes.texts().mid(before), QStringList{c.reason}) << c.name;
    }
    // Neither attempt touched the list, so it still shows the old name although the row is gone
    // from the table.
    EXPECT_EQ(window->grid()->TextMatrix(1, 2), QStringLiteral("一号库"));
    EXPECT_EQ(logEvents(), QStringList{});
}

// Makes the tests above run for the database backends; without an instantiation their bodies would
// not execute.
SK_INSTANTIATE_BACKENDS(Warehouses);
