/*
 * Adds, renames and deletes entries of simple code-and-name tables, with the table name given by
 * the caller. Input is checked before any transaction begins; the database work then runs inside
 * InTransactionAs, where returning a failed result abandons the whole change. Deleting first looks
 * for other data that still holds a code, keeps those rows and reports them, and removes the rest
 * in batches. Successful changes are written to the system log within the same transaction.
 */
#include "masterdata/Dictionaries.h"

#include <QHash>

#include "core/SerialNumbers.h"
#include "core/SystemLog.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Recordset.h"
#include "platform/text/Width.h"
#include "schema/ColumnLengths.h"

namespace {

// Upper limit of placeholders in one DELETE: 250 deletable codes go out as 100, 100 and 50.
constexpr int kCodesPerStatement = 100;

// Where other data keeps an entry by its code: deleting such an entry would
// leave those rows pointing at nothing. Units and job titles are kept by
// name on the goods and employees, which keep that name after a delete.
const std::vector<Reference>& UseOf(const QString& table)
{
    static const QHash<QString, std::vector<Reference>> uses = {
        {QStringLiteral("仓库信息"), WarehouseReferences()},
        {QStringLiteral("使用情况"), {{QStringLiteral("固定资产"), QStringLiteral("使用情况编号"), QStringLiteral("固定资产")}}},
        {QStringLiteral("资产来源"), {{QStringLiteral("固定资产"), QStringLiteral("资产来源"), QStringLiteral("固定资产")}}},
    };
    // Static, like the map above, because the function returns a reference that must outlive the
    // call. Tables not listed in the map share this empty list.
    static const std::vector<Reference> none;
    const auto it = uses.constFind(table);
    return it == uses.constEnd() ? none : *it;
}

// Builds one placeholder per code, so two codes give "IN (?,?)". The list must not be empty, as
// "IN ()" is not valid SQL everywhere, and the table name must already have been checked because
// it goes into the text.
bool DeleteCodes(Connection& connection, const QString& table, const QStringList& codes)
{
    QStringList marks;
    QVariantList values;
    for (const QString& code : codes) {
        marks << QStringLiteral("?");
        values << code;
    }
    return connection.execute(
        QStringLiteral("DELETE FROM %1 WHERE 编号 IN (%2)").arg(table, marks.join(u',')), values);
}

} // namespace

WriteResult AddDictionaryEntry(Connection& connection, const QString& table, const QString& prefix,
                               const QString& name, std::optional<int> type, const QString& logEvent,
                               const std::optional<ActingUser>& acting)
{
    const QString trimmed = TrimBlanks(name);
    if (trimmed.isEmpty())
        return WriteResult::empty();
    // A table name cannot be bound as a parameter and is pasted into the statements, so anything
    // but a plain identifier is turned away first.
    if (!Dialect::isPlainIdentifier(table))
        return WriteResult::failed(QStringLiteral("无效的表名"));
    if (const std::optional<QString> tooLong = TooLongText(table, {{QStringLiteral("名称"), trimmed}}))
        return WriteResult::refused(*tooLong);
    return InTransactionAs(connection, acting, [&]() -> WriteResult {
        // Drawn inside the transaction, so the number and the row that uses it stand or fall
        // together. An empty code means the draw failed.
        const QString code = MakeSerialNumber(connection, table, prefix, 4, table, QStringLiteral("编号"));
        if (code.isEmpty())
            return WriteResult::failed(connection.errorText());
        // The 类型 column is named only when a type is given, since not every dictionary table has
        // it.
        const bool inserted = type
            ? connection.execute(QStringLiteral("INSERT INTO %1 (编号, 名称, 类型) VALUES (?, ?, ?)").arg(table),
                                 {code, trimmed, *type})
            : connection.execute(QStringLiteral("INSERT INTO %1 (编号, 名称) VALUES (?, ?)").arg(table), {code, trimmed});
        if (!inserted)
            return WriteResult::failed(connection.errorText());
        WriteSystemLog(connection, logEvent + trimmed);
        WriteResult done;
        done.code = code;
        return done;
    });
}

WriteResult RenameDictionaryEntry(Connection& connection, const QString& table, const QString& code,
                                  const QString& name, std::optional<int> type, const RenameLogText& logEvent,
                                  const std::optional<ActingUser>& acting)
{
    // A blank name is refused; any other is stored as typed.
    if (TrimBlanks(name).isEmpty())
        return WriteResult::empty();
    if (!Dialect::isPlainIdentifier(table))
        return WriteResult::failed(QStringLiteral("无效的表名"));
    if (const std::optional<QString> tooLong = TooLongText(table, {{QStringLiteral("名称"), name}}))
        return WriteResult::refused(*tooLong);
    return InTransactionAs(connection, acting, [&]() -> WriteResult {
        Recordset rs(&connection);
        // The old name is read in the same transaction as the update, because both the log text
        // and the result need it.
        if (!rs.open(QStringLiteral("SELECT 名称 FROM %1 WHERE 编号 = ?").arg(table), {code}))
            return WriteResult::failed(connection.errorText());
        // Reports an entry that has vanished, for example deleted by another user since the list
        // was loaded, instead of running an UPDATE that matches no row.
        if (rs.eof())
            return WriteResult::failed(QStringLiteral("该项已不存在"));
        const QString oldName = rs.text(0);
        // The old name is copied out first, then the recordset is closed before the same
        // connection runs the UPDATE.
        rs.close();
        const bool updated = type
            ? connection.execute(QStringLiteral("UPDATE %1 SET 名称 = ?, 类型 = ? WHERE 编号 = ?").arg(table),
                                 {name, *type, code})
            : connection.execute(QStringLiteral("UPDATE %1 SET 名称 = ? WHERE 编号 = ?").arg(table), {name, code});
        if (!updated)
            return WriteResult::failed(connection.errorText());
        WriteSystemLog(connection, logEvent(oldName, name));
        WriteResult done;
        done.code = code;
        done.oldName = oldName;
        return done;
    });
}

// A failed query or an unknown code also gives false, so false does not prove that the entry
// exists.
bool IsPresetOperationMethod(Connection& connection, const QString& code)
{
    Recordset rs(&connection);
    return rs.open(QStringLiteral("SELECT 预置 FROM 操作方式 WHERE 编号 = ?"), {code}) && !rs.eof()
        && rs.field(0).toInt() == 1;
}

// Handles rows one by one but deletes them in batches. A row still in use is skipped and listed
// without stopping the others, while a database error ends the whole run.
LookupDeletion DeleteLookupRows(Connection& connection, const QString& table, const std::vector<LookupRow>& rows,
                                const std::optional<ActingUser>& acting)
{
    LookupDeletion outcome;
    if (!Dialect::isPlainIdentifier(table)) {
        outcome.result = WriteResult::failed(QStringLiteral("无效的表名"));
        return outcome;
    }
    const std::vector<Reference>& places = UseOf(table);
    const bool storagePlaces = table == QStringLiteral("仓库信息");
    outcome.result = InTransactionAs(connection, acting, [&]() -> WriteResult {
        QStringList batch;
        for (const LookupRow& row : rows) {
            // Three outcomes: no value means the lookup itself failed, an empty text means the
            // code is unused, and any other text names what still uses it.
            const std::optional<QString> user = FindReference(connection, places, row.code);
            if (!user)
                return WriteResult::failed(connection.errorText());
            if (!user->isEmpty()) {
                outcome.refused << QStringLiteral("%1(%2)").arg(row.name, *user);
                continue;
            }
            // The full batch is flushed before the next code is added, not after the hundredth:
            // 100 rows are left entirely to the final delete, and with 101 the first hundred go
            // out when the last one arrives.
            if (batch.size() == kCodesPerStatement) {
                if (!DeleteCodes(connection, table, batch))
                    return WriteResult::failed(connection.errorText());
                batch.clear();
            }
            // View rights refer to the storage place by code, so they are removed as well; this
            // runs per row, ahead of the batched delete of the place itself.
            if (storagePlaces
                && !connection.execute(QStringLiteral("DELETE FROM 仓库查看权限 WHERE 仓库编号 = ?"), {row.code}))
                return WriteResult::failed(connection.errorText());
            batch << row.code;
            // Noted before the batch has actually been executed, so the list counts only if the
            // transaction succeeds.
            outcome.deleted << row.code;
            WriteSystemLog(connection, QStringLiteral("删除基础资料信息中的") + table + row.name);
        }
        // Sends the remainder. The batch is empty here if every row was refused or none was passed
        // in.
        if (!batch.isEmpty() && !DeleteCodes(connection, table, batch))
            return WriteResult::failed(connection.errorText());
        return {};
    });
    // After a failure nothing has been deleted, so callers must not see codes collected on the
    // way. The refused list is kept.
    if (!outcome.result.ok())
        outcome.deleted.clear();
    return outcome;
}
