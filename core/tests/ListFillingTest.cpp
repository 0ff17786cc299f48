/*
 * Runs the combo and tree filling functions against a real table and checks what ends up in the
 * widgets. A test inserts rows with addRows, calls the function, then flattens the widget into
 * short strings through entries or placement so that a whole result compares in one step. Message
 * boxes raised on the way are collected in boxes, which lets the failure tests check the error
 * text and the others check that nothing was reported. The cases are parameterised and run through
 * the instantiation at the end.
 */
#include "core/ListFilling.h"

#include <QComboBox>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <array>

#include "core/Globals.h"
#include "platform/db/Recordset.h"
#include "platform/ui/TreeBox.h"
#include "testsupport/ProgramTest.h"

namespace {

// Rows of a master-data table (仓库信息) on gConnection; ID keeps the
// insertion order.
class ListFillingTest : public ProgramTest {
protected:
    // Values are bound as text in the order code, parent, name, so a code may be something that is
    // no number, such as "A9". A parent of "0" marks a top-level row.
    void addRows(const std::vector<std::array<const char*, 3>>& rows)
    {
        for (const auto& [code, parent, name] : rows)
            exec("INSERT INTO 仓库信息 (编号, 上级, 名称) VALUES (?, ?, ?)",
                 {QString::fromUtf8(code), QString::fromUtf8(parent), QString::fromUtf8(name)});
    }

    static QStringList entries(const QComboBox& combo)
    {
        // toLongLong gives 0 for data that is missing or not numeric, so "=0" in an expected list
        // does not distinguish those from a stored 0.
        QStringList out;
        for (int i = 0; i < combo.count(); ++i)
            out << combo.itemText(i) + u'=' + QString::number(combo.itemData(i).toLongLong());
        return out;
    }
};

// "name<parent's name" for every node below the caption, in tree order.
QStringList placement(const TreeBox& tree, int from)
{
    QStringList out;
    // Runs to the end of the whole widget, so the result is one tree's content only if no other
    // nodes follow that tree.
    for (int i = from + 1; i < tree.nodeCount(); ++i) {
        const QTreeWidgetItem* node = tree.node(i);
        // A top-level node has no parent and ends in a bare "<".
        out << node->text(0) + u'<' + (node->parent() ? node->parent()->text(0) : QString());
    }
    return out;
}

} // namespace

TEST_P(ListFillingTest, ComboTakesNamesWithCodesAndSelectsOnlyASingleEntry)
{
    addRows({{"80003", "0", "一号库"}});
    QComboBox combo;
    FillComboFromTable(&combo, QStringLiteral("仓库信息"));
    EXPECT_EQ(entries(combo), QStringList{QStringLiteral("一号库=80003")});
    EXPECT_EQ(combo.currentIndex(), 0);

    // Filling again without clearing doubles the entries; the selection stays.
    FillComboFromTable(&combo, QStringLiteral("仓库信息"));
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentIndex(), 0);

    addRows({{"80004", "0", "二号库"}, {"A9", "0", "无号库"}});
    QComboBox several;
    // With true the text is taken as a full query instead of a table name, and the list supplies
    // the value for its placeholder. Excluding 80003 leaves two rows.
    FillComboFromTable(&several, QStringLiteral("SELECT 编号, 名称 FROM 仓库信息 WHERE 编号 <> ? ORDER BY ID"), true,
                       {QStringLiteral("80003")});
    // "A9" is no number, so its entry carries 0 and is still listed.
    EXPECT_EQ(entries(several), (QStringList{QStringLiteral("二号库=80004"), QStringLiteral("无号库=0")}));
    // Two entries leave the choice open, so nothing is selected, unlike the single row above.
    EXPECT_EQ(several.currentIndex(), -1);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_P(ListFillingTest, ComboKeepsWhatItHadWhenTheQueryFails)
{
    addRows({{"80003", "0", "一号库"}});
    QComboBox combo;
    // This entry must survive both failing calls below, which shows that a failed fill neither
    // clears nor appends.
    combo.addItem(QStringLiteral("全部"), 0);
    FillComboFromTable(&combo, QStringLiteral("没有的表"));
    FillComboFromTable(&combo, QStringLiteral("仓库信息 WHERE 1=0; DROP TABLE 仓库信息"));
    EXPECT_EQ(entries(combo), QStringList{QStringLiteral("全部=0")});
    // One box for each failed call. ASSERT ends the test here if the number is wrong.
    ASSERT_EQ(boxes.shown().size(), 2u);
    for (const auto& shown : boxes.shown()) {
        // Only the prefix is compared, so the text after it may differ between backends.
        EXPECT_TRUE(shown.text.startsWith(QStringLiteral("程序出错了，出错信息：\r\n")));
        EXPECT_EQ(shown.flags, MessageBoxService::Information);
    }
    // The spliced text never reached the database.
    Recordset rs(&conn);
    // Opening succeeds only while the table still exists, so this would fail if the DROP had run.
    EXPECT_TRUE(rs.open(QStringLiteral("SELECT COUNT(*) FROM 仓库信息")));
}

TEST_P(ListFillingTest, FindSelectsTheFirstMatchAndLeavesTheSelectionWithoutOne)
{
    QComboBox combo;
    combo.addItem(QStringLiteral("一号库"), qint64(80003));
    combo.addItem(QStringLiteral("二号库"), qint64(80004));
    // Shares its text with the entry before it but not its data, so the two lookups must land on
    // different indexes.
    combo.addItem(QStringLiteral("二号库"), qint64(80005));
    combo.setCurrentIndex(0);
    // Data decides here: 80005 is index 2 although index 1 has the same text.
    FindListItemByData(&combo, 80005);
    EXPECT_EQ(combo.currentIndex(), 2);
    FindListItemByData(&combo, 12345);
    EXPECT_EQ(combo.currentIndex(), 2);
    // The selection moves back from 2 to 1, so the search starts at the top even when the current
    // entry matches too.
    FindListItemByText(&combo, QStringLiteral("二号库"));
    EXPECT_EQ(combo.currentIndex(), 1);
    FindListItemByText(&combo, QStringLiteral("二号库 "));
    EXPECT_EQ(combo.currentIndex(), 1);
}

TEST_P(ListFillingTest, TreePlacesEveryRowUnderItsParentWhateverTheRowOrder)
{
    // ID gives the insertion order; a child before its parent, a grandchild
    // before both, and the row order that once stranded 螺丝 under "未知".
    addRows({{"105", "104", "螺丝"},
             {"101", "0", "五金"},
             {"109", "999", "孤儿"},
             {"104", "103", "紧固件"},
             {"103", "101", "小五金"},
             {"102", "0", "电器"},
             {"106", "102", "开关"}});
    const char* orders[] = {"ID", "ID DESC", "编号", "编号 DESC", "名称"};
    for (const char* order : orders) {
        TreeBox tree;
        // The columns come in another order than in the next test, so they have to be found by
        // name. The sort column cannot be a bound parameter and is appended from the fixed list
        // above.
        const int at = FillTreeFromQuery(QStringLiteral("商品类别"), &tree,
                                         QStringLiteral("SELECT 名称, 上级, 编号 FROM 仓库信息 ORDER BY ") + QString::fromUtf8(order),
                                         10000);
        // The return value is the caption's position, 0 in a fresh tree.
        EXPECT_EQ(at, 0) << order;
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u';').toStdString();
        QStringList placed = placement(tree, at);
        // Siblings follow the row order, so sorting lets one expected list serve all five orders.
        // 孤儿 names the missing parent 999 and lands under the unknown node.
        placed.sort();
        EXPECT_EQ(placed, (QStringList{QStringLiteral("五金<商品类别"), QStringLiteral("孤儿<未知商品类别"),
                                       QStringLiteral("小五金<五金"), QStringLiteral("开关<电器"),
                                       QStringLiteral("未知商品类别<商品类别"), QStringLiteral("电器<商品类别"),
                                       QStringLiteral("紧固件<小五金"), QStringLiteral("螺丝<紧固件")}))
            << order;
        // value(0) yields a null pointer when nothing is found, which the next line catches before
        // it is used.
        const QTreeWidgetItem* fastener = tree.findItems(QStringLiteral("螺丝"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
        ASSERT_NE(fastener, nullptr);
        EXPECT_EQ(TreeBox::value(fastener), 105);
        EXPECT_EQ(TreeBox::image(fastener), 0);
        EXPECT_EQ(TreeBox::image(tree.node(0)), 3);
        // Three steps up from 螺丝 pass 紧固件 and 小五金 and reach 五金, a top-level row.
        EXPECT_EQ(TreeBox::image(fastener->parent()->parent()->parent()), 7);
        EXPECT_TRUE(tree.node(0)->isExpanded());
    }
}

TEST_P(ListFillingTest, TreePutsCyclesAndMissingParentsUnderTheUnknownNode)
{
    // 戊's parent code "00" reads as 0, like the code of 无号, yet a code that
    // is no number is nobody's parent.
    addRows({{"201", "0", "房屋"}, {"202", "203", "甲"}, {"203", "202", "乙"}, {"204", "202", "丙"}, {"205", "888", "丁"},
             {"无号", "0", "杂项"}, {"206", "00", "戊"}});
    TreeBox tree;
    // With a root already present, the new caption lands at position 1 instead of 0.
    tree.addNode(nullptr, QStringLiteral("固定资产"), 1, 0);
    const int at = FillTreeFromQuery(QStringLiteral("资产类别"), &tree,
                                     QStringLiteral("SELECT 编号, 上级, 名称 FROM 仓库信息 ORDER BY ID"), 10000);
    EXPECT_EQ(at, 1);
    const QList<QTreeWidgetItem*> unknown =
        tree.findItems(QStringLiteral("未知资产类别"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(unknown.size(), 1);
    // The unknown node hangs from the tree's root, not from the caption. In the previous test the
    // two were the same node.
    EXPECT_EQ(unknown[0]->parent(), tree.node(0));
    // The last argument of the call comes back as the value of the unknown node.
    EXPECT_EQ(TreeBox::value(unknown[0]), 10000);
    EXPECT_EQ(TreeBox::image(unknown[0]), 12);
    QStringList stranded;
    for (int i = 0; i < unknown[0]->childCount(); ++i) {
        stranded << unknown[0]->child(i)->text(0);
        EXPECT_EQ(TreeBox::image(unknown[0]->child(i)), 16);
    }
    // 202 and 203 name each other and 204 hangs from 202, so none of them leads to a top-level
    // row. They are listed flat in row order, without 丙 being nested under 甲.
    EXPECT_EQ(stranded, (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁"),
                                     QStringLiteral("戊")}));
    EXPECT_EQ(TreeBox::value(unknown[0]->child(3)), 205);
    EXPECT_EQ(tree.node(at)->text(0), QStringLiteral("资产类别"));
    EXPECT_EQ(tree.node(at + 1)->text(0), QStringLiteral("房屋"));

    // A second tree under the same root: its search sees only its own nodes.
    const int second = FillTreeFromQuery(QStringLiteral("使用部门"), &tree,
                                         QStringLiteral("SELECT 编号, 上级, 名称 FROM 仓库信息 WHERE 编号 = '201'"), 10000);
    // The position counts through the whole widget, including the nodes of the first tree, so it
    // is looked up instead of written as a number.
    EXPECT_EQ(second, tree.position(tree.findItems(QStringLiteral("使用部门"), Qt::MatchExactly | Qt::MatchRecursive)[0]));
}

TEST_P(ListFillingTest, TreeKeepsItsCaptionWhenTheQueryFails)
{
    TreeBox tree;
    // The caption is added even though the query fails, so the caller still gets a valid position.
    EXPECT_EQ(FillTreeFromQuery(QStringLiteral("资产来源"), &tree, QStringLiteral("SELECT 编号 FROM 没有的表"), 10000), 0);
    EXPECT_EQ(tree.nodeCount(), 1);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("程序出错了，出错信息：\r\n")));
}

// TEST_P only defines the bodies; without an instantiation none of the tests above would run.
SK_INSTANTIATE_BACKENDS(ListFillingTest);
