#pragma once

#include "core/Records.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Window.h"

class FlexGrid;
class PictureButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QTreeWidgetItem;
class ToolBar;
class TreeBox;
struct EmployeeCard;
struct EmployeeListQuery;

// "员工管理": the company and department tree, the employees of the chosen
// unit and the card of one employee. Opened with a routine in one of the
// employee pick slots it is also the employee picker (double click on a row)
// and the company or department picker (double click on a node).
class EmployeeManagerWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "EmployeeManagerWindow";
    explicit EmployeeManagerWindow(QWidget* parent = nullptr);

    ToolBar* 工具条1;
    TreeBox* 树型框1;
    QLineEdit* Edit_搜索;
    QFrame* 外形框1;  // where the list grid goes
    QLineEdit* Edit_工号;
    QLineEdit* Edit_姓名;
    QLineEdit* Edit_英文名;
    QLineEdit* Edit_卡号;
    QLineEdit* Edit_电话;
    QLineEdit* Edit_身份证;
    QLineEdit* Edit_住址;
    QLineEdit* Edit_籍贯;
    QLineEdit* Edit_经验;
    QLineEdit* Edit_简介;
    QLineEdit* Edit_基本工资;
    QLineEdit* Edit_福利;
    QLineEdit* Edit_补助;
    QLineEdit* Edit_部门;
    QComboBox* 组合框1;
    QLineEdit* Edit_职位;
    QComboBox* 组合框2;
    QLineEdit* Edit_性别;
    QComboBox* 组合框3;
    QLineEdit* Edit_生日;
    QDateEdit* 日期框1;
    QLabel* Image_相片;
    QCheckBox* Chk_允许登录;
    QCheckBox* Chk_离职;
    PictureButton* Button_新增;
    PictureButton* Button_保存;
    PictureButton* Button_权限设置;

    FlexGrid* grid() const { return m_grid; }
    // The card is in mode new (the save adds) or modify (the save updates).
    bool isNewCard() const { return m_newCard; }
    CodeName editedEmployee() const { return m_editedEmployee; }

    void LoadOrgTree();
    void LoadEmployeeList();
    void FilterEmployeesByNode();
    void SearchEmployees();
    void ShowEmployeeCard();
    void PickEmployeeRow();
    void PickOrgUnitNode();
    void GenerateStaffNumber();
    void NewEmployeeCard();
    void SaveEmployeeCard();
    void OpenUserRights();
    void EmployeeToolbar(const QString& caption);

protected:
    void onCreated() override;
    void onFirstActivated() override;
    void onWillBeDestroyed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormatEmployeeGrid();
    void bindList(const EmployeeListQuery& query);
    EmployeeCard readCard() const;
    void addEmployee();
    void updateEmployee();
    void askForRights();
    void deleteEmployees();
    void addOrgUnit();
    void editOrgUnit();
    void deleteOrgUnit();
    void setCardMode(bool isNew);
    // The company node above a node (its own value for a company): "" for
    // the root, "10000" below the group of unplaced units.
    QString TopOrgNodeCode(const QTreeWidgetItem* node) const;
    QString CompanyCodeOfNode(const QString& code) const;
    bool headerHit() const;
    // The field editors that lie over their boxes.
    void showEditor(QWidget* editor, QLineEdit* box);
    void closeEditor(QWidget* editor);

    FlexGrid* m_grid = nullptr;
    Recordset m_list;
    CodeName m_editedEmployee;
    CodeName m_selectedOrgUnit;
    bool m_newCard = true;
    bool m_closingEditor = false;
};

// Opens the window modeless (the open one comes to the front).
void OpenEmployeeManagerWindow();
