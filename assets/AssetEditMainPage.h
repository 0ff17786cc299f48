#pragma once

#include <QWidget>

#include "assets/AssetSave.h"

class QComboBox;
class QDateEdit;
class QFrame;
class QGridLayout;
class QLineEdit;
class QPushButton;
struct EmployeePick;
struct GoodsPick;

// The 主资产 page of the asset editor: the asset's own fields, the date
// boxes over the date fields, and the snapshot that tells whether the user
// changed any of them.
class AssetEditMainPage : public QWidget {
    Q_OBJECT

public:
    explicit AssetEditMainPage(QWidget* parent = nullptr);

    QFrame* 外形框4;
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

    // The lists of the combo boxes, filled when the editor is first shown.
    void FillLists();
    // A new asset: its number and today's entry date, every field open.
    void StartNewAsset(const QString& assetNo);
    // A stored asset: department, person and place change only through a transfer.
    void LockPlacement();

    bool LoadAssetFields(const QString& assetNo);
    void SnapshotAssetFields();
    bool AssetFieldsChanged() const;
    void UpdateAssetTotal();
    // Every field emptied, for the next new asset.
    void ClearFields();

    void OnGoodsPicked(const GoodsPick& pick);
    void OnUserPicked(const EmployeePick& pick);
    void OnDepartmentPicked(const QString& code, const QString& name);

    // Date fields: the box over an edit box opens on a click into the edit
    // box and gives its date back when the user chose one.
    void OpenDateBox(QLineEdit* edit);
    void CloseDateBox(QDateEdit* box, bool takeDate);

    // The fields as the save writes them, and the asset as it was loaded.
    AssetFields currentFields() const;
    const AssetVersion& loaded() const { return m_loaded; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addField(const QString& caption, QWidget* field, int span = 1);
    QWidget* dateField(QLineEdit*& edit, QDateEdit*& box, const QString& name);
    QLineEdit* editFor(QDateEdit* box) const;

    QGridLayout* m_fields = nullptr;
    int m_nextField = 0;
    AssetVersion m_loaded;
    QDateEdit* m_openDateBox = nullptr;
    bool m_dateBoxChanged = false;
};
