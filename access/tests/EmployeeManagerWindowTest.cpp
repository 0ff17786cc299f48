/*
 * Tests the employee manager window through its own controls: the tree of companies and
 * departments selects what the grid lists, a clicked row or 添加员工 fills the card, and saving or
 * deleting is then checked in the message boxes, the grid and the tables. The fixture builds a
 * small organisation with one orphaned department and logs in an administrator holding the rights
 * needed. Two tests open the window as a picker instead, where a double click hands the choice to
 * a global callback. Answers to questions must be queued before the click that raises them.
 */
#include "access/EmployeeManagerWindow.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTreeWidgetItem>

#include "access/EmployeePicker.h"
#include "access/Employees.h"
#include "core/GradientButton.h"
#include "core/RightCheck.h"
#include "core/WindowRegistry.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeBox.h"
#include "testsupport/ProgramTest.h"

namespace {

class EmployeeManager : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("INSERT INTO 公司信息 (编号, 名称) VALUES ('20001', '总公司'), ('20002', '分公司'), ('20003', '空公司')");
        // 30003's parent is gone: it is listed under 未知分类.
        exec("INSERT INTO 部门信息 (编号, 名称, 上级) VALUES ('30001', '销售部', '20001'), ('30002', '技术部', '30001'), "
             "('30003', '孤儿部', '39999')");
        // These four and 管理员 make the five employees that the counting tests start from. 李四 sits
        // directly under a company, the way a unit without departments is staffed, while 王五
        // belongs to the orphaned department although his 店面编号 is 20001.
        exec("INSERT INTO 员工信息 (编号, 名称, 工号, 上级, 部门, 店面编号, 离职, 级别) VALUES "
             "('1000010', '张三', '1000010', '30001', '30001', '20001', 0, 1), "
             "('1000011', '李四', '1000011', '20002', '20002', '20002', 0, 1), "
             "('1000012', '王五', '1000012', '30003', '30003', '20001', 0, 1), "
             "('1000013', 'admin', '1000013', '20001', '20001', '20001', 0, 1)");
        logIn("1000001", "管理员", "39$40$41$42$43$44");
        RegisterWindow(QStringLiteral("EmployeeManagerWindow"), OpenEmployeeManagerWindow);
    }

    // Gives null when the window did not open, so callers assert on the result before using it.
    EmployeeManagerWindow* open()
    {
        OpenEmployeeManagerWindow();
        auto* w = openWindow<EmployeeManagerWindow>("EmployeeManagerWindow");
        // Lets pending events run first, because the click helpers work with real positions in the
        // shown grid.
        if (w)
            QCoreApplication::processEvents();
        return w;
    }

    // The first node with this text, or null. The test that deletes units relies on the null to
    // see that a node has gone.
    static QTreeWidgetItem* nodeNamed(TreeBox* tree, const QString& text)
    {
        for (int i = 0; i < tree->nodeCount(); ++i)
            if (tree->node(i)->text(0) == text)
                return tree->node(i);
        return nullptr;
    }

    // Finds the button by its caption, so the tests do not depend on button order. A caption that
    // is not there fails the test but does not stop it.
    static void toolbar(EmployeeManagerWindow& w, const QString& caption)
    {
        for (int i = 0; i < w.工具条1->buttonCount(); ++i)
            if (w.工具条1->buttonCaption(i) == caption) {
                emit w.工具条1->buttonClicked(i);
                return;
            }
        ADD_FAILURE() << "no toolbar button " << caption.toStdString();
    }

    // A real (double) click on a grid row; row 0 is the caption row.
    static void clickRow(FlexGrid& grid, int row, bool twice)
    {
        // The caption row is drawn by the view's header, a separate widget, so a click on row 0
        // has to be sent there. Cell positions are relative to the grid and must be mapped to the
        // viewport for the other rows.
        QWidget* target = row == 0 ? grid.view()->horizontalHeader()->viewport() : grid.view()->viewport();
        const QPoint at = row == 0 ? QPoint(20, grid.view()->horizontalHeader()->height() / 2)
                                   : target->mapFrom(&grid, grid.cellRect(row, 2).center());
        // The single click comes first in either case, so a double click lands on a row that has
        // already been clicked.
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        if (twice)
            QTest::mouseDClick(target, Qt::LeftButton, {}, at);
    }

    // Starts at row 1, past the captions, and searches column 2, which holds 名称.
    static int rowOf(FlexGrid& grid, const QString& name)
    {
        return grid.FindRow(name, 1, 2);
    }

    // Deleted employees stay in the grid as hidden rows, so hidden rows have to be left out to get
    // what the user sees.
    static QStringList listedNames(FlexGrid& grid)
    {
        QStringList names;
        for (int row = 1; row < grid.Rows(); ++row)
            if (!grid.RowHidden(row))
                names << grid.TextMatrix(row, 2);
        return names;
    }
};

} // namespace

TEST_P(EmployeeManager, TreePlacesOrphanedDepartmentsUnderUnknownAndListsTheirEmployees)
{
    EmployeeManagerWindow* w = open();
    ASSERT_TRUE(w);
    TreeBox* tree = w->树型框1;
    QStringList shape;
    for (int i = 0; i < tree->nodeCount(); ++i) {
        const QTreeWidgetItem* node = tree->node(i);
        // Each node becomes text:value<parent, for example 销售部:30001<总公司. The root has nothing
        // after the <.
        shape << QStringLiteral("%1:%2<%3").arg(node->text(0)).arg(TreeBox::value(node))
                     .arg(node->parent() ? node->parent()->text(0) : QString());
    }
    // The order is depth first: 技术部 follows its parent 销售部 and comes before the next company. The
    // orphan 30003 hangs under the group node with the value 10000.
    EXPECT_EQ(shape, Texts({"所有公司:0<", "总公司:20001<所有公司", "销售部:30001<总公司", "技术部:30002<销售部",
                            "分公司:20002<所有公司", "空公司:20003<所有公司", "未知分类:10000<所有公司",
                            "孤儿部:30003<未知分类"}));
    // The units departments were placed under are open; the unplaced group is not.
    QStringList open;
    for (int i = 0; i < tree->nodeCount(); ++i)
        if (tree->node(i)->isExpanded())
            open << tree->node(i)->text(0);
    EXPECT_EQ(open, Texts({"所有公司", "总公司", "销售部"}));
    // The root lists every current employee but the one named admin.
    EXPECT_EQ(listedNames(*w->grid()), Texts({"管理员", "张三", "李四", "王五"}));
    tree->setCurrentItem(nodeNamed(tree, QStringLiteral("孤儿部")));
    EXPECT_EQ(listedNames(*w->grid()), Texts({"王五"}));
    // 张三 belongs to 30001 below this company and 王五 to 30003, so neither is a direct member. The
    // only one placed at 20001 itself is admin, who is not listed.
    tree->setCurrentItem(nodeNamed(tree, QStringLiteral("总公司")));
    EXPECT_EQ(listedNames(*w->grid()), QStringList{}) << "direct members only; admin stays hidden";
    // Hidden: 编号, 部门编号, 部门名称.
    FlexGrid& grid = *w->grid();
    QStringList visible;
    for (int col = 0; col < grid.Cols(); ++col)
        if (!grid.ColHidden(col))
            visible << grid.TextMatrix(0, col);
    EXPECT_EQ(visible, Texts({"工号", "名称", "性别", "年龄", "身份证", "电话", "职位"}));
}

TEST_P(EmployeeManager, AddsUnderACompanyAndRefusesTheSameNameOrNumberAgainEvenAfterLeaving)
{
    EmployeeManagerWindow* w = open();
    ASSERT_TRUE(w);
    w->树型框1->setCurrentItem(nodeNamed(w->树型框1, QStringLiteral("分公司")));
    toolbar(*w, QStringLiteral("添加员工"));
    EXPECT_EQ(w->Edit_部门->text(), QStringLiteral("分公司"));
    w->Edit_工号->setText(QStringLiteral("A-01"));
    w->Edit_姓名->setText(QStringLiteral("赵六"));
    w->Edit_基本工资->setText(QStringLiteral("3500.5"));
    // Queued before the save, because the question is raised while click() is still running.
    boxes.answer(MessageBoxService::No);  // no rights now
    w->Button_保存->click();
    EXPECT_EQ(boxes.texts(), Texts({"添加完毕,新增账号没有权限将不能操作软件,是否立即分配权限？"}));
    const QString code = w->editedEmployee().编号;
    ASSERT_EQ(code.size(), 7);
    // The chosen unit is a company, so its number 20002 goes into 上级, 部门 and 店面编号 alike. 性别 and 生日
    // were left alone and are stored as NULL, not as empty text.
    EXPECT_EQ(rows("SELECT 名称, 上级, 部门, 店面编号, 级别, 离职, 性别, 生日 FROM 员工信息 WHERE 编号 = ?", {code}),
              Texts({"赵六|20002|20002|20002|1|0|NULL|NULL"}));
    // No password was typed, yet the new account must not be left with an empty one.
    EXPECT_FALSE(column("SELECT 密码 FROM 员工信息 WHERE 编号 = ?", {code}).value(0).isEmpty());
    EXPECT_EQ(logEvents(), Texts({"添加了新账号:赵六"}));
    EXPECT_FALSE(w->isNewCard()) << "a second save updates the new employee";
    EXPECT_EQ(w->grid()->TextMatrix(w->grid()->Rows() - 1, 2), QStringLiteral("赵六"));

    // Someone who has left still holds his name and number.
    exec("UPDATE 员工信息 SET 离职 = 1 WHERE 编号 = ?", {code});
    struct Retry {
        const char* number;
        const char* name;
    };
    // Each retry repeats one thing only: the first the name 赵六 under a new number, the second the
    // number A-01 under a new name. Either alone must be enough for a refusal.
    for (const Retry& retry : {Retry{"B-02", "赵六"}, Retry{"A-01", "钱七"}}) {
        toolbar(*w, QStringLiteral("添加员工"));
        w->Edit_工号->setText(QString::fromUtf8(retry.number));
        w->Edit_姓名->setText(QString::fromUtf8(retry.name));
        w->Button_保存->click();
        EXPECT_EQ(boxes.texts().last(), QStringLiteral("员工或工号已经存在，请不要重复添加。")) << retry.name;
    }
    // The five from the start and 赵六; neither retry added a row.
    EXPECT_EQ(column("SELECT COUNT(*) FROM 员工信息"), Texts({"6"}));
}

// A tab in a typed name stays in its cell: the new row's columns after it
// keep their own values.
TEST_P(EmployeeManager, ANameWithATabIsListedWhole)
{
    EmployeeManagerWindow* w = open();
    ASSERT_TRUE(w);
    w->树型框1->setCurrentItem(nodeNamed(w->树型框1, QStringLiteral("分公司")));
    toolbar(*w, QStringLiteral("添加员工"));
    w->Edit_工号->setText(QStringLiteral("A-01"));
    w->Edit_姓名->setText(QStringLiteral("赵\t六"));
    boxes.answer(MessageBoxService::No);
    w->Button_保存->click();
    FlexGrid& grid = *w->grid();
    const int row = grid.Rows() - 1;
    // If the tab were taken as a column break, 六 would land in column 3 and push the later values
    // along. Columns 8 and 9, the hidden department number and name, would then be wrong.
    EXPECT_EQ(grid.TextMatrix(row, 2), QStringLiteral("赵\t六"));
    EXPECT_EQ(grid.TextMatrix(row, 8), QStringLiteral("20002"));
    EXPECT_EQ(grid.TextMatrix(row, 9), QStringLiteral("分公司"));
}

TEST_P(EmployeeManager, AddRefusesAnIncompleteCard)
{
    EmployeeManagerWindow* w = open();
    ASSERT_TRUE(w);
    w->Edit_工号->setText(QStringLiteral("C-1"));
    w->Edit_姓名->setText(QStringLiteral("孙八"));
    // The unit is checked before the rest of the card: number and name are filled in here, and the
    // message is about the unit.
    w->Button_保存->click();  // no unit chosen
    w->树型框1->setCurrentItem(nodeNamed(w->树型框1, QStringLiteral("销售部")));
    toolbar(*w, QStringLiteral("添加员工"));
    w->Edit_工号->setText(QStringLiteral("C-1"));
    w->Edit_姓名->setText(QStringLiteral("　 "));  // full-width blank
    w->Button_保存->click();
    // With the name put right, the save gets past that check and reaches the one for numbers,
    // which 很多 fails.
    w->Edit_姓名->setText(QStringLiteral("孙八"));
    w->Edit_福利->setText(QStringLiteral("很多"));
    w->Button_保存->click();
    EXPECT_EQ(boxes.texts(), Texts({"请先选择员工所在的门店或部门！", "请认真填写员工信息！", "基本工资、福利和补助请填写数字！"}));
    EXPECT_EQ(column("SELECT COUNT(*) FROM 员工信息"), Texts({"5"}));
}

TEST_P(EmployeeManager, TheCardButtonsShowTheirCaptionOnce)
{
    EmployeeManagerWindow* w = open();
    ASSERT_TRUE(w);
    // A button painted once with the caption it shows now.
    auto faceOf = [w](const char* caption) {
        PictureButton fresh;
        // The pictures are compared whole, so the fresh button needs the same size and font as the
        // real one.
        fresh.resize(w->Button_保存->size());
        fresh.setFont(w->Button_保存->font());
        fresh.setTag(QString::fromUtf8(caption));
        GradientButton().Paint(&fresh, GradientButton::flat());
        return fresh.normalPicture();
    };
    EXPECT_EQ(w->Button_保存->normalPicture(), faceOf("保存"));
    // Has the window go through its caption handling again. A caption drawn over an earlier one
    // would differ from the freshly painted face.
    toolbar(*w, QStringLiteral("添加员工"));
    EXPECT_EQ(w->Button_保存->normalPicture(), faceOf("保存"));
}

TEST_P(EmployeeManager, UpdateToAnotherEmployeesNameIsRefused)
{
    EmployeeManagerWindow* w = open();
    ASSERT_TRUE(w);
    FlexGrid& grid = *w->grid();
    // Clicking a row loads that employee into the card, so the next save is an update and not an
    // add.
    clickRow(grid, rowOf(grid, QStringLiteral("张三")), false);
    ASSERT_FALSE(w->isNewCard());
    EXPECT_EQ(w->Edit_部门->text(), QStringLiteral("销售部"));
    w->Edit_姓名->setText(QStringLiteral("李四"));
    w->Button_保存->click();
    EXPECT_EQ(boxes.texts(), Texts({"员工或工号已经存在，请不要重复添加。"}));
    EXPECT_EQ(column("SELECT 名称 FROM 员工信息 WHERE 编号 = '1000010'"), Texts({"张三"}));

    // The refusal leaves the card on 1000010, so the second save needs no new click. Only this one
    // is logged.
    w->Edit_姓名->setText(QStringLiteral("张三丰"));
    w->Edit_电话->setText(QStringLiteral("123"));
    w->Button_保存->click();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("员工信息修改完毕！"));
    EXPECT_EQ(rows("SELECT 名称, 电话, 上级, 部门 FROM 员工信息 WHERE 编号 = '1000010'"), Texts({"张三丰|123|30001|30001"}));
    // The row is updated in place and stays the current one.
    EXPECT_EQ(grid.TextMatrix(grid.Row(), 2), QStringLiteral("张三丰"));
    EXPECT_EQ(logEvents(), Texts({"修改了账号信息:张三丰"}));
}

TEST_P(EmployeeManager, DeleteRemovesEachEmployeeWholeAndStopsAtAFailure)
{
    exec("INSERT INTO 资产查看权限 (部门编号, 员工编号) VALUES ('20001', '1000010')");
    exec("INSERT INTO 仓库查看权限 (仓库编号, 员工编号) VALUES ('01', '1000011')");
    // This strikes only 李四, who has a row in 仓库查看权限. 张三 has none there, so his delete goes through
    // first.
    failOn("仓库查看权限", "DELETE", "磁盘故障");
    EmployeeManagerWindow* w = open();
    ASSERT_TRUE(w);
    FlexGrid& grid = *w->grid();
    const int zhang = rowOf(grid, QStringLiteral("张三"));
    const int li = rowOf(grid, QStringLiteral("李四"));
    // The two must be neighbours in this order, since one selected range has to cover exactly them
    // and 张三 has to be deleted first.
    ASSERT_EQ(li, zhang + 1);
    grid.Select(zhang, 0, li, grid.Cols() - 1);
    boxes.answer(MessageBoxService::Yes);
    toolbar(*w, QStringLiteral("删除资料"));
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_EQ(boxes.texts()[0], QStringLiteral("是否删除选中的2个账号信息？"));
    EXPECT_TRUE(boxes.texts()[1].startsWith(QStringLiteral("程序出错了，出错信息：\r\n")));
    EXPECT_TRUE(boxes.texts()[1].contains(QStringLiteral("磁盘故障")));
    // Each employee is deleted whole or not at all: 张三 is gone with his 资产查看权限 row, while 李四 keeps
    // both his record and his 仓库查看权限 row.
    EXPECT_EQ(column("SELECT 名称 FROM 员工信息 WHERE 编号 IN ('1000010', '1000011')"), Texts({"李四"}));
    EXPECT_EQ(column("SELECT COUNT(*) FROM 资产查看权限"), Texts({"0"}));
    EXPECT_EQ(column("SELECT 员工编号 FROM 仓库查看权限"), Texts({"1000011"}));
    // The grid follows what was really deleted, not what was selected: a row is hidden only once
    // its employee is gone.
    EXPECT_TRUE(grid.RowHidden(zhang));
    EXPECT_FALSE(grid.RowHidden(li));
}

// The administrator's own row is refused with its reason, not as a database
// failure, and stays listed.
TEST_P(EmployeeManager, DeleteRefusesTheLoggedInEmployeeWithItsReason)
{
    EmployeeManagerWindow* w = open();
    ASSERT_TRUE(w);
    FlexGrid& grid = *w->grid();
    const int admin = rowOf(grid, QStringLiteral("管理员"));
    ASSERT_GE(admin, 1);
    grid.Select(admin, 0, admin, grid.Cols() - 1);
    boxes.answer(MessageBoxService::Yes);
    toolbar(*w, QStringLiteral("删除资料"));
    // The question comes first, and the refusal appears only after it is answered with Yes.
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("是否删除选中的1个账号信息？"), kDeleteLoggedInText}));
    EXPECT_EQ(column("SELECT 名称 FROM 员工信息 WHERE 编号 = '1000001'"), Texts({"管理员"}));
    EXPECT_FALSE(grid.RowHidden(admin));
}

// A text the database could not store (holding a NUL) is refused by its
// field before anything is tried, on the add and the modify.
TEST_P(EmployeeManager, AFailedSaveGivesItsReason)
{
    EmployeeManagerWindow* w = open();
    ASSERT_TRUE(w);
    // The NUL is appended as a character of its own between two texts, so the string goes on after
    // it.
    const QString nul = QStringLiteral("北京") + QChar(0) + QStringLiteral("路");
    const QString reason = QStringLiteral("住址中含有空字符(NUL),不能保存");
    FlexGrid& grid = *w->grid();
    clickRow(grid, rowOf(grid, QStringLiteral("张三")), false);
    w->Edit_住址->setText(nul);
    w->Button_保存->click();
    // The same address is now tried on a new card, where number and name are valid and only the
    // NUL can be the reason.
    w->树型框1->setCurrentItem(nodeNamed(w->树型框1, QStringLiteral("分公司")));
    toolbar(*w, QStringLiteral("添加员工"));
    w->Edit_工号->setText(QStringLiteral("A-09"));
    w->Edit_姓名->setText(QStringLiteral("孙七"));
    w->Edit_住址->setText(nul);
    w->Button_保存->click();
    // Refused by the field before anything is tried, as a text too long is.
    EXPECT_EQ(boxes.texts(), (QStringList{reason, reason}));
    // Covers both attempts at once: an address stored by the modify, or a row for 孙七 made by the
    // add, would each raise the count above 0.
    EXPECT_EQ(column("SELECT COUNT(*) FROM 员工信息 WHERE 住址 IS NOT NULL OR 名称 = '孙七'"), Texts({"0"}));
}

// Unticking his own log-in would leave nobody who may set rights: refused
// with its reason, nothing stored.
TEST_P(EmployeeManager, TheLastRightsSetterCannotTakeHisOwnLogIn)
{
    // Makes sure he has a staff number, so that a blank one cannot be why the save is refused.
    exec("UPDATE 员工信息 SET 工号 = 'A01' WHERE 编号 = '1000001'");
    EmployeeManagerWindow* w = open();
    ASSERT_TRUE(w);
    FlexGrid& grid = *w->grid();
    clickRow(grid, rowOf(grid, QStringLiteral("管理员")), false);
    ASSERT_TRUE(w->Chk_允许登录->isChecked());
    w->Chk_允许登录->setChecked(false);
    w->Button_保存->click();
    EXPECT_EQ(boxes.texts(), QStringList{kBarLastRightsSetterText});
    EXPECT_EQ(column("SELECT 允许登录 FROM 员工信息 WHERE 编号 = '1000001'"), Texts({"1"}));
}

TEST_P(EmployeeManager, DeleteNeedsTheRightToModifyEmployees)
{
    // The rights lack 41, which the fixture's administrator has. A different employee is logged
    // in, so the refusal cannot come from someone deleting himself.
    logIn("1000020", "赵六", "39$40$42");
    EmployeeManagerWindow* w = open();
    ASSERT_TRUE(w);
    FlexGrid& grid = *w->grid();
    const int admin = rowOf(grid, QStringLiteral("管理员"));
    ASSERT_GE(admin, 1);
    grid.Select(admin, 0, admin, grid.Cols() - 1);
    toolbar(*w, QStringLiteral("删除资料"));
    // The right is checked before the question: no answer was queued, and the refusal is the only
    // box.
    EXPECT_EQ(boxes.texts(), QStringList{kRightRefusedText});
    EXPECT_EQ(column("SELECT 名称 FROM 员工信息 WHERE 编号 = '1000001'"), Texts({"管理员"}));
    EXPECT_FALSE(grid.RowHidden(admin));
}

TEST_P(EmployeeManager, PickerHandsOverTheDoubleClickedRowAndClearsBothSlots)
{
    QStringList picked;
    gEmployeePickCallback = [&picked](const EmployeePick& p) {
        picked << QStringList{p.编号, p.名称, p.部门编号, p.部门名称}.join(u'|');
    };
    // Both slots are filled, so that a row handed to the wrong one fails the test, and so that the
    // clearing of both can be seen at the end.
    gEmployeePickCallbackAlt = [](const OrgUnitPick&) { ADD_FAILURE() << "no node was picked"; };
    PickEmployee();
    auto* w = openWindow<EmployeeManagerWindow>("EmployeeManagerWindow");
    ASSERT_TRUE(w);
    QCoreApplication::processEvents();
    FlexGrid& grid = *w->grid();
    // Makes an employee row current before the caption is double-clicked. Code that took the
    // current row, not the clicked one, would then hand over 管理员 or whoever is listed first.
    grid.setRow(1);
    clickRow(grid, 0, true);  // the caption row hands over nothing
    EXPECT_TRUE(picked.isEmpty());
    EXPECT_TRUE(WindowLoader::findOpen(QStringLiteral("EmployeeManagerWindow")));
    clickRow(grid, rowOf(grid, QStringLiteral("李四")), true);
    EXPECT_EQ(picked, Texts({"1000011|李四|20002|分公司"}));
    // Lets the closing of the window finish before it is looked up again.
    settle();
    EXPECT_FALSE(WindowLoader::findOpen(QStringLiteral("EmployeeManagerWindow")));
    EXPECT_FALSE(gEmployeePickCallback);
    EXPECT_FALSE(gEmployeePickCallbackAlt);
}

TEST_P(EmployeeManager, NodePickerHandsOverTheDoubleClickedUnit)
{
    QStringList picked;
    gEmployeePickCallbackAlt = [&picked](const OrgUnitPick& p) { picked << p.编号 + u'|' + p.名称; };
    PickEmployee();
    auto* w = openWindow<EmployeeManagerWindow>("EmployeeManagerWindow");
    ASSERT_TRUE(w);
    TreeBox* tree = w->树型框1;
    // The root goes first. It must neither hand over anything nor close the window, since the same
    // tree is used again for 技术部.
    for (const char* name : {"所有公司", "技术部"}) {
        QTreeWidgetItem* node = nodeNamed(tree, QString::fromUtf8(name));
        tree->setCurrentItem(node);
        // Sent as a signal, not as a mouse click, so the node need not be scrolled into view.
        emit tree->itemDoubleClicked(node, 0);
    }
    EXPECT_EQ(picked, Texts({"30002|技术部"})) << "the root hands over nothing";
    settle();
    EXPECT_FALSE(WindowLoader::findOpen(QStringLiteral("EmployeeManagerWindow")));
}

TEST_P(EmployeeManager, DeletingAUnitDeletesDepartmentsOnly)
{
    struct Case {
        const char* node;
        // Whether a confirmation comes first. The refused units, one with an employee and one that
        // is only a group for orphans, are turned down without a question.
        bool asked;
        const char* message;
        bool gone;
    };
    const Case cases[] = {
        {"技术部", true, "分类删除成功。", true},
        {"空公司", true, "分类删除失败，请重试。", false},  // a company has no 部门信息 row
        {"分公司", false, "该分类下仍有员人不允许删除！请重新选择。", false},
        {"未知分类", false, "该分类不能删除！请重新选择。", false},
    };
    EmployeeManagerWindow* w = open();
    ASSERT_TRUE(w);
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.node);
        w->树型框1->setCurrentItem(nodeNamed(w->树型框1, name));
        if (c.asked)
            boxes.answer(MessageBoxService::Yes);
        // The recorded texts pile up over the cases, so only those after this count belong to the
        // current one.
        const auto before = boxes.texts().size();
        toolbar(*w, QStringLiteral("删除部门"));
        const QStringList shown = boxes.texts().mid(before);
        EXPECT_EQ(shown.last(), QString::fromUtf8(c.message)) << c.node;
        // Two boxes when asked, the question and the result; otherwise just the refusal.
        EXPECT_EQ(shown.size(), c.asked ? 2 : 1) << c.node;
        EXPECT_EQ(nodeNamed(w->树型框1, name) == nullptr, c.gone) << c.node;
    }
    // Only 30002 is gone. 空公司 passed the question, but nothing was deleted for it and its node
    // stays.
    EXPECT_EQ(column("SELECT 编号 FROM 部门信息 ORDER BY 编号"), Texts({"30001", "30003"}));
}

TEST_P(EmployeeManager, SearchMatchesInitialsAndTakesWildcardsLiterally)
{
    EmployeeManagerWindow* w = open();
    ASSERT_TRUE(w);
    // The initials of the pinyin zhang san. Setting the text is enough to filter the list; no
    // button is pressed.
    w->Edit_搜索->setText(QStringLiteral("zs"));
    EXPECT_EQ(listedNames(*w->grid()), Texts({"张三"}));
    // As a LIKE wildcard % would match every name, and the _ below would match any single
    // character. Taken literally, neither occurs in a listed employee, so the list is empty.
    w->Edit_搜索->setText(QStringLiteral("%"));
    EXPECT_EQ(listedNames(*w->grid()), QStringList{});
    w->Edit_搜索->setText(QStringLiteral("_"));
    EXPECT_EQ(listedNames(*w->grid()), QStringList{});
}

SK_INSTANTIATE_BACKENDS(EmployeeManager);
