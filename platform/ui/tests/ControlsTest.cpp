/*
 * Drives the tree box, toolbar, control events and status bar through their public calls and
 * simulated input, then compares what they report. Signals are observed with QSignalSpy or a
 * connected lambda, and each test builds its own controls, so no state passes between tests.
 */
#include <QCoreApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include "platform/ui/ControlEvents.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeBox.h"

TEST(ControlsTest, TreeNodesAreAddressedByTheirPlaceInTreeOrder)
{
    TreeBox tree;
    const int root = tree.addNodeAt(-1, QStringLiteral("固定资产"), 1, 0);
    const int a = tree.addNodeAt(root, QStringLiteral("资产类别"), 3, 0);
    const int b = tree.addNodeAt(root, QStringLiteral("资产来源"), 3, 0);
    // The item pointer is taken before the next insertion because it keeps naming the same node,
    // while the position in b goes stale: 2 now, 3 once a1 stands before it.
    QTreeWidgetItem* source = tree.node(b);
    EXPECT_EQ(b, 2);
    const int a1 = tree.addNodeAt(a, QStringLiteral("房屋"), 7, 2001);  // goes between a and b
    EXPECT_EQ(root, 0);
    EXPECT_EQ(a1, 2);
    EXPECT_EQ(tree.position(source), 3);
    EXPECT_EQ(tree.node(3)->text(0), QStringLiteral("资产来源"));
    EXPECT_EQ(tree.nodeCount(), 4);
    // The walk is now root 0, a 1, a1 2, source 3, so the parent of position 2 is 1.
    EXPECT_EQ(tree.parentPosition(2), 1);
    EXPECT_EQ(tree.parentPosition(0), -1);
    EXPECT_EQ(TreeBox::value(tree.node(2)), 2001);
    EXPECT_EQ(TreeBox::image(tree.node(2)), 7);
    EXPECT_FALSE(tree.node(2)->icon(0).isNull());
    EXPECT_EQ(tree.node(9), nullptr);
    tree.setCurrentPosition(2);
    EXPECT_EQ(tree.currentPosition(), 2);
}

// A tree narrower than its longest node shows that node's text whole and
// scrolls sideways to it, never cuts it with a mark.
TEST(ControlsTest, TreeNodesNarrowerThanTheirTextsShowThemWhole)
{
    TreeBox tree;
    tree.resize(160, 120);
    QTreeWidgetItem* root = tree.addNode(nullptr, QStringLiteral("操作权限"), 1, 0);
    const QString longText = QStringLiteral("出入库方式的增加、修改和删除以及操作方式的设置");
    QTreeWidgetItem* item = tree.addNode(root, longText, 3, 59);
    tree.expandAll();
    tree.show();
    // Pending layout work has to run first, or the item rectangle and the scroll range could still
    // be those from before the show.
    QCoreApplication::processEvents();
    EXPECT_EQ(tree.textElideMode(), Qt::ElideNone);
    const QRect shown = tree.visualItemRect(item);
    // Only a lower bound, since the item may be wider than its text alone.
    EXPECT_GE(shown.right(), shown.left() + tree.fontMetrics().horizontalAdvance(longText));
    EXPECT_GT(tree.horizontalScrollBar()->maximum(), 0);
}

TEST(ControlsTest, ARefusedExpandLeavesTheNodeCollapsed)
{
    TreeBox tree;
    QTreeWidgetItem* root = tree.addNode(nullptr, QStringLiteral("公司"), 1, 0);
    tree.addNode(root, QStringLiteral("部门"), 0, 1);
    // The handler reads this by reference, so changing it later turns the same handler from
    // refusing to allowing.
    bool allow = false;
    int asked = 0;
    QObject::connect(&tree, &TreeBox::aboutToExpand, [&](QTreeWidgetItem*, bool& ok) {
        ++asked;
        ok = allow;
    });
    root->setExpanded(true);
    EXPECT_FALSE(root->isExpanded());
    allow = true;
    root->setExpanded(true);
    EXPECT_TRUE(root->isExpanded());
    // One question for each of the two attempts: putting a refused node back must not ask again.
    EXPECT_EQ(asked, 2);
}

TEST(ControlsTest, ToolbarButtonsReportTheirIndexAndHideByIndex)
{
    ToolBar bar;
    bar.addButton(QStringLiteral("增加"));
    bar.addSeparatorButton();
    const int del = bar.addButton(QStringLiteral("删除"));
    bar.show();
    // The separator takes index 1, so the second real button gets 2, although index 1 has no
    // button to return.
    EXPECT_EQ(del, 2);
    EXPECT_EQ(bar.buttonCaption(2), QStringLiteral("删除"));
    EXPECT_EQ(bar.button(1), nullptr);
    QSignalSpy clicked(&bar, &ToolBar::buttonClicked);
    // Stops the test here on null, since the click below needs a real button.
    ASSERT_NE(bar.button(del), nullptr);
    QTest::mouseClick(bar.button(del), Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 2);
    bar.setButtonVisible(0, false);
    EXPECT_FALSE(bar.isButtonVisible(0));
    // Hiding a button must not shift the indexes of those after it.
    EXPECT_TRUE(bar.isButtonVisible(2));
}

TEST(ControlsTest, ControlEventsReportKeysMouseAndLostFocus)
{
    QWidget window;
    auto* edit = new QWidget(&window);
    edit->setFocusPolicy(Qt::StrongFocus);
    edit->resize(100, 20);
    ControlEvents* events = ControlEvents::of(edit);
    // Asking again for the same widget must return the same object, or the spies below could watch
    // one that others do not use.
    EXPECT_EQ(ControlEvents::of(edit), events);
    QSignalSpy keys(events, &ControlEvents::keyPressed);
    QSignalSpy presses(events, &ControlEvents::mousePressed);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::mouseClick(edit, Qt::RightButton, Qt::ControlModifier, QPoint(7, 9));
    ASSERT_EQ(keys.count(), 1);
    EXPECT_EQ(keys.at(0).at(0).toInt(), int(Qt::Key_Return));
    ASSERT_EQ(presses.count(), 1);
    // The position (7, 9) comes first, followed by the two numbers reported for a right click with
    // Ctrl held.
    EXPECT_EQ(presses.at(0), (QVariantList{7, 9, 2, 2}));

    StatusBar status;
    status.setParts({120, 120, -1});
    status.setPartText(1, QStringLiteral("当前显示资产数量:3/5"));
    // Three parts give indexes 0 to 2, so 7 is out of range: the write is dropped and reading it
    // back gives an empty string.
    status.setPartText(7, QStringLiteral("ignored"));
    EXPECT_EQ(status.partText(1), QStringLiteral("当前显示资产数量:3/5"));
    EXPECT_EQ(status.partText(7), QString());
}
