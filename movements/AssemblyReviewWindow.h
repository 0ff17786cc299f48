/*
 * Declares the review window for one document, whose number is fixed at construction. The widgets
 * exist once the constructor returns, but the two grids are made later by onCreated, so their
 * accessors return null until then.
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

// "物品装拆" under review: the materials (stored negative) above, the
// products (stored positive) below, both read-only.
class AssemblyReviewWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "AssemblyReviewWindow";

    explicit AssemblyReviewWindow(QWidget* parent = nullptr);

    const QString& docNo() const { return m_docNo; }

    QLabel* 标签7 = nullptr;
    QLineEdit* Edit_经手人 = nullptr;
    QComboBox* CB_仓库 = nullptr;
    QLineEdit* Edit_单号 = nullptr;
    QDateEdit* Time_日期 = nullptr;
    QLineEdit* Edit_备注 = nullptr;
    QFrame* 外形框3 = nullptr;
    QFrame* 外形框4 = nullptr;
    QPushButton* Button_添加原料 = nullptr;
    QPushButton* Button_删除原料 = nullptr;
    QPushButton* Button_添加 = nullptr;
    QPushButton* Button_删除 = nullptr;
    QPushButton* Button_打印 = nullptr;
    QPushButton* Button_审核 = nullptr;
    QPushButton* Button_拒批 = nullptr;
    StatusBar* 状态条1 = nullptr;

    FlexGrid* materialGrid() const { return m_materialGrid; }
    FlexGrid* productGrid() const { return m_productGrid; }

    void ApproveAssembly();
    void Reject();

protected:
    void onCreated() override;
    void onWillBeDestroyed() override;

private:
    QString m_docNo;  // copied at creation
    FlexGrid* m_materialGrid = nullptr;
    FlexGrid* m_productGrid = nullptr;
    // These feed the grids directly. C++ destroys members before the QWidget base deletes its
    // child widgets, so the grids must already be unbound by then; onWillBeDestroyed sees to that.
    Recordset m_materials;
    Recordset m_products;
};
