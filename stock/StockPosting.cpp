#include "stock/StockPosting.h"

#include <QSet>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Statement.h"
#include "platform/db/StatementBatch.h"
#include "platform/db/StoredProcedures.h"
#include "platform/db/Transaction.h"
#include "stock/BatchStores.h"
#include "stock/DocumentTypes.h"

namespace {

const QString kIn = QStringLiteral("IN");
const QString kOut = QStringLiteral("OUT");

// A batch posted more often than this in one document takes the path that
// reads the balances: each further posting of it costs one statement.
constexpr size_t kMaxMovesPerBatch = 4;
const char* const kLedgerLines =
    "SELECT COALESCE(库房明细.店面编号, ''), 库房明细.仓库编号, 库房明细.商品编号, %1, SUM(库房明细.数量) "
    "FROM 库房明细 JOIN 库单信息 ON 库单信息.编号 = 库房明细.单据编号 WHERE 库单信息.状态 = 1 "
    "GROUP BY COALESCE(库房明细.店面编号, ''), 库房明细.仓库编号, 库房明细.商品编号, %1";
const char* const kLedgerStock = "SELECT 公司编号, 仓库编号, 商品编号, 发票号, 数量 FROM 库存信息";

BatchKey keyOf(const StockPosting& p)
{
    return {p.company, p.warehouse, p.goods, p.batch};
}

QString keyText(const BatchKey& key)
{
    return std::get<0>(key) + u'|' + std::get<1>(key) + u'|' + std::get<2>(key) + u'|' + std::get<3>(key);
}

// Whether the operation and quantity make a posting; its batch is another
// matter.
bool validMovement(const StockPosting& p)
{
    if (p.operation == kOut)
        return !p.quantity.isNegative();
    return p.operation == kIn;
}

bool validPosting(const StockPosting& p)
{
    return !p.warehouse.isEmpty() && !p.goods.isEmpty() && validMovement(p);
}

// Whether the posting brings goods into its batch.
bool bringsIn(const StockPosting& p)
{
    return (p.operation == kIn) != p.undo;
}

// One posting of a set: its batches found (and locked) by the store, the
// rule applied to each in the postings' order, the batches written back.
class PostingRun {
public:
    PostingRun(Connection& c, const std::vector<StockPosting>& postings, StatementBatch* prior = nullptr,
               const std::vector<StoredBatch>* read = nullptr)
        : m_c(c), m_postings(postings), m_prior(prior), m_read(read)
    {
    }

    PostingResult run()
    {
        // Each posting finds its batch once here: looking keys of four texts
        // up again for every step cost more than the steps themselves.
        // A batch read with its line is known by its row: its key is not
        // needed to find it, nor to write it back.
        m_slots.reserve(m_postings.size());
        for (size_t i = 0; i < m_postings.size(); ++i) {
            const StockPosting& p = m_postings[i];
            if (!valid(i)) {
                m_slots.push_back(nullptr);
                continue;
            }
            if (readWithLine(i)) {
                const auto [at, first] = m_readBatches.try_emplace((*m_read)[i].id, (*m_read)[i]);
                if (first)
                    m_readInOrder.push_back(&at->second);
                m_slots.push_back(&at->second);
                continue;
            }
            StoredBatch& b = m_batches.try_emplace(keyOf(p)).first->second;
            b.receiving = b.receiving || bringsIn(p);
            m_slots.push_back(&b);
        }
        const std::unique_ptr<BatchStore> store = MakeBatchStore(m_c, m_prior);
        if (!store->find(m_batches))
            return databaseFailure();
        const PostingResult result = apply();
        if (!result.ok())
            return result;
        std::vector<const StoredBatch*> changed;
        for (const auto& [key, b] : m_batches)
            if (b.changed)
                changed.push_back(&b);
        for (const StoredBatch* b : m_readInOrder)
            if (b->changed)
                changed.push_back(b);
        if (!store->write(changed))
            return databaseFailure();
        return result;
    }

private:
    static PostingResult databaseFailure() { return {STOCK_FAILED, -1, true}; }

    // A batch read with its line was found through the line's key, which
    // the line's reading has checked: such a posting carries no key texts.
    bool readWithLine(size_t i) const { return m_read && (*m_read)[i].present; }
    bool valid(size_t i) const
    {
        return readWithLine(i) ? validMovement(m_postings[i]) : validPosting(m_postings[i]);
    }

    PostingResult apply()
    {
        for (size_t i = 0; i < m_postings.size(); ++i) {
            const StockPosting& p = m_postings[i];
            const int index = static_cast<int>(i);
            if (!valid(i))
                return {STOCK_FAILED, index};
            StoredBatch& b = *m_slots[i];
            if ((bringsIn(p) && b.id == 0) || b.unreadable)
                return {STOCK_FAILED, index};
            const bool in = p.operation == kIn;
            QString reason;
            const int code =
                p.undo ? UndoPosting(b, in, p.quantity, p.price) : ApplyPosting(b, in, p.quantity, p.price, &reason);
            if (code != STOCK_POSTED)
                return {code, index, false, reason};
            b.changed = true;
        }
        return {};
    }

    Connection& m_c;
    const std::vector<StockPosting>& m_postings;
    StatementBatch* m_prior;  // the caller's statements waiting to be sent, if any
    const std::vector<StoredBatch>* m_read;  // by posting: its batch as read with its line, if it was
    StoredBatches m_batches;  // canonical order: locks are always taken in it
    std::unordered_map<qint64, StoredBatch> m_readBatches;  // by row ID: those read with their lines
    std::vector<const StoredBatch*> m_readInOrder;  // the same, in the order first posted (and written)
    std::vector<StoredBatch*> m_slots;  // by posting; nullptr for an invalid one
};

PostingResult postGuarded(Connection& connection, const std::vector<StockPosting>& postings,
                          const std::vector<StoredBatch>* read = nullptr)
{
    if (postings.empty())
        return {};
    Transaction tx(connection);
    if (tx.failed())
        return {STOCK_FAILED, -1, true};
    const PostingResult result = PostingRun(connection, postings, nullptr, read).run();
    if (!result.ok()) {
        tx.rollback();
        return result;
    }
    if (!tx.commit())
        return {STOCK_FAILED, -1, true};
    return result;
}

PostingResult postWithin(Connection& connection, const std::vector<StockPosting>& postings,
                         const std::vector<StoredBatch>* read = nullptr)
{
    if (postings.empty())
        return {};
    if (connection.transactionDepth() == 0)
        return postGuarded(connection, postings, read);
    return PostingRun(connection, postings, nullptr, read).run();
}

bool canQueue(const Connection& connection, const std::vector<StockPosting>& postings)
{
    return !postings.empty() && connection.dialect().locksRows() && connection.transactionDepth() > 0;
}

} // namespace

PostingResult PostStockLines(Connection& connection, const std::vector<StockPosting>& postings)
{
    return postGuarded(connection, postings);
}

PostingResult PostWithinTransaction(Connection& connection, const std::vector<StockPosting>& postings)
{
    return postWithin(connection, postings);
}

PostingResult PostWithinTransaction(Connection& connection, const std::vector<StockPosting>& postings,
                                    StatementBatch& prior)
{
    if (postings.empty() || connection.transactionDepth() == 0 || !connection.dialect().locksRows()) {
        if (!prior.run())
            return {STOCK_FAILED, -1, true};
        return PostWithinTransaction(connection, postings);
    }
    return PostingRun(connection, postings, &prior).run();
}

QueuedPosting QueueGoodsLocks(Connection& connection, const std::vector<StockPosting>& postings, StatementBatch& p)
{
    if (!canQueue(connection, postings))
        return {};
    std::set<QString> goodsCodes;
    for (const StockPosting& posting : postings)
        goodsCodes.insert(posting.goods);
    return QueueGoodsLocks(connection, goodsCodes, p);
}

QueuedPosting QueueGoodsLocks(Connection& connection, const std::set<QString>& goods, StatementBatch& p)
{
    if (goods.empty() || !connection.dialect().locksRows() || connection.transactionDepth() == 0)
        return {};
    std::set<QString> goodsCodes = goods;
    goodsCodes.erase(QString());
    QueuedPosting queued;
    queued.from = p.size();
    QueueGoodsLockStatements(p, goodsCodes);
    queued.end = p.size();
    return queued;
}

QueuedPosting QueuePostingUnread(Connection& connection, const std::vector<StockPosting>& postings, StatementBatch& p)
{
    if (!canQueue(connection, postings))
        return {};
    // Each batch's postings in document order; the n-th postings of all
    // batches go in the n-th round, so every batch sees its own in order.
    std::map<BatchKey, std::vector<const StockPosting*>> byBatch;
    for (const StockPosting& posting : postings) {
        if (!validPosting(posting) || posting.undo)
            return {};
        std::vector<const StockPosting*>& moves = byBatch[keyOf(posting)];
        if (moves.size() == kMaxMovesPerBatch)
            return {};
        moves.push_back(&posting);
    }
    std::set<BatchKey> receiving;
    std::vector<std::vector<BatchMove>> rounds(kMaxMovesPerBatch);
    for (const auto& [key, moves] : byBatch) {
        for (size_t round = 0; round < moves.size(); ++round) {
            const StockPosting& posting = *moves[round];
            const bool in = posting.operation == kIn;
            if (in)
                receiving.insert(key);
            rounds[round].push_back({key, in ? posting.quantity.exactText() : (-posting.quantity).exactText(),
                                     in ? posting.price.exactText() : QString()});
        }
    }
    QueuedPosting queued;
    queued.from = p.size();
    QueueBatchMoves(p, receiving, rounds);
    queued.end = p.size();
    return queued;
}

bool LinePostsIn(int documentType, Decimal4 quantity)
{
    const DocumentType* descriptor = FindDocumentType(documentType);
    const bool receipt = descriptor && descriptor->sign == LineSign::Positive;
    return receipt || !quantity.isNegative();
}

namespace {

// A line's movement without its batch's key.
std::optional<StockPosting> keylessPosting(int documentType, Decimal4 quantity, Decimal4 price)
{
    if (quantity.isZero())
        return std::nullopt;
    const bool in = LinePostsIn(documentType, quantity);
    return StockPosting{in ? kIn : kOut, {}, {}, {}, {}, in ? quantity : quantity.abs(), price};
}

} // namespace

std::optional<StockPosting> LinePosting(int documentType, const QString& company, const QString& warehouse,
                                        const QString& goods, Decimal4 quantity, Decimal4 price,
                                        const QVariant& batch)
{
    std::optional<StockPosting> posting = keylessPosting(documentType, quantity, price);
    if (posting) {
        posting->company = company;
        posting->warehouse = warehouse;
        posting->goods = goods;
        posting->batch = PostingBatch(documentType, batch);
    }
    return posting;
}

namespace {

// What a stored document's lines are read with.
enum class LineRead {
    Keys,            // the key of the batch each posts to
    KeysAndBatches,  // the key, and the batch where it is found
    Batches,         // the batch alone: its key is read only for a line whose batch is missing
};

// A stored document's lines in posting order: 数量, 单价 and the type;
// with their batches, then the batch (ID, 数量, 单价) and whether the line
// names a warehouse and goods; with their keys, then the batch's key.
// Columns left out keep the rows sorted into order narrow, which is most of
// reading a large document.
QString documentLinesSql(LineRead columns, bool latestFirst)
{
    const bool batches = columns != LineRead::Keys;
    return QStringLiteral("SELECT l.数量, l.单价, d.单据类型%1%2 "
                          "FROM 库房明细 AS l JOIN 库单信息 AS d ON d.编号 = l.单据编号 %3 "
                          "WHERE l.单据编号 = ? ORDER BY l.ID%4")
        .arg(batches ? QStringLiteral(", s.ID, s.数量, s.单价, "
                                      "COALESCE(l.仓库编号, '') <> '' AND COALESCE(l.商品编号, '') <> ''")
                     : QString(),
             columns != LineRead::Batches ? QStringLiteral(", l.店面编号, l.仓库编号, l.商品编号, l.发票号") : QString(),
             batches ? BatchOfLineJoin() : QString(), latestFirst ? QStringLiteral(" DESC") : QString());
}

// The postings of a stored document's lines; with `read`, by posting, the
// batch each was read with (a present one only where batches are read
// without locks).
std::optional<std::vector<StockPosting>> documentPostings(Connection& connection, const QString& docNo,
                                                          std::vector<int>* lines, bool latestFirst,
                                                          std::vector<StoredBatch>* read = nullptr,
                                                          LineRead columns = LineRead::KeysAndBatches)
{
    if (!read || !ReadsBatchesWithLines(connection))
        columns = LineRead::Keys;
    const bool withBatches = columns != LineRead::Keys;
    constexpr int batchAt = 3;
    const int keyAt = withBatches ? batchAt + 4 : batchAt;
    Statement statement(connection, documentLinesSql(columns, latestFirst));
    std::vector<StockPosting> postings;
    if (lines)
        lines->clear();
    if (read)
        read->clear();
    int position = 0;
    bool keysMissing = false;
    const bool ok = statement.run({docNo}, [&](const StatementRow& row) {
        const int at = position++;
        const Decimal4 quantity = row.decimal(0).value_or(Decimal4());
        const Decimal4 price = row.decimal(1).value_or(Decimal4());
        const int type = static_cast<int>(row.integer(2));
        std::optional<StockPosting> posting;
        StoredBatch batch;
        // A line whose batch came with it needs no key: the join found the
        // batch through it. Without warehouse or goods its posting is
        // refused, since the batch is then not handed over.
        if (withBatches && !row.isNull(batchAt)) {
            posting = keylessPosting(type, quantity, price);
            if (row.integer(batchAt + 3) != 0)
                batch = ReadBatchWithLine(row, batchAt);
        } else if (columns == LineRead::Batches) {
            posting = keylessPosting(type, quantity, price);
            keysMissing = keysMissing || posting.has_value();
        } else {
            posting = LinePosting(type, row.text(keyAt), row.text(keyAt + 1), row.text(keyAt + 2), quantity, price,
                                  row.isNull(keyAt + 3) ? QVariant() : QVariant(row.text(keyAt + 3)));
        }
        if (!posting)
            return;
        postings.push_back(std::move(*posting));
        if (lines)
            lines->push_back(at);
        if (read)
            read->push_back(batch);
    });
    if (!ok)
        return std::nullopt;
    if (keysMissing)
        return documentPostings(connection, docNo, lines, latestFirst, read, LineRead::KeysAndBatches);
    return postings;
}

} // namespace

std::optional<std::vector<StockPosting>> DocumentPostings(Connection& connection, const QString& docNo,
                                                          std::vector<int>* lines)
{
    return documentPostings(connection, docNo, lines, false);
}

namespace {

PostingResult postDocument(Connection& connection, const QString& docNo, bool guarded)
{
    std::vector<int> lines;
    std::vector<StoredBatch> read;
    const std::optional<std::vector<StockPosting>> postings = documentPostings(connection, docNo, &lines, false, &read);
    if (!postings)
        return {STOCK_FAILED, -1, true};
    PostingResult result =
        guarded ? postGuarded(connection, *postings, &read) : postWithin(connection, *postings, &read);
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

PostingResult UndoDocumentPosting(Connection& connection, const QString& docNo)
{
    std::vector<StoredBatch> read;
    std::optional<std::vector<StockPosting>> postings =
        documentPostings(connection, docNo, nullptr, true, &read, LineRead::Batches);
    if (!postings)
        return {STOCK_FAILED, -1, true};
    for (StockPosting& posting : *postings)
        posting.undo = true;
    return postWithin(connection, *postings, &read);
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
    std::map<BatchKey, std::pair<Side, Side>> sums;  // lines, stock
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
