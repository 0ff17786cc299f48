#pragma once

#include <QDate>
#include <QString>

#include "assets/Assets.h"
#include "core/GradientButton.h"
#include "platform/ui/Window.h"

class Canvas;
class PictureButton;
class QCheckBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Report;
class ReportViewer;
class StatusBar;

// What the four filter groups of the depreciation list hold.
struct DepreciationFilterInput {
    bool byEntry = false;
    QDate entryFrom, entryTo;
    bool byRegistration = false;
    QDate registeredFrom, registeredTo;
    bool byDepartment = false;
    QString departmentCodes;  // the tag: codes each in single quotes, joined by ","
    bool byCategory = false;
    QString categoryCodes;
};
// " where …" over the view's columns with every date and code bound, or
// nothing when no group applies. A date range takes both days whole. A code
// tag that is not a list of quoted codes adds no condition.
AssetStatement BuildDepreciationFilter(const DepreciationFilterInput& input);
// The codes of a tag "'a','b'"; empty for an empty tag or anything else.
QStringList QuotedCodes(const QString& tag);

// The user's layout of the list and the delivered one, in the Reports folder.
QString DepreciationLayoutPath();
QString DepreciationTemplatePath();

// "固定资产折旧": the depreciation of the assets in use, filtered, printed
// and exported; the visible columns become the user's own layout.
class DepreciationWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "DepreciationWindow";

    explicit DepreciationWindow(QWidget* parent = nullptr);

    QGroupBox* 分组框1;
    QCheckBox* Chk_入账日期;
    QLabel* 标签1;
    QDateEdit* Time_入账日期开始;
    QDateEdit* Time_入账日期结束;
    QGroupBox* 分组框4;
    QCheckBox* Chk_登记日期;
    QLabel* 标签4;
    QDateEdit* Time_登记日期开始;
    QDateEdit* Time_登记日期结束;
    QGroupBox* 分组框2;
    QCheckBox* Chk_使用部门;
    QLabel* 标签2;
    QLineEdit* Edit_使用部门;
    QPushButton* Button_选择部门;
    QGroupBox* 分组框3;
    QCheckBox* Chk_资产类别;
    QLabel* 标签3;
    QLineEdit* Edit_资产类别;
    QPushButton* Button_选择类别;
    QLabel* 标签5;
    QGroupBox* 分组框5;
    PictureButton* Cbutton_查询;
    PictureButton* Cbutton_帮助;
    PictureButton* Cbutton_设置可视列;
    PictureButton* Cbutton_打印;
    PictureButton* Cbutton_导出;
    Canvas* 画板;
    QFrame* 外形框1;
    StatusBar* 状态条1;

    Report* DepreciationReport = nullptr;
    ReportViewer* DepreciationViewer = nullptr;

    DepreciationFilterInput filterInput() const;
    void QueryDepreciation();
    void SaveDepreciationLayout();
    void PickDepreciationDepartments();
    void PickDepreciationCategories();

protected:
    void onCreated() override;
    void onSizeChanged() override;

private:
    void loadLayout();
    GradientButton m_painter;
    QVariantList m_queryValues;  // of the list's current query
};
