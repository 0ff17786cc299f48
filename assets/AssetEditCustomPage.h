#pragma once

#include <QWidget>

#include <vector>

#include "assets/AssetEditorParts.h"
#include "platform/db/Recordset.h"

class FlexGrid;
class QFrame;
class QPushButton;

// The 自定义信息 page of the asset editor: every global custom item with the
// asset's value, and the asset's own items; rows carry ASSET_ROW_* states
// until the asset is saved.
class AssetEditCustomPage : public QWidget {
    Q_OBJECT

public:
    explicit AssetEditCustomPage(QWidget* parent = nullptr);

    QFrame* 外形框8;
    QPushButton* 超级按钮18;  // 增加
    QPushButton* 超级按钮17;  // 删除

    // The grid is made when the editor is first shown.
    void CreateGrid();
    FlexGrid* grid() const { return m_grid; }
    // Lists the items the first time the page is shown.
    void FillOnce(const QString& assetNo);

    void AddCustomItem();
    void AddCustomItemRow(const QString& number, const QString& name, const QString& value);
    void DeleteCustomItemRow();

    bool HasChanges() const;
    std::vector<CustomValueRow> Rows() const;
    void Clear();
    void Close();

private:
    void formatGrid();

    FlexGrid* m_grid = nullptr;
    Recordset m_custom;
};
