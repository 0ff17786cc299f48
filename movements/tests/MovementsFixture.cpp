/*
 * Fills the test database with the master data that movement documents refer to, and builds and
 * reads back such documents. SetUp adds people, warehouses, viewing rights and goods before it
 * logs in. The readers go by document number, and messagesAtOnce sets two clients against each
 * other.
 */
#include "movements/tests/MovementsFixture.h"

#include "platform/db/Recordset.h"

void MovementsTest::SetUp()
{
    StockKit::SetUp();
    // The base may have skipped or failed, and then there may be no database to fill.
    if (IsSkipped() || HasFatalFailure())
        return;
    addPeople();
    exec(QStringLiteral("INSERT INTO 仓库信息 (编号, 名称) VALUES ('1', '一号库'), ('2', '二号库')"));
    exec(QStringLiteral("INSERT INTO 仓库查看权限 (员工编号, 仓库编号) VALUES ('1000002', '1'), ('1000002', '2')"));
    for (int i = 10; i < 20; ++i)
        exec(QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 规格, 单位, 级别) VALUES (?, ?, 'G', '个', 1)"),
             {QStringLiteral("130000%1").arg(i), QStringLiteral("商品%1").arg(i)});
    // Login comes last, when the user and the warehouse rights are in place.
    logIn(QStringLiteral("1000002"));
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
    // -1 stands for a document that was not stored, so a refused save is told from state 0.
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

QStringList MovementsTest::messagesAtOnce(const std::function<MovementOutcome(Connection&, int)>& call)
{
    std::vector<MovementOutcome> results(2);
    // Each client writes its own slot of a vector sized beforehand, so no lock is needed.
    atOnce(2, [&](Connection& own, int client) { results[static_cast<size_t>(client)] = call(own, client); });
    QStringList messages{results[0].message, results[1].message};
    // Either client may win, so the order is made fixed.
    messages.sort();
    return messages;
}
