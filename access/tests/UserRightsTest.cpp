/*
 * Tests the path of an employee's rights from the menu list file through the rights window's four
 * trees into the database and back. Parsing is tested alone first; the other tests open the window
 * modally for the employee in gRightsEmployee, tick nodes, press save, then compare message boxes,
 * tables and log. The list file has to be written before the window opens, as its first tree is
 * built from it. Saving is expected to be all or nothing, and to be refused when the stored rights
 * or the acting user's permission changed after the window was opened.
 */
#include "access/UserRights.h"
#include "access/UserRightsWindow.h"

#include <QCheckBox>
#include <QFile>
#include <QTreeWidgetItem>

#include "access/AccessGlobals.h"
#include "core/RightCheck.h"
#include "core/WindowRegistry.h"
#include "platform/text/Gbk.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/TreeBox.h"
#include "testsupport/ProgramTest.h"

namespace {

// Each node as "caption:value<parent caption".
QStringList Shape(const std::vector<RightsTreeNode>& nodes)
{
    // A root has a negative parent index and so ends in a bare "<". The overload for TreeBox
    // writes the same notation, so parsed nodes and a filled tree can be checked against the same
    // kind of list.
    QStringList out;
    for (const RightsTreeNode& n : nodes)
        out << QStringLiteral("%1:%2<%3").arg(n.caption).arg(n.value).arg(n.parent >= 0 ? nodes[n.parent].caption : QString());
    return out;
}

QStringList Shape(const TreeBox& tree)
{
    QStringList out;
    for (int i = 0; i < tree.nodeCount(); ++i) {
        const QTreeWidgetItem* n = tree.node(i);
        out << QStringLiteral("%1:%2<%3").arg(n->text(0)).arg(TreeBox::value(n)).arg(n->parent() ? n->parent()->text(0) : QString());
    }
    return out;
}

} // namespace

TEST(AccessList, LinesBuildTheTreeByTheirFirstCharacter)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<const char*> shape;
    };
    const Case cases[] = {
        {"groups and plain entries", ">基础\r\n1.单位\r\n2.职务\n>单据\n52.采购",
         {"公司:0<", ">基础:0<公司", "单位:1<>基础", "职务:2<>基础", ">单据:0<公司", "采购:52<>单据"}},
        {"\\ goes below the last node, / back up one level", ">组\n10.甲\n\\11.甲一\n12.甲二\n/13.乙\n14.丙",
         {"公司:0<", ">组:0<公司", "甲:10<>组", "甲一:11<甲", "甲二:12<甲", "乙:13<>组", "丙:14<>组"}},
        {"/ without a grandparent hangs under the root", "1.甲\n/2.乙\n3.丙", {"公司:0<", "甲:1<公司", "乙:2<公司", "丙:3<公司"}},
        {"entries without a dot and empty lines are skipped", "\n>组\n没有点\n\\\n7.单位.多余", {"公司:0<", ">组:0<公司", "单位:7<>组"}},
        {"nothing", "", {"公司:0<"}},
    };
    for (const Case& c : cases) {
        QStringList expected;
        for (const char* s : c.shape)
            expected << QString::fromUtf8(s);
        EXPECT_EQ(Shape(ParseAccessList(ToGbk(QString::fromUtf8(c.text)), QStringLiteral("公司"))), expected) << c.name;
    }
}

namespace {

// Code 99, which 张三 holds in the fixture, is left out on purpose: tests use it to see what happens
// to a right the file does not list.
const char* const kAccessList = ">基础数据\r\n7.物品单位\r\n8.职务设置\r\n>用户与流程\r\n39.员工管理\r\n42.权限设置\r\n";

class UserRights : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("INSERT INTO 公司信息 (编号, 名称) VALUES ('20001', '总公司')");
        // 孤儿部 names a superior that does not exist, so the window has to put it under 未知公司部门
        // instead of losing it.
        exec("INSERT INTO 部门信息 (编号, 名称, 上级) VALUES ('30001', '销售部', '20001'), ('30002', '孤儿部', '39999')");
        exec("INSERT INTO 仓库信息 (编号, 名称) VALUES ('01', '一号库'), ('02', '二号库')");
        // 螺丝 lies below 五金 and is expected not to appear, as the goods tree shows just the top
        // categories.
        exec("INSERT INTO 商品信息 (编号, 名称, 上级, 级别) VALUES ('100', '五金', '0', 0), ('200', '电器', '0', 0), "
             "('101', '螺丝', '100', 0)");
        exec("INSERT INTO 员工信息 (编号, 名称, 权限, 商品权限, 可搜隐藏商品) VALUES ('1000010', '张三', '7$99', ',200', 0)");
        exec("INSERT INTO 资产查看权限 (部门编号, 员工编号) VALUES ('30001', '1000010')");
        exec("INSERT INTO 仓库查看权限 (仓库编号, 员工编号) VALUES ('02', '1000010')");
        // The shop code is set on the row after the first log-in, so a second one follows to start
        // the session with it.
        logIn("1000001", "管理员", "42");
        exec("UPDATE 员工信息 SET 店面编号 = '20001' WHERE 编号 = '1000001'");
        logIn("1000001");
        RegisterWindow(QStringLiteral("UserRightsWindow"), OpenUserRightsWindow);
    }

    // The file is closed when this returns, so its content is complete before a window reads it.
    // It is written in GBK, the encoding the parser takes.
    void writeAccessList(const char* text)
    {
        QFile file(folder.file(QStringLiteral("Access.list")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ToGbk(QString::fromUtf8(text)));
    }

    // Opens the window for 张三 and runs the script on it.
    void withWindow(const std::function<void(UserRightsWindow&)>& script)
    {
        withWindow({QStringLiteral("1000010"), QStringLiteral("张三")}, script);
    }

    void withWindow(const CodeName& employee, const std::function<void(UserRightsWindow&)>& script)
    {
        // The window takes its employee from this global, so it is set before opening. The modal
        // handler must be in place by then too, because the script runs while OpenWindow is still
        // waiting.
        gRightsEmployee = employee;
        // The expectations sit inside the script; without this flag a window that never opened
        // would let the test pass.
        bool ran = false;
        windows.onModal(QStringLiteral("UserRightsWindow"), [&](Window& window) {
            ran = true;
            script(static_cast<UserRightsWindow&>(window));
        });
        OpenWindow(QStringLiteral("UserRightsWindow"));
        EXPECT_TRUE(ran);
        EXPECT_TRUE(gRightsEmployee.编号.isEmpty()) << "emptied when the window goes";
    }

    // Takes the first node with the caption. On a miss it records a failure and returns the first
    // node, so that the caller's chained call still has something to act on.
    static QTreeWidgetItem* node(TreeBox* tree, const char* caption)
    {
        for (int i = 0; i < tree->nodeCount(); ++i)
            if (tree->node(i)->text(0) == QString::fromUtf8(caption))
                return tree->node(i);
        ADD_FAILURE() << "no node " << caption;
        return tree->node(0);
    }

    static QStringList ticked(TreeBox* tree)
    {
        QStringList out;
        for (int i = 0; i < tree->nodeCount(); ++i)
            if (tree->node(i)->checkState(0) == Qt::Checked)
                out << tree->node(i)->text(0);
        return out;
    }

    // The first entry is the employee's own row joined with |, followed by department and then
    // warehouse codes in the order they were inserted. These two lists are not limited to 张三, so
    // rows stored for somebody else would show as well.
    QStringList saved()
    {
        return rows("SELECT 权限, 商品权限, 可搜隐藏商品 FROM 员工信息 WHERE 编号 = '1000010'")
            + column("SELECT 部门编号 FROM 资产查看权限 ORDER BY ID") + column("SELECT 仓库编号 FROM 仓库查看权限 ORDER BY ID");
    }
};

} // namespace

TEST_P(UserRights, LoadsTicksAndSavesEverythingTogether)
{
    writeAccessList(kAccessList);
    withWindow([&](UserRightsWindow& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("权限设置(张三)"));
        EXPECT_EQ(Shape(*w.树型框1), Texts({"总公司:0<", ">基础数据:0<总公司", "物品单位:7<>基础数据", "职务设置:8<>基础数据",
                                            ">用户与流程:0<总公司", "员工管理:39<>用户与流程", "权限设置:42<>用户与流程"}));
        // A granted entry shows its group ticked; code 99 is not in the file.
        EXPECT_EQ(ticked(w.树型框1), Texts({">基础数据", "物品单位"}));
        EXPECT_EQ(ticked(w.树型框2), Texts({"销售部"}));
        EXPECT_EQ(ticked(w.树型框3), Texts({"二号库"}));
        EXPECT_EQ(ticked(w.树型框4), Texts({"物品类别", "电器"})) << "the leading comma ticks the root";
        EXPECT_EQ(Shape(*w.树型框4), Texts({"物品类别:0<", "五金:100<物品类别", "电器:200<物品类别"}));

        // A group passes its state down; an entry changes nothing else.
        node(w.树型框1, ">用户与流程")->setCheckState(0, Qt::Checked);
        // Must come before 职务设置 is ticked, as unticking the group clears its entries. Afterwards
        // 职务设置 is ticked while its group is not, which shows that an entry does not pass its state
        // up.
        node(w.树型框1, ">基础数据")->setCheckState(0, Qt::Unchecked);
        node(w.树型框1, "职务设置")->setCheckState(0, Qt::Checked);
        EXPECT_EQ(ticked(w.树型框1), Texts({"职务设置", ">用户与流程", "员工管理", "权限设置"}));
        node(w.树型框2, "总公司")->setCheckState(0, Qt::Checked);
        node(w.树型框2, "未知公司部门")->setCheckState(0, Qt::Checked);
        node(w.树型框3, "二号库")->setCheckState(0, Qt::Unchecked);
        node(w.树型框3, "一号库")->setCheckState(0, Qt::Checked);
        node(w.树型框4, "五金")->setCheckState(0, Qt::Checked);
        w.Chk_允许搜索->setChecked(true);
        // Groups have no code of their own and are left out; the codes follow tree order. The
        // unlisted 99 is gone, since the text is built from the ticked nodes.
        EXPECT_EQ(w.CollectCheckedRights(), QStringLiteral("8$39$42"));
        w.Button_保存设置->click();
    });
    EXPECT_EQ(boxes.texts(), Texts({"用户权限设置成功."}));
    // 30000 is the code of the 未知公司部门 node itself, stored beside its department 30002. The goods
    // text no longer has the leading comma, so the root is not written.
    EXPECT_EQ(saved(), Texts({"8$39$42|100,200|1", "20001", "30001", "30000", "30002", "01"}));
    EXPECT_EQ(logEvents(), Texts({"设置了用户权限:张三"}));

    // What was saved is what the next opening shows.
    withWindow([&](UserRightsWindow& w) {
        // >基础数据 was unticked when saved but shows ticked now: group ticks are not stored, they are
        // worked out from the entries on loading.
        EXPECT_EQ(ticked(w.树型框1), Texts({">基础数据", "职务设置", ">用户与流程", "员工管理", "权限设置"}));
        EXPECT_EQ(ticked(w.树型框2), Texts({"总公司", "销售部", "未知公司部门", "孤儿部"}));
        EXPECT_TRUE(w.Chk_允许搜索->isChecked());
    });
}

TEST_P(UserRights, AFailedStepChangesNothing)
{
    writeAccessList(kAccessList);
    const QStringList before = saved();
    // Makes one insert of the save fail. Whatever the save wrote before that point has to be
    // rolled back, which the comparison with the earlier state shows.
    failOn("仓库查看权限", "INSERT", "磁盘已满");
    withWindow([&](UserRightsWindow& w) {
        node(w.树型框1, ">用户与流程")->setCheckState(0, Qt::Checked);
        node(w.树型框2, "总公司")->setCheckState(0, Qt::Checked);
        w.Button_保存设置->click();
    });
    EXPECT_EQ(boxes.texts(), Texts({"权限设置失败！"}));
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(logEvents(), QStringList{});
}

// The only one who may set rights unticks that right for himself: refused
// with its reason, his rights as they were.
TEST_P(UserRights, TheLastRightsSetterKeepsTheRightToSetRights)
{
    writeAccessList(kAccessList);
    withWindow({QStringLiteral("1000001"), QStringLiteral("管理员")}, [&](UserRightsWindow& w) {
        node(w.树型框1, "权限设置")->setCheckState(0, Qt::Unchecked);
        // Adds a harmless change to the forbidden one. The stored text stays 42 without 39, so the
        // whole save is refused and not just the part about 42.
        node(w.树型框1, "员工管理")->setCheckState(0, Qt::Checked);
        w.Button_保存设置->click();
    });
    EXPECT_EQ(boxes.texts(), QStringList{kDropLastRightsSetterText});
    EXPECT_EQ(column("SELECT 权限 FROM 员工信息 WHERE 编号 = '1000001'"), Texts({"42"}));
    EXPECT_EQ(logEvents(), QStringList{});
}

TEST_P(UserRights, WithoutAccessListTheMenuRightsStayAsTheyWere)
{
    withWindow([&](UserRightsWindow& w) {
        // With no file the tree holds its root alone. Saving the codes ticked there would wipe the
        // menu rights, so they are left untouched, 99 included, while the other rights are still
        // stored.
        EXPECT_EQ(w.树型框1->nodeCount(), 1);
        node(w.树型框3, "一号库")->setCheckState(0, Qt::Checked);
        w.Button_保存设置->click();
    });
    EXPECT_EQ(boxes.texts(), Texts({"用户权限设置成功."}));
    EXPECT_EQ(saved(), Texts({"7$99|200|0", "30001", "01", "02"}));
}

TEST_P(UserRights, AnEmployeeWhoIsGoneIsNotReportedAsSaved)
{
    UserRightsChoice choice;
    choice.warehouses = {QStringLiteral("01")};
    // An empty optional means that the menu rights are not to be changed. Both ways are tried,
    // because the missing employee must be noticed even when there is no rights text to update.
    for (const std::optional<QString>& menu : {std::optional<QString>(QStringLiteral("7")), std::optional<QString>()}) {
        choice.menuRights = menu;
        const WriteResult result = SaveUserRights(conn, QStringLiteral("1999999"), QStringLiteral("无名"), choice);
        EXPECT_FALSE(result.ok());
    }
    EXPECT_EQ(column("SELECT COUNT(*) FROM 仓库查看权限 WHERE 员工编号 = '1999999'"), Texts({"0"}));
    EXPECT_EQ(SaveUserRights(conn, QString(), QString(), choice).message, QStringLiteral("出错了！"));
}

// What an administrator changes elsewhere while a rights window is open is
// never given back by that window: a user who lost the right or the log-in
// stores nothing, and rights another user changed since the window read
// them are not written over.
TEST_P(UserRights, AnOpenWindowGivesNothingBack)
{
    writeAccessList(kAccessList);
    struct Case {
        const char* name;
        const char* actor;     // who has the window open, holding 39 and 42
        const char* meanwhile;  // what another workstation does while it is open
        QString refusal;
        const char* rightsAfter;  // 张三's 权限 afterwards
    };
    // In the first case the stored rights differ from what the window read as well, yet the
    // expected text is the refusal for the missing right: the user's own permission is judged
    // before the comparison. In the last case the rights text is unchanged, so the comparison must
    // cover the warehouse list too.
    const Case cases[] = {
        {"his own rights cut to 27", "1000010", "UPDATE 员工信息 SET 权限 = '27' WHERE 编号 = '1000010'",
         kRightRefusedText, "27"},
        {"his own log-in withdrawn", "1000010", "UPDATE 员工信息 SET 允许登录 = 0 WHERE 编号 = '1000010'",
         kLoginWithdrawnText, "39$42"},
        {"the actor's log-in withdrawn", "1000020", "UPDATE 员工信息 SET 允许登录 = 0 WHERE 编号 = '1000020'",
         kLoginWithdrawnText, "39$42"},
        {"张三's menu rights changed", "1000020", "UPDATE 员工信息 SET 权限 = '7' WHERE 编号 = '1000010'",
         kRightsChangedMeanwhileText, "7"},
        {"张三 given a warehouse", "1000020", "INSERT INTO 仓库查看权限 (仓库编号, 员工编号) VALUES ('01', '1000010')",
         kRightsChangedMeanwhileText, "39$42"},
    };
    for (const Case& c : cases) {
        // The cases share one database, so each round first undoes what an earlier one left: the
        // rights and log-in of 张三, and the warehouse the last case adds.
        exec("UPDATE 员工信息 SET 权限 = '39$42', 允许登录 = 1 WHERE 编号 = '1000010'");
        exec("DELETE FROM 仓库查看权限 WHERE 仓库编号 = '01'");
        logIn("1000020", "李四", "39$42");
        logIn(QString::fromUtf8(c.actor));
        const int shown = boxes.texts().size();
        withWindow([&](UserRightsWindow& w) {
            // A pending change, so that a save let through would store 8 as well and be seen in
            // 权限. The outside change follows it, after the window has read its data.
            node(w.树型框1, "职务设置")->setCheckState(0, Qt::Checked);
            exec(QString::fromUtf8(c.meanwhile));
            w.Button_保存设置->click();
        });
        EXPECT_EQ(boxes.texts().mid(shown), QStringList{c.refusal}) << c.name;
        EXPECT_EQ(column("SELECT 权限 FROM 员工信息 WHERE 编号 = '1000010'"), Texts({c.rightsAfter})) << c.name;
    }
    EXPECT_EQ(logEvents(), QStringList{});
}

// A window's own save is what it read afterwards: it may save again.
TEST_P(UserRights, AWindowSavesAgainOverWhatItStored)
{
    writeAccessList(kAccessList);
    withWindow([&](UserRightsWindow& w) {
        node(w.树型框1, "职务设置")->setCheckState(0, Qt::Checked);
        w.Button_保存设置->click();
        // The first save changed the stored rights to include 8. If the window still compared with
        // what it read on opening, this second save would be refused as changed meanwhile.
        node(w.树型框3, "一号库")->setCheckState(0, Qt::Checked);
        w.Button_保存设置->click();
    });
    EXPECT_EQ(boxes.texts(), Texts({"用户权限设置成功.", "用户权限设置成功."}));
    EXPECT_EQ(column("SELECT 仓库编号 FROM 仓库查看权限 WHERE 员工编号 = '1000010' ORDER BY 仓库编号"), Texts({"01", "02"}));
}

SK_INSTANTIATE_BACKENDS(UserRights);
