#pragma once

#include <QStringList>

#include <vector>

#include "masterdata/GoodsFormWindow.h"
#include "platform/db/Recordset.h"

class FlexGrid;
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
    // `owner`: the goods manager, whose list follows goodsAdded and goodsRewritten.
    explicit GoodsEditWindow(QWidget* owner = nullptr);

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

signals:
    // A stored item as the goods list shows it: a new row, or the row of `code` written again.
    void goodsAdded(const QStringList& row);
    void goodsRewritten(const QString& code, const QStringList& row);

protected:
    void onCreated() override;
    void onWillBeDestroyed() override;
    void loadItem() override;
    void clearForm() override;

private:
    // The row as it was loaded or last stored: a save refuses to overwrite
    // what someone else changed since.
    GoodsItemRecord m_loaded;
    FlexGrid* m_movementGrid = nullptr;
    Recordset m_movements;
    std::vector<int> m_outboundRows;
};

// Opens the goods editor modeless (one at a time) for gGoodsEditItem; the
// open one comes to the front. nullptr when it closed itself while being created.
GoodsEditWindow* OpenGoodsEditWindow(QWidget* owner);
