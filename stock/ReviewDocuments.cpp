#include "stock/ReviewDocuments.h"

#include <algorithm>

#include "core/DbHelpers.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Recordset.h"
#include "platform/db/StatementBatch.h"
#include "platform/text/TypedNumber.h"
#include "schema/ColumnLengths.h"
#include "stock/DocumentLines.h"
#include "stock/DocumentTypes.h"
#include "stock/GoodsOfLines.h"
#include "stock/LineValues.h"

namespace {

const QString kAlreadyApproved = QStringLiteral("该单据已被审核，无需再审！");

// The saved document's own warehouse code is kept even when its warehouse
// row is gone, so a re-save never moves the document by accident.
const char* const kHeaderSql =
    "SELECT 库单信息.编号 AS 编号, 库单信息.备注 AS 备注, 库单信息.发票号 AS 发票号, 经手.名称 AS 经手人, "
    "库单信息.方式 AS 方式, 库单信息.仓库编号 AS 仓库编号, 仓库信息.名称 AS 仓库名称, "
    "供应商信息.编号 AS 供应商编号, 供应商信息.名称 AS 供应商, 申请.编号 AS 申请人编号, 申请.名称 AS 申请人, "
    "库单信息.原单号 AS 原单号, 库单信息.用户时间 AS 用户时间, 库单信息.生产日期 AS 生产日期, 库单信息.状态 AS 状态, "
    "库单信息.现付金额 AS 现付金额 "
    "FROM 库单信息 %1 JOIN 员工信息 经手 ON 库单信息.经手人 = 经手.编号 "
    "%1 JOIN 仓库信息 ON 库单信息.仓库编号 = 仓库信息.编号 "
    "LEFT JOIN 供应商信息 ON 库单信息.供应商编号 = 供应商信息.编号 "
    "LEFT JOIN 员工信息 申请 ON 库单信息.申请人 = 申请.编号 "
    "WHERE 库单信息.编号 = ?";

QDate dateOf(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.canConvert<QDate>() && value.typeId() != QMetaType::QString)
        return value.toDate();
    return QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

bool noChoice(const QString& code)
{
    return code.trimmed().isEmpty() || code == QStringLiteral("-1");
}

// The company the document's lines were saved under: its first stored
// line's, else its saver's, else the approver's.
QString documentCompany(Connection& c, const ReviewedDocument& d)
{
    Recordset rs(&c);
    if (rs.open(QStringLiteral("SELECT 店面编号 FROM 库房明细 WHERE 单据编号 = ? AND 店面编号 IS NOT NULL ORDER BY ID"),
                {d.number})
        && !rs.eof() && !rs.text(0).isEmpty())
        return rs.text(0);
    if (rs.open(QStringLiteral("SELECT 员工信息.店面编号 FROM 库单信息 JOIN 员工信息 ON 员工信息.编号 = 库单信息.经手人 "
                               "WHERE 库单信息.编号 = ?"),
                {d.number})
        && !rs.eof() && !rs.text(0).isEmpty())
        return rs.text(0);
    return d.userCompany;
}

} // namespace

std::optional<ReviewHeader> LoadReviewHeader(Connection& connection, int type, const QString& number)
{
    // A production receipt shows only documents whose saver and warehouse still exist.
    const QString join = type == DOC_TYPE_PRODUCTION_RECEIPT ? QStringLiteral("INNER") : QStringLiteral("LEFT");
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(kHeaderSql).arg(join), {number}))
        return std::nullopt;
    ReviewHeader h;
    if (rs.eof())
        return h;
    h.编号 = rs.text("编号");
    h.备注 = rs.text("备注");
    h.发票号 = rs.text("发票号");
    h.经手人 = rs.text("经手人");
    h.方式 = rs.text("方式");
    h.仓库编号 = rs.text("仓库编号");
    h.仓库名称 = rs.text("仓库名称");
    h.供应商编号 = rs.text("供应商编号");
    h.供应商 = rs.text("供应商");
    h.申请人编号 = rs.text("申请人编号");
    h.申请人 = rs.text("申请人");
    h.原单号 = rs.text("原单号");
    h.用户时间 = dateOf(rs.field("用户时间"));
    h.生产日期 = dateOf(rs.field("生产日期"));
    h.状态 = rs.field("状态").isNull() ? -1 : rs.field("状态").toInt();
    h.现付金额 = rs.decimal("现付金额").value_or(Decimal4()).exactText();
    return h;
}

QString ReviewLinesSql(const Dialect& dialect, bool issue)
{
    const QString quantity = issue ? dialect.money(QStringLiteral("ABS(库房明细.数量)")) : QStringLiteral("库房明细.数量");
    const QString amount = issue ? dialect.money(QStringLiteral("ABS(库房明细.数量 * 库房明细.单价)"))
                                 : dialect.money(QStringLiteral("库房明细.数量 * 库房明细.单价"));
    const QString tail = issue ? QStringLiteral("库房明细.发票号 AS 发票号, 库房明细.摘要 AS 摘要")
                               : QStringLiteral("库房明细.摘要 AS 摘要");
    return QStringLiteral("SELECT 库房明细.商品编号 AS 编号, 商品信息.名称 AS 名称, 商品信息.规格 AS 规格, "
                          "商品信息.单位 AS 单位, %1 AS 数量, 库房明细.单价 AS 单价, %2 AS 金额, %3 "
                          "FROM 库房明细 INNER JOIN 商品信息 ON 库房明细.商品编号 = 商品信息.编号 "
                          "WHERE 库房明细.单据编号 = ? ORDER BY 库房明细.ID")
        .arg(quantity, amount, tail);
}

bool ResaveReviewedDocument(Connection& connection, const ReviewedDocument& d, QString* message,
                            std::vector<StockDocumentLine>* written)
{
    Connection& c = connection;
    const bool sales = d.type == DOC_TYPE_SALES_ISSUE;
    const QString incomplete =
        sales ? QStringLiteral("请完整填写出库单据信息！") : QStringLiteral("请完整填写采购单据信息！");
    const QString lineFailure = sales ? QStringLiteral("保存出库商品信息'%1'出错！") : QStringLiteral("保存采购商品信息'%1'出错！");
    auto fail = [message](const QString& text) {
        if (message)
            *message = text;
        return false;
    };
    if (written)
        written->clear();

    // The lines to write: every row with a name (a row empty in every cell
    // is passed over, one with something but no name refused), each number
    // read strictly before anything is written.
    const QString company = documentCompany(c, d);
    std::vector<StockDocumentLine> lines;
    std::vector<QString> names;
    for (size_t r = 0; r < d.lines.size(); ++r) {
        const ReviewedLine& line = d.lines[r];
        const QString name = line.名称.trimmed();
        if (name.isEmpty()) {
            for (const QString* cell : {&line.编号, &line.数量, &line.单价, &line.摘要, &line.发票号})
                if (!cell->trimmed().isEmpty())
                    return fail(BlankGoodsNameText(static_cast<int>(r) + 1));
            continue;
        }
        // A reviewed line keeps its quantity: an emptied cell is no number.
        const TypedLine numbers = ReadTypedLine(line.数量, line.单价);
        if (line.数量.trimmed().isEmpty())
            return fail(lineFailure.arg(name) + QStringLiteral("数量") + ReadTypedNumber(line.数量).reason());
        if (!numbers.fault.isEmpty())
            return fail(lineFailure.arg(name) + numbers.fault);
        if (sales && numbers.quantity.isNegative())
            return fail(name + QStringLiteral(":数量不能为负数!"));
        if (const LineValueFault fault = CheckLineValues(numbers.quantity, numbers.price); fault != LineValueFault::None)
            return fail(LineValueFaultText(fault, lineFailure.arg(name), name));
        StockDocumentLine stored;
        stored.店面编号 = company;
        stored.仓库编号 = d.warehouse;
        stored.商品编号 = line.编号.trimmed();
        stored.数量 = sales ? -numbers.quantity : numbers.quantity;
        stored.单价 = numbers.price;
        stored.摘要 = line.摘要;
        stored.发票号 = sales ? line.发票号 : d.invoice;
        if (const QString why = LineTextsFault(stored); !why.isEmpty())
            return fail(WithReason(lineFailure.arg(name), why));
        lines.push_back(stored);
        names.push_back(name);
    }
    // A re-save that would leave the document without lines is incomplete:
    // approving it would make an effective document of nothing.
    // A receipt saved without a supplier may still be approved: only "-1",
    // the list's "none chosen", makes it incomplete.
    const bool noPartner = sales ? noChoice(d.partner) : d.partner == QStringLiteral("-1");
    if (d.number.isEmpty() || noChoice(d.warehouse) || noPartner || lines.empty()
        || (sales && d.userCode.isEmpty()))
        return fail(incomplete);

    if (const std::optional<QString> why = TooLongText(QStringLiteral("库单信息"), {{QStringLiteral("备注"), d.remark}}))
        return fail(WithReason(QStringLiteral("保存库单信息出错！"), *why));
    const QString serverTime = GetServerTime(c);
    if (serverTime.isEmpty())
        return fail(QStringLiteral("保存库单信息出错！"));
    const TypedAmount paid = ReadTypedAmount(QStringLiteral("现金付款"), d.cash);
    const TypedAmount owed = ReadTypedAmount(QStringLiteral("记账"), d.onAccount);
    if (!paid.ok() || !owed.ok())
        return fail(paid.ok() ? owed.fault : paid.fault);
    const QVariant cash = paid.value.toDb();
    const QVariant onAccount = owed.value.toDb();
    qint64 updated = 0;
    bool headerOk = false;
    // Only a document still waiting is rewritten: one approved meanwhile
    // keeps what its approver saw.
    if (sales) {
        headerOk = c.execute(QStringLiteral("UPDATE 库单信息 SET 仓库编号 = ?, 供应商编号 = ?, 申请人 = ?, 备注 = ?, "
                                            "现付金额 = ?, 记账 = ? WHERE 编号 = ? AND 状态 = 0"),
                             {d.warehouse, d.receiverIsEmployee ? QVariant() : QVariant(d.partner),
                              d.receiverIsEmployee ? QVariant(d.partner) : QVariant(), d.remark, cash,
                              onAccount, d.number},
                             &updated);
    } else {
        headerOk = c.execute(QStringLiteral("UPDATE 库单信息 SET 仓库编号 = ?, 供应商编号 = ?, 备注 = ?, 现付金额 = ?, "
                                            "记账 = ? WHERE 编号 = ? AND 状态 = 0"),
                             {d.warehouse, d.partner, d.remark, cash, onAccount, d.number},
                             &updated);
    }
    if (!headerOk)
        return fail(QStringLiteral("保存库单信息出错！"));
    if (updated == 0)
        return fail(kAlreadyApproved);
    // Goods deleted since the document was opened get no line; the rest are
    // held, so that a delete coming later finds them in use.
    const std::optional<int> goodsGone = HoldGoodsOfLines(c, lines);
    if (!goodsGone)
        return fail(QStringLiteral("保存库单信息出错！"));
    if (*goodsGone >= 0)
        return fail(WithReason(lineFailure.arg(names[static_cast<size_t>(*goodsGone)]), kGoodsDeletedText));
    if (!c.execute(QStringLiteral("DELETE FROM 库房明细 WHERE 单据编号 = ?"), {d.number}))
        return fail(QStringLiteral("修改库单信息出错！"));

    // One statement per line, all sent together: a line refused is named.
    StatementBatch batch(c);
    const QueuedLines queued = QueueDocumentLines(c, batch, {d.number, d.type, serverTime}, lines, 1);
    if (!batch.run()) {
        const int refused = queued.refusedLine(batch).value_or(0);
        return fail(lineFailure.arg(names[static_cast<size_t>(std::max(refused, 0))]));
    }
    if (written)
        *written = lines;
    return true;
}

QString PostingFailureText(const ReviewKind& kind, int code, const QString& goodsName, const QString& batch)
{
    if (!kind.issue)
        return QStringLiteral("更新商品信息库存信息出错:") + goodsName;
    if (code == STOCK_SHORT)
        return goodsName + QStringLiteral(":") + batch + QStringLiteral("库存不足!");
    return QStringLiteral("更新物品库存信息出错:'") + goodsName;
}

void StoredLineAt(Connection& connection, const QString& number, int index, QString* goodsName, QString* batch)
{
    Recordset rs(&connection);
    if (!rs.open(QStringLiteral("SELECT 商品信息.名称, 库房明细.发票号, 库房明细.商品编号 FROM 库房明细 "
                                "LEFT JOIN 商品信息 ON 商品信息.编号 = 库房明细.商品编号 "
                                "WHERE 库房明细.单据编号 = ? ORDER BY 库房明细.ID"),
                 {number})
        || index < 0 || index >= rs.recordCount())
        return;
    rs.setAbsolutePosition(index);
    // A goods row without a name is still named by its code.
    const QString name = rs.text(0).trimmed();
    *goodsName = name.isEmpty() ? rs.text(2) : rs.text(0);
    *batch = rs.text(1);
}
