/*
 * Fills the test database with the small catalogue that the goods tests share, and turns trees and
 * grids into string lists that can be compared whole. Categories and goods lie in one table, 商品信息,
 * told apart by 级别: 0 is a category, 1 a single item, 2 a package. SetUp stores the users before
 * it logs one of them in.
 */
#include "masterdata/tests/GoodsFixture.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include "masterdata/GoodsManagerWindow.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/PinyinInitials.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/WindowLoader.h"
#include "testsupport/GridClicks.h"

void GoodsTest::SetUp()
{
    ProgramTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns from that function alone, so it has to
    // be asked for here before the database is used.
    if (IsSkipped() || HasFatalFailure())
        return;
    // The stray commas around the grant of 张三 still mean the single category 13000001.
    exec("INSERT INTO 员工信息 (编号, 名称, 允许登录, 权限, 商品权限, 可搜隐藏商品) VALUES "
         "('1000001', '管理员', 1, '27$28$34$90$92', '13000001,13000003', 1), "
         "('1000002', '张三', 1, '27$28$92', ',13000001,,', 0)");
    addCategory(QStringLiteral("13000001"), QStringLiteral("五金"), QStringLiteral("0"), QStringLiteral("WJ"));
    addCategory(QStringLiteral("13000002"), QStringLiteral("螺丝"), QStringLiteral("13000001"));
    addCategory(QStringLiteral("13000003"), QStringLiteral("电器"), QStringLiteral("0"));
    addGoods(QStringLiteral("13000010"), QStringLiteral("扳手"), QStringLiteral("13000001"));
    addGoods(QStringLiteral("13000011"), QStringLiteral("螺丝钉"), QStringLiteral("13000002"));
    addGoods(QStringLiteral("13000012"), QStringLiteral("电灯"), QStringLiteral("13000003"));
    // An empty QVariant stores NULL as 上级: filed nowhere, which differs from the 0 of a top-level
    // category.
    addGoods(QStringLiteral("13000013"), QStringLiteral("胶带"), QVariant());
    addGoods(QStringLiteral("13000014"), QStringLiteral("旧锤子"), QStringLiteral("13000001"), 1, 1);
    addGoods(QStringLiteral("13000015"), QStringLiteral("工具包"), QStringLiteral("13000001"), 2);
    logIn(QStringLiteral("1000001"));
}

void GoodsTest::addCategory(const QString& code, const QString& name, const QString& parent, const QString& prefix)
{
    // In a category row 规格 holds the prefix for the codes of new goods, not a specification.
    exec(QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 级别, 上级, 规格) VALUES (?, ?, 0, ?, ?)"),
         {code, name, parent, prefix});
}

void GoodsTest::addGoods(const QString& code, const QString& name, const QVariant& parent, int level, int hidden)
{
    // 简称 is derived from the name, because the search matches it. The price of 2.5 and the unit 个
    // are the same for all goods, and tests compare against them.
    exec(QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 简称, 级别, 上级, 单位, 单价, 隐藏, 备注) "
                        "VALUES (?, ?, ?, ?, ?, '个', 2.5, ?, ?)"),
         {code, name, TextInitials(name), level, parent, hidden, name + QStringLiteral("备注")});
}

GoodsManagerWindow* GoodsTest::openManager()
{
    auto* window = static_cast<GoodsManagerWindow*>(WindowLoader::loadModeless(new GoodsManagerWindow));
    settle();
    return window;
}

QStringList GoodsTest::shownColumn(const FlexGrid& grid, int col)
{
    QStringList out;
    // Row 0 is the header.
    for (int row = 1; row < grid.Rows(); ++row)
        if (!grid.RowHidden(row))
            out << grid.TextMatrix(row, col);
    return out;
}

QStringList GoodsTest::treeLines(const TreeBox& tree)
{
    QStringList out;
    // The iterator accepts no const tree; nothing is changed through it. Depth is the number of
    // parents: 螺丝 has two, 五金 and the root, so its line starts with four blanks.
    for (QTreeWidgetItemIterator it(const_cast<TreeBox*>(&tree)); *it; ++it) {
        int depth = 0;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++depth;
        out << QString(depth * 2, u' ') + (*it)->text(0) + u'=' + QString::number(TreeBox::value(*it));
    }
    return out;
}

void GoodsTest::doubleClickRow(FlexGrid& grid, int row)
{
    DoubleClickGridRow(grid, row);
}
