#include "movements/tests/DocumentQueryFixture.h"

#include <QDeadlineTimer>
#include <QSemaphore>
#include <QThread>

#include <memory>

#include "platform/db/Recordset.h"
#include "stock/StockPosting.h"

void DocumentQueryTest::SetUp()
{
    ProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    exec(QStringLiteral("INSERT INTO 部门信息 (编号, 名称, 上级) VALUES ('30001', '采购部', '20001'), "
                        "('30002', '销售部', '20001')"));
    exec(QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 上级, 部门, 店面编号, 职位) VALUES "
                        "('1000001', '管理员', '30001', '30001', '20001', '部门经理'), "
                        "('1000002', '张三', '30001', '30001', '20001', '会计'), "
                        "('1000003', '李四', '30002', '30002', '20001', '部门经理')"));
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
        const auto text = [](const char* t) { return t ? QString::fromUtf8(t) : QString(); };
        exec(QStringLiteral("INSERT INTO 库房明细 (店面编号, 仓库编号, 单据编号, 商品编号, 数量, 单价, 摘要, 状态, 单据类型, "
                            "发票号) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"),
             {text(l.company), text(l.warehouse), d.number, text(l.goods), text(l.quantity), text(l.price),
              text(l.remark), d.type, text(l.batch)});
    }
}

void DocumentQueryTest::storePosted(Document document)
{
    document.state = 1;
    store(document);
    const PostingResult posted = PostDocument(conn, document.number);
    ASSERT_TRUE(posted.ok()) << document.number.toStdString() << " code " << posted.code << " "
                             << conn.errorText().toStdString();
}

void DocumentQueryTest::putStock(const QString& goods, const QString& batch, const char* quantity, const char* price,
                                 const QString& warehouse, const QString& company)
{
    exec(QStringLiteral("INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) VALUES (?, ?, ?, ?, ?, ?)"),
         {company, warehouse, goods, batch, QString::fromUtf8(quantity), QString::fromUtf8(price)});
}

QStringList DocumentQueryTest::stockOf(const QString& goods, const QString& warehouse)
{
    Recordset rs(&conn);
    QStringList out;
    if (!rs.open(QStringLiteral("SELECT 发票号, 数量, 单价 FROM 库存信息 WHERE 商品编号 = ? AND 仓库编号 = ? "
                                "ORDER BY 发票号, 公司编号"),
                 {goods, warehouse})) {
        ADD_FAILURE() << conn.errorText().toStdString();
        return out;
    }
    for (; !rs.eof(); rs.moveNext())
        out << QStringLiteral("%1:%2@%3").arg(rs.text(0), rs.decimal(1)->text(), rs.decimal(2)->text());
    return out;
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
        ADD_FAILURE() << conn.errorText().toStdString() << " in " << statement.sql.toStdString();
        return out;
    }
    for (; !rs.eof(); rs.moveNext())
        out << rs.field(QStringLiteral("编号")).toString();
    out.sort();
    return out;
}

void DocumentQueryTest::atOnce(const std::function<void(Connection&, int)>& call)
{
    QSemaphore ready;
    QSemaphore go;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back(QThread::create([&, i] {
            Connection own;
            const bool opened = openAnother(own);
            ready.release();
            go.acquire();
            if (opened)
                call(own, i);
        }));
        threads.back()->start();
    }
    ready.acquire(2);
    go.release(2);
    for (auto& t : threads)
        EXPECT_TRUE(t->wait(QDeadlineTimer(60000)));
}
