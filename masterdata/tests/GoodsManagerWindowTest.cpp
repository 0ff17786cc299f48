/*
 * Drives the goods manager through its tree, list and toolbar commands and compares what the
 * window, the tables, the log and the message boxes then hold. The chosen node decides what is
 * listed and which category a command acts on, while the rows selected in the list decide which
 * goods are deleted. Answers to questions are queued before the command that asks them. Editors
 * and dialogs receive their item through globals such as gGoodsEditItem, so the tests read those
 * as well.
 */
#include "masterdata/GoodsManagerWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QTableView>

#include <gtest/gtest.h>

#include <vector>

#include "core/ModuleLoader.h"
#include "core/RightCheck.h"
#include "core/WindowRegistry.h"
#include "masterdata/CategoryDialogs.h"
#include "masterdata/GoodsEditWindow.h"
#include "masterdata/MasterDataGlobals.h"
#include "masterdata/MasterDataWindows.h"
#include "masterdata/tests/GoodsFixture.h"
#include "platform/grid/FlexGrid.h"
#include "platform/testing/ScriptedWindows.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/WindowLoader.h"

namespace {


// Finds nodes by caption and rows by code, so the tests do not depend on positions.
class GoodsManagerTest : public GoodsTest {
protected:
    // Chooses the tree node with this caption, as a click would.
    void choose(GoodsManagerWindow& w, const QString& caption)
    {
        const auto found = w.树型框1->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        // Two nodes with one caption would make the choice ambiguous. A fatal check here ends just
        // this helper; the calling test goes on.
        ASSERT_EQ(found.size(), 1) << caption.toStdString();
        w.树型框1->setCurrentItem(found.first());
    }
    // Selects the rows of these codes in the list, the first one current.
    void selectCodes(GoodsManagerWindow& w, const QStringList& codes)
    {
        FlexGrid& grid = *w.grid();
        bool first = true;
        for (const QString& code : codes) {
            // The search starts below the header, so a row found is at least 1.
            const int row = grid.FindRow(code, 1, 0);
            ASSERT_GE(row, 1) << code.toStdString();
            // setRow comes first because it sets the current row; the further rows are added with
            // Select, which keeps the earlier ones. The model does not count the header, so grid
            // row 3 is model row 2.
            if (first)
                grid.setRow(row);
            else
                grid.view()->selectionModel()->select(grid.view()->model()->index(row - 1, 0),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
            first = false;
        }
    }
    QStringList codes(GoodsManagerWindow& w) { return shownColumn(*w.grid(), 0); }
};

} // namespace

TEST_P(GoodsManagerTest, OpeningShowsTheUsersCategoriesAndListsGoodsOfThemAndOfNone)
{
    struct Case {
        const char* user;
        const char* granted;  // nullptr: as the fixture has it
        QStringList tree;
        QStringList list;
    };
    // 胶带 belongs to no category and is listed for both users; the hidden 旧锤子 is in none of the
    // lists. In the last case the tree is bare but the list is full, because that user may search
    // hidden goods.
    const Case cases[] = {
        {"1000001", nullptr, Texts({"所有分类=0", "  五金=13000001", "    螺丝=13000002", "  电器=13000003"}),
         Texts({"13000010", "13000011", "13000012", "13000013", "13000015"})},
        {"1000002", nullptr, Texts({"所有分类=0", "  五金=13000001", "    螺丝=13000002"}),
         Texts({"13000010", "13000011", "13000013", "13000015"})},
        // Nothing granted: goods of no category only; searching hidden goods lifts the limit.
        {"1000002", "", Texts({"所有分类=0"}), Texts({"13000013"})},
        {"1000001", "", Texts({"所有分类=0"}), Texts({"13000010", "13000011", "13000012", "13000013", "13000015"})},
    };
    for (const Case& c : cases) {
        // Changed grants stay for the later cases, so the cases that use the fixture's own grants
        // have to come before those that empty them.
        if (c.granted)
            exec(QStringLiteral("UPDATE 员工信息 SET 商品权限 = ? WHERE 编号 = ?"),
                 {QString::fromUtf8(c.granted), QString::fromUtf8(c.user)});
        logIn(QString::fromUtf8(c.user));
        QPointer<GoodsManagerWindow> w = openManager();
        ASSERT_TRUE(w);
        EXPECT_EQ(treeLines(*w->树型框1), c.tree) << c.user;
        EXPECT_EQ(codes(*w), c.list) << c.user;
        // Closed before the next log-in, so that the following case opens a window of its own.
        w->forceClose();
        settle();
    }
}

TEST_P(GoodsManagerTest, ListHidesLevelColumnAndMarksPackages)
{
    QPointer<GoodsManagerWindow> w = openManager();
    const FlexGrid& grid = *w->grid();
    EXPECT_EQ(grid.rowTexts(0), Texts({"编号", "名称", "规格", "单位", "单价", "产地", "备注", "级别"}));
    // 级别 is hidden from the user but stays in the grid as its last column.
    EXPECT_TRUE(grid.ColHidden(7));
    EXPECT_FALSE(w->Chk_不关闭->isVisible());
    const int package = grid.FindRow(QStringLiteral("13000015"), 1, 0);
    // The first and the seventh column are checked to show that the whole row is coloured, not a
    // single cell.
    EXPECT_EQ(grid.CellBackColor(package, 0), 0xFEF5FE);
    EXPECT_EQ(grid.CellBackColor(package, 6), 0xFEF5FE);
    // Row 1 is 扳手, an ordinary item; -1 means that the cell has no colour of its own.
    EXPECT_EQ(grid.CellBackColor(1, 0), -1);
}

TEST_P(GoodsManagerTest, ChoosingANodeListsWhatIsFiledDirectlyInIt)
{
    logIn(QStringLiteral("1000002"));
    QPointer<GoodsManagerWindow> w = openManager();
    QAction* grant = w->toolButton(QStringLiteral("分类授权"));
    // No node is chosen yet, and the grant command needs a top-level one.
    EXPECT_FALSE(grant->isEnabled());

    choose(*w, QStringLiteral("五金"));
    // 螺丝钉 is missing: it is filed in 螺丝 below, and a node does not list what its children hold.
    EXPECT_EQ(codes(*w), Texts({"13000010", "13000015"}));
    // Listing anew leaves no row current, so an item command cannot act on a row of the previous
    // list.
    EXPECT_EQ(w->grid()->Row(), 0);
    EXPECT_TRUE(grant->isEnabled());
    choose(*w, QStringLiteral("螺丝"));
    EXPECT_EQ(codes(*w), Texts({"13000011"}));
    EXPECT_FALSE(grant->isEnabled());
    // The root: every visible category, but not the goods filed in none.
    choose(*w, QStringLiteral("所有分类"));
    EXPECT_EQ(codes(*w), Texts({"13000010", "13000011", "13000015"}));

    w->runCommand(QStringLiteral("隐藏商品"));
    // The command swaps the list for the hidden goods; 旧锤子 is the only one in the fixture.
    EXPECT_EQ(codes(*w), Texts({"13000014"}));
}

TEST_P(GoodsManagerTest, GrantIsForTopLevelCategoriesAndNeedsItsRight)
{
    QPointer<GoodsManagerWindow> w = openManager();
    choose(*w, QStringLiteral("螺丝"));
    w->runCommand(QStringLiteral("分类授权"));
    choose(*w, QStringLiteral("五金"));
    // The failure to load the module is the sign that the checks of the level and of the right
    // were passed.
    w->runCommand(QStringLiteral("分类授权"));  // the module is not installed here
    logIn(QStringLiteral("1000002"));
    // The window is still the one opened by 管理员, with 五金 chosen; the right must be checked against
    // the present user at each command.
    w->runCommand(QStringLiteral("分类授权"));
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("只能对大分类设置授权,如有其它需求请联系我们。"),
                                          QStringLiteral("加载程序模块失败：") + ModulePath(QStringLiteral("goodsgrant")),
                                          QStringLiteral("权限不足,如工作需要,请联系管理员进行分配！")}));
}

TEST_P(GoodsManagerTest, SearchMatchesInitialsAndTakesWildcardsAsTyped)
{
    addGoods(QStringLiteral("13000016"), QStringLiteral("百分%"), QVariant());
    addGoods(QStringLiteral("13000017"), QStringLiteral("下划_线"), QVariant());
    // This item has no 简称, and the expected lists below leave it out, the one for an empty search
    // text included.
    exec(QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 级别) VALUES ('13000018', '无简称', 1)"));
    struct Case {
        const char* user;
        const char* typed;
        QStringList list;
    };
    // ls finds 螺丝钉 by its initials, and BS finds 扳手 although initials are stored in small letters.
    // % and _ must match themselves; taken as SQL wildcards, % would list all goods with a 简称.
    const Case cases[] = {
        {"1000001", "ls", Texts({"13000011"})},
        {"1000001", "螺丝", Texts({"13000011"})},
        {"1000001", "BS", Texts({"13000010"})},
        {"1000001", "%", Texts({"13000016"})},
        {"1000001", "_", Texts({"13000017"})},
        {"1000001", "", Texts({"13000010", "13000011", "13000012", "13000013", "13000015", "13000016", "13000017"})},
        {"1000001", "dd", Texts({"13000012"})},
        {"1000002", "dd", {}},  // 电灯 is in a category 张三 cannot see
        {"1000002", "", Texts({"13000010", "13000011", "13000013", "13000015", "13000016", "13000017"})},
    };
    for (const Case& c : cases) {
        logIn(QString::fromUtf8(c.user));
        QPointer<GoodsManagerWindow> w = openManager();
        // A line edit reports a change only when its text differs. Typing x first makes the empty
        // text of some cases a real change that starts a search.
        w->Edit_搜索->setText(QStringLiteral("x"));
        w->Edit_搜索->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(codes(*w), c.list) << c.user << " " << c.typed;
        EXPECT_EQ(w->grid()->Row(), 0);
        w->forceClose();
        settle();
    }
}

TEST_P(GoodsManagerTest, DeleteHidesUsedGoodsDeletesUnusedOnesAndPackagesWithTheirContents)
{
    // Four kinds of goods are prepared: 扳手 has stock, 电灯 has a movement, 螺丝钉 has neither, and 工具包
    // is a package with one line of contents.
    exec(QStringLiteral("INSERT INTO 库存信息 (仓库编号, 商品编号, 发票号, 数量, 单价) VALUES ('20001', '13000010', 'B1', 3, 2)"));
    exec(QStringLiteral("INSERT INTO 库房明细 (单据编号, 仓库编号, 商品编号, 数量) VALUES ('CKD001', '20001', '13000012', -1)"));
    exec(QStringLiteral("INSERT INTO 包裹信息 (包裹编号, 物品编号, 数量) VALUES ('13000015', '13000010', 2)"));
    QPointer<GoodsManagerWindow> w = openManager();
    selectCodes(*w, Texts({"13000010", "13000011", "13000012", "13000015"}));
    // The answer is queued first, because the command asks and finishes before runCommand returns.
    boxes.answer(MessageBoxService::Yes);
    w->runCommand(QStringLiteral("删除物品"));

    EXPECT_EQ(boxes.texts(), Texts({"是否删除选中的4条商品信息！"}));
    // 扳手 and 电灯 are now hidden, since stock and movements still refer to their codes; 13000014 was
    // hidden from the start.
    EXPECT_EQ(column(QStringLiteral("SELECT 编号 FROM 商品信息 WHERE 级别 <> 0 AND COALESCE(隐藏, 0) = 1 ORDER BY 编号")),
              Texts({"13000010", "13000012", "13000014"}));
    EXPECT_EQ(column(QStringLiteral("SELECT 编号 FROM 商品信息 WHERE 编号 IN ('13000011', '13000015')")), QStringList());
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 包裹信息")), Texts({"0"}));
    // The expected log names the two hidden goods and the package; 螺丝钉, deleted outright, has no
    // line of its own.
    EXPECT_EQ(logEvents(), Texts({"删除了物品信息:扳手", "删除了物品信息:电灯", "删除了包裹信息:工具包"}));
    EXPECT_EQ(codes(*w), Texts({"13000013"}));
}

// The right or the log-in taken away while the delete's question is open:
// the answer deletes nothing and says why.
TEST_P(GoodsManagerTest, WithdrawnWhileTheQuestionIsOpenDeletesNothing)
{
    struct Case {
        const char* name;
        const char* command;
        const char* withdrawal;
        QString shown;
    };
    const Case cases[] = {
        {"goods, the right", "删除物品", "UPDATE 员工信息 SET 权限 = '27' WHERE 编号 = '1000001'",
         QStringLiteral("删除商品失败:\r\n") + kRightRefusedText},
        {"goods, the log-in", "删除物品", "UPDATE 员工信息 SET 允许登录 = 0 WHERE 编号 = '1000001'",
         QStringLiteral("删除商品失败:\r\n") + kLoginWithdrawnText},
        {"category, the log-in", "删除分类", "UPDATE 员工信息 SET 允许登录 = 0 WHERE 编号 = '1000001'",
         kLoginWithdrawnText},
    };
    // setHandler returns the handler it replaces. Setting an empty one is how the scripted handler
    // is fetched, so that the wrapper below can pass the questions on to it.
    const MessageBoxService::Handler scripted = MessageBoxService::setHandler({});
    const char* withdrawal = nullptr;
    MessageBoxService::setHandler([&](const QString& text, int flags, const QString& title) {
        // The withdrawal runs after the question is asked and before Yes is returned, so a check
        // made only before the question would miss it. While the pointer is null the wrapper just
        // forwards.
        if (flags == MessageBoxService::Question && withdrawal)
            exec(QString::fromUtf8(withdrawal));
        return scripted(text, flags, title);
    });
    // With 螺丝钉 hidden nothing visible is left in 螺丝. Otherwise the category would be refused at
    // once and its question never asked.
    exec(QStringLiteral("UPDATE 商品信息 SET 隐藏 = 1 WHERE 编号 = '13000011'"));
    const QStringList goods = rows(QStringLiteral("SELECT 编号, COALESCE(隐藏, 0) FROM 商品信息 ORDER BY 编号"));
    for (const Case& c : cases) {
        // Undoes the withdrawal of the previous case, so that the manager opens with full rights
        // again.
        exec(QStringLiteral("UPDATE 员工信息 SET 权限 = '27$28$34$90$92', 允许登录 = 1 WHERE 编号 = '1000001'"));
        QPointer<GoodsManagerWindow> w = openManager();
        choose(*w, QStringLiteral("螺丝"));
        if (QString::fromUtf8(c.command) == QStringLiteral("删除物品")) {
            choose(*w, QStringLiteral("五金"));
            selectCodes(*w, Texts({"13000010"}));
        }
        // Messages add up over the cases. The first new one is the question, so the comparison
        // starts one further, at the refusal.
        const int shown = boxes.texts().size();
        withdrawal = c.withdrawal;
        boxes.answer(MessageBoxService::Yes);
        w->runCommand(QString::fromUtf8(c.command));
        withdrawal = nullptr;
        EXPECT_EQ(boxes.texts().mid(shown + 1), QStringList{c.shown}) << c.name;
        EXPECT_EQ(rows(QStringLiteral("SELECT 编号, COALESCE(隐藏, 0) FROM 商品信息 ORDER BY 编号")), goods) << c.name;
        w->forceClose();
        settle();
    }
    // The wrapper refers to local variables of this test and must not outlive it.
    MessageBoxService::setHandler(scripted);
    EXPECT_EQ(logEvents(), QStringList());
}

TEST_P(GoodsManagerTest, FailedDeleteChangesNothingAndKeepsTheRows)
{
    exec(QStringLiteral("INSERT INTO 库存信息 (仓库编号, 商品编号, 发票号, 数量, 单价) VALUES ('20001', '13000010', 'B1', 3, 2)"));
    // 扳手 has stock and is to be hidden, which works; 螺丝钉 is unused and is to be deleted, which now
    // fails. Both belong to one command, so they must succeed or fail together.
    failOn(QStringLiteral("商品信息"), QStringLiteral("DELETE"), QStringLiteral("记录已锁定"));
    QPointer<GoodsManagerWindow> w = openManager();
    selectCodes(*w, Texts({"13000010", "13000011"}));
    boxes.answer(MessageBoxService::Yes);
    w->runCommand(QStringLiteral("删除物品"));

    // The question and the failure.
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_TRUE(boxes.texts().at(1).startsWith(QStringLiteral("删除商品失败:\r\n")));
    EXPECT_TRUE(boxes.texts().at(1).contains(QStringLiteral("记录已锁定")));
    // The hiding of the first row went back with the failed delete of the second.
    EXPECT_EQ(column(QStringLiteral("SELECT COALESCE(隐藏, 0) FROM 商品信息 WHERE 编号 = '13000010'")), Texts({"0"}));
    EXPECT_EQ(logEvents(), QStringList());
    EXPECT_EQ(codes(*w), Texts({"13000010", "13000011", "13000012", "13000013", "13000015"}));
}

TEST_P(GoodsManagerTest, DeleteNeedsItsRightAndARow)
{
    exec(QStringLiteral("UPDATE 员工信息 SET 权限 = '27' WHERE 编号 = '1000002'"));
    logIn(QStringLiteral("1000002"));
    QPointer<GoodsManagerWindow> w = openManager();
    // A row is chosen so that the refusal can only be about the right.
    w->grid()->setRow(1);
    w->runCommand(QStringLiteral("删除物品"));
    logIn(QStringLiteral("1000001"));
    // Row 0 is the header and means that no item is chosen.
    w->grid()->setRow(0);
    w->runCommand(QStringLiteral("删除物品"));
    EXPECT_EQ(boxes.texts(), Texts({"权限不足,如工作需要,请联系管理员进行分配！", "请先选择商品！"}));
    // Three categories and six goods, as the fixture stored them.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 商品信息")), Texts({"9"}));
}

TEST_P(GoodsManagerTest, CategoryIsDeletedOnlyWhenNothingVisibleIsFiledUnderIt)
{
    QPointer<GoodsManagerWindow> w = openManager();
    // With no node chosen the command must refuse before it asks anything.
    w->树型框1->setCurrentItem(nullptr);
    w->runCommand(QStringLiteral("删除分类"));
    choose(*w, QStringLiteral("五金"));  // holds 螺丝, 扳手 and 工具包
    w->runCommand(QStringLiteral("删除分类"));
    choose(*w, QStringLiteral("螺丝"));
    w->runCommand(QStringLiteral("删除分类"));
    EXPECT_EQ(boxes.texts(), Texts({"该分类不能删除！请重新选择。", "该分类下仍有物品信息不允许删除！请重新选择。",
                                "该分类下仍有物品信息不允许删除！请重新选择。"}));

    // Hidden goods do not keep a category; they keep its code.
    exec(QStringLiteral("UPDATE 商品信息 SET 隐藏 = 1 WHERE 编号 = '13000011'"));
    // The first question is declined, so the same question comes twice and just the second run
    // deletes.
    boxes.answer(MessageBoxService::No);
    boxes.answer(MessageBoxService::Yes);
    w->runCommand(QStringLiteral("删除分类"));
    w->runCommand(QStringLiteral("删除分类"));
    EXPECT_EQ(boxes.texts().mid(3), Texts({"即将删除螺丝分类，请确认。", "即将删除螺丝分类，请确认。", "分类删除成功。"}));
    EXPECT_EQ(column(QStringLiteral("SELECT 编号 FROM 商品信息 WHERE 级别 = 0 ORDER BY ID")), Texts({"13000001", "13000003"}));
    // The hidden item still names the deleted category. Its row is left untouched.
    EXPECT_EQ(column(QStringLiteral("SELECT 上级 FROM 商品信息 WHERE 编号 = '13000011'")), Texts({"13000002"}));
    EXPECT_EQ(logEvents(), Texts({"删除了物品分类:螺丝"}));
    EXPECT_EQ(treeLines(*w->树型框1), Texts({"所有分类=0", "  五金=13000001", "  电器=13000003"}));
}

TEST_P(GoodsManagerTest, CategoryDialogsOpenWithTheirNodeExceptBelowTheUnknownNode)
{
    addCategory(QStringLiteral("13000022"), QStringLiteral("孤儿"), QStringLiteral("13999999"));
    // 10000 is granted as well; without it the rights would remove 未知分类, and 孤儿 with it.
    exec(QStringLiteral("UPDATE 员工信息 SET 商品权限 = '13000001,10000' WHERE 编号 = '1000001'"));
    QStringList opened;
    // The registered routines stand in for the dialogs and note which global the manager filled
    // before opening them.
    RegisterWindow(QStringLiteral("GoodsCategoryAddWindow"), [&] {
        opened << QStringLiteral("add %1").arg(gNewCategoryParent);
    });
    RegisterWindow(QStringLiteral("GoodsCategoryEditWindow"), [&] { opened << QStringLiteral("edit ") + gEditedCategoryCode; });
    QPointer<GoodsManagerWindow> w = openManager();
    w->树型框1->setCurrentItem(nullptr);
    w->runCommand(QStringLiteral("添加分类"));  // no node: the top level
    choose(*w, QStringLiteral("螺丝"));
    w->runCommand(QStringLiteral("添加分类"));
    w->runCommand(QStringLiteral("修改分类"));
    choose(*w, QStringLiteral("孤儿"));
    w->runCommand(QStringLiteral("添加分类"));
    w->runCommand(QStringLiteral("修改分类"));
    choose(*w, QStringLiteral("所有分类"));
    w->runCommand(QStringLiteral("修改分类"));
    // Unregistered again, because the routines refer to local variables of this test.
    RegisterWindow(QStringLiteral("GoodsCategoryAddWindow"), {});
    RegisterWindow(QStringLiteral("GoodsCategoryEditWindow"), {});

    // Three of the six commands reach a dialog; each of the others ends in one message.
    EXPECT_EQ(opened, Texts({"add 0", "add 13000002", "edit 13000002"}));
    EXPECT_EQ(boxes.texts(), Texts({"本分类不能添加子类！", "本分类不能修改子类！", "请先选择想修改的分类"}));
}

TEST_P(GoodsManagerTest, CategoryIsAddedAndRenamedThroughItsDialogsInTheManagersTree)
{
    // Registers the real windows, so that the commands open the real dialogs.
    RegisterMasterDataWindows();
    QPointer<GoodsManagerWindow> w = openManager();
    choose(*w, QStringLiteral("五金"));
    ScriptedWindows windows;
    // The script is set beforehand, because a modal dialog opens, is filled in and closes within
    // runCommand.
    windows.onModal(QStringLiteral("GoodsCategoryAddWindow"), [](Window& dialog) {
        auto& add = static_cast<GoodsCategoryAddWindow&>(dialog);
        add.Edit_分类名->setText(QStringLiteral("扳手类"));
        add.按钮1->click();
    });
    w->runCommand(QStringLiteral("添加分类"));
    const QStringList added = column(QStringLiteral("SELECT 编号 FROM 商品信息 WHERE 名称 = '扳手类' AND 级别 = 0 "
                                                    "AND 上级 = '13000001'"));
    ASSERT_EQ(added.size(), 1);
    // The new node appears under 五金 after 螺丝 without reloading the window, and its value is the
    // code that was stored.
    EXPECT_EQ(treeLines(*w->树型框1), QStringList({QStringLiteral("所有分类=0"), QStringLiteral("  五金=13000001"),
                                                   QStringLiteral("    螺丝=13000002"),
                                                   QStringLiteral("    扳手类=") + added[0],
                                                   QStringLiteral("  电器=13000003")}));

    choose(*w, QStringLiteral("扳手类"));
    windows.onModal(QStringLiteral("GoodsCategoryEditWindow"), [](Window& dialog) {
        auto& edit = static_cast<GoodsCategoryEditWindow&>(dialog);
        EXPECT_EQ(edit.Edit_分类名->text(), QStringLiteral("扳手类"));
        edit.Edit_分类名->setText(QStringLiteral("扳子类"));
        edit.按钮1->click();
    });
    w->runCommand(QStringLiteral("修改分类"));
    EXPECT_EQ(windows.modalLoads(), Texts({"GoodsCategoryAddWindow", "GoodsCategoryEditWindow"}));
    EXPECT_EQ(column(QStringLiteral("SELECT 名称 FROM 商品信息 WHERE 编号 = ?"), {added[0]}), Texts({"扳子类"}));
    // The renamed node is still the current one, so the next command acts on the same category.
    EXPECT_EQ(w->树型框1->currentItem()->text(0), QStringLiteral("扳子类"));
    EXPECT_EQ(logEvents(), Texts({"添加新的商品分类:扳手类", "修改商品分类:扳子类"}));
}

TEST_P(GoodsManagerTest, EditorAddsIntoTheChosenCategoryAndModifiesTheListedRow)
{
    QPointer<GoodsManagerWindow> w = openManager();
    choose(*w, QStringLiteral("五金"));
    w->runCommand(QStringLiteral("添加物品"));
    settle();
    QPointer<GoodsEditWindow> editor = static_cast<GoodsEditWindow*>(WindowLoader::findOpen(QStringLiteral("GoodsEditWindow")));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("添加商品"));
    EXPECT_EQ(editor->CB_所属分类->currentText(), QStringLiteral("五金"));
    editor->Edit_商品名称->setText(QStringLiteral("活动扳手"));
    // The initials follow the name while it is being typed.
    EXPECT_EQ(editor->Edit_拼音简称->text(), QStringLiteral("hdbs"));
    editor->Edit_商品规格->setText(QStringLiteral("8寸"));
    editor->CB_单位->setCurrentText(QStringLiteral("把"));
    editor->Edit_单价->setText(QStringLiteral("12.5"));
    editor->Button_应用->click();

    const QString code = gGoodsEditItem.编号;
    // The code is the category's prefix WJ followed by a number beginning with 13, ten characters
    // in all.
    EXPECT_TRUE(code.startsWith(QStringLiteral("WJ13")) && code.size() == 10) << code.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 名称, 简称, 上级, 级别, 单价, 单位 FROM 商品信息 WHERE 编号 = ?"), {code}),
              Texts({"活动扳手|hdbs|13000001|1|12.5|把"}));
    const FlexGrid& grid = *w->grid();
    // The added item becomes the last row. 产地 and 备注 were left empty, and the hidden 级别 is 1.
    EXPECT_EQ(grid.rowTexts(grid.Rows() - 1),
              (QStringList{code, QStringLiteral("活动扳手"), QStringLiteral("8寸"), QStringLiteral("把"),
                           QStringLiteral("12.5"), QString(), QString(), QStringLiteral("1")}));

    // The same window now modifies what it added; the list row follows.
    w->grid()->setRow(1);
    editor->Edit_商品名称->setText(QStringLiteral("活动扳手Ａ"));
    editor->Button_确认->click();
    settle();
    EXPECT_FALSE(editor);
    EXPECT_EQ(column(QStringLiteral("SELECT 名称 FROM 商品信息 WHERE 编号 = ?"), {code}), Texts({"活动扳手Ａ"}));
    // The table keeps the full-width Ａ as typed, while the list shows the plain A.
    EXPECT_EQ(grid.TextMatrix(grid.FindRow(code, 1, 0), 1), QStringLiteral("活动扳手A"));
    EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("扳手"));
    EXPECT_EQ(boxes.texts(), Texts({"商品添加成功。"}));
    EXPECT_EQ(logEvents(), Texts({"添加新的商品:活动扳手", "修改商品信息:活动扳手Ａ"}));
    // The second save changed the item; another add would make this 2.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 商品信息 WHERE 名称 LIKE '活动扳手%'")), Texts({"1"}));
}

TEST_P(GoodsManagerTest, ItemAddedUnderTheUnknownNodeIsFiledAndListedThere)
{
    addCategory(QStringLiteral("13000022"), QStringLiteral("孤儿"), QStringLiteral("13999999"));
    exec(QStringLiteral("UPDATE 员工信息 SET 商品权限 = '13000001,10000' WHERE 编号 = '1000001'"));
    QPointer<GoodsManagerWindow> w = openManager();
    choose(*w, QStringLiteral("未知分类"));
    EXPECT_TRUE(w->toolButton(QStringLiteral("分类授权"))->isEnabled());
    w->runCommand(QStringLiteral("添加包裹"));
    // The unknown node is no stored category, yet its code and caption are handed on like those of
    // one.
    EXPECT_EQ(gPackageEditItem.上级.编号, QStringLiteral("10000"));
    EXPECT_EQ(gPackageEditItem.上级.名称, QStringLiteral("未知分类"));
    w->runCommand(QStringLiteral("添加物品"));
    settle();
    auto* editor = static_cast<GoodsEditWindow*>(WindowLoader::findOpen(QStringLiteral("GoodsEditWindow")));
    ASSERT_TRUE(editor);
    // The box offers no such category and so shows none. The save must still file the item under
    // 10000, from the shared record.
    EXPECT_EQ(editor->CB_所属分类->currentIndex(), -1);
    editor->Edit_商品名称->setText(QStringLiteral("无类物品"));
    editor->Button_应用->click();
    const QString code = gGoodsEditItem.编号;
    EXPECT_EQ(rows(QStringLiteral("SELECT 上级, 编号 FROM 商品信息 WHERE 名称 = '无类物品'")),
              QStringList{QStringLiteral("10000|") + code});
    EXPECT_TRUE(code.startsWith(QStringLiteral("13"))) << "no category prefix";

    // Choosing the node that is already current would change nothing, so another is chosen in
    // between to make the list load again.
    choose(*w, QStringLiteral("五金"));
    choose(*w, QStringLiteral("未知分类"));
    EXPECT_TRUE(codes(*w).contains(code)) << "the node lists what was filed under it";
}

TEST_P(GoodsManagerTest, DoubleClickOpensTheEditorWhichIsNotReplacedWhileOpen)
{
    QPointer<GoodsManagerWindow> w = openManager();
    doubleClickRow(*w->grid(), w->grid()->FindRow(QStringLiteral("13000010"), 1, 0));
    settle();
    auto* editor = static_cast<GoodsEditWindow*>(WindowLoader::findOpen(QStringLiteral("GoodsEditWindow")));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("修改商品"));
    EXPECT_EQ(editor->Edit_商品名称->text(), QStringLiteral("扳手"));
    EXPECT_EQ(editor->Edit_单价->text(), QStringLiteral("2.5"));
    EXPECT_EQ(editor->CB_所属分类->currentText(), QStringLiteral("五金"));

    // Another item and another category are chosen while the editor is open. The commands must not
    // refill the shared record: the open editor would then save 扳手's texts under a different item.
    w->grid()->setRow(w->grid()->FindRow(QStringLiteral("13000012"), 1, 0));
    w->runCommand(QStringLiteral("修改物品"));
    choose(*w, QStringLiteral("电器"));
    w->runCommand(QStringLiteral("添加物品"));
    EXPECT_EQ(gGoodsEditItem.编号, QStringLiteral("13000010"));
    EXPECT_EQ(gGoodsEditItem.上级.编号, QStringLiteral("13000001"));
    // Two commands were refused, but one warning is expected.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("添加商品窗口已打开，为了防止数据出错，请关闭后再执行修改操作！"));
    EXPECT_EQ(boxes.shown()[0].flags, MessageBoxService::Warning);
}

// A picker and the manager are separate windows: opening one never brings
// the other forward in the wrong role.
TEST_P(GoodsManagerTest, PickerAndManagerKeepTheirOwnRoles)
{
    // Collects the manager windows that are open, in no particular order, leaving out those
    // already closing.
    const auto open = [] {
        std::vector<GoodsManagerWindow*> windows;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<GoodsManagerWindow*>(widget); w && !w->isClosing())
                windows.push_back(w);
        return windows;
    };
    std::vector<QString> picked;
    // The callback is set before the picker opens and writes into a local list, which shows later
    // what was picked.
    gGoodsPickCallback = [&picked](GoodsPick pick) { picked.push_back(pick.编号); };
    PickGoodsModeless();
    settle();
    ASSERT_EQ(open().size(), 1u);
    QPointer<GoodsManagerWindow> picker = open().front();
    EXPECT_TRUE(picker->isPicker());

    OpenGoodsManagerWindow();  // the menu, while the picker's opener left its routine behind
    settle();
    ASSERT_EQ(open().size(), 2u);
    // Both roles share one class, and the order of the windows is not fixed, so the manager is
    // found as the one that is not the picker.
    GoodsManagerWindow* manager = open().front() == picker ? open().back() : open().front();
    EXPECT_FALSE(manager->isPicker());
    EXPECT_FALSE(manager->Chk_不关闭->isVisibleTo(manager));
    OpenGoodsManagerWindow();  // brings the manager forward, opens nothing more
    settle();
    EXPECT_EQ(open().size(), 2u);

    // Set anew for the second picker, as an opener would do it.
    gGoodsPickCallback = [&picked](GoodsPick pick) { picked.push_back(pick.编号); };
    PickGoodsModeless();  // a second picker, not the open manager
    settle();
    EXPECT_EQ(open().size(), 3u);
    EXPECT_FALSE(manager->isPicker());

    // In a picker a double click hands over the code; in the manager the same click opens the
    // editor, which must not happen here.
    doubleClickRow(*picker->grid(), picker->grid()->FindRow(QStringLiteral("13000010"), 1, 0));
    EXPECT_EQ(picked, std::vector<QString>{QStringLiteral("13000010")});
    EXPECT_FALSE(WindowLoader::findOpen(QStringLiteral("GoodsEditWindow")));
}

SK_INSTANTIATE_BACKENDS(GoodsManagerTest);
