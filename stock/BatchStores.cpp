#include "stock/BatchStores.h"

#include <QSet>
#include <QStringList>

#include "masterdata/GoodsItems.h"
#include "platform/db/Connection.h"
#include "platform/db/RowsValue.h"
#include "platform/db/Statement.h"
#include "platform/db/StatementBatch.h"
#include "stock/DocumentTypes.h"

namespace {

// Statements are built for up to this many keys each.
constexpr int kChunk = 500;

// On a server every statement takes its keys as one value of rows, so that
// one text serves any number of keys and is planned once per connection.
const char* const kKeyRows = "jsonb_to_recordset(CAST(? AS JSONB)) AS k(c TEXT, w TEXT, g TEXT, b TEXT)";
const char* const kCreateBatches =
    "INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) "
    "SELECT COALESCE(k.c, ''), k.w, k.g, COALESCE(k.b, ''), 0, 0 FROM %1 "
    "ON CONFLICT (公司编号, 仓库编号, 商品编号, 发票号) DO NOTHING RETURNING ID";
const char* const kLockBatches =
    "SELECT ID, 公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价 FROM 库存信息 "
    "WHERE (公司编号, 仓库编号, 商品编号, 发票号) IN (SELECT COALESCE(k.c, ''), k.w, k.g, COALESCE(k.b, '') FROM %1) "
    "ORDER BY 公司编号, 仓库编号, 商品编号, 发票号 FOR UPDATE";
const char* const kWriteBatches =
    "UPDATE 库存信息 SET 数量 = v.q, 单价 = v.p "
    "FROM jsonb_to_recordset(CAST(? AS JSONB)) AS v(id BIGINT, q NUMERIC, p NUMERIC) "
    "WHERE 库存信息.ID = v.id";
// The server's rule applied to a set of batches: an upsert whose returned
// rows make the statement fail (dividing by zero) when any broke the rule.
const char* const kMoveBatches =
    "WITH moved AS (INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) "
    "SELECT COALESCE(k.c, ''), k.w, k.g, COALESCE(k.b, ''), k.q, k.p FROM "
    "jsonb_to_recordset(CAST(? AS JSONB)) AS k(c TEXT, w TEXT, g TEXT, b TEXT, q NUMERIC, p NUMERIC) "
    "ORDER BY 1, 2, 3, 4 "
    "ON CONFLICT (公司编号, 仓库编号, 商品编号, 发票号) DO UPDATE SET %1 "
    "RETURNING 数量, 单价) "
    "SELECT 1 / MIN(CASE WHEN %2 THEN 0 ELSE 1 END) FROM moved";
// Where the database holds everything for the writing transaction, batches
// are simply read (through the batch index), created and written one by
// one, each by a statement prepared once: long statements of many rows cost
// more to parse than short ones cost to run, and there are no round trips
// to save.
const char* const kFindBatch =
    "SELECT ID, 数量, 单价 FROM 库存信息 WHERE 公司编号 = COALESCE(?, '') AND 仓库编号 = ? AND 商品编号 = ? "
    "AND 发票号 = COALESCE(?, '')";
const char* const kCreateBatch =
    "INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) "
    "VALUES (COALESCE(?, ''), ?, ?, COALESCE(?, ''), 0, 0) RETURNING ID";
const char* const kWriteBatch = "UPDATE 库存信息 SET 数量 = ?, 单价 = ? WHERE ID = ?";
const char* const kBatchOfLine =
    "LEFT JOIN 库存信息 AS s ON s.公司编号 = COALESCE(l.店面编号, '') AND s.仓库编号 = l.仓库编号 "
    "AND s.商品编号 = l.商品编号 AND s.发票号 = %1";

// The server's texts are the same for every posting: made once, not for
// every save.
const QString& createBatchesText()
{
    static const QString text = QString::fromUtf8(kCreateBatches).arg(QString::fromUtf8(kKeyRows));
    return text;
}

const QString& lockBatchesText()
{
    static const QString text = QString::fromUtf8(kLockBatches).arg(QString::fromUtf8(kKeyRows));
    return text;
}

QVariantList keyValues(const BatchKey& key)
{
    return {std::get<0>(key), std::get<1>(key), std::get<2>(key), std::get<3>(key)};
}

QStringList keyTexts(const BatchKey& key)
{
    return {std::get<0>(key), std::get<1>(key), std::get<2>(key), std::get<3>(key)};
}

RowsValue keyRows()
{
    return RowsValue({QStringLiteral("c"), QStringLiteral("w"), QStringLiteral("g"), QStringLiteral("b")});
}

// A whole amount is bound as a whole number, which the column keeps as it
// keeps the amount's text, without the text being made and read back.
QVariant stored(Decimal4 value)
{
    if (value.units() % Decimal4::kScale == 0)
        return QVariant(static_cast<qlonglong>(value.units() / Decimal4::kScale));
    return value.toDb();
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

void readBalance(StoredBatch& b, const StatementRow& row, int quantity, int price)
{
    b.unreadable = !readStored(row.decimal(quantity), row.isNull(quantity), &b.quantity)
        || !readStored(row.decimal(price), row.isNull(price), &b.price);
}

class OneByOneStore : public BatchStore {
public:
    explicit OneByOneStore(Connection& c) : m_c(c) {}

    bool find(StoredBatches& batches) override
    {
        Statement find(m_c, QString::fromUtf8(kFindBatch));
        std::optional<Statement> create;
        for (auto& [key, b] : batches) {
            StoredBatch& batch = b;
            const bool ok = find.run(keyValues(key), [&batch](const StatementRow& row) {
                batch.id = row.integer(0);
                readBalance(batch, row, 1, 2);
                batch.present = true;
            });
            if (!ok)
                return false;
            if (batch.present || !batch.receiving)
                continue;
            if (!create)
                create.emplace(m_c, QString::fromUtf8(kCreateBatch));
            if (!create->run(keyValues(key), [&batch](const StatementRow& row) { batch.id = row.integer(0); }))
                return false;
        }
        return true;
    }

    bool write(const std::vector<const StoredBatch*>& changed) override
    {
        if (changed.empty())
            return true;
        Statement write(m_c, QString::fromUtf8(kWriteBatch));
        QVariantList values(3);
        for (const StoredBatch* b : changed) {
            values[0] = stored(b->quantity);
            values[1] = stored(b->price);
            values[2] = b->id;
            if (!write.run(values))
                return false;
        }
        return true;
    }

private:
    Connection& m_c;
};

// On a server, in one round trip (with whatever the caller has waiting):
// the goods are locked against their delete, rows are made for the batches
// that receive, and every batch is locked and read, in the canonical order.
// A batch made by another client after this statement's snapshot is still
// found by the lock, a statement of its own.
class LockedSetStore : public BatchStore {
public:
    LockedSetStore(Connection& c, StatementBatch* prior) : m_own(c), m_batch(prior ? *prior : m_own), m_prior(prior) {}

    bool find(StoredBatches& batches) override
    {
        // A caller with statements of its own has locked the goods already,
        // before it wrote anything.
        if (!m_prior) {
            std::set<QString> goods;
            for (const auto& [key, b] : batches)
                goods.insert(std::get<2>(key));
            QueueGoodsLockStatements(m_batch, goods);
        }
        std::vector<int> creating;
        for (const RowsValue& chunk : keyChunks(batches, [](const StoredBatch& b) { return b.receiving; }))
            creating.push_back(
                m_batch.add(createBatchesText(), {chunk.value()}));
        std::vector<int> locking;
        for (const RowsValue& chunk : keyChunks(batches, [](const StoredBatch&) { return true; }))
            locking.push_back(
                m_batch.add(lockBatchesText(), {chunk.value()}));
        if (!m_batch.run())
            return false;
        QSet<qint64> created;
        for (const int position : creating)
            for (int row = 0; row < m_batch.rowCount(position); ++row)
                created.insert(m_batch.integer(position, row, 0));
        for (const int position : locking) {
            for (int row = 0; row < m_batch.rowCount(position); ++row) {
                const BatchKey key{m_batch.text(position, row, 1), m_batch.text(position, row, 2),
                                   m_batch.text(position, row, 3), m_batch.text(position, row, 4)};
                const auto found = batches.find(key);
                if (found == batches.end())
                    continue;
                StoredBatch& b = found->second;
                b.id = m_batch.integer(position, row, 0);
                b.unreadable = !readStored(m_batch.decimal(position, row, 5), m_batch.isNull(position, row, 5),
                                           &b.quantity)
                    || !readStored(m_batch.decimal(position, row, 6), m_batch.isNull(position, row, 6), &b.price);
                b.present = !created.contains(b.id);
            }
        }
        return true;
    }

    // With the caller's statements the writes wait among them, to go to the
    // server with the caller's next ones (its commit).
    bool write(const std::vector<const StoredBatch*>& changed) override
    {
        const QStringList names{QStringLiteral("id"), QStringLiteral("q"), QStringLiteral("p")};
        RowsValue rows(names);
        auto flush = [&] {
            if (rows.size() > 0)
                m_batch.add(QString::fromUtf8(kWriteBatches), {rows.value()});
            rows = RowsValue(names);
        };
        for (const StoredBatch* b : changed) {
            rows.append({QString::number(b->id), b->quantity.exactText(), b->price.exactText()});
            if (rows.size() == kChunk)
                flush();
        }
        flush();
        return m_prior || m_batch.run();
    }

private:
    // Keys in canonical order, at most kChunk per statement.
    template <typename Wanted>
    static std::vector<RowsValue> keyChunks(const StoredBatches& batches, Wanted wanted)
    {
        std::vector<RowsValue> chunks;
        for (const auto& [key, batch] : batches) {
            if (!wanted(batch))
                continue;
            if (chunks.empty() || chunks.back().size() == kChunk)
                chunks.push_back(keyRows());
            chunks.back().append(keyTexts(key));
        }
        return chunks;
    }

    StatementBatch m_own;
    StatementBatch& m_batch;
    StatementBatch* m_prior;
};

} // namespace

std::unique_ptr<BatchStore> MakeBatchStore(Connection& connection, StatementBatch* prior)
{
    if (connection.dialect().locksRows())
        return std::make_unique<LockedSetStore>(connection, prior);
    return std::make_unique<OneByOneStore>(connection);
}

bool ReadsBatchesWithLines(const Connection& connection)
{
    return !connection.dialect().locksRows();
}

QString BatchOfLineJoin()
{
    return QString::fromUtf8(kBatchOfLine).arg(PostingBatchSql(QStringLiteral("d.单据类型"), QStringLiteral("l.发票号")));
}

StoredBatch ReadBatchWithLine(const StatementRow& row, int idColumn)
{
    StoredBatch b;
    if (row.isNull(idColumn))
        return b;
    b.id = row.integer(idColumn);
    readBalance(b, row, idColumn + 1, idColumn + 2);
    b.present = true;
    return b;
}

void QueueGoodsLockStatements(StatementBatch& batch, const std::set<QString>& goods)
{
    ListValue codes;
    for (const QString& code : goods) {
        codes.append(code);
        if (codes.size() == kChunk) {
            batch.add(ShareGoodsLocksStatement(), {codes.value()});
            codes = ListValue();
        }
    }
    if (codes.size() > 0)
        batch.add(ShareGoodsLocksStatement(), {codes.value()});
}

void QueueBatchMoves(StatementBatch& batch, const std::set<BatchKey>& receiving,
                     const std::vector<std::vector<BatchMove>>& rounds)
{
    // The receiving batches are made first, as the reading path makes them:
    // every posting makes its batches before it locks any, so that two
    // postings never wait for each other's new batches.
    std::vector<RowsValue> created;
    for (const BatchKey& key : receiving) {
        if (created.empty() || created.back().size() == kChunk)
            created.push_back(keyRows());
        created.back().append(keyTexts(key));
    }
    for (const RowsValue& rows : created)
        batch.add(createBatchesText(), {rows.value()});
    static const QString text = QString::fromUtf8(kMoveBatches).arg(AppliedPostingSet(), BrokenPostingCondition());
    const QStringList names{QStringLiteral("c"), QStringLiteral("w"), QStringLiteral("g"), QStringLiteral("b"),
                            QStringLiteral("q"), QStringLiteral("p")};
    for (const std::vector<BatchMove>& round : rounds) {
        RowsValue rows(names);
        auto flush = [&] {
            if (rows.size() > 0)
                batch.add(text, {rows.value()});
            rows = RowsValue(names);
        };
        for (const BatchMove& move : round) {
            rows.append(keyTexts(move.key) << move.quantity << move.price);
            if (rows.size() == kChunk)
                flush();
        }
        flush();
    }
}
