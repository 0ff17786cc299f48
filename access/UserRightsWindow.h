#pragma once

#include <QHash>

#include <optional>

#include "access/UserRights.h"

#include "platform/ui/Window.h"

class PictureButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QTreeWidgetItem;
class TreeBox;
struct UserRightsChoice;

// "权限设置": the menu rights, the asset and warehouse view rights and the
// goods categories of the employee gRightsEmployee, saved together.
class UserRightsWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "UserRightsWindow";
    explicit UserRightsWindow(QWidget* parent = nullptr);

    QGroupBox* 分组框1;
    TreeBox* 树型框1;  // menu rights from Access.list
    QGroupBox* 分组框2;
    TreeBox* 树型框4;  // top-level goods categories
    QCheckBox* Chk_允许搜索;
    QGroupBox* 分组框3;
    QLabel* 标签1;
    TreeBox* 树型框2;  // companies and departments (asset view rights)
    QLabel* 标签2;
    TreeBox* 树型框3;  // warehouses
    PictureButton* Button_保存设置;
    PictureButton* Button_取消;

    void LoadRightsTree();
    void LoadUserRights();
    void ShowViewRightTrees();
    // The "$"-joined codes of the ticked entries, in tree order.
    QString CollectCheckedRights() const;
    void SaveUserRights();

protected:
    void onCreated() override;
    void onWillBeDestroyed() override;

private:
    void CascadeCheck(QTreeWidgetItem* item);
    void rememberCodes(const TreeBox* tree, const char* statement);
    QStringList tickedCodes(const TreeBox* tree, int first) const;
    UserRightsChoice choice() const;

    // The codes as stored behind each node value, so a code such as "01"
    // is written back as it is and not as the number it reads as.
    QHash<const TreeBox*, QHash<qint64, QString>> m_codes;
    // The employee's rights as stored when the window read them.
    std::optional<StoredUserRights> m_loaded;
    bool m_loading = false;
    int m_menuEntries = 0;  // entries read from Access.list
};

// Opens the window modal for gRightsEmployee.
void OpenUserRightsWindow();
