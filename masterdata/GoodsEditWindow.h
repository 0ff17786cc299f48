#pragma once

#include <QPointer>

#include <vector>

#include "masterdata/GoodsFormWindow.h"
#include "platform/db/Recordset.h"

class FlexGrid;
class GoodsManagerWindow;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QTabWidget;

// "添加商品" / "修改商品": one goods item of gGoodsEditItem, added when its
// 编号 is empty, else modified; the page "高级" holds the stock-alarm
// limits and the item's recent movements.
class GoodsEditWindow : public GoodsFormWindow {
    Q_OBJECT

public:
    static constexpr const char* kWindowName = "GoodsEditWindow";
    // The goods manager whose list shows what is saved (also the owner).
    explicit GoodsEditWindow(GoodsManagerWindow* manager = nullptr);

    QTabWidget* 选择夹1;
    QLineEdit* Edit_商品产地;
    QLineEdit* Edit_单价;
    QPlainTextEdit* Edit_备注;
    QLineEdit* Edit_警报下限;
    QLineEdit* Edit_警报上限;
    QLabel* 标签8;
    QFrame* 外形框1;

    FlexGrid* movementGrid() const { return m_movementGrid; }

    bool save() override;
    // The page "高级"'s list, read again.
    void showMovements();

protected:
    void onCreated() override;
    void onWillBeDestroyed() override;
    void loadItem() override;
    void clearForm() override;

private:
    QPointer<GoodsManagerWindow> m_manager;
    FlexGrid* m_movementGrid = nullptr;
    Recordset m_movements;
    std::vector<int> m_outboundRows;
};

// Opens the goods editor modeless (one at a time) for gGoodsEditItem.
void OpenGoodsEditWindow(GoodsManagerWindow* manager);
