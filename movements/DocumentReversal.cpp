#include "movements/DocumentReversal.h"

#include <unordered_map>

#include "access/DocumentOutcome.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqliteStatement.h"
#include "platform/db/StoredProcedures.h"
#include "platform/db/Transaction.h"
#include "platform/ui/MessageBoxService.h"
#include "shell/core/Globals.h"
#include "shell/core/RightCheck.h"
#include "stock/DocumentTypes.h"
#include "stock/StockPosting.h"

namespace {

const char* const kLockHeader = "SELECT 状态, 单据类型 FROM 库单信息 WHERE 编号 = ?";
const char* const kLines =
    "SELECT 店面编号, 仓库编号, 商品编号, 数量, 单价, 发票号 FROM 库房明细 WHERE 单据编号 = ? ORDER BY ID DESC";
const char* const kDeleteLines = "DELETE FROM 库房明细 WHERE 单据编号 = ?";
const char* const kDeleteHeader = "DELETE FROM 库单信息 WHERE 编号 = ?";
const char* const kDropProgress = "DELETE FROM 审批进度 WHERE 单据编号 = ?";
const char* const kDropRecords = "DELETE FROM 审批记录 WHERE 单据编号 = ?";
const char* const kSetReversed = "UPDATE 库单信息 SET 状态 = 3 WHERE 编号 = ?";

QString sql(const char* text)
{
    return QString::fromUtf8(text);
}

struct Header {
    bool found = false;
    int state = -1;
    int type = 0;
};

// The header under lock, so that two undos of one document, or an undo and
// an approval, take turns and the second sees what the first left.
std::optional<Header> lockHeader(Connection& c, const QString& docNo)
{
    Recordset rs(&c);
    if (!rs.open(sql(kLockHeader) + c.dialect().forUpdate(), {docNo}))
        return std::nullopt;
    Header h;
    if (rs.eof())
        return h;
    h.found = true;
    h.state = rs.field(0).isNull() ? -1 : rs.field(0).toInt();
    h.type = rs.field(1).toInt();
    return h;
}

// Puts back what posting the stored lines did, latest line first, each in
// the batch it was posted to and as it was posted (UndoPosting): the batch
// ends as if the document had never been posted, its value included.
std::optional<int> undoByPostings(Connection& c, const QString& docNo, int type)
{
    Recordset rs(&c);
    if (!rs.open(sql(kLines), {docNo}))
        return std::nullopt;
    std::vector<StockPosting> postings;
    for (; !rs.eof(); rs.moveNext()) {
        std::optional<StockPosting> posting =
            LinePosting(type, rs.text(0), rs.text(1), rs.text(2), rs.decimal(3).value_or(Decimal4()),
                        rs.decimal(4).value_or(Decimal4()), rs.field(5));
        if (!posting)
            continue;
        posting->undo = true;
        postings.push_back(std::move(*posting));
    }
    const PostingResult result = PostStockLines(c, postings);
    if (result.databaseFailed)
        return std::nullopt;
    if (result.code == STOCK_SHORT)
        return DOCUMENT_SHORT;
    return result.ok() ? DOCUMENT_UNDONE : DOCUMENT_REFUSED;
}

// A whole number is bound as a number, which the column keeps exactly as it
// keeps the number's text, without making the text first.
QVariant stored(Decimal4 value)
{
    if (value.units() % Decimal4::kScale == 0)
        return QVariant(static_cast<qlonglong>(value.units() / Decimal4::kScale));
    return value.toDb();
}

Decimal4 decimalAt(const SqliteStatement& row, int column)
{
    return Decimal4::fromDb(row.value(column)).value_or(Decimal4());
}

// The same on SQLite, whose writing transaction holds the whole database:
// one statement reads every line with the batch it was posted to, the
// postings are checked against those batches, and each batch moved is
// written back by its ID. The lines' keys never pass through here, so a
// large reversal costs little more than updating its batches. A line whose
// batch row is gone leaves the work to the general undo above.
std::optional<int> undoOnHandle(Connection& c, sqlite3* handle, const QString& docNo, int type)
{
    struct Line {
        Decimal4 quantity;
        Decimal4 price;
        bool valid = false;  // names a warehouse and goods
        qint64 batch = 0;
        BatchBalance balance;
    };
    std::vector<Line> lines;
    SqliteStatement read(
        handle, QStringLiteral("SELECT l.数量, l.单价, COALESCE(l.仓库编号, '') <> '' AND COALESCE(l.商品编号, '') <> '', "
                               "s.ID, s.数量, s.单价 FROM 库房明细 AS l LEFT JOIN 库存信息 AS s "
                               "ON s.公司编号 = COALESCE(l.店面编号, '') AND s.仓库编号 = l.仓库编号 "
                               "AND s.商品编号 = l.商品编号 AND s.发票号 = %1 WHERE l.单据编号 = ? ORDER BY l.ID DESC")
                    .arg(PostingBatchSql(QStringLiteral("?"), QStringLiteral("l.发票号"))));
    const bool ok = read.run({type, docNo}, [&lines](const SqliteStatement& row) {
        Line line{decimalAt(row, 0), decimalAt(row, 1), row.integer(2) != 0, row.integer(3), {}};
        if (line.batch != 0)
            line.balance = {decimalAt(row, 4), decimalAt(row, 5), true};
        lines.push_back(line);
    });
    if (!ok) {
        c.setError(read.error());
        return std::nullopt;
    }
    std::unordered_map<qint64, BatchBalance> batches;
    std::vector<qint64> moved;  // in the order first moved
    for (const Line& line : lines) {
        if (line.quantity.isZero())
            continue;
        if (!line.valid)
            return DOCUMENT_REFUSED;
        if (line.batch == 0)
            return undoByPostings(c, docNo, type);
        const auto [at, first] = batches.try_emplace(line.batch, line.balance);
        if (first)
            moved.push_back(line.batch);
        const bool in = LinePostsIn(type, line.quantity);
        const int code = UndoPosting(at->second, in, in ? line.quantity : line.quantity.abs(), line.price);
        if (code == STOCK_SHORT)
            return DOCUMENT_SHORT;
        if (code != STOCK_POSTED)
            return DOCUMENT_REFUSED;
    }
    SqliteStatement write(handle, QStringLiteral("UPDATE 库存信息 SET 数量 = ?, 单价 = ? WHERE ID = ?"));
    QVariantList values(3);
    for (const qint64 id : moved) {
        const BatchBalance& b = batches[id];
        values[0] = stored(b.quantity);
        values[1] = stored(b.price);
        values[2] = id;
        if (!write.run(values)) {
            c.setError(write.error());
            return std::nullopt;
        }
    }
    return DOCUMENT_UNDONE;
}

std::optional<int> undoPostings(Connection& c, const QString& docNo, int type)
{
    if (sqlite3* handle = c.sqliteHandle())
        return undoOnHandle(c, handle, docNo, type);
    return undoByPostings(c, docNo, type);
}

bool run(Connection& c, const char* statement, const QString& docNo)
{
    return c.execute(sql(statement), {docNo});
}

// Ends the body's own level: kept only when the document was undone.
std::optional<int> finish(Transaction& tx, std::optional<int> result)
{
    if (result != DOCUMENT_UNDONE) {
        tx.rollback();
        return result;
    }
    if (!tx.commit())
        return std::nullopt;
    return result;
}

struct UndoTexts {
    QString right;
    QString question;
    QString done;
    QString failed;
};

void undoFromList(const QString& docNo, const UndoTexts& texts, int (*call)(Connection&, const QString&))
{
    if (!RequireRight(texts.right))
        return;
    if (docNo.isEmpty())
        return;
    if (!MessageBoxService::ask(QStringLiteral("将对单号为：") + docNo + texts.question, QStringLiteral("确认")))
        return;
    bool done = false;
    RunTransaction(gConnection, [&] {
        Transaction tx(gConnection);
        done = !tx.failed() && call(gConnection, docNo) == DOCUMENT_UNDONE && tx.commit();
        // Ends before the box: a modal box over an open transaction would
        // hold every other client's writes until it is dismissed.
        if (!done)
            tx.rollback();
        return done;
    });
    MessageBoxService::show(MessageAfterCommit(gConnection, docNo, done ? texts.done : texts.failed),
                            MessageBoxService::Information);
}

} // namespace

std::optional<int> DeleteDocumentProcedure(Connection& connection, const QString& docNo)
{
    Transaction tx(connection);
    const std::optional<Header> header = lockHeader(connection, docNo);
    if (!header)
        return finish(tx, std::nullopt);
    if (!header->found)
        return finish(tx, DOCUMENT_REFUSED);
    switch (header->state) {
    case DOC_STATUS_EFFECTIVE: {
        const std::optional<int> undone = undoPostings(connection, docNo, header->type);
        if (undone != DOCUMENT_UNDONE)
            return finish(tx, undone);
        break;
    }
    case DOC_STATUS_PENDING:
    case DOC_STATUS_REJECTED:
    case DOC_STATUS_REVERSED:
        break;  // nothing of it is in stock (any more)
    default:
        return finish(tx, DOCUMENT_REFUSED);
    }
    if (!run(connection, kDeleteLines, docNo) || !run(connection, kDeleteHeader, docNo)
        || !run(connection, kDropProgress, docNo) || !run(connection, kDropRecords, docNo))
        return finish(tx, std::nullopt);
    return finish(tx, DOCUMENT_UNDONE);
}

std::optional<int> ReverseDocumentProcedure(Connection& connection, const QString& docNo)
{
    Transaction tx(connection);
    const std::optional<Header> header = lockHeader(connection, docNo);
    if (!header)
        return finish(tx, std::nullopt);
    // Waiting and rejected documents never moved stock, reversed ones have
    // given it back already.
    if (!header->found || header->state != DOC_STATUS_EFFECTIVE)
        return finish(tx, DOCUMENT_REFUSED);
    const std::optional<int> undone = undoPostings(connection, docNo, header->type);
    if (undone != DOCUMENT_UNDONE)
        return finish(tx, undone);
    // The approval history stays: the document was approved, then reversed.
    if (!run(connection, kSetReversed, docNo) || !run(connection, kDropProgress, docNo))
        return finish(tx, std::nullopt);
    return finish(tx, DOCUMENT_UNDONE);
}

int CallDeleteProcedure(Connection& connection, const QString& docNo)
{
    return CallProcedure(connection, QStringLiteral("删除单据"), {{QStringLiteral("@单据编号"), docNo}})
        .value_or(DOCUMENT_REFUSED);
}

int CallReverseProcedure(Connection& connection, const QString& docNo)
{
    return CallProcedure(connection, QStringLiteral("单据反冲"), {{QStringLiteral("@单据编号"), docNo}})
        .value_or(DOCUMENT_REFUSED);
}

void DeleteDocument(const QString& docNo)
{
    undoFromList(docNo,
                 {QStringLiteral("95"), QStringLiteral("的单据删除，删除后不可恢复。\r\n且恢复库存，你确定要删掉吗？"),
                  QStringLiteral("所选单据成功删除，相应物料库存也被恢复。"),
                  QStringLiteral("删除失败了，麻烦通知管理员作个记录，谢谢。")},
                 &CallDeleteProcedure);
}

void ReverseDocument(const QString& docNo)
{
    undoFromList(docNo,
                 {QStringLiteral("94"), QStringLiteral("的单据反冲，反冲后将恢复库存，你确定要反冲吗？"),
                  QStringLiteral("所选单据反冲成功，相应物料库存被恢复。"),
                  QStringLiteral("反冲单据失败了，麻烦通知管理员作个记录，谢谢。")},
                 &CallReverseProcedure);
}
