#pragma once

#include "masterdata/GoodsFormWindow.h"
#include "masterdata/PackageItems.h"
#include "platform/db/Recordset.h"

class FlexGrid;
class PictureButton;
class QFrame;
class QLabel;
class QTabWidget;

// "添加包裹" / "修改包裹": a package of gPackageEditItem with its materials,
// collected through the goods picker and saved in one transaction.
class PackageEditWindow : public GoodsFormWindow {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "PackageEditWindow";
    explicit PackageEditWindow(QWidget* parent = nullptr);

    QTabWidget* 选择夹1;
    QLineEdit* Edit_备注;
    QLabel* 标签1;
    PictureButton* 超级按钮12;  // 添加: through the goods picker
    PictureButton* 超级按钮10;  // 删除 the current material
    PictureButton* 超级按钮9;   // 清空
    PictureButton* 超级按钮11;  // shown, no action
    QFrame* 外形框1;

    FlexGrid* contentsGrid() const { return m_grid; }

    // The goods picker's routine: appends a material unless it is listed.
    void OnGoodsPicked(const GoodsPick& pick);
    bool save() override;

protected:
    void onCreated() override;
    void onFirstActivated() override;
    void onWillBeDestroyed() override;
    void loadItem() override;
    void clearForm() override;

private:
    void shapeGrid();
    void pickMaterials();
    void removeMaterial();
    void clearMaterials();

    FlexGrid* m_grid = nullptr;
    Recordset m_contents;
    // The package as it was loaded or last stored: a save refuses to
    // overwrite what someone else changed since.
    PackageVersion m_loaded;
};

// Opens the package editor modeless (one at a time) for gPackageEditItem.
void OpenPackageEditWindow();
