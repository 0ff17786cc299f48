#include "access/DocumentOutcome.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace {

const char* const kStoredState =
    "SELECT 库单信息.状态, 审批进度.步骤 FROM 库单信息 LEFT OUTER JOIN 审批进度 ON 审批进度.单据编号 = 库单信息.编号 "
    "WHERE 库单信息.编号 = ?";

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
    default:
        return QString::number(state);
    }
}

} // namespace

QString StoredDocumentText(Connection& connection, const QString& docNo)
{
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(kStoredState), {docNo}))
        return QStringLiteral("单据 %1 的状态无法查询: %2").arg(docNo, connection.errorText());
    if (rs.eof())
        return QStringLiteral("库中没有单据 %1。").arg(docNo);
    const int state = rs.field(0).toInt();
    QString text = QStringLiteral("单据 %1 已保存,状态: %2").arg(docNo, stateName(state));
    if (state == kStatePending && !rs.field(1).isNull())
        text += QStringLiteral(",待审批步骤: %1").arg(DbValueText(rs.field(1)));
    return text + QStringLiteral("。");
}

QString LostCommitNote(Connection& connection, const QString& docNo)
{
    switch (connection.lastCommitAnswer()) {
    case Connection::CommitAnswer::Given:
        return {};
    case Connection::CommitAnswer::LostUnknown: {
        const QString why = connection.errorText();
        return why + u'\n' + StoredDocumentText(connection, docNo);
    }
    case Connection::CommitAnswer::LostStored:
    case Connection::CommitAnswer::LostNotStored:
        break;
    }
    return QStringLiteral("提交时与数据库服务器的连接中断,已重新连接。") + StoredDocumentText(connection, docNo);
}

QString MessageAfterCommit(Connection& connection, const QString& docNo, const QString& message)
{
    const bool unknown = connection.outcomeUnknown();
    const QString note = LostCommitNote(connection, docNo);
    if (unknown)
        return note;
    return note.isEmpty() ? message : message + u'\n' + note;
}
