#include "movements/tests/MovementsFixture.h"

#include <QSemaphore>
#include <QThread>

#include <memory>

#include "platform/db/Recordset.h"

void MovementsTest::SetUp()
{
    ProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    exec(QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 上级, 部门, 店面编号, 职位) VALUES "
                        "('1000001', '管理员', '30001', '30001', '20001', '部门经理'), "
                        "('1000002', '张三', '30001', '30001', '20001', '会计'), "
                        "('1000003', '李四', '30002', '30002', '20001', '部门经理')"));
    exec(QStringLiteral("INSERT INTO 仓库信息 (编号, 名称) VALUES ('1', '一号库'), ('2', '二号库')"));
    exec(QStringLiteral("INSERT INTO 仓库查看权限 (员工编号, 仓库编号) VALUES ('1000002', '1'), ('1000002', '2')"));
    for (int i = 10; i < 20; ++i)
        exec(QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 规格, 单位, 级别) VALUES (?, ?, 'G', '个', 1)"),
             {QStringLiteral("130000%1").arg(i), QStringLiteral("商品%1").arg(i)});
    logIn(QStringLiteral("1000002"));
}

QStringList MovementsTest::stockOf(const QString& goods, const QString& warehouse)
{
    Recordset rs(&conn);
    QStringList out;
    if (!rs.open(QStringLiteral("SELECT 发票号, 数量 FROM 库存信息 WHERE 商品编号 = ? AND 仓库编号 = ? ORDER BY 发票号"),
                 {goods, warehouse})) {
        ADD_FAILURE() << conn.errorText().toStdString();
        return out;
    }
    for (; !rs.eof(); rs.moveNext())
        out << QStringLiteral("%1:%2").arg(rs.text(0), rs.decimal(1)->text());
    return out;
}

void MovementsTest::putStock(const QString& goods, const QString& batch, const char* quantity,
                             const QString& warehouse)
{
    exec(QStringLiteral("INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) "
                        "VALUES ('20001', ?, ?, ?, ?, 1)"),
         {warehouse, goods, batch, Decimal4::parseStrict(QString::fromUtf8(quantity))->toDb()});
    // The stock came in through a receipt, so the ledger holds from the start.
    const QString docNo = QStringLiteral("RKD%1%2%3").arg(goods, batch, warehouse);
    exec(QStringLiteral("INSERT INTO 库单信息 (编号, 单据类型, 状态) VALUES (?, 1, 1)"), {docNo});
    exec(QStringLiteral("INSERT INTO 库房明细 (店面编号, 仓库编号, 单据编号, 商品编号, 数量, 单价, 单据类型, 发票号) "
                        "VALUES ('20001', ?, ?, ?, ?, 1, 1, ?)"),
         {warehouse, docNo, goods, Decimal4::parseStrict(QString::fromUtf8(quantity))->toDb(), batch});
}

Approver MovementsTest::person(int n)
{
    static const char* const departments[] = {"30001", "30001", "30002"};
    static const char* const titles[] = {"部门经理", "会计", "部门经理"};
    return MakeApprover(QStringLiteral("100000%1").arg(n), QString::fromUtf8(departments[n - 1]),
                        QString::fromUtf8(titles[n - 1]));
}

void MovementsTest::bindFlow(int type, const std::vector<const char*>& steps)
{
    const QString flow = QStringLiteral("20261217%1").arg(type, 3, 10, QLatin1Char('0'));
    for (const char* token : steps)
        exec(QStringLiteral("INSERT INTO 流程控制 (名称, 审批员编号, 新流程类型) VALUES ('流程', ?, ?)"),
             {QString::fromUtf8(token), flow});
    exec(QStringLiteral("INSERT INTO 流程绑定 (流程类型, 部门编号, 单据类型) VALUES (?, '30001', ?)"), {flow, type});
}

MovementHeader MovementsTest::header(const QString& number)
{
    MovementHeader h;
    h.编号 = number;
    h.经手人 = QStringLiteral("1000002");
    h.店面编号 = QStringLiteral("20001");
    h.仓库编号 = QStringLiteral("1");
    h.收货仓编号 = QStringLiteral("2");
    h.日期 = QDate(2026, 12, 17);
    h.initiator = person(2);
    return h;
}

MovementLine MovementsTest::line(int n, const char* quantity, const char* price, const char* batch)
{
    return {QStringLiteral("130000%1").arg(n), QStringLiteral("商品%1").arg(n), QString::fromUtf8(quantity),
            QString::fromUtf8(price), QString::fromUtf8(batch), QString()};
}

int MovementsTest::state(const QString& docNo)
{
    const QStringList s = column(QStringLiteral("SELECT 状态 FROM 库单信息 WHERE 编号 = ?"), {docNo});
    return s.isEmpty() ? -1 : s[0].toInt();
}

QStringList MovementsTest::storedLines(const QString& docNo)
{
    Recordset rs(&conn);
    QStringList out;
    if (!rs.open(QStringLiteral("SELECT 仓库编号, 数量, 发票号 FROM 库房明细 WHERE 单据编号 = ? ORDER BY ID"), {docNo})) {
        ADD_FAILURE() << conn.errorText().toStdString();
        return out;
    }
    for (; !rs.eof(); rs.moveNext())
        out << QStringLiteral("%1|%2|%3").arg(rs.text(0), rs.decimal(1)->text(), rs.field(2).isNull() ? QStringLiteral("NULL") : rs.text(2));
    return out;
}

QStringList MovementsTest::atOnce(const std::function<MovementOutcome(Connection&, int)>& call)
{
    QSemaphore ready;
    QSemaphore go;
    std::vector<MovementOutcome> results(2);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back(QThread::create([&, i] {
            Connection own;
            const bool opened = openAnother(own);
            ready.release();
            go.acquire();
            if (opened)
                results[static_cast<size_t>(i)] = call(own, i);
        }));
        threads.back()->start();
    }
    ready.acquire(2);
    go.release(2);
    for (auto& t : threads)
        EXPECT_TRUE(t->wait(QDeadlineTimer(60000)));
    QStringList messages{results[0].message, results[1].message};
    messages.sort();
    return messages;
}
