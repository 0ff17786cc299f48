#pragma once

#include "platform/ui/Window.h"
#include "stock/DocumentLineGrid.h"

#include "movements/MovementLines.h"
#include "core/RightCheck.h"

class FlexGrid;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class StatusBar;
struct GoodsPick;

// "物品装拆": materials leave their stock batches and products enter one
// warehouse. Materials come from the warehouse's batches, products from
// the catalogue.
class AssemblyWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "AssemblyWindow";

    explicit AssemblyWindow(QWidget* parent = nullptr);

    QLabel* 标签7 = nullptr;
    QLineEdit* Edit_经手人 = nullptr;
    QComboBox* CB_仓库 = nullptr;
    QLineEdit* Edit_单号 = nullptr;
    QDateEdit* Time_日期 = nullptr;
    QLineEdit* Edit_备注 = nullptr;
    QFrame* 外形框3 = nullptr;
    QFrame* 外形框1 = nullptr;
    QPushButton* Button_添加原料 = nullptr;
    QPushButton* Button_删除原料 = nullptr;
    QFrame* 外形框4 = nullptr;
    QFrame* 外形框2 = nullptr;
    QPushButton* Button_添加 = nullptr;
    QPushButton* Button_删除 = nullptr;
    QPushButton* Button_打印 = nullptr;
    QPushButton* Button_保存 = nullptr;
    StatusBar* 状态条1 = nullptr;

    FlexGrid* materialGrid() const;
    FlexGrid* productGrid() const;

    void AddMaterials();
    void OnMaterialPicked(const GoodsPick& pick);
    void DeleteAssemblyMaterialRow();
    void AddAssemblyProduct();
    void OnProductPicked(const GoodsPick& pick);
    void DeleteProductRow();
    // SaveAssembly; true when saved (the window closes).
    bool SaveAssembly();

    MovementHeader gatherHeader() const;

protected:
    void onCreated() override;
    void onFirstActivated() override;

private:
    // The right of the command that opened the window, checked again by every save.
    const QString m_openedWithRight = OpeningRight();
    DocumentLineGrid* m_materials = nullptr;
    DocumentLineGrid* m_products = nullptr;
};
