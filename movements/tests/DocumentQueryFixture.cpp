/*
 * Seeds the database for tests of document lists, and gives those tests ways to write documents
 * and to read statements back. SetUp adds departments, warehouses, goods and partners on top of
 * the base fixture, then logs a user in. Documents go in through store, or through storePosted
 * when their stock has to move as well. The two reading helpers run a statement and sort what it
 * returns, so tests compare content and not row order.
 */
#include "movements/tests/DocumentQueryFixture.h"

#include "platform/db/Recordset.h"
#include "stock/StockPosting.h"

void DocumentQueryTest::SetUp()
{
    StockKit::SetUp();
    // GoogleTest does not leave this method when the base set-up skips or fails fatally, so it
    // returns by itself before touching the database.
    if (IsSkipped() || HasFatalFailure())
        return;
    exec(QStringLiteral("INSERT INTO 部门信息 (编号, 名称, 上级) VALUES ('30001', '采购部', '20001'), "
                        "('30002', '销售部', '20001')"));
    addPeople();
    exec(QStringLiteral("INSERT INTO 仓库信息 (编号, 名称) VALUES ('1', '一号库'), ('2', '二号库')"));
    exec(QStringLiteral("INSERT INTO 仓库查看权限 (仓库编号, 员工编号) VALUES ('1', '1000002'), ('1', '1000003'), "
                        "('2', '1000003')"));
    exec(QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 级别, 上级) VALUES ('12000001', '原料', 0, '0'), "
                        "('12000002', '成品', 0, '0')"));
    for (int i = 10; i < 20; ++i)
        exec(QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 级别, 上级, 规格, 单位) VALUES (?, ?, 1, ?, 'M', '个')"),
             {QStringLiteral("130000%1").arg(i), QStringLiteral("商品%1").arg(i),
              i < 15 ? QStringLiteral("12000001") : QStringLiteral("12000002")});
    exec(QStringLiteral("INSERT INTO 供应商信息 (编号, 名称) VALUES ('150001', '甲公司'), ('150002', '乙公司')"));
    logIn(QStringLiteral("1000002"), QStringLiteral("张三"), QStringLiteral("37$59$94$95"));
}

void DocumentQueryTest::store(const Document& d)
{
    exec(QStringLiteral("INSERT INTO 库单信息 (编号, 经手人, 仓库编号, 收货仓编号, 供应商编号, 用户时间, 单据类型, 状态, "
                        "方式, 记账, 现付金额) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '方式', 10, 0)"),
         {d.number, d.handler, d.warehouse, d.receiving, d.partner, d.date, d.type, d.state});
    for (const Line& l : d.lines) {
        // A null pointer becomes a null QString and "" an empty one, so a line can lack a batch or
        // have an empty warehouse.
        const auto text = [](const char* t) { return t ? QString::fromUtf8(t) : QString(); };
        exec(QStringLiteral("INSERT INTO 库房明细 (店面编号, 仓库编号, 单据编号, 商品编号, 数量, 单价, 摘要, 状态, 单据类型, "
                            "发票号) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"),
             {text(l.company), text(l.warehouse), d.number, text(l.goods), text(l.quantity), text(l.price),
              text(l.remark), d.type, text(l.batch)});
    }
}

void DocumentQueryTest::storePosted(Document document)
{
    // Set to 1 whatever the caller passed, and stored first because posting is given nothing but
    // the number.
    document.state = 1;
    store(document);
    const PostingResult posted = PostDocument(conn, document.number);
    ASSERT_TRUE(posted.ok()) << document.number.toStdString() << " code " << posted.code << " "
                             << conn.errorText().toStdString();
}

QStringList DocumentQueryTest::listed(const DocumentStatement& statement)
{
    QStringList out = rows(statement.sql, statement.params);
    out.sort();
    return out;
}

QStringList DocumentQueryTest::numbers(const DocumentStatement& statement)
{
    Recordset rs(&conn);
    QStringList out;
    if (!rs.open(statement.sql, statement.params)) {
        // A failed statement gives an empty list too; the recorded failure tells it from a query
        // without matches.
        ADD_FAILURE() << conn.errorText().toStdString() << " in " << statement.sql.toStdString();
        return out;
    }
    for (; !rs.eof(); rs.moveNext())
        out << rs.field(QStringLiteral("编号")).toString();
    out.sort();
    return out;
}
