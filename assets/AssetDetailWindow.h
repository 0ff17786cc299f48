#pragma once

#include <QString>

#include "core/GradientButton.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Window.h"

class Canvas;
class FlexGrid;
class QComboBox;
class QFrame;
class QGridLayout;
class QLineEdit;
class QTabWidget;
class PictureButton;
struct AssetDetail;

// The layout the transfer, loan, return and disposal windows share: the
// asset's fields on the tab "主资产", its accessories on "附属资产", and
// three painted buttons under the tabs. Each window adds its own fields
// below the common ones and names the asset its accessory tab lists.
class AssetDetailWindow : public Window {
    Q_OBJECT

public:
    QTabWidget* 资产信息夹;
    QFrame* 外形框4;
    QFrame* 外形框5;
    Canvas* 画板1;
    PictureButton* Button_打印凭证;
    PictureButton* Button_保存;  // "清理" in the disposal window
    PictureButton* Button_离开;

    QLineEdit* Edit_资产编号;
    QLineEdit* Edit_资产名称;
    QLineEdit* Edit_规格;
    QLineEdit* Edit_单位;
    QComboBox* CB_供应商;
    QLineEdit* Edit_生产日期;
    QLineEdit* Edit_过保日期;
    QLineEdit* Edit_数量;
    QLineEdit* Edit_单价;
    QLineEdit* Edit_资产总值;
    QLineEdit* Edit_备注;

    FlexGrid* accessoryGrid() const { return m_accessoryGrid; }

    // Lists the accessories the first time the tab "附属资产" shows them.
    void LoadAccessoryTab();
    // Hides the code columns and shows money as plain numbers.
    void FormatAccessoryGrid();

protected:
    AssetDetailWindow(const QString& title, const QString& saveCaption, QWidget* parent = nullptr);

    // A field of the window's own, placed after the common ones (two to a row).
    void addField(const QString& caption, QWidget* field);
    // The remark spans the whole last row.
    void addRemarkRow();
    // Fills the common fields of a loaded asset; false and empty fields when
    // there is none.
    bool showAsset(const QString& assetNo);
    virtual void showOwnFields(const AssetDetail&) {}
    // The asset whose accessories the tab lists.
    virtual QString accessoryAssetNo() const = 0;

    void onCreated() override;
    void onFirstActivated() override;
    void onWillBeDestroyed() override;


private:
    QGridLayout* m_fields;
    int m_nextField = 0;
    FlexGrid* m_accessoryGrid = nullptr;
    Recordset m_accessories;
    GradientButton m_painter;
};
