/*
 * Draws consecutive numbers from a counter table and makes codes of them. MakeSerialNumber asks
 * NextSerialSuffix for a tail, which calls the stored procedure by name, and tests the code with
 * SelectTopValue if a table and column are given. Failures travel as empty results, with the
 * reason in the connection's error text.
 */
#include "core/SerialNumbers.h"

#include "core/Globals.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/StoredProcedures.h"

namespace {

// The upsert takes the row lock (PostgreSQL) or runs under the write lock
// of the procedure's transaction (SQLite), so two clients never get the
// same number.
const char* const kBumpCounter =
    "INSERT INTO 编号尾号 (编号类型, 编号序列, 当前值) VALUES (COALESCE(?, ''), COALESCE(?, ''), 1) "
    "ON CONFLICT (编号类型, 编号序列) DO UPDATE SET 当前值 = 编号尾号.当前值 + 1";
// The key parts get the same COALESCE as in the upsert; a NULL compared with "=" would never find
// the row.
const char* const kReadCounter =
    "SELECT 当前值 FROM 编号尾号 WHERE 编号类型 = COALESCE(?, '') AND 编号序列 = COALESCE(?, '')";

// Empty text counts as blank, as do spaces, tabs and the full-width space U+3000 used in Chinese
// text.
bool isBlank(const QString& text)
{
    for (QChar c : text)
        if (c != u' ' && c != QChar(0x3000) && c != u'\t')
            return false;
    return true;
}

} // namespace

std::optional<int> NextTailProcedure(Connection& connection, const QString& kind, const QString& prefix)
{
    const QVariantList key{kind, prefix};
    // Counting up comes before reading: the row then stays locked until the transaction ends, so
    // the value read below is the one this call wrote.
    if (!connection.execute(QString::fromUtf8(kBumpCounter), key))
        return std::nullopt;
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(kReadCounter), key) || rs.eof())
        return ProcedureFailed(connection, QStringLiteral("读取编号尾号失败"));
    return rs.field(0).toInt();
}

QString NextSerialSuffix(Connection& connection, const QString& kind, const QString& prefix)
{
    const std::optional<int> tail = CallProcedure(
        connection, QStringLiteral("生成尾号"),
        {{QStringLiteral("@编号类型"), kind}, {QStringLiteral("@编号序列"), prefix}});
    return tail ? QString::number(*tail) : QString();
}

bool SelectTopValue(Connection& connection, const QString& table, const QString& column, const QString& value)
{
    // Names cannot be bound as parameters and go into the SQL text itself, so anything but a plain
    // identifier is turned down.
    if (!Dialect::isPlainIdentifier(table) || !Dialect::isPlainIdentifier(column)) {
        connection.setError(QStringLiteral("无效的表名或列名"));
        return false;
    }
    Recordset rs(&connection);
    const QString sql = QStringLiteral("SELECT %2 FROM %1 WHERE %2 = ?").arg(table, column)
        + connection.dialect().limit(1);
    // A failed query also gives false; a caller who must tell it from "not found" has to look at
    // the connection's error text.
    if (!rs.open(sql, {value}) || rs.eof())
        return false;
    return !isBlank(rs.text(0));
}

QString MakeSerialNumber(Connection& connection, const QString& kind, const QString& prefix, int width,
                         const QString& table, const QString& column)
{
    if (width <= 0)
        width = 4;
    const bool checkDuplicates = !table.isEmpty() && !column.isEmpty();
    if (checkDuplicates && (!Dialect::isPlainIdentifier(table) || !Dialect::isPlainIdentifier(column))) {
        connection.setError(QStringLiteral("无效的表名或列名"));
        return {};
    }
    for (int draw = 0; draw < kMaxSerialDraws; ++draw) {
        const QString tail = NextSerialSuffix(connection, kind, prefix);
        if (tail.isEmpty())
            return {};  // a failed draw is never turned into a code
        // With prefix "A" and width 4, tail 7 becomes "00007" and then "A0007". Tail 12345 is cut
        // to "2345", so codes can come round again after 9999.
        const QString code = prefix + (QString(width, u'0') + tail).right(width);
        if (!checkDuplicates || !SelectTopValue(connection, table, column, code)) {
            // False from SelectTopValue means either free or not answered, and only an empty error
            // text proves the code free.
            if (!connection.errorText().isEmpty())
                return {};  // the duplicate test itself failed
            return code;
        }
    }
    // Reached only when every drawn code was already present in the table.
    connection.clearError();
    connection.setError(QStringLiteral("编号已用尽: %1").arg(prefix));
    return {};
}

QString MakeSerialNumber(const QString& kind, const QString& prefix, int width, const QString& table,
                         const QString& column)
{
    return MakeSerialNumber(gConnection, kind, prefix, width, table, column);
}
