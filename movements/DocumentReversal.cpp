#include "movements/DocumentReversal.h"

#include "access/DocumentOutcome.h"
#include "core/Globals.h"
#include "core/RightCheck.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredProcedures.h"
#include "platform/db/Transaction.h"
#include "platform/ui/MessageBoxService.h"
#include "stock/DocumentTypes.h"
#include "stock/StockPosting.h"

namespace {

const char* const kLockHeader = "SELECT 状态 FROM 库单信息 WHERE 编号 = ?";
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
    return h;
}

// Puts back what posting the stored lines did, so that the batches end as
// if the document had never been posted, its value included.
std::optional<int> undoPostings(Connection& c, const QString& docNo)
{
    const PostingResult result = UndoDocumentPosting(c, docNo);
    if (result.databaseFailed)
        return std::nullopt;
    if (result.code == STOCK_SHORT)
        return DOCUMENT_SHORT;
    return result.ok() ? DOCUMENT_UNDONE : DOCUMENT_REFUSED;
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
    QString refusal;
    RunTransaction(gConnection, [&] {
        Transaction tx(gConnection);
        // The right may have been taken away while the question was open.
        const std::optional<QString> acting =
            tx.failed() ? std::nullopt : ActingUserRefusal(gConnection, {gCurrentUser.用户.编号, texts.right});
        refusal = acting.value_or(QString());
        done = acting && refusal.isEmpty() && call(gConnection, docNo) == DOCUMENT_UNDONE && tx.commit();
        // Ends before the box: a modal box over an open transaction would
        // hold every other client's writes until it is dismissed.
        if (!done)
            tx.rollback();
        return done;
    });
    if (!refusal.isEmpty()) {
        MessageBoxService::show(texts.failed + u'\n' + refusal, MessageBoxService::Information);
        return;
    }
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
        const std::optional<int> undone = undoPostings(connection, docNo);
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
    const std::optional<int> undone = undoPostings(connection, docNo);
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
