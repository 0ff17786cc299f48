/*
 * Declares the read-only window of one saved damage report, with its form widgets, its grid and
 * the records behind the grid. The document number is fixed at construction, while the grid and
 * its records are filled in onCreated.
 */
#pragma once

#include "platform/db/Recordset.h"
#include "platform/ui/Window.h"

class FlexGrid;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class StatusBar;

// "物品报损" as saved: header and lines, read-only; it only prints and closes.
class DamageViewWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "DamageViewWindow";

    explicit DamageViewWindow(QWidget* parent = nullptr);

    const QString& docNo() const { return m_docNo; }

    QLabel* 标签7 = nullptr;
    QLineEdit* Edit_经手人 = nullptr;
    QComboBox* CB_仓库 = nullptr;
    QLineEdit* Edit_单号 = nullptr;
    QDateEdit* Time_日期 = nullptr;
    QLineEdit* Edit_备注 = nullptr;
    QLineEdit* Edit_现金付款 = nullptr;
    QLineEdit* Edit_记账 = nullptr;
    QFrame* 外形框1 = nullptr;
    QPushButton* Button_添加 = nullptr;
    QPushButton* Button_删除 = nullptr;
    QPushButton* Button_打印 = nullptr;
    QPushButton* Button_保存 = nullptr;
    StatusBar* 状态条1 = nullptr;
    // Null until onCreated has run.
    FlexGrid* grid() const { return m_grid; }

    void PrintDamageView();

protected:
    void onCreated() override;
    void onWillBeDestroyed() override;

private:
    QString m_docNo;  // copied at creation
    FlexGrid* m_grid = nullptr;
    // Source of the rows in m_grid, so it stays open while the window shows them and is closed in
    // onWillBeDestroyed.
    Recordset m_lines;
};
