/*
 * Checks how the stored categories become a tree and how a user's grants then narrow that tree and
 * the goods filter read from it. LoadGoodsCategoryTree has to run first, because the rights step
 * and the filter functions work on the nodes it left in the TreeBox. The result also depends on
 * who is logged in and on that user's row in 员工信息, which the tests change between calls.
 */
#include "masterdata/GoodsCatalogue.h"

#include <gtest/gtest.h>

#include "masterdata/tests/GoodsFixture.h"
#include "platform/ui/TreeBox.h"

namespace {

// Adds nothing to GoodsTest; the separate name gives these tests their own suite to instantiate
// and to filter by.
class GoodsCatalogueTest : public GoodsTest {};


} // namespace

TEST_P(GoodsCatalogueTest, TreePlacesLateParentsAndCollectsTheUnplaceable)
{
    // 灯泡's parent is added after it; 孤儿 has a missing parent, 自己 names
    // itself, 甲 and 乙 name each other, 空 has none at all.
    addCategory(QStringLiteral("13000020"), QStringLiteral("灯泡"), QStringLiteral("13000021"));
    addCategory(QStringLiteral("13000021"), QStringLiteral("照明"), QStringLiteral("13000003"));
    addCategory(QStringLiteral("13000022"), QStringLiteral("孤儿"), QStringLiteral("13999999"));
    addCategory(QStringLiteral("13000023"), QStringLiteral("自己"), QStringLiteral("13000023"));
    addCategory(QStringLiteral("13000024"), QStringLiteral("甲"), QStringLiteral("13000025"));
    addCategory(QStringLiteral("13000025"), QStringLiteral("乙"), QStringLiteral("13000024"));
    exec(QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 级别, 上级) VALUES ('13000026', '空', 0, NULL)"));
    // A category placed late does not pull its unplaceable neighbours along.
    addCategory(QStringLiteral("13000027"), QStringLiteral("开关"), QStringLiteral("13000028"));
    // 开关 is stored before its parent 电工, so it has to wait like 灯泡, but one level deeper.
    addCategory(QStringLiteral("13000028"), QStringLiteral("电工"), QStringLiteral("13000021"));

    TreeBox tree;
    LoadGoodsCategoryTree(tree);
    // 电工 is expected before 灯泡 despite its higher code: its parent 照明 is stored before it, while
    // 灯泡 precedes its parent and is placed later.
    EXPECT_EQ(treeLines(tree), Texts({"所有分类=0", "  五金=13000001", "    螺丝=13000002", "  电器=13000003",
                                  "    照明=13000021", "      电工=13000028", "        开关=13000027",
                                  "      灯泡=13000020", "  未知分类=10000", "    孤儿=13000022",
                                  "    自己=13000023", "    甲=13000024", "    乙=13000025", "    空=13000026"}));
    EXPECT_EQ(TreeBox::image(tree.node(0)), 1);
    EXPECT_EQ(TreeBox::image(tree.node(1)), 0);   // top level
    EXPECT_EQ(TreeBox::image(tree.node(2)), 4);   // deeper
    // The unknown node reverses the pictures: it stands at the top level with 4, and its children
    // have 0.
    EXPECT_EQ(TreeBox::image(tree.node(8)), 4);   // 未知分类
    EXPECT_EQ(TreeBox::image(tree.node(9)), 0);   // under it
}

TEST_P(GoodsCatalogueTest, RightsKeepOnlyGrantedTopLevelCategories)
{
    // Without a category that cannot be placed there is no 未知分类 node, and the grant of 10000 below
    // would have nothing to keep.
    addCategory(QStringLiteral("13000022"), QStringLiteral("孤儿"), QStringLiteral("13999999"));
    struct Case {
        QVariant granted;
        QStringList tree;
    };
    // Empty parts between commas are skipped and a repeated code counts once. 13000002 is a real
    // category but lies below 五金, so granting it alone leaves just the root.
    const Case cases[] = {
        {QStringLiteral(",13000001,,"), Texts({"所有分类=0", "  五金=13000001", "    螺丝=13000002"})},
        {QStringLiteral("13000003,13000003"), Texts({"所有分类=0", "  电器=13000003"})},
        {QStringLiteral("13000002"), Texts({"所有分类=0"})},  // only top-level grants count
        {QStringLiteral("10000"), Texts({"所有分类=0", "  未知分类=10000", "    孤儿=13000022"})},
        {QString(), Texts({"所有分类=0"})},
        {QStringLiteral(",,"), Texts({"所有分类=0"})},
    };
    for (const Case& c : cases) {
        exec(QStringLiteral("UPDATE 员工信息 SET 商品权限 = ? WHERE 编号 = '1000002'"), {c.granted});
        logIn(QStringLiteral("1000002"));
        TreeBox tree;
        LoadGoodsCategoryTree(tree);
        LoadGoodsCategoryRights(tree);
        EXPECT_EQ(treeLines(tree), c.tree) << c.granted.toString().toStdString();
    }
}

TEST_P(GoodsCatalogueTest, FilterFollowsTheTreeUnlessTheUserSearchesHiddenGoods)
{
    TreeBox tree;
    LoadGoodsCategoryTree(tree);
    logIn(QStringLiteral("1000002"));
    LoadGoodsCategoryRights(tree);
    // 13000002 was not granted itself; it is in the filter because its node stayed under the
    // granted 五金.
    EXPECT_EQ(HiddenGoodsFilter(tree), QStringLiteral("'13000001','13000002'"));

    // No new log-in follows, so the grants have to be read from the database when the rights are
    // applied.
    exec(QStringLiteral("UPDATE 员工信息 SET 商品权限 = NULL WHERE 编号 = '1000002'"));
    TreeBox none;
    LoadGoodsCategoryTree(none);
    LoadGoodsCategoryRights(none);
    // With no category left the filter must still be a quoted value that matches no code: an empty
    // string means no limit, as the last step of this test shows.
    EXPECT_EQ(HiddenGoodsFilter(none), QStringLiteral("'禁止查看'"));
    EXPECT_TRUE(ReadGoodsCategoryFilter(none).codes.isEmpty());

    exec(QStringLiteral("UPDATE 员工信息 SET 可搜隐藏商品 = 1 WHERE 编号 = '1000002'"));
    EXPECT_EQ(HiddenGoodsFilter(none), QString());
    EXPECT_TRUE(ReadGoodsCategoryFilter(none).unrestricted);
}

// The tree's query cannot run: the loader says why and shows nothing; the
// manager window shows it.
TEST_P(GoodsCatalogueTest, TreeThatCannotBeReadSaysWhyAndTheWindowShowsIt)
{
    TreeBox tree;
    QString failure;
    EXPECT_TRUE(LoadGoodsCategoryTree(tree, &failure));
    EXPECT_TRUE(failure.isEmpty());

    exec(QStringLiteral("ALTER TABLE 商品信息 RENAME TO 商品信息_旧"));
    TreeBox broken;
    EXPECT_FALSE(LoadGoodsCategoryTree(broken, &failure));
    EXPECT_TRUE(failure.startsWith(QStringLiteral("程序出错了，出错信息：\r\n"))) << failure.toStdString();
    EXPECT_EQ(treeLines(broken), QStringList{QStringLiteral("所有分类=0")});
    // The loader reports through its second argument alone; the message box appears first when the
    // manager opens, with the same text.
    EXPECT_TRUE(boxes.texts().isEmpty());

    openManager();
    ASSERT_FALSE(boxes.texts().isEmpty());
    EXPECT_EQ(boxes.texts().first(), failure);
}

SK_INSTANTIATE_BACKENDS(GoodsCatalogueTest);
