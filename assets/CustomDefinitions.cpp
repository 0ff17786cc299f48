/*
 * Stores, renames and deletes the custom items shared by all assets, and hands each outcome back
 * as a WriteResult for the windows to show. Adding and renaming put the name through the same
 * length check before any statement that writes. Deleting binds the numbers in batches inside one
 * transaction, so the log rows and the rows of both tables stand or fall together.
 */
#include "assets/CustomDefinitions.h"

#include <QStringList>

#include <optional>

#include "assets/AssetEditorParts.h"
#include "core/SystemLog.h"
#include "platform/db/Connection.h"
#include "platform/text/Width.h"
#include "schema/ColumnLengths.h"

namespace {

const char* const kInsertDefinition = "INSERT INTO 全局定义 (编号, 名称) VALUES (?, ?)";
const char* const kRenameDefinition = "UPDATE 全局定义 SET 名称 = ? WHERE 编号 = ?";
const char* const kDeleteDefinitions = "DELETE FROM 全局定义 WHERE 编号 IN (%1)";
const char* const kDeleteValues = "DELETE FROM 自定数据 WHERE 自定编号 IN (%1)";

// Numbers bound per statement: a list of thousands would run into the
// backends' limits on parameters.
constexpr std::size_t kDeleteBatch = 100;

// One mark per bound value: a count of 3 gives "?,?,?". A count of 0 would leave IN () empty;
// DeleteCustomDefinitions returns early for an empty list, so that does not arise.
QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(u',');
}

// The same numbers are bound to both statements, so the marks are built once. On false the caller
// has to abandon the transaction, because the definitions may already be deleted while their
// values are not.
bool deleteBatch(Connection& connection, const QVariantList& numbers, bool withValues)
{
    const QString marks = placeholders(numbers.size());
    if (!connection.execute(QString::fromUtf8(kDeleteDefinitions).arg(marks), numbers))
        return false;
    return !withValues || connection.execute(QString::fromUtf8(kDeleteValues).arg(marks), numbers);
}

// PostgreSQL would refuse a longer name with its own words, SQLite keep it
// whole: both refuse it here by the box's name.
std::optional<QString> refusedName(const QString& name)
{
    return TooLongText(QStringLiteral("全局定义"), {{QStringLiteral("名称"), name}});
}

} // namespace

WriteResult AddCustomDefinition(Connection& connection, const QString& name)
{
    const QString trimmed = TrimBlanks(name);
    if (trimmed.isEmpty())
        return WriteResult::empty();
    if (const std::optional<QString> refusal = refusedName(trimmed))
        return WriteResult::refused(*refusal);
    const QString number = NewCustomItemNumber(connection);
    // Without a number the INSERT is skipped; both failures are reported with the connection's
    // error text.
    if (number.isEmpty() || !connection.execute(QString::fromUtf8(kInsertDefinition), {number, trimmed}))
        return WriteResult::failed(connection.errorText());
    WriteSystemLog(connection, QStringLiteral("添加全局定义:") + trimmed);
    WriteResult done;
    done.code = number;
    return done;
}

// No log row is written here: RenameCustomField adds it, since it can read the old name from the
// list.
WriteResult RenameCustomDefinition(Connection& connection, const QString& number, const QString& name)
{
    if (const std::optional<QString> refusal = refusedName(name))
        return WriteResult::refused(*refusal);
    if (!connection.execute(QString::fromUtf8(kRenameDefinition), {name, number}))
        return WriteResult::failed(connection.errorText());
    return WriteResult::done();
}

WriteResult DeleteCustomDefinitions(Connection& connection, const std::vector<CodeName>& definitions, bool withValues)
{
    if (definitions.empty())
        return WriteResult::done();
    return InTransaction(connection, [&]() -> WriteResult {
        QVariantList batch;
        for (const CodeName& definition : definitions) {
            // The full batch is flushed before the next number goes in, so at least one number is
            // left for the statement after the loop: 250 definitions run as 100, 100 and 50, and
            // exactly 100 run only after the loop.
            if (static_cast<std::size_t>(batch.size()) == kDeleteBatch) {
                if (!deleteBatch(connection, batch, withValues))
                    return WriteResult::failed(connection.errorText());
                batch.clear();
            }
            batch << definition.编号;
            WriteSystemLog(connection, QStringLiteral("删除全局定义") + definition.名称);
        }
        if (!deleteBatch(connection, batch, withValues))
            return WriteResult::failed(connection.errorText());
        return WriteResult::done();
    });
}
