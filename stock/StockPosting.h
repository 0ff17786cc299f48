#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <set>
#include <vector>

#include "platform/text/Decimal4.h"
#include "stock/PostingRule.h"

class Connection;
class StatementBatch;

// One movement of one batch: "IN" adds the quantity (which may be negative),
// "OUT" takes it away. With `undo` the movement is taken back as if it had
// never been posted (UndoPosting).
struct StockPosting {
    QString operation;
    QString company;
    QString warehouse;
    QString goods;
    QString batch;
    Decimal4 quantity;
    Decimal4 price;
    bool undo = false;
};

struct PostingResult {
    int code = STOCK_POSTED;
    int index = -1;               // the first posting (or stored line) that failed
    bool databaseFailed = false;  // the database, not a posting, failed; the connection says why
    QString reason = QString();   // why the posting failed, for the user, when the rule says
    bool ok() const { return code == STOCK_POSTED; }
};

// Posts all or nothing: the first failing posting in the given order is
// found against the locked balances before anything is written. Each
// posting behaves exactly as one call of 更新库存.
PostingResult PostStockLines(Connection& connection, const std::vector<StockPosting>& postings);

// Like PostStockLines, for a caller that rolls its whole transaction back
// on any failure: no savepoint of its own, so a failure leaves the work done
// so far (new empty batch rows) in the caller's transaction.
PostingResult PostWithinTransaction(Connection& connection, const std::vector<StockPosting>& postings);
// The same for a caller with statements of its own waiting in `prior`: on
// PostgreSQL they go to the server together with the posting's first ones,
// in one round trip, and `prior` tells how they went. The posting's writes
// are left waiting in `prior`, to go with the caller's commit: a failure
// among them fails that run. The caller has queued the goods locks in
// `prior` before anything else (QueueGoodsLocks).
PostingResult PostWithinTransaction(Connection& connection, const std::vector<StockPosting>& postings,
                                    StatementBatch& prior);

// Statements of a posting waiting in a batch: [from, end).
struct QueuedPosting {
    int from = -1;
    int end = -1;
    bool queued() const { return from >= 0; }
    bool contains(int position) const { return position >= from && position < end; }
};
// On PostgreSQL within a transaction, queues in `p` the locks that keep the
// postings' goods from being deleted until the transaction ends: taken
// before the document's lines are written, a goods delete under way cannot
// miss them. Nothing is queued elsewhere.
QueuedPosting QueueGoodsLocks(Connection& connection, const std::vector<StockPosting>& postings, StatementBatch& p);
// The same for the goods of lines that may not be posted yet.
QueuedPosting QueueGoodsLocks(Connection& connection, const std::set<QString>& goods, StatementBatch& p);
// On PostgreSQL within a transaction, queues in `p` the statements that post
// without reading the balances first, so that the whole posting can go with
// the caller's COMMIT in one round trip; the goods locks are the caller's
// (QueueGoodsLocks). Any failing posting makes one of them fail; which and
// why is then found by posting the same again through
// PostWithinTransaction. Nothing is queued for postings that need reading
// (an invalid posting, a batch posted very often) or elsewhere.
QueuedPosting QueuePostingUnread(Connection& connection, const std::vector<StockPosting>& postings, StatementBatch& p);

// Whether a line of a document of the type was posted in (else out).
bool LinePostsIn(int documentType, Decimal4 quantity);

// The posting of one line of a document of the type, as stored: none for
// a quantity of 0. The one rule behind DocumentPostings and the saves.
std::optional<StockPosting> LinePosting(int documentType, const QString& company, const QString& warehouse,
                                        const QString& goods, Decimal4 quantity, Decimal4 price,
                                        const QVariant& batch);

// The document's stored lines as postings: a positive quantity goes in,
// a negative one out, 0 not at all; receipts post even a negative line in,
// so that taking a batch below 0 fails. `lines` gets each posting's line
// position (0-based, in the order the lines were written).
std::optional<std::vector<StockPosting>> DocumentPostings(Connection& connection, const QString& docNo,
                                                          std::vector<int>* lines = nullptr);
// Posts the stored document; the result's index is the failing line's position.
PostingResult PostDocument(Connection& connection, const QString& docNo);
// The same without a savepoint, as PostWithinTransaction.
PostingResult PostDocumentWithinTransaction(Connection& connection, const QString& docNo);
// Takes back what posting the stored document did: its lines, latest
// first, each undone (UndoPosting) in the batch it was posted to, so that
// the batches end as if the document had never been posted. All or
// nothing, as PostStockLines; inside a transaction without a savepoint of
// its own, as PostWithinTransaction (nothing is written unless every
// posting can be undone; a database failure leaves the caller to roll
// back). The index is that of the failing posting.
PostingResult UndoDocumentPosting(Connection& connection, const QString& docNo);

// The body of 更新库存 and its call. A call that cannot run gives STOCK_FAILED.
std::optional<int> UpdateStockProcedure(Connection& connection, const QString& operation, const QString& company,
                                        const QString& warehouse, const QString& goods, const QString& batch,
                                        Decimal4 quantity, Decimal4 price);
int UpdateStock(Connection& connection, const QString& operation, const QString& company, const QString& warehouse,
                const QString& goods, const QString& batch, Decimal4 quantity, Decimal4 price);
void RegisterStockProcedures();

// Every (company, warehouse, goods, batch) whose effective documents' lines
// do not add up to its stock, as "company|warehouse|goods|batch: lines ≠
// stock"; a sum or balance that cannot be read exactly is one of them, and
// a failed read is reported as one entry.
QStringList StockLedgerMismatches(Connection& connection);
