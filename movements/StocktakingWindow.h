#pragma once

#include <memory>

#include "core/GradientButton.h"
#include "platform/ui/Window.h"

class Canvas;
class FlexGrid;
class PictureButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QTreeWidgetItem;
class Recordset;
class TreeBox;

// "仓库盘点": loads a warehouse's book stock, takes the counts, keeps them as
// a temporary count and hands them to the result window.
class StocktakingWindow : public Window {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "StocktakingWindow";

    explicit StocktakingWindow(QWidget* parent = nullptr);
    ~StocktakingWindow() override;

    FlexGrid* grid() const { return m_grid; }

    void LoadStock();
    // Before-edit rule of the grid; true lets the edit go ahead.
    bool MayEdit(int row, int col);
    // Moves to the next row below whose goods name starts with the key's
    // pinyin initial; true when the key went to the cell instead.
    void JumpToInitial(int key);
    void SaveTemporaryCountClicked();
    void LoadTemporaryCount();
    void FillHistoryList();
    void PrintChosenHistory();
    void PrintStocktakingList();
    void ConfirmCategories();
    void LoadTemporaryCounts();
    void OpenStocktakingResult();

    QGroupBox* 分组框2 = nullptr;
    QComboBox* Cb_公司 = nullptr;
    QComboBox* Cb_仓库 = nullptr;
    QCheckBox* Chk_按仓库 = nullptr;
    QCheckBox* Chk_分类 = nullptr;
    QGroupBox* 分组框3 = nullptr;
    QLineEdit* Edit_分类 = nullptr;
    PictureButton* Button_选择分类 = nullptr;
    QFrame* 外形框4 = nullptr;
    TreeBox* 树型框1 = nullptr;
    PictureButton* Button_确认 = nullptr;
    PictureButton* Button_关闭 = nullptr;
    QCheckBox* Chk_子类 = nullptr;
    QCheckBox* Chk_合并 = nullptr;
    QCheckBox* Chk_全盘 = nullptr;
    PictureButton* Button_查询 = nullptr;
    PictureButton* Button_保存 = nullptr;
    PictureButton* Button_打印 = nullptr;
    PictureButton* Button_打印历史 = nullptr;
    QCheckBox* Chk_暂存 = nullptr;
    QGroupBox* 分组框4 = nullptr;
    QComboBox* Cb_临时盘点 = nullptr;
    QCheckBox* Chk_历史 = nullptr;
    QGroupBox* 分组框1 = nullptr;
    QComboBox* Cb_历史盘点 = nullptr;
    PictureButton* 图形按钮1 = nullptr;
    QFrame* 外形框1 = nullptr;
    QFrame* 外形框2 = nullptr;
    QFrame* 外形框3 = nullptr;
    QLineEdit* Edit_操作人员 = nullptr;
    QLineEdit* Edit_日期 = nullptr;
    Canvas* 画板 = nullptr;

protected:
    void onCreated() override;
    void onFirstActivated() override;
    void onSizeChanged() override;
    void onWillBeDestroyed() override;

private:
    void bindGrid();
    void applyCheckState(QTreeWidgetItem* item, Qt::CheckState state);

    GradientButton m_painter;
    FlexGrid* m_grid = nullptr;
    std::unique_ptr<Recordset> m_records;
    bool m_filling = false;
};

void OpenStocktakingWindow();
