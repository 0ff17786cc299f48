/*
 * Seeds people, approval flows and stock through the fixture's exec and reads stock back as short
 * texts a test can compare. Quantities and prices enter as texts through amount and come back
 * through amountText. The fixed codes lean on each other: flows are bound to department 30001,
 * where addPeople puts the first two people but not the third.
 */
#include "testsupport/StockKit.h"

#include "platform/db/Recordset.h"
#include "platform/text/Decimal4.h"

namespace {

const char* const kInsertPeople =
    "INSERT INTO 员工信息 (编号, 名称, 上级, 部门, 店面编号, 职位) VALUES "
    "('1000001', '管理员', '30001', '30001', '20001', '部门经理'), "
    "('1000002', '张三', '30001', '30001', '20001', '会计'), "
    "('1000003', '李四', '30002', '30002', '20001', '部门经理')";
const char* const kInsertFlowStep = "INSERT INTO 流程控制 (名称, 审批员编号, 新流程类型) VALUES ('流程', ?, ?)";
const char* const kInsertFlowBinding = "INSERT INTO 流程绑定 (流程类型, 部门编号, 单据类型) VALUES (?, '30001', ?)";
const char* const kInsertStock =
    "INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) VALUES (?, ?, ?, COALESCE(?, ''), ?, ?)";
const char* const kInsertReceipt = "INSERT INTO 库单信息 (编号, 单据类型, 状态) VALUES (?, 1, 1)";
const char* const kInsertReceiptLine =
    "INSERT INTO 库房明细 (店面编号, 仓库编号, 单据编号, 商品编号, 数量, 单价, 单据类型, 发票号) "
    "VALUES (?, ?, ?, ?, ?, ?, 1, COALESCE(?, ''))";
// The company decides the order but is not selected, so two companies holding the same batch give
// two entries that a test tells apart only by position.
const char* const kSelectStock =
    "SELECT 发票号, 数量, 单价 FROM 库存信息 WHERE 商品编号 = ? AND 仓库编号 = ? ORDER BY 发票号, 公司编号";

// A quantity or price as the money columns take it; a text that is no
// number fails the test rather than reaching the database as text.
QVariant amount(const QString& text)
{
    const std::optional<Decimal4> value = Decimal4::parseStrict(text);
    EXPECT_TRUE(value.has_value()) << "no number: " << text.toStdString();
    // EXPECT_TRUE does not stop the helper, so a rejected text still needs a return value, the
    // null QVariant.
    return value ? value->toDb() : QVariant();
}

QString amountText(const Recordset& rs, int field)
{
    // The null check comes first because the result of decimal is dereferenced.
    return rs.field(field).isNull() ? QStringLiteral("NULL") : rs.decimal(field)->text();
}

} // namespace

void StockKit::addPeople()
{
    exec(QString::fromUtf8(kInsertPeople));
}

Approver StockKit::person(int n)
{
    // Both arrays repeat what kInsertPeople stores and must change with it; n - 1 is the index, so
    // person(2) is 1000002, 30001, 会计.
    static const char* const departments[] = {"30001", "30001", "30002"};
    static const char* const titles[] = {"部门经理", "会计", "部门经理"};
    return MakeApprover(QStringLiteral("100000%1").arg(n), QString::fromUtf8(departments[n - 1]),
                        QString::fromUtf8(titles[n - 1]));
}

void StockKit::bindFlow(int type, const std::vector<const char*>& steps)
{
    // The type is padded to three digits, so type 5 gives a flow ending in 005 and each type has
    // its own flow.
    const QString flow = QStringLiteral("20261217%1").arg(type, 3, 10, QLatin1Char('0'));
    for (const char* token : steps)
        exec(QString::fromUtf8(kInsertFlowStep), {QString::fromUtf8(token), flow});
    exec(QString::fromUtf8(kInsertFlowBinding), {flow, type});
}

void StockKit::putStock(const QString& goods, const QString& batch, const QString& quantity, const QString& price,
                        const QString& warehouse, const QString& company)
{
    exec(QString::fromUtf8(kInsertStock), {company, warehouse, goods, batch, amount(quantity), amount(price)});
}

void StockKit::receiveStock(const QString& goods, const QString& batch, const QString& quantity,
                            const QString& price, const QString& warehouse, const QString& company)
{
    putStock(goods, batch, quantity, price, warehouse, company);
    // Goods G1, batch B2 and warehouse 1 give RKDG1B21, which ties the line to its receipt.
    const QString docNo = QStringLiteral("RKD%1%2%3").arg(goods, batch, warehouse);
    exec(QString::fromUtf8(kInsertReceipt), {docNo});
    exec(QString::fromUtf8(kInsertReceiptLine),
         {company, warehouse, docNo, goods, amount(quantity), amount(price), batch});
}

QStringList StockKit::stockOf(const QString& goods, const QString& warehouse)
{
    Recordset rs(&conn);
    QStringList out;
    if (!rs.open(QString::fromUtf8(kSelectStock), {goods, warehouse})) {
        ADD_FAILURE() << conn.errorText().toStdString();
        return out;
    }
    for (; !rs.eof(); rs.moveNext())
        out << QStringLiteral("%1:%2@%3").arg(rs.text(0), amountText(rs, 1), amountText(rs, 2));
    return out;
}

QStringList StockKit::quantitiesOf(const QString& goods, const QString& warehouse)
{
    QStringList out = stockOf(goods, warehouse);
    // Cuts at the last @, so "B@1:5@2" becomes "B@1:5" even though the batch holds one too.
    for (QString& row : out)
        row.truncate(row.lastIndexOf(u'@'));
    return out;
}
