/*
 * Words what the user is told after a document was written, above all when the answer to the
 * COMMIT was lost. MessageAfterCommit asks LostCommitNote, which goes by the connection's commit
 * answer and, where the outcome is settled, lets storedText look the document up. The lookup runs
 * on the connection it is given, and its own failure becomes part of the text.
 */
#include "access/DocumentOutcome.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace {

// The outer join keeps a document that has no row in 审批进度: its state still comes back, with a NULL
// step.
const char* const kStoredState =
    "SELECT 库单信息.状态, 审批进度.步骤 FROM 库单信息 LEFT OUTER JOIN 审批进度 ON 审批进度.单据编号 = 库单信息.编号 "
    "WHERE 库单信息.编号 = ?";

const char* const kStoredRequisition = "SELECT 1 FROM 申领单据 WHERE 编号 = ?";

constexpr int kStatePending = 0;

QString stateName(int state)
{
    switch (state) {
    case kStatePending:
        return QStringLiteral("待审批");
    case 1:
        return QStringLiteral("已生效");
    case 2:
        return QStringLiteral("已驳回");
    case 3:
        return QStringLiteral("已冲销");
    // An unlisted state appears as its bare number, so 7 reads as "7" instead of being hidden.
    default:
        return QString::number(state);
    }
}

} // namespace

namespace {

// What the database holds for the document; `untouched` when the write that
// just ended was not stored, so that a document still there reads as left
// as it was rather than as saved by it.
QString storedText(Connection& connection, const QString& docNo, DocumentStore store, bool untouched)
{
    // Picks the statement and later the wording. Both statements take the document number as their
    // one parameter, so the open call below serves either.
    const bool requisition = store == DocumentStore::Requisitions;
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(requisition ? kStoredRequisition : kStoredState), {docNo}))
        return QStringLiteral("单据 %1 的状态无法查询。 (%2)").arg(docNo, connection.errorText());
    if (rs.eof())
        return QStringLiteral("库中没有单据 %1。").arg(docNo);
    // A requisition is written once and never changes its state.
    if (requisition)
        return (untouched ? QStringLiteral("单据 %1 未作改动。") : QStringLiteral("单据 %1 已保存。")).arg(docNo);
    const int state = rs.field(0).toInt();
    QString text = (untouched ? QStringLiteral("单据 %1 未作改动,状态仍为: %2") : QStringLiteral("单据 %1 已保存,状态: %2"))
                       .arg(docNo, stateName(state));
    // The step is added only while the document is pending and has one. State 0 with step 2 names
    // step 2; state 1 never names a step, even if a progress row is left.
    if (state == kStatePending && !rs.field(1).isNull())
        text += QStringLiteral(",待审批步骤: %1").arg(DbValueText(rs.field(1)));
    return text + QStringLiteral("。");
}

} // namespace

QString StoredDocumentText(Connection& connection, const QString& docNo, DocumentStore store)
{
    return storedText(connection, docNo, store, false);
}

QString LostCommitNote(Connection& connection, const QString& docNo, DocumentStore store)
{
    QString outcome;
    switch (connection.lastCommitAnswer()) {
    case Connection::CommitAnswer::Given:
        // Given means no answer was lost, so no lookup is made and the connection's own note,
        // which may be empty, is the whole result.
        return connection.silenceNote();
    case Connection::CommitAnswer::LostUnknown:
        return connection.lostAnswerText(
            QStringLiteral("请稍后查询单据 %1,确认所做的修改是否已保存,再决定是否重新录入。").arg(docNo));
    case Connection::CommitAnswer::LostStored:
        outcome = QStringLiteral("所做的修改已保存。") + storedText(connection, docNo, store, false);
        break;
    case Connection::CommitAnswer::LostNotStored:
        outcome = QStringLiteral("所做的修改未保存。") + storedText(connection, docNo, store, true);
        break;
    }
    return QStringLiteral("提交时与数据库服务器的连接中断,已重新连接,") + outcome;
}

QString MessageAfterCommit(Connection& connection, const QString& docNo, const QString& message, DocumentStore store)
{
    // Taken before LostCommitNote, because that call may run a query on the same connection.
    const bool unknown = connection.outcomeUnknown();
    const QString note = LostCommitNote(connection, docNo, store);
    if (unknown)
        return note;
    return note.isEmpty() ? message : message + u'\n' + note;
}
