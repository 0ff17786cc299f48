#pragma once

#include "platform/db/Recordset.h"
#include "platform/ui/Window.h"

class FlexGrid;
class PictureButton;
class QCheckBox;
class QFrame;
class TreeBox;
struct ApproverChoice;

// "选择审批人员或部门": the approvers of one flow level — units, job titles
// (anywhere or in the document's department), employees and the two edit
// flags. Confirming hands the level's display and token texts to
// gApproverPickCallback with gApproverPickLevel; closing otherwise hands
// back nothing.
class ApproverChooserWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "ApproverChooserWindow";
    explicit ApproverChooserWindow(QWidget* parent = nullptr);

    TreeBox* 树型框2;
    QFrame* 外形框1;  // employee grid
    QFrame* 外形框2;  // job-title grid
    QCheckBox* Chk_可修改销售单;
    QCheckBox* Chk_可修改;
    PictureButton* Button_帮助;
    PictureButton* Button_取消;
    PictureButton* Button_保存设置;

    FlexGrid* employeeGrid() const { return m_employees; }
    FlexGrid* jobTitleGrid() const { return m_jobTitles; }

    ApproverChoice currentChoice() const;
    void ConfirmApproverChoice();

protected:
    void onCreated() override;
    void onWillBeDestroyed() override;

private:
    FlexGrid* m_employees = nullptr;
    FlexGrid* m_jobTitles = nullptr;
    Recordset m_employeeList;
    Recordset m_jobTitleList;
};
