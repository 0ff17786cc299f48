/*
 * Fills the test database with people, two warehouses and twenty goods, and builds the document
 * headers, lines and save rules that stock tests work with. lines() takes its numbers as text and
 * runs them through dec(), so fractions reach Decimal4 without passing through a double.
 */
#include "stock/tests/StockFixture.h"

void StockTest::SetUp()
{
    StockKit::SetUp();
    // A skip or fatal failure in the base SetUp ends only that function, so without this check the
    // inserts would still run.
    if (IsSkipped() || HasFatalFailure())
        return;
    addPeople();
    exec(QStringLiteral("INSERT INTO 仓库信息 (编号, 名称) VALUES ('1', '一号库'), ('2', '二号库')"));
    for (int i = 10; i < 30; ++i)
        exec(QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 级别) VALUES (?, ?, 1)"),
             {QStringLiteral("130000%1").arg(i), QStringLiteral("商品%1").arg(i)});
}

Decimal4 StockTest::dec(const char* text)
{
    // Text that does not parse becomes a default Decimal4, not a test failure.
    return Decimal4::parseStrict(QString::fromUtf8(text)).value_or(Decimal4());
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
