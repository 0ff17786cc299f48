#pragma once

#include <QString>

#include "core/GradientButton.h"
#include "movements/DocumentQueries.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Window.h"

class Canvas;
class FlexGrid;
class PictureButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLineEdit;
class QPushButton;
class StatusBar;

// The last query's period ("yyyy-MM-dd ~ yyyy-MM-dd", empty without one)
// and a description of its filters: the subtitles of the export and the print.
extern QString gDocumentSummaryPeriod;
extern QString gDocumentSummaryConditions;

// "单据总汇": quantities and amounts of effective documents per goods item
// under the ticked filters.
class DocumentSummaryWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "DocumentSummaryWindow";
    explicit DocumentSummaryWindow(QWidget* parent = nullptr);

    QCheckBox* Chk_单据日期;
    QDateEdit* Time_单据日期开始;
    QDateEdit* Time_单据日期结束;
    QCheckBox* Chk_提交部门;
    QLineEdit* Edit_提交部门;
    QPushButton* Button_选择部门;
    QCheckBox* Chk_物品类别;
    QLineEdit* Edit_物品类别;
    QPushButton* Button_选择类别;
    QCheckBox* Chk_经手人;
    QLineEdit* Edit_经手人;
    QPushButton* Button_选择类别1;
    QCheckBox* Chk_供应商;
    QLineEdit* Edit_供应商;
    QPushButton* Button_选择供应商;
    QCheckBox* Chk_单据类型;
    QComboBox* CB_单据类型;
    QCheckBox* Chk_仓库;
    QComboBox* CB_所属仓库;
    Canvas* 画板;
    PictureButton* Cbutton_查询;
    PictureButton* Cbutton_帮助;
    PictureButton* Cbutton_打印;
    PictureButton* Cbutton_导出;
    QFrame* 外形框1;
    StatusBar* 状态条1;

    FlexGrid* grid() const { return m_grid; }
    void RunSummary();
    void FormatSummary();
    void OpenMovementOfRow();
    void OnPartnerPicked(const QString& code, const QString& name);

protected:
    void onCreated() override;
    void onFirstActivated() override;
    void onWillBeDestroyed() override;

private:
    DocumentSummaryFilter filter() const;

    FlexGrid* m_grid = nullptr;
    Recordset m_records;
    GradientButton m_painter;
};
