#include "stock/tests/StockFixture.h"

#include <QSemaphore>
#include <QThread>

#include <memory>

#include "platform/db/Recordset.h"

void StockTest::SetUp()
{
    ProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    exec(QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 上级, 部门, 店面编号, 职位) VALUES "
                        "('1000001', '管理员', '30001', '30001', '20001', '部门经理'), "
                        "('1000002', '张三', '30001', '30001', '20001', '会计'), "
                        "('1000003', '李四', '30002', '30002', '20001', '部门经理')"));
    exec(QStringLiteral("INSERT INTO 仓库信息 (编号, 名称) VALUES ('1', '一号库'), ('2', '二号库')"));
    for (int i = 10; i < 30; ++i)
        exec(QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 级别) VALUES (?, ?, 1)"),
             {QStringLiteral("130000%1").arg(i), QStringLiteral("商品%1").arg(i)});
}

QStringList StockTest::stockOf(const QString& goods, const QString& warehouse)
{
    Recordset rs(&conn);
    QStringList rows;
    if (!rs.open(QStringLiteral("SELECT 发票号, 数量, 单价, 公司编号 FROM 库存信息 WHERE 商品编号 = ? AND 仓库编号 = ? "
                                "ORDER BY 发票号, 公司编号"),
                 {goods, warehouse})) {
        ADD_FAILURE() << conn.errorText().toStdString();
        return rows;
    }
    for (; !rs.eof(); rs.moveNext())
        rows << QStringLiteral("%1:%2@%3").arg(rs.text(0), rs.field(1).isNull() ? QStringLiteral("NULL") : rs.decimal(1)->text(),
                                               rs.field(2).isNull() ? QStringLiteral("NULL") : rs.decimal(2)->text());
    return rows;
}

void StockTest::putStock(const QString& goods, const QString& batch, const char* quantity, const char* price,
                         const QString& warehouse)
{
    exec(QStringLiteral("INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) VALUES ('20001', ?, ?, "
                        "COALESCE(?, ''), ?, ?)"),
         {warehouse, goods, batch, dec(quantity).toDb(), dec(price).toDb()});
}

Decimal4 StockTest::dec(const char* text)
{
    return Decimal4::parseStrict(QString::fromUtf8(text)).value_or(Decimal4());
}

Approver StockTest::person(int n)
{
    static const char* const departments[] = {"30001", "30001", "30002"};
    static const char* const titles[] = {"部门经理", "会计", "部门经理"};
    return MakeApprover(QStringLiteral("100000%1").arg(n), QString::fromUtf8(departments[n - 1]),
                        QString::fromUtf8(titles[n - 1]));
}

void StockTest::bindFlow(int key, const std::vector<const char*>& steps)
{
    const QString flow = QStringLiteral("20261217%1").arg(key, 3, 10, QLatin1Char('0'));
    for (const char* token : steps)
        exec(QStringLiteral("INSERT INTO 流程控制 (名称, 审批员编号, 新流程类型) VALUES ('流程', ?, ?)"),
             {QString::fromUtf8(token), flow});
    exec(QStringLiteral("INSERT INTO 流程绑定 (流程类型, 部门编号, 单据类型) VALUES (?, '30001', ?)"), {flow, key});
}

StockDocumentHeader StockTest::header(const QString& number, int type) const
{
    StockDocumentHeader h;
    h.编号 = number;
    h.经手人 = QStringLiteral("1000002");
    h.仓库编号 = QStringLiteral("1");
    h.用户时间 = QStringLiteral("2026-12-17");
    h.单据类型 = type;
    return h;
}

std::vector<StockDocumentLine> StockTest::lines(const std::vector<Line>& list)
{
    std::vector<StockDocumentLine> out;
    for (const Line& l : list) {
        StockDocumentLine line;
        line.店面编号 = QStringLiteral("20001");
        line.仓库编号 = QStringLiteral("1");
        line.商品编号 = QString::fromUtf8(l.goods);
        line.数量 = dec(l.quantity);
        line.单价 = dec(l.price);
        line.发票号 = QString::fromUtf8(l.batch);
        out.push_back(line);
    }
    return out;
}

StockSaveRules StockTest::rules(int key, int initiator) const
{
    return {key, true, person(initiator)};
}

int StockTest::state(const QString& docNo)
{
    const QStringList s = column(QStringLiteral("SELECT 状态 FROM 库单信息 WHERE 编号 = ?"), {docNo});
    return s.isEmpty() ? -1 : s[0].toInt();
}

void StockTest::atOnce(int clients, const std::function<void(Connection&, int)>& call)
{
    QSemaphore ready;
    QSemaphore go;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < clients; ++i) {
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
    ready.acquire(clients);
    go.release(clients);
    for (auto& t : threads)
        EXPECT_TRUE(t->wait(QDeadlineTimer(60000)));
}
