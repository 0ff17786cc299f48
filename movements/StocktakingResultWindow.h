/*
 * Declares a window that keeps the differences of a stocktaking as typed rows beside a grid, with
 * entry points to compute, print and save them and a free function to open it.
 */
#pragma once

#include <vector>

#include "core/GradientButton.h"
#include "movements/StocktakingSave.h"
#include "platform/ui/Window.h"

class Canvas;
class FlexGrid;
class PictureButton;
class QFrame;

// "盘盈盘亏信息总汇": the gains and losses of the count in the stocktaking
// window, saved as a stocktaking document.
class StocktakingResultWindow : public Window {
    Q_OBJECT
public:
    static constexpr const char* kWindowName = "StocktakingResultWindow";

    explicit StocktakingResultWindow(QWidget* parent = nullptr);

    FlexGrid* grid() const { return m_grid; }
    // A reference into the window, valid only while the window lives and showing later changes to
    // the rows.
    const std::vector<StocktakingDifference>& differences() const { return m_rows; }

    void ComputeStocktakingDifferences();
    void PrintStocktakingSummary();
    bool SaveStocktaking();

    QFrame* 外形框1 = nullptr;
    Canvas* 画板 = nullptr;
    PictureButton* Button_打印 = nullptr;
    PictureButton* Button_保存 = nullptr;
    PictureButton* Button_取消 = nullptr;

protected:
    void onCreated() override;
    void onSizeChanged() override;

private:
    GradientButton m_painter;
    // Null until it is assigned, so grid() may return null early on.
    FlexGrid* m_grid = nullptr;
    std::vector<StocktakingDifference> m_rows;
};

void OpenStocktakingResultWindow();
