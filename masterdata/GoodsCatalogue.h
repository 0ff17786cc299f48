#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "core/Records.h"

class QWidget;
class TreeBox;

// 商品信息 holds categories, goods items and packages, told apart by 级别.
inline constexpr int GOODS_LEVEL_CATEGORY = 0;
inline constexpr int GOODS_LEVEL_ITEM = 1;
inline constexpr int GOODS_LEVEL_PACKAGE = 2;

// Item value of the tree node that collects categories whose parent is
// missing; no category code takes it (nor 0, the root's).
inline constexpr qint64 kUnknownCategoryValue = 10000;

// The goods item a goods or package editor works on. An empty 编号 means
// add, a set one modify that item.
struct GoodsItemRecord {
    QString 编号;
    QString 名称;
    QString 简称;
    QString 规格;
    QString 单位;
    QString 单价;
    QString 产地;
    QString 隐藏;  // "1" hidden, else "0"
    QString 备注;
    CodeName 上级;  // the item's category
    QString 上限;
    QString 下限;
};

// What the goods picker hands to its caller for each goods line, in this
// order. In issue mode 备注 is the batch quantity, kGoodsPickSeparator and
// the item's remark.
struct GoodsPick {
    QString 编号;
    QString 名称;
    QString 规格;
    QString 单位;
    QString 单价;
    QString 产地;
    QString 发票号;
    QString 数量;
    QString 备注;
};
inline const QString kGoodsPickSeparator = QStringLiteral("{$分隔符}");

// The opener's routine; called once per goods line while the picker is open.
// A receiver that outlives its window must check that the window is still there.
using GoodsPickReceiver = std::function<void(GoodsPick pick)>;

// Opener parameters of the goods windows, set just before a window opens.
extern GoodsPickReceiver gGoodsPickCallback;  // empty: GoodsManagerWindow is the manager, not a picker
extern QString gGoodsPickWarehouse;           // warehouse 编号 of an issuing opener, else empty
extern int gGoodsBatchesShown;                // 1 while the picker lists the batches of one item
extern GoodsItemRecord gGoodsEditItem;        // GoodsEditWindow's item
extern GoodsItemRecord gPackageEditItem;      // PackageEditWindow's item
extern QString gMovementGoodsNo;              // goods item for GoodsMovementQueryDialog

// Opens the goods picker over the opener's window and returns when it has
// closed (document and package windows), or modeless (asset windows). The
// opener sets gGoodsPickCallback (and gGoodsPickWarehouse) first.
int PickGoods(QWidget* owner = nullptr);
void PickGoodsModeless();

// --- category tree -------------------------------------------------------
// The category tree of the goods manager: root "所有分类" (value 0), the
// categories under their parents (value = 编号 as an integer) and
// "未知分类" (kUnknownCategoryValue) for those whose parent is missing.
// A failed query leaves the root alone and gives false with the text the
// window shows in *failure.
bool LoadGoodsCategoryTree(TreeBox& tree, QString* failure = nullptr);
// Removes every top-level node the logged-in user is not granted in
// 员工信息.商品权限 (codes joined by ","), each with its subtree.
void LoadGoodsCategoryRights(TreeBox& tree);

// Which categories the goods lists may show: none restricted (the user may
// search hidden goods), or the item values of the tree's nodes.
struct GoodsCategoryFilter {
    bool unrestricted = false;
    QStringList codes;  // decimal texts, in node order; empty: no category visible
};
GoodsCategoryFilter ReadGoodsCategoryFilter(const TreeBox& tree);
// The same as the text of an SQL member list ("'13000001','13000002'"),
// "'禁止查看'" when nothing is visible, empty when unrestricted.
QString HiddenGoodsFilter(const TreeBox& tree);
