/*
 * Finds the first document line whose goods code has no row in 商品信息. Both lookups reduce the lines
 * to a set of distinct codes, ask missingGoods which are gone, and map the answer back to a line
 * index with firstLineOf. HoldGoodsOfLines first locks the goods where the dialect locks rows and
 * passes a database failure on as nullopt, while LineWithoutGoods takes no locks and turns a
 * failure into -1.
 */
#include "stock/GoodsOfLines.h"

#include <QSet>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/RowsValue.h"
#include "platform/db/Statement.h"
#include "platform/db/StatementBatch.h"
#include "stock/BatchStores.h"

namespace {

const char* const kGoodsExists = "SELECT 1 FROM 商品信息 WHERE 编号 = ?";
const char* const kMissingGoods =
    "SELECT g FROM unnest(CAST(? AS TEXT[])) AS g WHERE NOT EXISTS (SELECT 1 FROM 商品信息 WHERE 商品信息.编号 = g)";

// Lines with codes A, B, C, B and B missing give index 1.
int firstLineOf(const std::vector<StockDocumentLine>& lines, const QSet<QString>& goods)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (goods.contains(lines[i].商品编号))
            return static_cast<int>(i);
    return -1;
}

// The codes of the goods that are gone; nullopt when the question failed.
// A server is asked once, the embedded database code by code.
std::optional<QSet<QString>> missingGoods(Connection& c, const std::set<QString>& goods)
{
    QSet<QString> missing;
    if (c.dialect().costsRoundTrips()) {
        ListValue codes;
        for (const QString& code : goods)
            codes.append(code);
        Recordset rs(&c);
        if (!rs.open(QString::fromUtf8(kMissingGoods), {codes.value()}))
            return std::nullopt;
        for (; !rs.eof(); rs.moveNext())
            missing.insert(rs.text(0));
        return missing;
    }
    Statement exists(c, QString::fromUtf8(kGoodsExists));
    for (const QString& code : goods) {
        // Starts false for each code because the callback runs only for a returned row; no row
        // means the code is missing.
        bool found = false;
        if (!exists.run({code}, [&found](const StatementRow&) { found = true; }))
            return std::nullopt;
        if (!found)
            missing.insert(code);
    }
    return missing;
}

} // namespace

std::set<QString> GoodsOfLines(const std::vector<StockDocumentLine>& lines)
{
    std::set<QString> goods;
    for (const StockDocumentLine& line : lines)
        if (!line.商品编号.isEmpty())
            goods.insert(line.商品编号);
    return goods;
}

std::optional<int> HoldGoodsOfLines(Connection& connection, const std::vector<StockDocumentLine>& lines)
{
    const std::set<QString> goods = GoodsOfLines(lines);
    if (goods.empty())
        return -1;
    // The locks must come before the existence check, or goods could be deleted between the answer
    // and the lock.
    if (connection.dialect().locksRows()) {
        StatementBatch locks(connection);
        QueueGoodsLockStatements(locks, goods);
        if (!locks.run())
            return std::nullopt;
    }
    const std::optional<QSet<QString>> missing = missingGoods(connection, goods);
    if (!missing)
        return std::nullopt;
    return firstLineOf(lines, *missing);
}

int LineWithoutGoods(Connection& connection, const std::vector<StockDocumentLine>& lines)
{
    const std::optional<QSet<QString>> missing = missingGoods(connection, GoodsOfLines(lines));
    return missing ? firstLineOf(lines, *missing) : -1;
}
