/*
 * Each dialog here takes a name, passes it with `acting()` to the matching write in OrgUnits and
 * lets TellUnfinished report what went wrong. After a success the result is shown without a
 * reload, by a signal to the company list or by changing the current tree node, and the dialog
 * closes. The openers' globals say which unit is meant, so they must be set before the dialog is
 * created and stay unchanged until the confirm.
 */
#include "masterdata/OrgUnitDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidgetItem>

#include "core/Globals.h"
#include "masterdata/ColumnCaps.h"
#include "masterdata/MasterDataGlobals.h"
#include "masterdata/OrgUnits.h"
#include "platform/text/Numbers.h"
#include "platform/text/Width.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/TreeBox.h"

namespace {

const QString kCompanyHint = QStringLiteral("提示：该公司与工员管理相关联");

// A missing tree or no current node gives an empty text, so the rename dialogs then start with an
// empty box.
QString CurrentCaption(const TreeBox* tree)
{
    const QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    return item ? item->text(0) : QString();
}

} // namespace

CompanyAddWindow::CompanyAddWindow(QWidget* parent)
    : NameDialog(QStringLiteral("添加公司"), kCompanyHint, QStringLiteral("公司名:"), QStringLiteral("确认添加"), parent)
{
    CapToColumn(编辑框1, QStringLiteral("公司信息"), QStringLiteral("名称"));
}

// The name is trimmed here, and the same trimmed text is stored and sent to the list. The other
// dialogs in this group pass the text as typed.
void CompanyAddWindow::confirm()
{
    const QString name = TrimBlanks(编辑框1->text());
    const WriteResult result = AddCompany(gConnection, name, acting());
    // A blank name closes the dialog without storing. A refused or failed write leaves it open
    // with the text kept, so the user can try again.
    if (TellUnfinished(result, QStringLiteral("公司增加失败！请重试"), MessageBoxService::Plain, [this] { close(); }))
        return;
    emit companyAdded(result.code, name);
    close();
}

CompanyRenameWindow::CompanyRenameWindow(TreeBox* orgTree, QWidget* parent)
    : NameDialog(QStringLiteral("修改公司名称"), kCompanyHint, QStringLiteral("公司名:"), QStringLiteral("确认修改"),
                 parent),
      m_tree(orgTree)
{
    CapToColumn(编辑框1, QStringLiteral("公司信息"), QStringLiteral("名称"));
}

void CompanyRenameWindow::onCreated()
{
    // The company list has filled in the name it shows.
    if (gCompanyRenameFromList != 1)
        编辑框1->setText(CurrentCaption(m_tree));
}

// Without this reset a later opening from the tree would still count as one from the list: the box
// would stay unfilled and the node would keep its old caption.
void CompanyRenameWindow::onWillBeDestroyed()
{
    gCompanyRenameFromList = 0;
}

void CompanyRenameWindow::confirm()
{
    const WriteResult result = RenameCompany(gConnection, gRenamedCompanyCode, 编辑框1->text(), acting());
    if (TellUnfinished(result, QStringLiteral("公司名称修改失败！"), MessageBoxService::Information, [this] { close(); }))
        return;
    const QString name = 编辑框1->text();
    // The list gets the new name by signal, the tree by its current node. `m_tree` is a QPointer,
    // so a tree destroyed in the meantime reads as null and is skipped.
    if (gCompanyRenameFromList == 1) {
        emit companyRenamed(name);
    } else if (m_tree && m_tree->currentItem()) {
        m_tree->currentItem()->setText(0, name);
    }
    close();
}

OrgUnitAddWindow::OrgUnitAddWindow(TreeBox* orgTree, QWidget* parent)
    : NameDialog(QStringLiteral("添加公司部门"), QStringLiteral("添加同级分类"), QStringLiteral("分类名:"),
                 QStringLiteral("确认添加"), parent),
      m_tree(orgTree)
{
}

// One dialog serves both kinds, so its labels and length limit are set here from the parent code:
// 0 gives the company texts and the limit of 公司信息, another value those of 部门信息.
void OrgUnitAddWindow::onCreated()
{
    const bool company = gNewOrgUnitParent == 0;
    标签1->setText(company ? QStringLiteral("添加公司") : QStringLiteral("添加部门"));
    标签2->setText(company ? QStringLiteral("公司名:") : QStringLiteral("部门名:"));
    CapToColumn(编辑框1, company ? QStringLiteral("公司信息") : QStringLiteral("部门信息"), QStringLiteral("名称"));
}

void OrgUnitAddWindow::confirm()
{
    const WriteResult result = gNewOrgUnitParent == 0
        ? AddCompany(gConnection, 编辑框1->text(), acting())
        : AddDepartment(gConnection, 编辑框1->text(), QString::number(gNewOrgUnitParent), acting());
    if (TellUnfinished(result, QStringLiteral("添加失败！请重试"), MessageBoxService::Plain, [this] { close(); }))
        return;
    if (m_tree) {
        // The stored parent comes from gNewOrgUnitParent but the shown one from the current node,
        // so the opener must keep the two on the same unit. With no current node the new one goes
        // under the root. Its value is the new code as a number, by which FindNodeByValue can find
        // it.
        QTreeWidgetItem* parentNode = m_tree->currentItem() ? m_tree->currentItem() : m_tree->node(0);
        m_tree->addNode(parentNode, 编辑框1->text(), 4, TextToInteger(result.code));
        if (parentNode)
            parentNode->setExpanded(true);
    }
    close();
}

OrgUnitEditWindow::OrgUnitEditWindow(TreeBox* orgTree, QWidget* parent)
    : NameDialog(QStringLiteral("修改公司部门"), QStringLiteral("修改后将继承原有部门和员工"), QStringLiteral("部门名:"),
                 QStringLiteral("确认修改"), parent),
      m_tree(orgTree)
{
    CapToColumn(编辑框1, QStringLiteral("部门信息"), QStringLiteral("名称"));
}

void OrgUnitEditWindow::onCreated()
{
    编辑框1->setText(CurrentCaption(m_tree));
}

// The row is chosen by gEditedDepartmentCode and the caption changed is the current node's, so
// both must mean the same department.
void OrgUnitEditWindow::confirm()
{
    const WriteResult result = RenameDepartment(gConnection, gEditedDepartmentCode, 编辑框1->text(), acting());
    if (TellUnfinished(result, QStringLiteral("公司部门修改失败！"), MessageBoxService::Information, [this] { close(); }))
        return;
    if (m_tree && m_tree->currentItem())
        m_tree->currentItem()->setText(0, 编辑框1->text());
    close();
}
