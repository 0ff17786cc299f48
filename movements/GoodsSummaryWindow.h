#pragma once

#include "core/GradientButton.h"
#include "movements/DocumentQueries.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Window.h"

class Canvas;
class FlexGrid;
class PictureButton;
class QFrame;
class StatusBar;

// The summary the next GoodsSummaryWindow shows; the window takes it when
// it is created and empties it when it goes away.
extern DocumentStatement gGoodsSummaryStatement;

// "物品汇总": the goods of listed documents per goods item, category and
// document type, with the total amount.
class GoodsSummaryWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "GoodsSummaryWindow";
    explicit GoodsSummaryWindow(QWidget* parent = nullptr);

    QFrame* 外形框1;
    StatusBar* 状态条1;
    Canvas* 画板;
    PictureButton* Cbutton_帮助;
    PictureButton* Cbutton_导出;

    FlexGrid* grid() const { return m_grid; }
    void FormatGoodsSummary();

protected:
    void onCreated() override;
    void onWillBeDestroyed() override;

private:
    FlexGrid* m_grid = nullptr;
    Recordset m_records;
    DocumentStatement m_statement;
    GradientButton m_painter;
};
