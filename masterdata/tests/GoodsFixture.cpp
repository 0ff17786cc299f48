#include "masterdata/tests/GoodsFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include "masterdata/GoodsCatalogue.h"
#include "masterdata/GoodsManagerWindow.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/PinyinInitials.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/WindowLoader.h"
#include "procedures/AllProcedures.h"
#include "schema/Schema.h"
#include "shell/core/Globals.h"

QStringList Texts(std::initializer_list<const char*> texts)
{
    QStringList out;
    for (const char* text : texts)
        out << QString::fromUtf8(text);
    return out;
}

void GoodsTest::SetUp()
{
    BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    RegisterAllProcedures();
    QString error;
    ASSERT_TRUE(EnsureSchema(conn, &error)) << error.toStdString();
    ASSERT_TRUE(gConnection.open(db->target())) << gConnection.errorText().toStdString();
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 允许登录, 权限, 商品权限, 可搜隐藏商品) VALUES "
                                    "('1000001', '管理员', 1, '27$28$34$90$92', '13000001,13000003', 1), "
                                    "('1000002', '张三', 1, '27$28$92', ',13000001,,', 0)")));
    addCategory(QStringLiteral("13000001"), QStringLiteral("五金"), QStringLiteral("0"), QStringLiteral("WJ"));
    addCategory(QStringLiteral("13000002"), QStringLiteral("螺丝"), QStringLiteral("13000001"));
    addCategory(QStringLiteral("13000003"), QStringLiteral("电器"), QStringLiteral("0"));
    addGoods(QStringLiteral("13000010"), QStringLiteral("扳手"), QStringLiteral("13000001"));
    addGoods(QStringLiteral("13000011"), QStringLiteral("螺丝钉"), QStringLiteral("13000002"));
    addGoods(QStringLiteral("13000012"), QStringLiteral("电灯"), QStringLiteral("13000003"));
    addGoods(QStringLiteral("13000013"), QStringLiteral("胶带"), QVariant());
    addGoods(QStringLiteral("13000014"), QStringLiteral("旧锤子"), QStringLiteral("13000001"), 1, 1);
    addGoods(QStringLiteral("13000015"), QStringLiteral("工具包"), QStringLiteral("13000001"), 2);
    logIn(QStringLiteral("1000001"));
}

void GoodsTest::TearDown()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets)
        if (auto* window = qobject_cast<Window*>(widget); window && !window->isClosing())
            window->forceClose();
    settle();
    gGoodsPickCallback = nullptr;
    gGoodsPickWarehouse.clear();
    gGoodsEditItem = {};
    gPackageEditItem = {};
    gCurrentUser = {};
    gConnection.close();
    BackendTest::TearDown();
}

void GoodsTest::logIn(const QString& code)
{
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT 名称 FROM 员工信息 WHERE 编号 = ?"), {code}));
    gCurrentUser = {};
    gCurrentUser.用户 = {code, rs.text(0)};
}

bool GoodsTest::exec(const QString& sql, const QVariantList& params)
{
    const bool ok = conn.execute(sql, params);
    EXPECT_TRUE(ok) << conn.errorText().toStdString() << " in " << sql.toStdString();
    return ok;
}

void GoodsTest::addCategory(const QString& code, const QString& name, const QString& parent, const QString& prefix)
{
    exec(QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 级别, 上级, 规格) VALUES (?, ?, 0, ?, ?)"),
         {code, name, parent, prefix});
}

void GoodsTest::addGoods(const QString& code, const QString& name, const QVariant& parent, int level, int hidden)
{
    exec(QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 简称, 级别, 上级, 单位, 单价, 隐藏, 备注) "
                        "VALUES (?, ?, ?, ?, ?, '个', 2.5, ?, ?)"),
         {code, name, TextInitials(name), level, parent, hidden, name + QStringLiteral("备注")});
}

QStringList GoodsTest::column(const QString& sql, const QVariantList& params)
{
    Recordset rs(&conn);
    EXPECT_TRUE(rs.open(sql, params)) << conn.errorText().toStdString();
    QStringList out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out << rs.text(0);
    return out;
}

QStringList GoodsTest::rows(const QString& sql, const QVariantList& params)
{
    Recordset rs(&conn);
    EXPECT_TRUE(rs.open(sql, params)) << conn.errorText().toStdString();
    QStringList out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QStringList fields;
        for (int f = 0; f < rs.fieldCount(); ++f)
            fields << (rs.field(f).isNull() ? QStringLiteral("NULL") : rs.text(f));
        out << fields.join(u'|');
    }
    return out;
}

void GoodsTest::failOn(const QString& table, const QString& operation, const QString& message)
{
    if (conn.backend() == Backend::SQLite) {
        exec(QStringLiteral("CREATE TRIGGER 测试故障_%1 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, '%3'); END")
                 .arg(table, operation, message));
        return;
    }
    exec(QStringLiteral("CREATE FUNCTION 测试故障_%1() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$BEGIN RAISE EXCEPTION '%2'; END$$")
             .arg(table, message));
    exec(QStringLiteral("CREATE TRIGGER 测试故障_%1 BEFORE %2 ON %1 FOR EACH ROW EXECUTE FUNCTION 测试故障_%1()")
             .arg(table, operation));
}

void GoodsTest::allowAgain(const QString& table)
{
    exec(conn.backend() == Backend::SQLite ? QStringLiteral("DROP TRIGGER 测试故障_%1").arg(table)
                                           : QStringLiteral("DROP TRIGGER 测试故障_%1 ON %1").arg(table));
}

QStringList GoodsTest::logEvents()
{
    return column(QStringLiteral("SELECT 操作事件 FROM 系统日志 ORDER BY ID"));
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
    for (int row = 1; row < grid.Rows(); ++row)
        if (!grid.RowHidden(row))
            out << grid.TextMatrix(row, col);
    return out;
}

QStringList GoodsTest::treeLines(const TreeBox& tree)
{
    QStringList out;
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
    QTableView* view = grid.view();
    view->scrollTo(view->model()->index(row - grid.FixedRows(), 0));
    const QPoint at = grid.cellRect(row, 0).center() - view->viewport()->mapTo(&grid, QPoint());
    // A real double click: press and release, then the double click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

void GoodsTest::settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
