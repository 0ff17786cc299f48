#include "stock/StockPosting.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <tuple>

#include "masterdata/GoodsItems.h"
#include "platform/db/Connection.h"
#include "platform/db/PgPipeline.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqliteStatement.h"
#include "platform/db/StoredProcedures.h"
#include "platform/db/Transaction.h"
#include "stock/DocumentTypes.h"

namespace {

const QString kIn = QStringLiteral("IN");
const QString kOut = QStringLiteral("OUT");

// Statements are built for up to this many keys each.
constexpr int kChunk = 500;

// On PostgreSQL every statement takes its keys as one value of rows, so
// that one text serves any number of keys and is planned once per
// connection.
const char* const kKeyRows = "jsonb_to_recordset(CAST(? AS JSONB)) AS k(c TEXT, w TEXT, g TEXT, b TEXT)";
const char* const kCreateBatches =
    "INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) "
    "SELECT COALESCE(k.c, ''), k.w, k.g, COALESCE(k.b, ''), 0, 0 FROM %1 "
    "ON CONFLICT (公司编号, 仓库编号, 商品编号, 发票号) DO NOTHING RETURNING ID";
const char* const kLockBatches =
    "SELECT ID, 公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价 FROM 库存信息 "
    "WHERE (公司编号, 仓库编号, 商品编号, 发票号) IN (SELECT COALESCE(k.c, ''), k.w, k.g, COALESCE(k.b, '') FROM %1) "
    "ORDER BY 公司编号, 仓库编号, 商品编号, 发票号 FOR UPDATE";
// Posting without reading the balances first (PostgreSQL): each batch is
// moved by one upsert that averages the price on the server exactly as
// ApplyPosting does (half away from zero, from the exact quotient). An
// issue carries a NULL price and keeps the batch's. A batch that would go
// below 0 (an issue beyond the stock, a missing batch, a receipt taking it
// below 0) or whose quantity or price would leave the stored range makes
// the statement fail by dividing by zero, so that the COMMIT sent with it
// rolls everything back.
const char* const kMoveBatches =
    "WITH moved AS (INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) "
    "SELECT COALESCE(k.c, ''), k.w, k.g, COALESCE(k.b, ''), k.q, k.p FROM "
    "jsonb_to_recordset(CAST(? AS JSONB)) AS k(c TEXT, w TEXT, g TEXT, b TEXT, q NUMERIC, p NUMERIC) "
    "ORDER BY 1, 2, 3, 4 "
    "ON CONFLICT (公司编号, 仓库编号, 商品编号, 发票号) DO UPDATE SET 数量 = %1, 单价 = CASE "
    "WHEN EXCLUDED.单价 IS NULL THEN COALESCE(库存信息.单价, 0) WHEN %1 = 0 THEN EXCLUDED.单价 "
    "ELSE (div(%2, %1) + CASE WHEN 2 * abs(%2 - div(%2, %1) * %1) >= %1 THEN sign(%2) ELSE 0 END) / 10000 END "
    "RETURNING 数量, 单价) "
    "SELECT 1 / MIN(CASE WHEN 数量 < 0 OR 数量 > %3 OR abs(单价) > %3 THEN 0 ELSE 1 END) FROM moved";
const char* const kMovedQuantity = "(COALESCE(库存信息.数量, 0) + EXCLUDED.数量)";
// The stock's value after the move, in ten-thousandths of the price.
const char* const kMovedValue =
    "((COALESCE(库存信息.数量, 0) * COALESCE(库存信息.单价, 0) + EXCLUDED.数量 * EXCLUDED.单价) * 10000)";
// A batch posted more often than this in one document takes the path that
// reads the balances: each further posting of it costs one statement.
constexpr size_t kMaxMovesPerBatch = 4;
const char* const kWriteBatches =
    "UPDATE 库存信息 SET 数量 = v.q, 单价 = v.p "
    "FROM jsonb_to_recordset(CAST(? AS JSONB)) AS v(id BIGINT, q NUMERIC, p NUMERIC) "
    "WHERE 库存信息.ID = v.id";
// SQLite holds the whole database for the writing transaction, so batches
// are simply read (through the batch index), created and written one by one,
// each by a statement prepared once: long statements of many rows cost SQLite
// more to parse than short ones cost to run, and there are no round trips to
// save.
const char* const kFindBatch =
    "SELECT ID, 数量, 单价 FROM 库存信息 WHERE 公司编号 = COALESCE(?, '') AND 仓库编号 = ? AND 商品编号 = ? "
    "AND 发票号 = COALESCE(?, '')";
const char* const kCreateBatch =
    "INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) "
    "VALUES (COALESCE(?, ''), ?, ?, COALESCE(?, ''), 0, 0) RETURNING ID";
const char* const kWriteBatch = "UPDATE 库存信息 SET 数量 = ?, 单价 = ? WHERE ID = ?";
const char* const kDocumentLines =
    "SELECT 库房明细.店面编号, 库房明细.仓库编号, 库房明细.商品编号, 库房明细.数量, 库房明细.单价, "
    "库房明细.发票号, 库单信息.单据类型 FROM 库房明细 JOIN 库单信息 ON 库单信息.编号 = 库房明细.单据编号 "
    "WHERE 库房明细.单据编号 = ? ORDER BY 库房明细.ID";
const char* const kLedgerLines =
    "SELECT COALESCE(库房明细.店面编号, ''), 库房明细.仓库编号, 库房明细.商品编号, %1, SUM(库房明细.数量) "
    "FROM 库房明细 JOIN 库单信息 ON 库单信息.编号 = 库房明细.单据编号 WHERE 库单信息.状态 = 1 "
    "GROUP BY COALESCE(库房明细.店面编号, ''), 库房明细.仓库编号, 库房明细.商品编号, %1";
const char* const kLedgerStock = "SELECT 公司编号, 仓库编号, 商品编号, 发票号, 数量 FROM 库存信息";

using Key = std::tuple<QString, QString, QString, QString>;

Key keyOf(const StockPosting& p)
{
    return {p.company, p.warehouse, p.goods, p.batch};
}

QString keyText(const Key& key)
{
    return std::get<0>(key) + u'|' + std::get<1>(key) + u'|' + std::get<2>(key) + u'|' + std::get<3>(key);
}

bool validPosting(const StockPosting& p)
{
    if (p.warehouse.isEmpty() || p.goods.isEmpty())
        return false;
    if (p.operation == kOut)
        return !p.quantity.isNegative();
    return p.operation == kIn;
}

struct Balance : BatchBalance {
    qint64 id = 0;
    bool changed = false;
    bool receiving = false;  // some posting brings goods in: its row is created when missing
    bool unreadable = false;  // its stored quantity or price is no amount this program can keep
};

// Whether the posting brings goods into its batch.
bool bringsIn(const StockPosting& p)
{
    return (p.operation == kIn) != p.undo;
}

// A stored quantity or price: NULL counts as 0; anything else must be an
// amount within the stored range, or the batch cannot be posted at all
// (taking it for 0 would overwrite the stock it holds).
bool readStored(std::optional<Decimal4> value, bool isNull, Decimal4* out)
{
    if (isNull) {
        *out = Decimal4();
        return true;
    }
    if (!value || !value->isStorable())
        return false;
    *out = *value;
    return true;
}

// The batch's value with the quantity at the price added (`sign` 1) or
// taken away (-1), in ten-thousandths squared: exact for any stored amounts.
__int128 valueWith(const BatchBalance& b, Decimal4 quantity, Decimal4 price, int sign)
{
    return static_cast<__int128>(b.quantity.units()) * b.price.units()
        + sign * static_cast<__int128>(quantity.units()) * price.units();
}

// The value over the (positive) total quantity, rounded half away from zero
// to four decimals; an overflow when it does not fit.
Decimal4 priceOf(__int128 value, Decimal4 total)
{
    const __int128 divisor = total.units();
    __int128 quotient = value / divisor;
    const __int128 remainder = value % divisor;
    if (remainder != 0 && (remainder < 0 ? -remainder : remainder) * 2 >= divisor)
        quotient += value < 0 ? -1 : 1;
    if (quotient > std::numeric_limits<qint64>::max() || quotient < -std::numeric_limits<qint64>::max())
        return Decimal4::fromUnits(std::numeric_limits<qint64>::min());
    return Decimal4::fromUnits(static_cast<qint64>(quotient));
}

PgRows keyRows()
{
    return PgRows({QStringLiteral("c"), QStringLiteral("w"), QStringLiteral("g"), QStringLiteral("b")});
}

// Goods being moved cannot be deleted meanwhile; `codes` in canonical order.
void addGoodsLocks(PgPipeline& p, const std::set<QString>& codes)
{
    PgArray goods;
    for (const QString& code : codes) {
        goods.append(code);
        if (goods.size() == kChunk) {
            p.add(ShareGoodsLocksStatement(), {goods.value()});
            goods = PgArray();
        }
    }
    if (goods.size() > 0)
        p.add(ShareGoodsLocksStatement(), {goods.value()});
}

class PostingRun {
public:
    PostingRun(Connection& c, const std::vector<StockPosting>& postings, PgPipeline* prior = nullptr)
        : m_c(c), m_postings(postings), m_prior(prior)
    {
    }

    PostingResult run()
    {
        // Each posting finds its batch once here: looking keys of four texts
        // up again for every step cost more than the steps themselves.
        m_slots.reserve(m_postings.size());
        for (const StockPosting& p : m_postings) {
            if (!validPosting(p)) {
                m_slots.push_back(nullptr);
                continue;
            }
            Balance& b = m_balances.try_emplace(keyOf(p)).first->second;
            b.receiving = b.receiving || bringsIn(p);
            m_slots.push_back(&b);
        }
        sqlite3* handle = m_c.sqliteHandle();
        if (handle ? !findBatchesOneByOne(handle) : !lockBatches())
            return databaseFailure();
        const PostingResult result = apply();
        if (!result.ok())
            return result;
        if (handle ? !writeBatchesOneByOne(handle) : !writeBatches())
            return databaseFailure();
        return result;
    }

private:
    static PostingResult databaseFailure() { return {STOCK_FAILED, -1, true}; }

    static QVariantList keyValues(const Key& key)
    {
        return {std::get<0>(key), std::get<1>(key), std::get<2>(key), std::get<3>(key)};
    }

    bool failedWith(const SqliteStatement& statement)
    {
        m_c.setError(statement.error(), statement.errorCode());
        return false;
    }

    // The batches as they stand, and rows for the receiving ones missing.
    bool findBatchesOneByOne(sqlite3* handle)
    {
        SqliteStatement find(handle, QString::fromUtf8(kFindBatch));
        std::optional<SqliteStatement> create;
        for (auto& [key, b] : m_balances) {
            Balance& balance = b;
            const bool ok = find.run(keyValues(key), [&balance](const SqliteStatement& row) {
                balance.id = row.integer(0);
                const QVariant quantity = row.value(1);
                const QVariant price = row.value(2);
                balance.unreadable =
                    !readStored(Decimal4::fromDb(quantity), quantity.isNull(), &balance.quantity)
                    || !readStored(Decimal4::fromDb(price), price.isNull(), &balance.price);
                balance.present = true;
            });
            if (!ok)
                return failedWith(find);
            if (balance.present || !balance.receiving)
                continue;
            if (!create)
                create.emplace(handle, QString::fromUtf8(kCreateBatch));
            if (!create->run(keyValues(key), [&balance](const SqliteStatement& row) { balance.id = row.integer(0); }))
                return failedWith(*create);
        }
        return true;
    }

    bool writeBatchesOneByOne(sqlite3* handle)
    {
        std::optional<SqliteStatement> write;
        for (const auto& [key, b] : m_balances) {
            if (!b.changed)
                continue;
            if (!write)
                write.emplace(handle, QString::fromUtf8(kWriteBatch));
            if (!write->run({b.quantity.toDb(), b.price.toDb(), b.id}))
                return failedWith(*write);
        }
        return true;
    }

    // Keys in canonical order, at most kChunk per statement.
    template <typename Wanted>
    std::vector<PgRows> keyChunks(Wanted wanted) const
    {
        std::vector<PgRows> chunks;
        for (const auto& [key, balance] : m_balances) {
            if (!wanted(balance))
                continue;
            if (chunks.empty() || chunks.back().size() == kChunk)
                chunks.push_back(keyRows());
            chunks.back().append({std::get<0>(key), std::get<1>(key), std::get<2>(key), std::get<3>(key)});
        }
        return chunks;
    }

    // On PostgreSQL, in one round trip (with whatever the caller has
    // waiting): the goods are locked against their delete, rows are made for
    // the batches that receive, and every batch is locked and read, in the
    // canonical order. A batch made by another client after this
    // statement's snapshot is still found by the lock, a statement of its
    // own.
    bool lockBatches()
    {
        PgPipeline own(m_c);
        PgPipeline& p = m_prior ? *m_prior : own;
        // A caller with a pipeline of its own has locked the goods already,
        // before it wrote anything (QueueGoodsLocks).
        if (!m_prior) {
            std::set<QString> goodsCodes;
            for (const auto& [key, balance] : m_balances)
                goodsCodes.insert(std::get<2>(key));
            addGoodsLocks(p, goodsCodes);
        }
        std::vector<int> creating;
        for (const PgRows& chunk : keyChunks([](const Balance& b) { return b.receiving; }))
            creating.push_back(p.add(QString::fromUtf8(kCreateBatches).arg(QString::fromUtf8(kKeyRows)), {chunk.value()}));
        std::vector<int> locking;
        for (const PgRows& chunk : keyChunks([](const Balance&) { return true; }))
            locking.push_back(p.add(QString::fromUtf8(kLockBatches).arg(QString::fromUtf8(kKeyRows)), {chunk.value()}));
        if (!p.run())
            return false;
        for (const int position : creating)
            for (int row = 0; row < p.rowCount(position); ++row)
                m_created.insert(p.integer(position, row, 0));
        for (const int position : locking) {
            for (int row = 0; row < p.rowCount(position); ++row) {
                const Key key{p.text(position, row, 1), p.text(position, row, 2), p.text(position, row, 3),
                              p.text(position, row, 4)};
                const auto found = m_balances.find(key);
                if (found == m_balances.end())
                    continue;
                Balance& b = found->second;
                b.id = p.integer(position, row, 0);
                b.unreadable = !readStored(p.decimal(position, row, 5), p.isNull(position, row, 5), &b.quantity)
                    || !readStored(p.decimal(position, row, 6), p.isNull(position, row, 6), &b.price);
                b.present = !m_created.contains(b.id);
            }
        }
        return true;
    }

    PostingResult apply()
    {
        for (size_t i = 0; i < m_postings.size(); ++i) {
            const StockPosting& p = m_postings[i];
            const int index = static_cast<int>(i);
            if (!validPosting(p))
                return {STOCK_FAILED, index};
            Balance& b = *m_slots[i];
            if ((bringsIn(p) && b.id == 0) || b.unreadable)
                return {STOCK_FAILED, index};
            const bool in = p.operation == kIn;
            const int code = p.undo ? UndoPosting(b, in, p.quantity, p.price) : ApplyPosting(b, in, p.quantity, p.price);
            if (code != STOCK_POSTED)
                return {code, index};
            b.changed = true;
        }
        return {};
    }

    // With the caller's pipeline the writes wait in it, to go to the
    // server with the caller's next statements (its commit).
    bool writeBatches()
    {
        PgPipeline own(m_c);
        PgPipeline& p = m_prior ? *m_prior : own;
        const QStringList names{QStringLiteral("id"), QStringLiteral("q"), QStringLiteral("p")};
        PgRows rows(names);
        auto flush = [&] {
            if (rows.size() > 0)
                p.add(QString::fromUtf8(kWriteBatches), {rows.value()});
            rows = PgRows(names);
        };
        for (const auto& [key, b] : m_balances) {
            if (!b.changed)
                continue;
            rows.append({QString::number(b.id), b.quantity.exactText(), b.price.exactText()});
            if (rows.size() == kChunk)
                flush();
        }
        flush();
        return m_prior || own.run();
    }

    Connection& m_c;
    const std::vector<StockPosting>& m_postings;
    std::map<Key, Balance> m_balances;  // canonical order: locks are always taken in it
    PgPipeline* m_prior;  // the caller's statements waiting to be sent, if any
    std::vector<Balance*> m_slots;  // by posting; nullptr for an invalid one
    QSet<qint64> m_created;
};

} // namespace

PostingResult PostStockLines(Connection& connection, const std::vector<StockPosting>& postings)
{
    if (postings.empty())
        return {};
    Transaction tx(connection);
    if (tx.failed())
        return {STOCK_FAILED, -1, true};
    const PostingResult result = PostingRun(connection, postings).run();
    if (!result.ok()) {
        tx.rollback();
        return result;
    }
    if (!tx.commit())
        return {STOCK_FAILED, -1, true};
    return result;
}

PostingResult PostWithinTransaction(Connection& connection, const std::vector<StockPosting>& postings)
{
    if (postings.empty())
        return {};
    if (connection.transactionDepth() == 0)
        return PostStockLines(connection, postings);
    return PostingRun(connection, postings).run();
}

int ApplyPosting(BatchBalance& batch, bool in, Decimal4 quantity, Decimal4 price)
{
    if (in) {
        const Decimal4 total = batch.quantity + quantity;
        // Receipts do not look at 2, so a receipt that would take the
        // batch below 0 must fail as an error.
        if (total.isNegative() || !total.isStorable())
            return STOCK_FAILED;
        const Decimal4 average = total.isZero() ? price : priceOf(valueWith(batch, quantity, price, 1), total);
        if (!average.isStorable())
            return STOCK_FAILED;
        batch.price = average;
        batch.quantity = total;
        batch.present = true;
    } else {
        if (!batch.present || batch.quantity < quantity)
            return STOCK_SHORT;
        // A batch that reaches 0 stays, so stock alerts still see the goods.
        batch.quantity -= quantity;
    }
    return STOCK_POSTED;
}

int UndoPosting(BatchBalance& batch, bool postedIn, Decimal4 quantity, Decimal4 price)
{
    if (!postedIn) {
        const Decimal4 total = batch.quantity + quantity;
        if (!total.isStorable())
            return STOCK_FAILED;
        // A batch row gone since has no price of its own left to keep.
        if (!batch.present)
            batch.price = price;
        batch.quantity = total;
        batch.present = true;
        return STOCK_POSTED;
    }
    if (!batch.present)
        return STOCK_SHORT;
    const Decimal4 total = batch.quantity - quantity;
    if (total.isNegative())
        return STOCK_SHORT;
    if (!total.isStorable())
        return STOCK_FAILED;
    if (!total.isZero()) {
        const __int128 value = valueWith(batch, quantity, price, -1);
        if (value >= 0) {
            const Decimal4 restored = priceOf(value, total);
            if (!restored.isStorable())
                return STOCK_FAILED;
            batch.price = restored;
        }
    }
    batch.quantity = total;
    return STOCK_POSTED;
}

PostingResult PostWithinTransaction(Connection& connection, const std::vector<StockPosting>& postings,
                                    PgPipeline& prior)
{
    if (postings.empty() || connection.transactionDepth() == 0 || connection.backend() != Backend::PostgreSQL) {
        if (prior.hasPending() && !prior.run())
            return {STOCK_FAILED, -1, true};
        return PostWithinTransaction(connection, postings);
    }
    return PostingRun(connection, postings, &prior).run();
}

namespace {

bool canQueue(const Connection& connection, const std::vector<StockPosting>& postings)
{
    return !postings.empty() && connection.backend() == Backend::PostgreSQL && connection.transactionDepth() > 0;
}

} // namespace

QueuedPosting QueueGoodsLocks(Connection& connection, const std::vector<StockPosting>& postings, PgPipeline& p)
{
    if (!canQueue(connection, postings))
        return {};
    std::set<QString> goodsCodes;
    for (const StockPosting& posting : postings)
        goodsCodes.insert(posting.goods);
    return QueueGoodsLocks(connection, goodsCodes, p);
}

QueuedPosting QueueGoodsLocks(Connection& connection, const std::set<QString>& goods, PgPipeline& p)
{
    if (goods.empty() || connection.backend() != Backend::PostgreSQL || connection.transactionDepth() == 0)
        return {};
    std::set<QString> goodsCodes = goods;
    goodsCodes.erase(QString());
    QueuedPosting queued;
    queued.from = p.size();
    addGoodsLocks(p, goodsCodes);
    queued.end = p.size();
    return queued;
}

QueuedPosting QueuePostingUnread(Connection& connection, const std::vector<StockPosting>& postings, PgPipeline& p)
{
    if (!canQueue(connection, postings))
        return {};
    // Each batch's postings in document order; the n-th postings of all
    // batches go in the n-th statement, so every batch sees its own in order.
    std::map<Key, std::vector<const StockPosting*>> byBatch;
    for (const StockPosting& posting : postings) {
        if (!validPosting(posting) || posting.undo)
            return {};
        std::vector<const StockPosting*>& moves = byBatch[keyOf(posting)];
        if (moves.size() == kMaxMovesPerBatch)
            return {};
        moves.push_back(&posting);
    }
    QueuedPosting queued;
    queued.from = p.size();
    // The receiving batches are made first, as the reading path makes them:
    // every posting makes its batches before it locks any, so that two
    // postings never wait for each other's new batches.
    std::vector<PgRows> receiving;
    for (const auto& [key, moves] : byBatch) {
        const bool in = std::any_of(moves.begin(), moves.end(), [](const StockPosting* m) { return m->operation == kIn; });
        if (!in)
            continue;
        if (receiving.empty() || receiving.back().size() == kChunk)
            receiving.push_back(keyRows());
        receiving.back().append({std::get<0>(key), std::get<1>(key), std::get<2>(key), std::get<3>(key)});
    }
    for (const PgRows& rows : receiving)
        p.add(QString::fromUtf8(kCreateBatches).arg(QString::fromUtf8(kKeyRows)), {rows.value()});
    const QString text = QString::fromUtf8(kMoveBatches)
                             .arg(QString::fromUtf8(kMovedQuantity), QString::fromUtf8(kMovedValue),
                                  Decimal4::fromUnits(Decimal4::kMaxStoredUnits).exactText());
    const QStringList names{QStringLiteral("c"), QStringLiteral("w"), QStringLiteral("g"), QStringLiteral("b"),
                            QStringLiteral("q"), QStringLiteral("p")};
    for (size_t round = 0; round < kMaxMovesPerBatch; ++round) {
        PgRows rows(names);
        auto flush = [&] {
            if (rows.size() > 0)
                p.add(text, {rows.value()});
            rows = PgRows(names);
        };
        for (const auto& [key, moves] : byBatch) {
            if (moves.size() <= round)
                continue;
            const StockPosting& posting = *moves[round];
            const bool in = posting.operation == kIn;
            rows.append({std::get<0>(key), std::get<1>(key), std::get<2>(key), std::get<3>(key),
                         in ? posting.quantity.exactText() : (-posting.quantity).exactText(),
                         in ? posting.price.exactText() : QString()});
            if (rows.size() == kChunk)
                flush();
        }
        flush();
    }
    queued.end = p.size();
    return queued;
}

bool LinePostsIn(int documentType, Decimal4 quantity)
{
    const DocumentType* descriptor = FindDocumentType(documentType);
    const bool receipt = descriptor && descriptor->sign == LineSign::Positive;
    return receipt || !quantity.isNegative();
}

std::optional<StockPosting> LinePosting(int documentType, const QString& company, const QString& warehouse,
                                        const QString& goods, Decimal4 quantity, Decimal4 price,
                                        const QVariant& batch)
{
    if (quantity.isZero())
        return std::nullopt;
    const bool in = LinePostsIn(documentType, quantity);
    return StockPosting{in ? kIn : kOut, company,  warehouse, goods, PostingBatch(documentType, batch),
                        in ? quantity : quantity.abs(), price};
}

std::optional<std::vector<StockPosting>> DocumentPostings(Connection& connection, const QString& docNo,
                                                          std::vector<int>* lines)
{
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(kDocumentLines), {docNo}))
        return std::nullopt;
    std::vector<StockPosting> postings;
    postings.reserve(static_cast<size_t>(rs.recordCount()));
    if (lines)
        lines->clear();
    for (int position = 0; !rs.eof(); rs.moveNext(), ++position) {
        std::optional<StockPosting> posting =
            LinePosting(rs.field(6).toInt(), rs.text(0), rs.text(1), rs.text(2), rs.decimal(3).value_or(Decimal4()),
                        rs.decimal(4).value_or(Decimal4()), rs.field(5));
        if (!posting)
            continue;
        postings.push_back(std::move(*posting));
        if (lines)
            lines->push_back(position);
    }
    return postings;
}

namespace {

PostingResult postDocument(Connection& connection, const QString& docNo, bool guarded)
{
    std::vector<int> lines;
    const std::optional<std::vector<StockPosting>> postings = DocumentPostings(connection, docNo, &lines);
    if (!postings)
        return {STOCK_FAILED, -1, true};
    PostingResult result =
        guarded ? PostStockLines(connection, *postings) : PostWithinTransaction(connection, *postings);
    if (result.index >= 0)
        result.index = lines[static_cast<size_t>(result.index)];
    return result;
}

} // namespace

PostingResult PostDocument(Connection& connection, const QString& docNo)
{
    return postDocument(connection, docNo, true);
}

PostingResult PostDocumentWithinTransaction(Connection& connection, const QString& docNo)
{
    return postDocument(connection, docNo, false);
}

std::optional<int> UpdateStockProcedure(Connection& connection, const QString& operation, const QString& company,
                                        const QString& warehouse, const QString& goods, const QString& batch,
                                        Decimal4 quantity, Decimal4 price)
{
    const PostingResult result =
        PostStockLines(connection, {{operation, company, warehouse, goods, batch, quantity, price}});
    if (result.databaseFailed)
        return std::nullopt;
    return result.code;
}

int UpdateStock(Connection& connection, const QString& operation, const QString& company, const QString& warehouse,
                const QString& goods, const QString& batch, Decimal4 quantity, Decimal4 price)
{
    const std::optional<int> result = CallProcedure(connection, QStringLiteral("更新库存"),
                                                    {{QStringLiteral("@操作类型"), operation},
                                                     {QStringLiteral("@公司编号"), company},
                                                     {QStringLiteral("@仓库编号"), warehouse},
                                                     {QStringLiteral("@商品编号"), goods},
                                                     {QStringLiteral("@发票号"), batch},
                                                     {QStringLiteral("@数量"), quantity.toDb()},
                                                     {QStringLiteral("@单价"), price.toDb()}});
    return result.value_or(STOCK_FAILED);
}

void RegisterStockProcedures()
{
    RegisterProcedure(QStringLiteral("更新库存"),
                      {"@操作类型", "@公司编号", "@仓库编号", "@商品编号", "@发票号", "@数量", "@单价"},
                      &UpdateStockProcedure);
}

QStringList StockLedgerMismatches(Connection& connection)
{
    // A side no longer read exactly (beyond the stored range, or no number
    // at all) is no figure to compare: its batch is reported, never taken
    // for 0 or for a rounded neighbour that happens to match.
    struct Side {
        Decimal4 sum;
        bool exact = true;
        void add(const Recordset& rs, int column)
        {
            if (rs.field(column).isNull())
                return;
            const std::optional<Decimal4> value = rs.decimal(column);
            if (!value || !value->isStorable()) {
                exact = false;
                return;
            }
            sum += *value;
            exact = exact && sum.isStorable();
        }
        QString text() const { return exact ? sum.text() : QStringLiteral("?"); }
    };
    std::map<Key, std::pair<Side, Side>> sums;  // lines, stock
    Recordset rs(&connection);
    const QString batch = PostingBatchSql(QStringLiteral("库单信息.单据类型"), QStringLiteral("库房明细.发票号"));
    if (!rs.open(QString::fromUtf8(kLedgerLines).arg(batch)))
        return {QStringLiteral("库房明细: ") + connection.errorText()};
    for (; !rs.eof(); rs.moveNext())
        sums[{rs.text(0), rs.text(1), rs.text(2), rs.text(3)}].first.add(rs, 4);
    if (!rs.open(QString::fromUtf8(kLedgerStock)))
        return {QStringLiteral("库存信息: ") + connection.errorText()};
    for (; !rs.eof(); rs.moveNext())
        sums[{rs.text(0), rs.text(1), rs.text(2), rs.text(3)}].second.add(rs, 4);
    QStringList mismatches;
    for (const auto& [key, pair] : sums)
        if (!pair.first.exact || !pair.second.exact || pair.first.sum != pair.second.sum)
            mismatches << QStringLiteral("%1: %2 ≠ %3").arg(keyText(key), pair.first.text(), pair.second.text());
    return mismatches;
}
