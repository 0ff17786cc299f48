/*
 * Declares the window that lists loans and starts returns; its listings share one recordset, one
 * grid and one formatting step.
 */
#pragma once

#include "core/GradientButton.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Window.h"

class Canvas;
class FlexGrid;
class QDateEdit;
class QFrame;
class PictureButton;
class TreeBox;
struct AssetStatement;

// "借出记录": the loans, open ones first; starts the return of one.
class AssetLoanRecordsWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "AssetLoanRecordsWindow";

    explicit AssetLoanRecordsWindow(QWidget* parent = nullptr);

    QDateEdit* Time_开始时间;
    QDateEdit* Time_结束时间;
    Canvas* 画板;
    PictureButton* Cbutton_按时间查询;
    PictureButton* Cbutton_查询全部;
    PictureButton* Cbutton_导出;
    PictureButton* Cbutton_归还;
    PictureButton* Cbutton_关闭;
    TreeBox* 树型框1;
    QFrame* 外形框1;

    FlexGrid* grid() const { return m_grid; }
    void StartReturn();

protected:
    void onCreated() override;
    void onWillBeDestroyed() override;

private:
    void list(const AssetStatement& statement);
    void formatList();

    // Null until onCreated, so grid() returns null before then.
    FlexGrid* m_grid = nullptr;
    // Stays bound to the grid as its data source between listings, and is closed in
    // onWillBeDestroyed.
    Recordset m_records;
    GradientButton m_painter;
};
