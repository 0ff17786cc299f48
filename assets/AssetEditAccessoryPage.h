#pragma once

#include <QWidget>

#include <vector>

#include "assets/AssetSave.h"
#include "platform/db/Recordset.h"

class FlexGrid;
class QDateEdit;
class QFrame;
class QPushButton;
struct GoodsPick;

// The 附属资产 page of the asset editor: the accessory grid, edited in
// place with a date box over its date cells; rows carry ASSET_ROW_* states
// until the asset is saved.
class AssetEditAccessoryPage : public QWidget {
    Q_OBJECT

public:
    explicit AssetEditAccessoryPage(QWidget* parent = nullptr);

    QFrame* 外形框5;
    QPushButton* 超级按钮6;  // 增加
    QPushButton* 超级按钮5;  // 删除
    QDateEdit* 日期框1;

    // The grid is made when the editor is first shown.
    void CreateGrid();
    FlexGrid* grid() const { return m_grid; }
    // Lists the asset's accessories the first time the page is shown.
    void FillOnce(const QString& assetNo);

    void OnAccessoryPicked(const GoodsPick& pick);
    void DeleteAccessoryRow();
    void ShowAccessoryDatePicker();
    void SetAccessoryDate();
    void HideAccessoryDatePicker();

    bool HasChanges() const;
    std::vector<AccessoryRow> Rows() const;
    void Clear();
    void Close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FlexGrid* m_grid = nullptr;
    Recordset m_accessories;
    bool m_dateChanged = false;
};
