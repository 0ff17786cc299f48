#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "assets/AssetEditorParts.h"
#include "assets/AssetSave.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Window.h"
#include "shell/core/GradientButton.h"
#include "shell/core/ImageList.h"

class Canvas;
class FlexGrid;
class PictureButton;
class QComboBox;
class QDateEdit;
class QFrame;
class QGridLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
struct AssetFields;
struct EmployeePick;
struct GoodsPick;

// Editor state that lives with the open editor: the copy flag its opener
// sets, and the main-tab values as they were loaded (control name, value).
extern bool gAssetCopyMode;
extern QList<QPair<QString, QString>> gAssetFieldSnapshot;

// Whether any data row of an editable asset grid carries a row state
// (new, deleted or modified); hidden rows count too.
bool GridHasChanges(const FlexGrid& grid);

// "增加固定资产": registers a new asset, shows and modifies one
// (gEditedAssetNo) or registers a copy of one (gAssetCopyMode), with its
// accessories, documents, pictures and custom values.
class AssetEditWindow : public Window {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "AssetEditWindow";

    explicit AssetEditWindow(QWidget* parent = nullptr);

    QTabWidget* 资产信息夹;
    QFrame* 外形框4;
    QFrame* 外形框5;
    QFrame* 外形框8;
    Canvas* 画板1;
    PictureButton* Button_保存并添加;
    PictureButton* Button_保存;
    PictureButton* Button_离开;

    QLineEdit* Edit_资产编号;
    QLineEdit* Edit_资产名称;
    QPushButton* Button_选择物品;
    QLineEdit* Edit_规格;
    QLineEdit* Edit_单位;
    QComboBox* CB_供应商;
    QLineEdit* Edit_生产日期;
    QDateEdit* Tmr_生产日期;
    QLineEdit* Edit_过保日期;
    QDateEdit* Tmr_过保日期;
    QLineEdit* Edit_数量;
    QLineEdit* Edit_单价;
    QLineEdit* Edit_资产总值;
    QLineEdit* Edit_使用人员;
    QPushButton* Button_选择人员;
    QComboBox* CB_使用情况;
    QComboBox* CB_来源;
    QComboBox* CB_存放地点;
    QLineEdit* Edit_使用部门;
    QPushButton* Button_选择部门;
    QLineEdit* Edit_入账日期;
    QDateEdit* Tmr_入账日期;
    QLineEdit* Edit_净残值率;
    QComboBox* CB_折旧方法;
    QLineEdit* Edit_使用年限;
    QLineEdit* Edit_备注;

    // 附属资产
    QPushButton* 超级按钮6;  // 增加
    QPushButton* 超级按钮5;  // 删除
    QDateEdit* 日期框1;
    // 图片信息
    QListWidget* 超级列表框_图片信息;
    QPushButton* 超级按钮12;  // 增加
    QPushButton* 超级按钮9;   // 修改
    QPushButton* 超级按钮11;  // 删除
    // 文档管理
    QListWidget* 超级列表框_文档信息;
    QPushButton* 超级按钮16;  // 增加
    QPushButton* 超级按钮13;  // 修改
    QPushButton* 超级按钮15;  // 删除
    // 自定义信息
    QPushButton* 超级按钮18;  // 增加
    QPushButton* 超级按钮17;  // 删除

    FlexGrid* accessoryGrid() const { return m_accessoryGrid; }
    FlexGrid* customGrid() const { return m_customGrid; }

    bool LoadAssetFields(const QString& assetNo);
    void SnapshotAssetFields();
    bool AssetFieldsChanged() const;
    void UpdateAssetTotal();

    void OnGoodsPicked(const GoodsPick& pick);
    void OnUserPicked(const EmployeePick& pick);
    void OnDepartmentPicked(const QString& code, const QString& name);

    // Date fields: the box over an edit box opens on a click into the edit
    // box and gives its date back when the user chose one.
    void OpenDateBox(QLineEdit* edit);
    void CloseDateBox(QDateEdit* box, bool takeDate);

    // Fills a page the first time it is shown.
    void FillAssetEditorTab();
    void OnAccessoryPicked(const GoodsPick& pick);
    void DeleteAccessoryRow();
    void ShowAccessoryDatePicker();
    void SetAccessoryDate();
    void HideAccessoryDatePicker();

    void AddAssetPicture();
    void ModifyAssetPicture();
    void DeleteAssetPicture();
    void StorePendingPicture(const QByteArray& jpeg, const QString& caption, int mode);
    void LoadAssetPictureList(const QString& assetNo);

    void AddAssetDocument();
    void ModifyAssetDocument();
    void DeleteAssetDocumentItem();
    void LoadAssetDocumentList(const QString& assetNo);

    void AddCustomItem();
    void AddCustomItemRow(const QString& number, const QString& name, const QString& value);
    void DeleteCustomItemRow();

    bool SaveAsset();
    void SaveAssetAndClose();
    void SaveAndAddAsset();

protected:
    void onCreated() override;
    void onFirstActivated() override;
    void onWillBeDestroyed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addField(const QString& caption, QWidget* field, int span = 1);
    QWidget* dateField(QLineEdit*& edit, QDateEdit*& box, const QString& name);
    QLineEdit* editFor(QDateEdit* box) const;
    AssetFields currentFields() const;
    // Nothing was changed since the asset was loaded: saving is a no-op.
    bool nothingToSave() const;
    void resetForNextAsset();
    bool askToSave();
    void loadCustomGrid();
    void formatAccessoryGrid();
    void formatCustomGrid();

    QGridLayout* m_fields = nullptr;
    int m_nextField = 0;
    FlexGrid* m_accessoryGrid = nullptr;
    FlexGrid* m_customGrid = nullptr;
    Recordset m_asset;
    Recordset m_accessories;
    Recordset m_custom;
    GradientButton m_painter;
    ImageList m_pictureImages;
    ImageList m_documentIcons;
    AssetVersion m_loaded;
    QDateEdit* m_openDateBox = nullptr;
    bool m_dateBoxChanged = false;
    bool m_accessoryDateChanged = false;
};

// Right "24": shows the asset of the list's current row for viewing and
// changing. Right "12": registers a copy of it.
void OpenAssetEditor();
void CopyAsset();
