#pragma once

#include "platform/ui/Window.h"

class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// "设置公司": the companies with tick boxes; add, rename and delete the
// ticked ones. The add and rename dialogs change the list in place.
class CompanyListWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "CompanyListWindow";
    explicit CompanyListWindow(QWidget* parent = nullptr);

    QTabWidget* 选择夹1;
    QTreeWidget* 超级列表框1;  // columns "ID" (running number), "公司名称", "编号"
    QPushButton* Button_增加;
    QPushButton* Button_修改;
    QPushButton* Button_删除;
    QPushButton* Button_帮助;

    void LoadCompanyList();
    void OpenCompanyAdd();
    void OpenCompanyRename();
    void DeleteTickedCompanies();

    // Follow the add and rename dialogs.
    void appendCompany(const QString& code, const QString& name);
    void renameSelected(const QString& name);

protected:
    void onCreated() override;

private:
    // The right the list was opened with, checked again at every write.
    QString m_openedWithRight;
    QTreeWidgetItem* selectedItem() const;
};

// Opens the list modeless (the open one comes to the front).
void OpenCompanyListWindow();
