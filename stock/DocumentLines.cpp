/*
 * Turns a document's lines into INSERT statements on a StatementBatch and records which lines each
 * statement holds. Where round trips cost, the lines are cut into blocks, each bound as one rows
 * value; elsewhere each line is its own statement, and queueing ends at the first failure. Once
 * the batch has run, the recorded parts translate its failed position back into a line index. The
 * text check stands apart and has to be called before queueing, which doesn't repeat it.
 */
#include "stock/DocumentLines.h"

#include <QStringList>
#include <QVariantList>

#include <algorithm>

#include "platform/db/Connection.h"
#include "platform/db/RowsValue.h"
#include "platform/db/StatementBatch.h"
#include "schema/ColumnLengths.h"
#include "stock/LineValues.h"

namespace {

const char* const kInsertLines =
    "INSERT INTO 库房明细 (店面编号, 仓库编号, 单据编号, 商品编号, 数量, 单价, 摘要, 状态, 单据类型, 操作日期, 发票号) %1";
// The placeholders follow the column list of kInsertLines, so the values must be bound in that
// order; %1 becomes the clock expression or one more placeholder.
const char* const kOneLine = "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, %1, ?)";
// On a server the lines come as one value of rows: one text for any number
// of lines, planned once per connection.
const char* const kLineRows =
    "SELECT l.s, l.w, CAST(? AS TEXT), l.g, l.q, l.p, CASE WHEN l.e IS NULL THEN l.m ELSE COALESCE(l.m, '') END, 0, "
    "CAST(? AS INTEGER), %1, l.b "
    "FROM jsonb_to_recordset(CAST(? AS JSONB)) AS l(s TEXT, w TEXT, g TEXT, q NUMERIC, p NUMERIC, m TEXT, b TEXT, "
    "e TEXT)";

int addLineRows(StatementBatch& batch, const QString& now, const DocumentLinesTarget& target,
                const std::vector<StockDocumentLine>& lines, size_t from, size_t count)
{
    RowsValue rows({QStringLiteral("s"), QStringLiteral("w"), QStringLiteral("g"), QStringLiteral("q"),
                    QStringLiteral("p"), QStringLiteral("m"), QStringLiteral("b"), QStringLiteral("e")});
    for (size_t i = from; i < from + count; ++i) {
        const StockDocumentLine& l = lines[i];
        // The last field is a marker: when it is set, the statement's CASE turns a NULL 摘要 into
        // empty text.
        rows.append({l.店面编号, l.仓库编号, l.商品编号, l.数量.exactText(), l.单价 ? l.单价->exactText() : QString(),
                     l.摘要, l.发票号, l.keepsEmptyRemark ? QStringLiteral("1") : QString()});
    }
    // Bound in the order the placeholders stand in kLineRows: number, type, the time if there is
    // one, then the rows.
    QVariantList values{target.number, target.type};
    if (!target.time.isEmpty())
        values << target.time;
    values << rows.value();
    const QString time = target.time.isEmpty() ? now : QStringLiteral("CAST(? AS TIMESTAMP)");
    return batch.add(QString::fromUtf8(kInsertLines).arg(QString::fromUtf8(kLineRows).arg(time)), values);
}

} // namespace

std::optional<int> QueuedLines::refusedLine(const StatementBatch& batch) const
{
    const int failed = batch.failedAt();
    for (const Part& part : parts) {
        // A batch position alone can't tell which of several lines was refused, hence -1.
        if (part.position == failed)
            return part.count == 1 ? static_cast<int>(part.from) : -1;
    }
    return std::nullopt;
}

QueuedLines QueueDocumentLines(Connection& connection, StatementBatch& batch, const DocumentLinesTarget& target,
                               const std::vector<StockDocumentLine>& lines, size_t perStatement)
{
    QueuedLines queued;
    const QString now = connection.dialect().now();
    if (connection.dialect().costsRoundTrips()) {
        // A step of 0 would never advance the loop. With 600 lines and a step of 250 the parts
        // start at 0, 250 and 500 and hold 250, 250 and 100 lines.
        const size_t step = std::max<size_t>(perStatement, 1);
        for (size_t from = 0; from < lines.size(); from += step) {
            const size_t count = std::min(step, lines.size() - from);
            queued.parts.push_back({addLineRows(batch, now, target, lines, from, count), from, count});
        }
        return queued;
    }
    const QString sql = QString::fromUtf8(kInsertLines).arg(
        QString::fromUtf8(kOneLine).arg(target.time.isEmpty() ? now : QStringLiteral("?")));
    QVariantList values;
    for (size_t i = 0; i < lines.size(); ++i) {
        const StockDocumentLine& l = lines[i];
        values.clear();
        values << l.店面编号 << l.仓库编号 << target.number << l.商品编号 << l.数量.toDb()
               << (l.单价 ? l.单价->toDb() : QVariant())
               << (l.keepsEmptyRemark ? TextKeepingEmpty(l.摘要) : QVariant(l.摘要)) << target.type;
        if (!target.time.isEmpty())
            values << target.time;
        values << l.发票号;
        const int position = batch.add(sql, values);
        // Recorded before the failure check, so that refusedLine can find the line that has just
        // failed.
        queued.parts.push_back({position, i, 1});
        if (batch.failedAt() >= 0)
            break;  // nothing after a refused line is written
    }
    return queued;
}

QString LineTextsFault(const StockDocumentLine& line)
{
    // The first text is the table and each pair names a column with its value; no fault comes back
    // as an empty string.
    return TooLongText(QStringLiteral("库房明细"), {{QStringLiteral("店面编号"), line.店面编号},
                                                   {QStringLiteral("仓库编号"), line.仓库编号},
                                                   {QStringLiteral("商品编号"), line.商品编号},
                                                   {QStringLiteral("摘要"), line.摘要},
                                                   {QStringLiteral("发票号"), line.发票号}})
        .value_or(QString());
}
