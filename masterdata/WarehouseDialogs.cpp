/*
 * Lets the user add a warehouse or change its name and company, and leads on to the grants of who
 * may see it. Both windows build on one dialog that adds a company list to the name field; on
 * confirming they write through the warehouse functions and then patch the list grid instead of
 * reloading it. The edit window learns its warehouse from gEditedWarehouseCode, which must be set
 * before the window is created and stay unchanged until it closes. Adding takes two separate
 * writes, the warehouse and then its grants.
 */
#include "masterdata/WarehouseDialogs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/Globals.h"
#include "core/ListFilling.h"
#include "core/ModuleLoader.h"
#include "core/RightCheck.h"
#include "masterdata/ColumnCaps.h"
#include "masterdata/MasterDataGlobals.h"
#include "masterdata/Warehouses.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/Numbers.h"
#include "platform/text/Width.h"
#include "platform/ui/MessageBoxService.h"

namespace {

const QString kChooseCompanyText = QStringLiteral("请选择新添仓库所属公司");

void OpenStoreGrant(const QString& code, const QString& name)
{
    // The module gets a pointer to this local, which is valid only until LoadModule returns.
    CodeName warehouse{code, name};
    LoadModule(ModulePath(QStringLiteral("storegrant")), &warehouse);
}

} // namespace

WarehouseDialog::WarehouseDialog(const QString& title, const QString& hint, const QString& confirmCaption,
                                 QWidget* parent)
    : NameDialog(title, hint, QStringLiteral("仓库名称:"), confirmCaption, parent)
{
    标签3 = new QLabel(QStringLiteral("所属公司:"), 分组框1);
    标签3->setGeometry(28, 60, 56, 16);
    Cb_公司 = new QComboBox(分组框1);
    Cb_公司->setGeometry(88, 56, 176, 22);
    // The name row built by NameDialog moves down to make room: the company list ends at 56 + 22 =
    // 78, and the name field now starts at 92.
    标签2->move(28, 94);
    编辑框1->move(88, 92);
    CapToColumn(编辑框1, QStringLiteral("仓库信息"), QStringLiteral("名称"));
}

// The item data holds the code as a number, so it is turned back into text: 12 gives "12".
QString WarehouseDialog::companyCode() const
{
    return Cb_公司->currentIndex() < 0 ? QString() : QString::number(Cb_公司->currentData().toLongLong());
}

WarehouseAddWindow::WarehouseAddWindow(QWidget* parent)
    : WarehouseDialog(QStringLiteral("添加仓库"), QStringLiteral("提示：固定资产与低耗品的存放地点"),
                      QStringLiteral("确认添加"), parent)
{
}

void WarehouseAddWindow::onCreated()
{
    FillComboFromTable(Cb_公司, QStringLiteral("公司信息"));
}

void WarehouseAddWindow::confirm()
{
    const QString name = TrimBlanks(编辑框1->text());
    // A blank name counts as giving up and closes the window, whereas a missing company keeps it
    // open for another try.
    if (name.isEmpty()) {
        close();
        return;
    }
    const QString company = companyCode();
    if (company.isEmpty()) {
        MessageBoxService::show(kChooseCompanyText, 0);
        return;
    }
    const WriteResult added = AddWarehouse(gConnection, name, company, acting());
    if (TellUnfinished(added, QStringLiteral("新存放地点增加失败！请重试\r\n") + added.message, 0))
        return;
    // The code goes to column 1 and the name to column 2, where WarehouseEditWindow::confirm looks
    // for them. The grid pointer may be null, and then there is no list to update.
    if (FlexGrid* grid = gBasicDataGrid)
        grid->AddRow({QStringLiteral("0"), added.code, name});
    close();
    // Asked once the warehouse is stored; the grants are a write of their own.
    const WarehouseGrant grant = MessageBoxService::ask(QStringLiteral("添加仓库成功,是否分配授权到所有员工？"))
        ? WarehouseGrant::Everybody
        : WarehouseGrant::OnlyUser;
    const WriteResult granted = GrantNewWarehouse(gConnection, added.code, grant, gCurrentUser.用户.编号, acting());
    if (!granted.ok()) {
        // The warehouse is stored; say what failed before the database's words.
        MessageBoxService::show(WithReason(QStringLiteral("分配仓库授权失败！"), granted.message),
                                MessageBoxService::Information);
        return;
    }
    // After a grant to everybody there is nobody left to choose, so the grant module opens only
    // for the other answer.
    if (grant == WarehouseGrant::OnlyUser)
        OpenStoreGrant(added.code, name);
}

WarehouseEditWindow::WarehouseEditWindow(QWidget* parent)
    : WarehouseDialog(QStringLiteral("修改仓库属性"), QStringLiteral("提示：将修改指定的存放地点/仓库"),
                      QStringLiteral("确认修改"), parent)
{
    按钮3 = new QPushButton(QStringLiteral("更改授权"), this);
    按钮3->setGeometry(88, 176, 80, 24);
    connect(按钮3, &QPushButton::clicked, this, &WarehouseEditWindow::openGrants);
}

void WarehouseEditWindow::onCreated()
{
    FillComboFromTable(Cb_公司, QStringLiteral("公司信息"));
    Recordset rs(&gConnection);
    if (!rs.open(QStringLiteral("SELECT 名称, 上级 FROM 仓库信息 WHERE 编号 = ?"), {gEditedWarehouseCode}) || rs.eof())
        return;
    编辑框1->setText(rs.text(0));
    const QString company = rs.text(1);
    // A combo box selects its first entry when it is filled. Clearing that keeps a wrong company
    // from being saved when the warehouse's own is not in the list; confirm() then asks for one.
    Cb_公司->setCurrentIndex(-1);
    FindListItemByData(Cb_公司, TextToInteger(company));
}

void WarehouseEditWindow::confirm()
{
    const QString company = companyCode();
    if (company.isEmpty()) {
        MessageBoxService::show(kChooseCompanyText, MessageBoxService::Information);
        return;
    }
    const WriteResult result = UpdateWarehouse(gConnection, gEditedWarehouseCode, 编辑框1->text(), company, acting());
    // The extra routine gives the message for an empty name, which the add window answers by
    // closing.
    if (TellUnfinished(result, WithReason(QStringLiteral("修改存放地点失败！"), result.message),
                       MessageBoxService::Information, [] {
            MessageBoxService::show(QStringLiteral("仓库名称不能留空,请填写完整信息."), MessageBoxService::Information);
        }))
        return;
    if (FlexGrid* grid = gBasicDataGrid) {
        const int row = grid->FindRow(gEditedWarehouseCode, 1, 1);
        // Row 0 and below count as not found. The code never changes here, so only the name cell
        // is rewritten.
        if (row > 0)
            grid->setTextMatrix(row, 2, 编辑框1->text());
    }
    close();
}

void WarehouseEditWindow::openGrants()
{
    if (!RequireRight(QStringLiteral("91")))
        return;
    // Passes the name as it stands in the field, saved or not; the code decides which warehouse is
    // meant.
    OpenStoreGrant(gEditedWarehouseCode, 编辑框1->text());
}
