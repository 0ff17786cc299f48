/*
 * Lists the companies in a tree widget and lets the user add, rename and delete them. The list is
 * read from the database once on creation; later changes are applied to the rows directly, through
 * signals from the add and rename dialogs or by removing a row after a successful delete. Renaming
 * works on the selected row, deleting on the ticked ones. The right in force at construction is
 * kept and handed to each of these operations.
 */
#include "masterdata/CompanyListWindow.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "masterdata/OrgUnitDialogs.h"
#include "masterdata/MasterDataGlobals.h"
#include "masterdata/OrgUnits.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/WindowLoader.h"
#include "core/Globals.h"

CompanyListWindow::CompanyListWindow(QWidget* parent) : Window(parent), m_openedWithRight(OpeningRight())
{
    setWindowTitle(QStringLiteral("设置公司"));
    resize(380, 314);
    选择夹1 = new QTabWidget(this);
    auto* page = new QWidget;
    超级列表框1 = new QTreeWidget(page);
    超级列表框1->setRootIsDecorated(false);
    超级列表框1->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("公司名称"), QStringLiteral("编号")});
    Button_增加 = new QPushButton(QStringLiteral("增加"), page);
    Button_修改 = new QPushButton(QStringLiteral("修改"), page);
    Button_删除 = new QPushButton(QStringLiteral("删除"), page);
    Button_帮助 = new QPushButton(QStringLiteral("帮助"), page);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button_帮助);
    buttons->addStretch();
    buttons->addWidget(Button_删除);
    buttons->addWidget(Button_修改);
    buttons->addWidget(Button_增加);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(超级列表框1);
    pageLayout->addLayout(buttons);
    选择夹1->addTab(page, QStringLiteral("分店列表"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(选择夹1);

    connect(Button_增加, &QPushButton::clicked, this, &CompanyListWindow::OpenCompanyAdd);
    connect(Button_修改, &QPushButton::clicked, this, &CompanyListWindow::OpenCompanyRename);
    connect(Button_删除, &QPushButton::clicked, this, &CompanyListWindow::DeleteTickedCompanies);
}

void CompanyListWindow::onCreated()
{
    LoadCompanyList();
}

// The old rows are cleared before the query runs, so a failed read leaves an empty list along with
// the message.
void CompanyListWindow::LoadCompanyList()
{
    超级列表框1->clear();
    Recordset rs(&gConnection);
    if (!rs.open(QStringLiteral("SELECT 编号, 名称 FROM 公司信息 ORDER BY ID"))) {
        MessageBoxService::show(QStringLiteral("程序出错了，出错信息：\r\n") + gConnection.errorText(),
                                MessageBoxService::Information);
        return;
    }
    for (; !rs.eof(); rs.moveNext())
        appendCompany(rs.text(0), rs.text(1));
}

// Also serves as the slot for companyAdded, so loaded and newly added rows look alike. The first
// column is just the row count plus one (the third row shows 3); the code in column 2 is what
// identifies a company in the database.
void CompanyListWindow::appendCompany(const QString& code, const QString& name)
{
    auto* item = new QTreeWidgetItem(
        QStringList{QString::number(超级列表框1->topLevelItemCount() + 1), name, code});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    超级列表框1->addTopLevelItem(item);
}

QTreeWidgetItem* CompanyListWindow::selectedItem() const
{
    // The current item alone is no choice: the list has one as soon as it
    // takes the keyboard focus.
    const QList<QTreeWidgetItem*> selected = 超级列表框1->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// Looks the selection up again instead of keeping an item pointer from when the dialog was opened;
// with nothing selected it does nothing.
void CompanyListWindow::renameSelected(const QString& name)
{
    if (QTreeWidgetItem* item = selectedItem())
        item->setText(1, name);
}

void CompanyListWindow::OpenCompanyAdd()
{
    // A named local, so the right stays in place until the modal dialog has returned. An unnamed
    // temporary would end on this line.
    const OpeningRightScope opening(m_openedWithRight);
    auto* dialog = new CompanyAddWindow;
    connect(dialog, &CompanyAddWindow::companyAdded, this, &CompanyListWindow::appendCompany);
    WindowLoader::loadModal(dialog, this);
}

void CompanyListWindow::OpenCompanyRename()
{
    const QTreeWidgetItem* item = selectedItem();
    if (!item) {
        MessageBoxService::show(QStringLiteral("请先选中要修改的店面项"), MessageBoxService::Information);
        return;
    }
    // The dialog learns which company to rename from these globals, not from its constructor, so
    // they are set before it is created.
    gRenamedCompanyCode = item->text(2);
    gCompanyRenameFromList = 1;
    const OpeningRightScope opening(m_openedWithRight);
    auto* dialog = new CompanyRenameWindow;
    // The name is prefilled from the list row, without another database read.
    dialog->编辑框1->setText(item->text(1));
    connect(dialog, &CompanyRenameWindow::companyRenamed, this, &CompanyListWindow::renameSelected);
    WindowLoader::loadModal(dialog, this);
}

// Each company is deleted by its own DeleteCompany call, so one refusal does not undo the others:
// with three ticked and the middle one refused, the first and third are still removed. Refusals
// are collected and shown together at the end.
void CompanyListWindow::DeleteTickedCompanies()
{
    if (!MessageBoxService::ask(QStringLiteral("确定要删除被勾选的公司吗？")))
        return;
    QStringList refused;
    // From the last item up, so removing one does not move those still to come.
    for (int i = 超级列表框1->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* item = 超级列表框1->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked)
            continue;
        const WriteResult result =
            DeleteCompany(gConnection, item->text(2), ActingUser{gCurrentUser.用户.编号, m_openedWithRight});
        // Deleting a QTreeWidgetItem also takes it out of its tree, so the row vanishes only once
        // the database delete has succeeded.
        if (result.ok())
            delete item;
        else if (!result.message.isEmpty())
            refused << result.message;
        // The user may no longer act: the other companies would say the same.
        if (IsActingUserRefusal(result.message))
            break;
    }
    // Messages appear in the order of processing, from the bottom row upwards.
    if (!refused.isEmpty())
        MessageBoxService::show(refused.join(QStringLiteral("\r\n")), MessageBoxService::Information);
}

void OpenCompanyListWindow()
{
    WindowLoader::loadModeless(CompanyListWindow::kWindowName, [] { return new CompanyListWindow; });
}
