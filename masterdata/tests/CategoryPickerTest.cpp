/*
 * Runs the goods-category edit and add dialogs and the tree picker, and compares the table, the
 * log, the boxes and the manager's tree. What to edit, where to add and how to pick is handed over
 * in globals set just before a dialog is loaded. The handlers for the dialogs are queued first,
 * including the one for a picker that a dialog opens from its own button. The dialogs get a
 * pointer to goodsTree and change it in place, so a test loads it after seeding its rows and can
 * then hold it against the table.
 */
#include "masterdata/CategoryTreePickerWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidgetItem>

#include "core/ModuleLoader.h"
#include "masterdata/CategoryDialogs.h"
#include "masterdata/MasterDataRules.h"
#include "masterdata/tests/OrgDataFixture.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/WindowLoader.h"

namespace {

// Goods share this table with their categories; level 0 picks out the categories. The columns come
// as code, parent and name.
const char* const kCategoryTree = "SELECT 编号, 上级, 名称 FROM 商品信息 WHERE 级别 = 0 ORDER BY ID";

class Categories : public OrgDataTest {
protected:
    void SetUp() override
    {
        OrgDataTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // checked here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The goods manager opens the edit dialog only under right 28, and its save asks again.
        exec("UPDATE 员工信息 SET 权限 = 权限 || '$28' WHERE 编号 = '1000001'");
    }

    // The parent "0" makes a top-level category. Nothing is logged, so the log checks see only
    // what the dialogs wrote.
    void addCategory(const char* code, const char* name, const char* parent)
    {
        exec("INSERT INTO 商品信息 (编号, 名称, 上级, 级别) VALUES (?, ?, ?, 0)",
             {QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(parent)});
    }

    // The goods manager's tree as the category dialogs see it.
    void loadGoodsTree() { LoadCodeTree(&goodsTree, QStringLiteral("所有分类"), QString::fromUtf8(kCategoryTree)); }

    // The picker's answer for its next load: run `choose` on it.
    void onPicker(std::function<void(CategoryTreePickerWindow&)> choose)
    {
        // Copies `choose` into the handler, which runs only when the picker is loaded, after this
        // call has returned.
        windows.onModal(QStringLiteral("CategoryTreePickerWindow"),
                        [choose](Window& w) { choose(static_cast<CategoryTreePickerWindow&>(w)); });
    }

    // Makes one node current and confirms; the value 0 means the root, which stands for no parent.
    static void pickNode(CategoryTreePickerWindow& picker, qint64 value)
    {
        picker.树型框1->setCurrentItem(value == 0 ? picker.树型框1->node(0) : FindNodeByValue(picker.树型框1, value));
        picker.Button_确认->click();
    }

    QString parentOf(const char* code)
    {
        // Without a matching row this gives an empty string, which differs from the "0" of a
        // top-level category.
        const QStringList parent = column("SELECT 上级 FROM 商品信息 WHERE 编号 = ?", {QString::fromUtf8(code)});
        return parent.value(0);
    }

    // Plays the part of the goods manager's tree; it outlives the dialogs that a test loads on it.
    TreeBox goodsTree;
};

} // namespace

// The start is 五金 over 工具 over 扳手, with 电器 beside them. Two moves would close a circle and are
// refused, one carries a subtree along, and one leaves the parent as it was.
TEST_P(Categories, CategoryMovesUnderANewParentButNeverUnderItselfOrItsDescendants)
{
    addCategory("13000001", "五金", "0");
    addCategory("13000002", "工具", "13000001");
    addCategory("13000003", "电器", "0");
    addCategory("13000004", "扳手", "13000002");
    loadGoodsTree();

    // Each edit takes the parent from the picker and confirms.
    const auto moveUnder = [&](const char* code, qint64 parent) {
        gEditedCategoryCode = QString::fromUtf8(code);
        // Queued before the edit dialog is loaded, because the dialog's own button opens the
        // picker while the dialog is still running.
        onPicker([parent](CategoryTreePickerWindow& picker) {
            EXPECT_EQ(picker.标签8->text(), QStringLiteral("物品类别"));
            // No check state means no check box: the edit dialog asks for a single parent.
            EXPECT_FALSE(picker.树型框1->node(1)->data(0, Qt::CheckStateRole).isValid());
            pickNode(picker, parent);
        });
        windows.onModal(QStringLiteral("GoodsCategoryEditWindow"), [](Window& w) {
            auto& dialog = static_cast<GoodsCategoryEditWindow&>(w);
            dialog.Button_选择分类->click();
            dialog.按钮1->click();
        });
        WindowLoader::loadModal(new GoodsCategoryEditWindow(&goodsTree));
    };
    moveUnder("13000001", 13000004);  // under its grandchild
    moveUnder("13000001", 13000001);  // under itself
    // 扳手 hangs below 工具 and has to move with it, though its own row is not edited.
    moveUnder("13000002", 13000003);
    // 电器 is at the top already; confirming the same parent is accepted and logged like a change.
    moveUnder("13000003", 0);

    // One box for each refused move, and the parent of 13000001 stays "0".
    const QString cycle = QStringLiteral("不能把分类移到它自己或它的下级分类之下！");
    EXPECT_EQ(boxes.texts(), (QStringList{cycle, cycle}));
    EXPECT_EQ(parentOf("13000001"), QStringLiteral("0"));
    EXPECT_EQ(parentOf("13000002"), QStringLiteral("13000003"));
    EXPECT_EQ(parentOf("13000003"), QStringLiteral("0"));
    QTreeWidgetItem* tools = FindNodeByValue(&goodsTree, 13000002);
    ASSERT_TRUE(tools);
    EXPECT_EQ(tools->parent(), FindNodeByValue(&goodsTree, 13000003));
    // The node was moved together with its child, not built again without it.
    ASSERT_EQ(tools->childCount(), 1);
    EXPECT_EQ(tools->child(0)->text(0), QStringLiteral("扳手"));
    // Refused moves leave no log row.
    EXPECT_EQ(logEvents(), (QStringList{QStringLiteral("修改商品分类:工具"), QStringLiteral("修改商品分类:电器")}));
}

TEST_P(Categories, NewTopLevelCategoryIsSeenByEverybodyOrOnlyByTheUser)
{
    // A second employee who already holds a grant, to show that a new code is appended and the old
    // one kept.
    exec("INSERT INTO 员工信息 (编号, 名称, 商品权限) VALUES ('1000002', '张三', ',13000009')");
    loadGoodsTree();
    // 0 asks for a top-level category; the dialog shows it as [系统大类] and keeps the parent code in
    // the box's tag.
    gNewCategoryParent = 0;
    windows.onModal(QStringLiteral("GoodsCategoryAddWindow"), [](Window& w) {
        auto& dialog = static_cast<GoodsCategoryAddWindow&>(w);
        EXPECT_EQ(dialog.Edit_父类->text(), QStringLiteral("[系统大类]"));
        EXPECT_EQ(BoxTag(dialog.Edit_父类), QStringLiteral("0"));
        dialog.Edit_分类名->setText(QStringLiteral("五金"));
        dialog.按钮1->click();  // everybody: the dialog stays for the next one
        EXPECT_FALSE(dialog.isClosing());
        dialog.Edit_分类名->setText(QStringLiteral("电器"));
        dialog.按钮1->click();  // only me: closes and opens the grant module
        EXPECT_TRUE(dialog.isClosing());
    });
    // Answers are used in the order they are queued: Yes goes to 五金, No to 电器.
    boxes.answer(MessageBoxService::Yes);
    boxes.answer(MessageBoxService::No);
    WindowLoader::loadModal(new GoodsCategoryAddWindow(&goodsTree));

    // 五金 got 13000001 and is granted to both employees. 电器 got 13000002 and is granted only to the
    // user, so 张三 ends with 13000009 and 13000001.
    EXPECT_EQ(column("SELECT 商品权限 FROM 员工信息 ORDER BY 编号"),
              (QStringList{QStringLiteral(",13000001,13000002"), QStringLiteral(",13000009,13000001")}));
    const QString question = QStringLiteral("新增分类所有人都可见吗？");
    // The third box comes from the No answer: it tries to open the grant module, which cannot be
    // loaded in this test.
    EXPECT_EQ(boxes.texts(), (QStringList{question, question,
                                          QStringLiteral("加载程序模块失败：") + ModulePath(QStringLiteral("goodsgrant"))}));
    EXPECT_EQ(goodsTree.node(0)->childCount(), 2);

    // Below another category: no question, no grants, and the node goes
    // under the parent the user chose, not under the manager's node.
    gNewCategoryParent = 13000001;
    // Used when the second dialog's button is clicked, after two categories were already added
    // under the first parent.
    onPicker([](CategoryTreePickerWindow& picker) { pickNode(picker, 13000002); });
    windows.onModal(QStringLiteral("GoodsCategoryAddWindow"), [](Window& w) {
        auto& dialog = static_cast<GoodsCategoryAddWindow&>(w);
        EXPECT_EQ(dialog.Edit_父类->text(), QStringLiteral("五金"));
        dialog.Edit_分类名->setText(QStringLiteral("螺丝"));
        dialog.按钮1->click();
        dialog.按钮1->click();  // the same name under the same parent is a second category
        // Changes the parent in the middle of the dialog; the next add must use the new choice and
        // not gNewCategoryParent.
        dialog.Button_选择分类->click();
        EXPECT_EQ(dialog.Edit_父类->text(), QStringLiteral("电器"));
        dialog.Edit_分类名->setText(QStringLiteral("插座"));
        dialog.按钮1->click();
        EXPECT_FALSE(dialog.isClosing());
    });
    WindowLoader::loadModal(new GoodsCategoryAddWindow(&goodsTree));
    // Codes go on from the two top-level ones: both 螺丝 lie under 13000001 and 插座 lies under
    // 13000002.
    EXPECT_EQ(parentOf("13000003"), QStringLiteral("13000001"));
    EXPECT_EQ(parentOf("13000004"), QStringLiteral("13000001"));
    EXPECT_EQ(parentOf("13000005"), QStringLiteral("13000002"));
    ASSERT_TRUE(FindNodeByValue(&goodsTree, 13000005));
    EXPECT_EQ(FindNodeByValue(&goodsTree, 13000005)->parent(), FindNodeByValue(&goodsTree, 13000002));
    // Still the three boxes of the first half, so no visibility question was asked for the lower
    // categories.
    EXPECT_EQ(boxes.texts().size(), 3);
    EXPECT_EQ(column("SELECT 商品权限 FROM 员工信息 WHERE 编号 = '1000002'"), QStringList{QStringLiteral(",13000009,13000001")});
    EXPECT_EQ(logEvents(), (QStringList{QStringLiteral("添加新的商品分类:五金"), QStringLiteral("添加新的商品分类:电器"),
                                        QStringLiteral("添加新的商品分类:螺丝"), QStringLiteral("添加新的商品分类:螺丝"),
                                        QStringLiteral("添加新的商品分类:插座")}));
}

// Collects each answer as codes, a slash and names, so one list shows both the format and whether
// the callback ran at all.
TEST_P(Categories, PickerHandsBackTickedNodesOrOneNodeAndForgetsItsOpener)
{
    addCategory("13000001", "五金", "0");
    addCategory("13000002", "工具", "13000001");
    addCategory("13000003", "电器", "0");
    exec("INSERT INTO 公司信息 (编号, 名称) VALUES ('20001', '总公司')");
    exec("INSERT INTO 部门信息 (编号, 名称, 上级) VALUES ('30001', '财务部', '20001'), ('30009', '失联部', '39999')");

    QStringList calls;
    // Sets the three globals, runs `act` on the picker and checks that they are reset afterwards.
    // A leftover callback would hand a later pick to the wrong opener.
    const auto open = [&](int mode, int single, std::function<void(CategoryTreePickerWindow&)> act) {
        gCategoryPickCallback = [&calls](const QString& codes, const QString& names) { calls << codes + u'/' + names; };
        gCategoryPickMode = mode;
        gCategoryPickSingle = single;
        onPicker(std::move(act));
        OpenCategoryTreePicker();
        EXPECT_FALSE(gCategoryPickCallback);
        EXPECT_EQ(gCategoryPickMode, 0);
        EXPECT_EQ(gCategoryPickSingle, 0);
    };
    // Ticking a node ticks what is below it.
    open(CATEGORY_PICK_GOODS, 0, [](CategoryTreePickerWindow& p) {
        FindNodeByValue(p.树型框1, 13000001)->setCheckState(0, Qt::Checked);
        p.Button_确认->click();
    });
    // Confirming with nothing ticked still calls back, with both parts empty.
    open(CATEGORY_PICK_ASSET, 0, [](CategoryTreePickerWindow& p) {
        EXPECT_EQ(p.标签8->text(), QStringLiteral("资产类别"));
        p.Button_确认->click();
    });
    // In single mode the code comes without quotes; the root gives 0 and the label it has in the
    // tree.
    open(CATEGORY_PICK_GOODS, 1, [](CategoryTreePickerWindow& p) { pickNode(p, 0); });
    // With no current node the code is 0 as well, but the name is empty.
    open(CATEGORY_PICK_GOODS, 1, [](CategoryTreePickerWindow& p) {
        p.树型框1->setCurrentItem(nullptr);
        p.Button_确认->click();
    });
    // Picking a node directly gives its bare code and name even when the picker was opened for
    // ticking.
    open(CATEGORY_PICK_GOODS, 0, [](CategoryTreePickerWindow& p) {
        p.树型框1->setCurrentItem(FindNodeByValue(p.树型框1, 13000002));
        p.PickCategoryNode();
    });
    // The root picked this way is named [系统大类], unlike the confirm in single mode, which gives the
    // root's label.
    open(CATEGORY_PICK_GOODS, 0, [](CategoryTreePickerWindow& p) {
        p.树型框1->setCurrentItem(p.树型框1->node(0));
        p.PickCategoryNode();
    });
    open(CATEGORY_PICK_ORG, 0, [](CategoryTreePickerWindow& p) {
        EXPECT_EQ(p.标签8->text(), QStringLiteral("公司部门"));
        QTreeWidgetItem* lost = FindNodeByValue(p.树型框1, 30009);
        ASSERT_TRUE(lost);
        // A department whose parent is missing is gathered under the node with value 30000, so it
        // can still be chosen.
        EXPECT_EQ(TreeBox::value(lost->parent()), 30000);
        FindNodeByValue(p.树型框1, 20001)->setCheckState(0, Qt::Checked);
        p.Button_确认->click();
    });
    // An unknown mode shows an empty tree. Closing gives no answer, so eight openings leave seven
    // entries in `calls`.
    open(7, 0, [](CategoryTreePickerWindow& p) {
        EXPECT_EQ(p.标签8->text(), QStringLiteral("物品分类"));
        EXPECT_EQ(p.树型框1->nodeCount(), 0);
        p.Button_关闭->click();
    });
    EXPECT_EQ(calls, (QStringList{QStringLiteral("'13000001','13000002'/五金,工具"), QStringLiteral("/"),
                                  QStringLiteral("0/物品类别"), QStringLiteral("0/"), QStringLiteral("13000002/工具"),
                                  QStringLiteral("0/[系统大类]"), QStringLiteral("'20001','30001'/总公司,财务部")}));
}

// Two users edit one category: the second confirm would overwrite the
// first one's change unseen, so it is refused and the dialog keeps what was
// typed.
TEST_P(Categories, AnEditAfterAnotherUsersChangeIsRefusedAndKeepsWhatWasTyped)
{
    addCategory("13000001", "五金", "0");
    loadGoodsTree();
    // Stands for the second user with a connection of its own.
    Connection other;
    ASSERT_TRUE(openAnother(other));
    gEditedCategoryCode = QStringLiteral("13000001");
    windows.onModal(QStringLiteral("GoodsCategoryEditWindow"), [&](Window& w) {
        auto& dialog = static_cast<GoodsCategoryEditWindow&>(w);
        // Read while the dialog is already open, so this update is valid and makes the version the
        // dialog started from out of date.
        const std::optional<CategoryVersion> theirs = LoadCategoryVersion(other, QStringLiteral("13000001"));
        ASSERT_TRUE(theirs);
        // Only 规格 changes, to WJ; name and parent stay. The refusal must therefore not depend on
        // the name being different.
        ASSERT_TRUE(UpdateGoodsCategory(other, QStringLiteral("13000001"), QStringLiteral("五金"), QStringLiteral("0"),
                                        QStringLiteral("WJ"), *theirs)
                        .ok());
        dialog.Edit_分类名->setText(QStringLiteral("五金工具"));
        dialog.按钮1->click();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("商品分类已被修改，请重新打开")});
        EXPECT_FALSE(dialog.isClosing());
        EXPECT_EQ(dialog.Edit_分类名->text(), QStringLiteral("五金工具"));
        // The refusal leaves the dialog open, so the handler closes it to let loadModal finish.
        dialog.close();
    });
    WindowLoader::loadModal(new GoodsCategoryEditWindow(&goodsTree));
    // The other user's WJ is kept and the typed name is found neither in the table nor in the
    // tree.
    EXPECT_EQ(rows("SELECT 名称, 规格 FROM 商品信息 WHERE 编号 = '13000001'"), Texts({"五金|WJ"}));
    EXPECT_EQ(FindNodeByValue(&goodsTree, 13000001)->text(0), QStringLiteral("五金"));
}

// The dialogs open before an administrator takes right 28 or the log-in
// away; their confirm then stores nothing and says why.
TEST_P(Categories, ADialogOpenWhenTheRightOrTheLogInWentStoresNothing)
{
    addCategory("13000001", "五金", "0");
    loadGoodsTree();
    gEditedCategoryCode = QStringLiteral("13000001");
    windows.onModal(QStringLiteral("GoodsCategoryEditWindow"), [&](Window& w) {
        auto& dialog = static_cast<GoodsCategoryEditWindow&>(w);
        // Done inside the handler, when the dialog has passed its opening and only the check at
        // the confirm can notice.
        exec("UPDATE 员工信息 SET 权限 = '27' WHERE 编号 = '1000001'");
        dialog.Edit_分类名->setText(QStringLiteral("五金工具"));
        dialog.按钮1->click();
        EXPECT_EQ(boxes.texts(), QStringList{kRightRefusedText});
        dialog.close();
    });
    WindowLoader::loadModal(new GoodsCategoryEditWindow(&goodsTree));

    gNewCategoryParent = 13000001;
    windows.onModal(QStringLiteral("GoodsCategoryAddWindow"), [&](Window& w) {
        auto& dialog = static_cast<GoodsCategoryAddWindow&>(w);
        // Right 28 is still missing from the first half, yet the message is the one about the
        // log-in.
        exec("UPDATE 员工信息 SET 允许登录 = 0 WHERE 编号 = '1000001'");
        dialog.Edit_分类名->setText(QStringLiteral("螺丝"));
        dialog.按钮1->click();
        // Index 1, because the refusal from the edit dialog is the first box.
        EXPECT_EQ(boxes.texts().value(1), kLoginWithdrawnText);
        dialog.close();
    });
    WindowLoader::loadModal(new GoodsCategoryAddWindow(&goodsTree));
    // One category with its old name and parent: neither the rename nor the new 螺丝 was stored.
    EXPECT_EQ(rows("SELECT 名称, 上级 FROM 商品信息 WHERE 级别 = 0"), Texts({"五金|0"}));
    EXPECT_EQ(FindNodeByValue(&goodsTree, 13000001)->text(0), QStringLiteral("五金"));
    EXPECT_TRUE(logEvents().isEmpty());
}

// Runs the cases above on the database backends; without it GoogleTest would have no instance of
// them.
SK_INSTANTIATE_BACKENDS(Categories);
