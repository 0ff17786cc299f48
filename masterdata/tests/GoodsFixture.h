#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include "testsupport/ProgramTest.h"

class FlexGrid;
class GoodsManagerWindow;
class TreeBox;

// A goods catalogue with two users, 管理员 logged in:
//   管理员 (1000001): every right, granted 五金 and 电器, may search hidden goods;
//   张三 (1000002): rights 28 and 92, granted the category 五金 only.
// Categories: 五金 13000001 (number prefix WJ) with 螺丝 13000002 below it,
// 电器 13000003. Goods: 扳手 13000010 and the package 工具包 13000015 in 五金,
// 螺丝钉 13000011 in 螺丝, 电灯 13000012 in 电器, 胶带 13000013 in no category,
// 旧锤子 13000014 in 五金 but hidden.
class GoodsTest : public ProgramTest {
protected:
    void SetUp() override;

    void addCategory(const QString& code, const QString& name, const QString& parent, const QString& prefix = {});
    void addGoods(const QString& code, const QString& name, const QVariant& parent, int level = 1, int hidden = 0);

    GoodsManagerWindow* openManager();
    // Texts of a grid column over the rows that are not hidden.
    static QStringList shownColumn(const FlexGrid& grid, int col);
    // The tree as "name=value" lines, indented by depth.
    static QStringList treeLines(const TreeBox& tree);
    // A double click on a data row, the way the mouse does it.
    static void doubleClickRow(FlexGrid& grid, int row);
};
