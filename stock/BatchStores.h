#pragma once

#include <QString>

#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "stock/PostingRule.h"

class Connection;
class StatementBatch;
class StatementRow;

// (company, warehouse, goods, batch): the key of a 库存信息 row, and the
// canonical order in which every posting locks its rows.
using BatchKey = std::tuple<QString, QString, QString, QString>;

struct StoredBatch : BatchBalance {
    qint64 id = 0;
    bool changed = false;
    bool receiving = false;   // some posting brings goods in: its row is created when missing
    bool unreadable = false;  // its stored quantity or price is no amount this program can keep
};
using StoredBatches = std::map<BatchKey, StoredBatch>;

// Where a posting reads and writes its batches. The posting rule
// (ApplyPosting, UndoPosting) runs between the two steps, the same for
// every store.
class BatchStore {
public:
    virtual ~BatchStore() = default;
    // Every batch as it stands, locked until the transaction ends where the
    // database locks rows, in canonical order; receiving batches that are
    // missing get a row, which holds nothing for the postings (not present).
    virtual bool find(StoredBatches& batches) = 0;
    // Writes these batches back.
    virtual bool write(const std::vector<const StoredBatch*>& changed) = 0;
};

// The store for `connection`: on a server the batches are found and
// written a set at a time in one round trip each, locked; elsewhere one by
// one, each by a statement prepared once. With `prior` the statements go to
// the server with the caller's (and the writes wait there for its commit);
// the caller has then locked the goods (QueueGoodsLockStatements).
std::unique_ptr<BatchStore> MakeBatchStore(Connection& connection, StatementBatch* prior);

// Where a store reads batches without locking them (the database holds
// everything for the writing transaction), a stored document's lines can
// bring their batches along: the SQL that joins 库存信息 as `s` to the line
// `l` of document `d` it posts to, and the batch read from such a row
// (columns ID, 数量, 单价 from `idColumn` on; not present when no row joined).
bool ReadsBatchesWithLines(const Connection& connection);
QString BatchOfLineJoin();
StoredBatch ReadBatchWithLine(const StatementRow& row, int idColumn);

// Queues in `batch` the locks that keep the goods from being deleted until
// the transaction ends (codes in canonical order).
void QueueGoodsLockStatements(StatementBatch& batch, const std::set<QString>& goods);

// One batch's posting for the server's rule (AppliedPostingSet): the
// quantity moved (negative out) and the posted price (empty out).
struct BatchMove {
    BatchKey key;
    QString quantity;
    QString price;
};
// Queues in `batch` the statements that apply the rule on the server to
// every batch without reading it first: the rows of receiving batches made
// first, then one statement per round of `moves` (each batch at most once a
// round, rounds in posting order). A batch that breaks the rule makes its
// statement fail, so that the COMMIT sent with it rolls everything back.
void QueueBatchMoves(StatementBatch& batch, const std::set<BatchKey>& receiving,
                     const std::vector<std::vector<BatchMove>>& rounds);
