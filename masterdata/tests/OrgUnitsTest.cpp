/*
 * Drives the company list, the organisation tree dialogs and DeleteDepartment(), and checks the
 * tables, the widgets, the message boxes and the log together. Dialogs are modal, so a test queues
 * the handler or the box answer first and then triggers the window. The tree dialogs take their
 * target from globals such as gNewOrgUnitParent and from the tree handed to them, so a test sets
 * the global and the current node before each dialog.
 */
#include "masterdata/OrgUnits.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "masterdata/CompanyListWindow.h"
#include "masterdata/OrgUnitDialogs.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/WindowLoader.h"
#include "masterdata/tests/OrgDataFixture.h"
#include "platform/ui/MessageBoxService.h"

namespace {

class OrgUnits : public OrgDataTest {
protected:
    // Types a name into the next modal dialog of that class and confirms.
    void typeInto(const char* className, const QString& name)
    {
        // The name is captured by value because the handler runs after this function has returned.
        // The cast holds only for classes derived from NameDialog, so className must name one of
        // those.
        windows.onModal(QString::fromLatin1(className), [name](Window& w) {
            auto& dialog = static_cast<NameDialog&>(w);
            dialog.编辑框1->setText(name);
            dialog.按钮1->click();
        });
    }

    // Matches the whole text of column 1, spaces included. With several companies of one name it
    // returns the first match, and nullptr when there is none.
    QTreeWidgetItem* listItem(CompanyListWindow& list, const QString& name)
    {
        const auto found = list.超级列表框1->findItems(name, Qt::MatchExactly, 1);
        return found.isEmpty() ? nullptr : found.first();
    }

    // The employee manager's tree as the dialogs see it.
    void loadTree()
    {
        // Companies get the parent '0', which sorts them ahead of the departments: 20001 under 0
        // comes before 30001 under 20001.
        LoadCodeTree(&tree, QStringLiteral("所有公司"),
                     QStringLiteral("SELECT 编号, 名称, '0' AS 上级 FROM 公司信息 UNION ALL "
                                    "SELECT 编号, 名称, 上级 FROM 部门信息 ORDER BY 上级"));
    }

    TreeBox tree;
};

} // namespace

TEST_P(OrgUnits, CompanyListAddsRenamesAndDeletesUnlessDepartmentsRemain)
{
    OpenCompanyListWindow();
    CompanyListWindow* list = openWindow<CompanyListWindow>("CompanyListWindow");
    ASSERT_TRUE(list);

    // Adding strips the full-width space in front and the ordinary one behind: the row below reads
    // 20001:总公司.
    typeInto("CompanyAddWindow", QStringLiteral("　总公司 "));
    list->Button_增加->click();
    typeInto("CompanyAddWindow", QStringLiteral("分公司"));
    list->Button_增加->click();
    typeInto("CompanyAddWindow", QStringLiteral("总公司"));  // two companies may share a name
    list->Button_增加->click();
    typeInto("CompanyAddWindow", QStringLiteral("   "));  // blank: closes, nothing stored
    list->Button_增加->click();
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(column("SELECT 编号 || ':' || 名称 FROM 公司信息 ORDER BY ID"),
              Texts({"20001:总公司", "20002:分公司", "20003:总公司"}));
    ASSERT_EQ(list->超级列表框1->topLevelItemCount(), 3);
    EXPECT_EQ(list->超级列表框1->topLevelItem(1)->text(2), QStringLiteral("20002"));

    // A current item that is not selected is no choice.
    list->超级列表框1->setCurrentItem(listItem(*list, QStringLiteral("分公司")), 0, QItemSelectionModel::NoUpdate);
    list->超级列表框1->clearSelection();
    // An unchanged count of modal loads shows that the rename dialog was not opened at all.
    const qsizetype loadsBefore = windows.modalLoads().size();
    list->Button_修改->click();
    EXPECT_EQ(windows.modalLoads().size(), loadsBefore);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请先选中要修改的店面项")});

    // A blank name changes nothing; any other is stored as typed.
    list->超级列表框1->setCurrentItem(listItem(*list, QStringLiteral("分公司")));
    // The call above also selects the item, so 修改 now has a choice to work on. Unlike an add, the
    // rename keeps the spaces around the name.
    typeInto("CompanyRenameWindow", QStringLiteral(" "));
    list->Button_修改->click();
    typeInto("CompanyRenameWindow", QStringLiteral(" 华东分公司 "));
    list->Button_修改->click();
    EXPECT_EQ(column("SELECT 名称 FROM 公司信息 WHERE 编号 = '20002'"), QStringList{QStringLiteral(" 华东分公司 ")});
    EXPECT_TRUE(listItem(*list, QStringLiteral(" 华东分公司 ")));
    EXPECT_EQ(gCompanyRenameFromList, 0);

    // A company with a department stays; the other one goes.
    exec("INSERT INTO 部门信息 (编号, 名称, 上级) VALUES ('30001', '财务部', '20001')");
    // All three companies are checked, but only 20001 has a department. 20003 has the same name
    // and still goes, so use is decided by code, not by name.
    for (int i = 0; i < list->超级列表框1->topLevelItemCount(); ++i)
        list->超级列表框1->topLevelItem(i)->setCheckState(0, Qt::Checked);
    boxes.answer(MessageBoxService::Yes);
    list->Button_删除->click();
    // mid(1) skips the earlier 请先选中 message. One question covers all checked rows, and the refusal
    // for 20001 does not keep the other two from being deleted.
    EXPECT_EQ(boxes.texts().mid(1),
              (QStringList{QStringLiteral("确定要删除被勾选的公司吗？"), QStringLiteral("“总公司”仍被部门使用,不能删除！")}));
    EXPECT_EQ(column("SELECT 编号 FROM 公司信息"), QStringList{QStringLiteral("20001")});
    ASSERT_EQ(list->超级列表框1->topLevelItemCount(), 1);

    // Deleting companies writes no log row.
    EXPECT_EQ(logEvents(), (QStringList{QStringLiteral("添加新公司:总公司"), QStringLiteral("添加新公司:分公司"),
                                        QStringLiteral("添加新公司:总公司"), QStringLiteral("修改公司名称: 华东分公司 ")}));
}

TEST_P(OrgUnits, TreeDialogsAddCompaniesAndNestedDepartmentsAndRenameThem)
{
    exec("INSERT INTO 公司信息 (编号, 名称) VALUES ('20001', '总公司')");
    loadTree();
    // Parent 0 makes the dialog add a company; a company or department code, as further down,
    // makes it add a department.
    tree.setCurrentItem(tree.node(0));
    gNewOrgUnitParent = 0;
    typeInto("OrgUnitAddWindow", QStringLiteral("分公司"));
    WindowLoader::loadModal(new OrgUnitAddWindow(&tree));

    QTreeWidgetItem* head = FindNodeByValue(&tree, 20001);
    ASSERT_TRUE(head);
    // The current node and the global are moved together: the checks below expect 20001 as the
    // stored 上级 and this node as the parent in the tree.
    tree.setCurrentItem(head);
    gNewOrgUnitParent = 20001;
    typeInto("OrgUnitAddWindow", QStringLiteral("财务部"));
    WindowLoader::loadModal(new OrgUnitAddWindow(&tree));
    typeInto("OrgUnitAddWindow", QStringLiteral("财务部"));  // siblings may share a name
    WindowLoader::loadModal(new OrgUnitAddWindow(&tree));
    EXPECT_EQ(column("SELECT 编号 || ':' || 上级 FROM 部门信息 WHERE 名称 = '财务部' ORDER BY ID"),
              Texts({"30001:20001", "30002:20001"}));

    // Nodes are found by their code as a number, which tells apart the two departments called 财务部.
    QTreeWidgetItem* finance = FindNodeByValue(&tree, 30001);
    ASSERT_TRUE(finance);
    EXPECT_EQ(finance->parent(), head);
    tree.setCurrentItem(finance);
    gNewOrgUnitParent = 30001;
    typeInto("OrgUnitAddWindow", QStringLiteral("财务部"));  // the same name one level down is fine
    WindowLoader::loadModal(new OrgUnitAddWindow(&tree));
    EXPECT_EQ(column("SELECT 上级 FROM 部门信息 WHERE 编号 = '30003'"), QStringList{QStringLiteral("30001")});
    ASSERT_TRUE(FindNodeByValue(&tree, 30003));
    EXPECT_EQ(FindNodeByValue(&tree, 30003)->parent(), finance);

    tree.setCurrentItem(finance);
    gEditedDepartmentCode = QStringLiteral("30001");
    // Written out instead of using typeInto() because it also checks that the dialog opens with
    // the stored name.
    windows.onModal(QStringLiteral("OrgUnitEditWindow"), [](Window& w) {
        auto& dialog = static_cast<NameDialog&>(w);
        EXPECT_EQ(dialog.编辑框1->text(), QStringLiteral("财务部"));
        dialog.编辑框1->setText(QStringLiteral("计财部 "));
        dialog.按钮1->click();
    });
    WindowLoader::loadModal(new OrgUnitEditWindow(&tree));
    // The pointer was taken before the edit, so this also shows that the dialog changes the
    // existing node's text and does not rebuild the tree.
    EXPECT_EQ(finance->text(0), QStringLiteral("计财部 "));  // as typed

    tree.setCurrentItem(head);
    gRenamedCompanyCode = QStringLiteral("20001");
    typeInto("CompanyRenameWindow", QStringLiteral("集团"));
    WindowLoader::loadModal(new CompanyRenameWindow(&tree));
    EXPECT_EQ(head->text(0), QStringLiteral("集团"));

    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(logEvents(), (QStringList{QStringLiteral("添加新公司:分公司"), QStringLiteral("添加新部门:财务部"),
                                        QStringLiteral("添加新部门:财务部"), QStringLiteral("添加新部门:财务部"),
                                        QStringLiteral("修改部门信息财务部->计财部 "), QStringLiteral("修改公司名称:集团")}));
}

TEST_P(OrgUnits, DepartmentDeleteRefusedWhileSubDepartmentsEmployeesOrAssetsRemain)
{
    exec("INSERT INTO 公司信息 (编号, 名称) VALUES ('20001', '总公司')");
    // Each department has one reason to stay: 30001 has the child 30002, 30003 an employee and
    // 30004 an asset. 30002 has none.
    exec("INSERT INTO 部门信息 (编号, 名称, 上级) VALUES ('30001', '财务部', '20001'), ('30002', '出纳组', '30001'), "
         "('30003', '行政部', '20001'), ('30004', '后勤部', '20001')");
    exec("INSERT INTO 员工信息 (编号, 名称, 上级) VALUES ('1000002', '张三', '30003')");
    // Creates the table only where the database has none yet, with just the two columns the insert
    // below fills.
    exec("CREATE TABLE IF NOT EXISTS 固定资产 (资产编号 VARCHAR(50), 使用部门编号 VARCHAR(50))");
    exec("INSERT INTO 固定资产 (资产编号, 使用部门编号) VALUES ('GDZC2024000001', '30004')");

    const struct {
        const char* code;
        const char* refusal;
    } cases[] = {
        {"30001", "“财务部”仍被下级部门使用,不能删除！"},
        {"30003", "“行政部”仍被员工使用,不能删除！"},
        {"30004", "“后勤部”仍被固定资产使用,不能删除！"},
    };
    for (const auto& c : cases) {
        const WriteResult result = DeleteDepartment(gConnection, QString::fromUtf8(c.code));
        EXPECT_EQ(result.status, WriteResult::Refused) << c.code;
        EXPECT_EQ(result.message, QString::fromUtf8(c.refusal));
    }
    // The order matters: 30001 was refused above because of 30002 and can go only after it.
    EXPECT_TRUE(DeleteDepartment(gConnection, QStringLiteral("30002")).ok());
    EXPECT_TRUE(DeleteDepartment(gConnection, QStringLiteral("30001")).ok());
    EXPECT_EQ(column("SELECT 编号 FROM 部门信息 ORDER BY 编号"),
              (QStringList{QStringLiteral("30003"), QStringLiteral("30004")}));
    // The three refused deletes leave no log row.
    EXPECT_EQ(logEvents(), (QStringList{QStringLiteral("删除部门:出纳组"), QStringLiteral("删除部门:财务部")}));
}

SK_INSTANTIATE_BACKENDS(OrgUnits);
