/*
 * Checks the asset tree helpers and the toolbar rights filter without a database. For the tree
 * tests, a fixture fills a TreeBox and takes a flat snapshot, and the helpers work on that
 * snapshot by node number. Those numbers are positions in display order, so adding or moving a
 * node in the fixture shifts the literals in the tests. The rights test stands apart and compares
 * the captions to hide with the full list less those held.
 */
#include "assets/Assets.h"

#include <gtest/gtest.h>

#include "platform/ui/TreeBox.h"

namespace {

// 0 固定资产
//   1 资产类别
//     2 电子设备 (13000001)
//       3 电脑 (13000002)
//         4 笔记本类 (13000004)
//       5 外设 (13000005)
//     6 家具 (13000003)
//   7 公司部门
//     8 总公司 (20001)
//   9 未知资产类别 (10000)
//     10 孤儿 (13000009)
class AssetTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const int root = tree.addNodeAt(-1, QStringLiteral("固定资产"), 0, 0);
        const int categories = tree.addNodeAt(root, QStringLiteral("资产类别"), 0, 0);
        const int electronics = tree.addNodeAt(categories, QStringLiteral("电子设备"), 0, 13000001);
        const int computers = tree.addNodeAt(electronics, QStringLiteral("电脑"), 0, 13000002);
        tree.addNodeAt(computers, QStringLiteral("笔记本类"), 0, 13000004);
        tree.addNodeAt(electronics, QStringLiteral("外设"), 0, 13000005);
        tree.addNodeAt(categories, QStringLiteral("家具"), 0, 13000003);
        const int org = tree.addNodeAt(root, QStringLiteral("公司部门"), 0, 0);
        tree.addNodeAt(org, QStringLiteral("总公司"), 0, 20001);
        const int unknown = tree.addNodeAt(root, QStringLiteral("未知资产类别"), 0, 10000);
        tree.addNodeAt(unknown, QStringLiteral("孤儿"), 0, 13000009);
        // Taken last, once the tree holds all its nodes, since the tests read only this snapshot.
        nodes = AssetTreeNodes::of(tree);
    }

    TreeBox tree;
    AssetTreeNodes nodes;
};

TEST_F(AssetTreeTest, SnapshotNumbersNodesInDisplayOrder)
{
    ASSERT_EQ(nodes.count(), 11);
    EXPECT_EQ(nodes.parent, (std::vector<int>{-1, 0, 1, 2, 3, 2, 1, 0, 7, 0, 9}));
    EXPECT_EQ(nodes.value[4], 13000004);
    // Direct children only: 电子设备 has nodes 3 and 5, while node 4 counts for its parent 3.
    EXPECT_EQ(nodes.children[2], 2);
}

TEST_F(AssetTreeTest, DescendantsAreTheWholeSubtreeAndNothingAfterIt)
{
    EXPECT_EQ(CollectDescendantCodes(nodes, 2), (QStringList{"13000002", "13000004", "13000005"}));
    EXPECT_EQ(CollectDescendantCodes(nodes, 3), QStringList{"13000004"});
    EXPECT_TRUE(CollectDescendantCodes(nodes, 5).isEmpty());  // a leaf
    // A number beyond the 11 nodes gives an empty list.
    EXPECT_TRUE(CollectDescendantCodes(nodes, 99).isEmpty());

    EXPECT_TRUE(IsTreeDescendant(nodes, 2, 4));
    EXPECT_TRUE(IsTreeDescendant(nodes, 1, 5));
    EXPECT_FALSE(IsTreeDescendant(nodes, 3, 5));  // a sibling's child
    EXPECT_FALSE(IsTreeDescendant(nodes, 2, 6));  // the next sibling
    EXPECT_FALSE(IsTreeDescendant(nodes, 1, 8));  // another branch
}

TEST_F(AssetTreeTest, BranchNodeIsFoundByStepsBack)
{
    // The branch is the ancestor just below the root: 4 goes up through 3 and 2 to 1, whose parent
    // is 0.
    EXPECT_EQ(AssetBranchNode(nodes, 4), 1);
    EXPECT_EQ(AssetBranchNode(nodes, 6), 1);
    EXPECT_EQ(AssetBranchNode(nodes, 8), 7);
    EXPECT_EQ(AssetBranchNode(nodes, 10), 9);  // the "未知" group is a branch of no filter
    EXPECT_FALSE(AssetBranchOf(nodes.text[9]).has_value());
    EXPECT_EQ(AssetBranchOf(QStringLiteral("公司部门")), AssetBranch::OrgUnit);
}

TEST(AssetToolRightsTest, ButtonsStayOnlyForHeldRights)
{
    ASSERT_EQ(AssetToolRights().size(), 23u);
    struct Case {
        const char* rights;
        QStringList shown;  // of the pair captions
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"18", {"维修"}},
        {"11$18$47$99", {"增加", "维修", "查找"}},
        {"181$8", {}},  // whole pieces only
    };
    QStringList all;
    for (const AssetToolRight& pair : AssetToolRights())
        all << QString::fromUtf8(pair.caption);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rights);
        // Starts from every caption and drops the held ones, so the result must also keep the
        // table's order. For the third case 20 of 23 remain, as 99 adds no caption.
        QStringList expected = all;
        for (const QString& shown : c.shown)
            expected.removeOne(shown);
        EXPECT_EQ(UnpermittedToolCaptions(QString::fromUtf8(c.rights)), expected);
    }
}

} // namespace
