#pragma once

#include <QPointer>

#include "masterdata/NameDialog.h"

class TreeBox;

// The dialogs that add and rename companies and departments. The company
// list opens the first two; the employee manager opens the rename dialog
// and the other two over its company and department tree, which they
// change in place (the tree is handed to them).

// "添加公司": a company for the company list.
class CompanyAddWindow : public NameDialog {
    Q_OBJECT

public:
    explicit CompanyAddWindow(QWidget* parent = nullptr);

signals:
    // A company was stored; the list that opened the dialog shows it.
    void companyAdded(const QString& code, const QString& name);

protected:
    void confirm() override;
};

// "修改公司名称": the company gRenamedCompanyCode, from the company list
// (gCompanyRenameFromList 1, which fills in the name and follows
// companyRenamed) or from the tree's current node.
class CompanyRenameWindow : public NameDialog {
    Q_OBJECT

public:
    explicit CompanyRenameWindow(TreeBox* orgTree = nullptr, QWidget* parent = nullptr);

signals:
    // The company was renamed for the company list.
    void companyRenamed(const QString& name);

protected:
    void onCreated() override;
    void onWillBeDestroyed() override;
    void confirm() override;

private:
    QPointer<TreeBox> m_tree;
};

// "添加公司部门": a company (gNewOrgUnitParent 0) or a department below the
// unit gNewOrgUnitParent; the new node goes under the tree's current node.
class OrgUnitAddWindow : public NameDialog {
    Q_OBJECT

public:
    explicit OrgUnitAddWindow(TreeBox* orgTree, QWidget* parent = nullptr);

protected:
    void onCreated() override;
    void confirm() override;

private:
    QPointer<TreeBox> m_tree;
};

// "修改公司部门": renames the department gEditedDepartmentCode and the
// tree's current node.
class OrgUnitEditWindow : public NameDialog {
    Q_OBJECT

public:
    explicit OrgUnitEditWindow(TreeBox* orgTree, QWidget* parent = nullptr);

protected:
    void onCreated() override;
    void confirm() override;

private:
    QPointer<TreeBox> m_tree;
};
