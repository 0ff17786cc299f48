/*
 * Writes warehouses to 仓库信息 and the right to see them to 仓库查看权限. Each public function runs its
 * statements in one transaction for the acting user and reports through a WriteResult carrying the
 * code. A new warehouse is stored first, and GrantNewWarehouse then needs the code that
 * AddWarehouse returned. Changing a warehouse leaves the grants alone.
 */
#include "masterdata/Warehouses.h"

#include "core/SerialNumbers.h"
#include "core/SystemLog.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/text/Width.h"
#include "schema/ColumnLengths.h"

namespace {

const char* const kInsertWarehouse = "INSERT INTO 仓库信息 (编号, 名称, 上级) VALUES (?, ?, ?)";
const char* const kDropAllGrants = "DELETE FROM 仓库查看权限 WHERE 仓库编号 = ?";
// The first column of the SELECT is the bound code, so each employee yields one row: with code
// "12" and three employees, three rows for "12".
const char* const kGrantEverybody = "INSERT INTO 仓库查看权限 (仓库编号, 员工编号) SELECT ?, 编号 FROM 员工信息 "
    // SQLite reads ON right after a SELECT's FROM as a join without the WHERE.
    "WHERE 1 = 1 ON CONFLICT (员工编号, 仓库编号) DO NOTHING";
const char* const kDropUserGrant = "DELETE FROM 仓库查看权限 WHERE 仓库编号 = ? AND 员工编号 = ?";
const char* const kGrantUser = "INSERT INTO 仓库查看权限 (仓库编号, 员工编号) VALUES (?, ?) "
    "ON CONFLICT (员工编号, 仓库编号) DO NOTHING";
const char* const kSelectName = "SELECT 名称 FROM 仓库信息 WHERE 编号 = ?";
const char* const kUpdateWarehouse = "UPDATE 仓库信息 SET 名称 = ?, 上级 = ? WHERE 编号 = ?";

const QString kWarehouseGoneText = QStringLiteral("该仓库已不存在。");
const QString kWarehouseNameField = QStringLiteral("仓库名称");

// Clears old grants before inserting, since DO NOTHING would leave an existing row as it is. For
// everybody all rows of the warehouse go; for a single user only that user's row does, and those
// of others stay. A failed delete skips the insert, so the caller still finds the error of the
// statement that failed. Both statements belong in one transaction, or a failed insert would leave
// the old grants lost.
bool Grant(Connection& c, const QString& code, WarehouseGrant grant, const QString& userCode)
{
    if (grant == WarehouseGrant::Everybody)
        return c.execute(QString::fromUtf8(kDropAllGrants), {code})
            && c.execute(QString::fromUtf8(kGrantEverybody), {code});
    return c.execute(QString::fromUtf8(kDropUserGrant), {code, userCode})
        && c.execute(QString::fromUtf8(kGrantUser), {code, userCode});
}

} // namespace

WriteResult AddWarehouse(Connection& connection, const QString& name, const QString& companyCode,
                         const std::optional<ActingUser>& acting)
{
    // The trimmed name is the one measured, stored and logged, so surrounding blanks do not count
    // towards the column length.
    const QString trimmed = TrimBlanks(name);
    if (trimmed.isEmpty())
        return WriteResult::empty();
    if (const std::optional<QString> tooLong = TooLongText(QStringLiteral("仓库信息"), {{QStringLiteral("名称"), trimmed, kWarehouseNameField}}))
        return WriteResult::refused(*tooLong);
    return InTransactionAs(connection, acting, [&]() -> WriteResult {
        const QString code =
            MakeSerialNumber(connection, QStringLiteral("仓库信息"), QStringLiteral("8"), 4, QStringLiteral("仓库信息"),
                             QStringLiteral("编号"));
        // An empty code means the serial number could not be drawn; the insert is then skipped,
        // and both failures report the connection's error.
        if (code.isEmpty() || !connection.execute(QString::fromUtf8(kInsertWarehouse), {code, trimmed, companyCode}))
            return WriteResult::failed(connection.errorText());
        WriteSystemLog(connection, QStringLiteral("添加新仓库:") + trimmed);
        WriteResult done;
        done.code = code;
        return done;
    });
}

WriteResult GrantNewWarehouse(Connection& connection, const QString& code, WarehouseGrant grant,
                              const QString& userCode, const std::optional<ActingUser>& acting)
{
    return InTransactionAs(connection, acting, [&]() -> WriteResult {
        if (!Grant(connection, code, grant, userCode))
            return WriteResult::failed(connection.errorText());
        WriteResult done;
        done.code = code;
        return done;
    });
}

WriteResult UpdateWarehouse(Connection& connection, const QString& code, const QString& name,
                            const QString& companyCode, const std::optional<ActingUser>& acting)
{
    // Tests the name untrimmed, so one made of blanks passes here although AddWarehouse would
    // refuse it.
    if (name.isEmpty())
        return WriteResult::empty();
    if (const std::optional<QString> tooLong = TooLongText(QStringLiteral("仓库信息"), {{QStringLiteral("名称"), name, kWarehouseNameField}}))
        return WriteResult::refused(*tooLong);
    return InTransactionAs(connection, acting, [&]() -> WriteResult {
        Recordset rs(&connection);
        if (!rs.open(QString::fromUtf8(kSelectName), {code}))
            return WriteResult::failed(connection.errorText());
        // Kept apart from a failed query: a missing row is no database error, so it needs a text
        // of its own.
        if (rs.eof())
            return WriteResult::failed(kWarehouseGoneText);
        const QString oldName = rs.text(0);
        // The old name is copied out first; closing then ends the read before the update runs on
        // the same connection.
        rs.close();
        // An update that matches no row still succeeds as a statement, so only this count shows
        // that the warehouse is gone.
        qint64 changed = 0;
        if (!connection.execute(QString::fromUtf8(kUpdateWarehouse), {name, companyCode, code}, &changed))
            return WriteResult::failed(connection.errorText());
        // Deleted by another client between the read and the update.
        if (changed == 0)
            return WriteResult::failed(kWarehouseGoneText);
        WriteSystemLog(connection, QStringLiteral("修改仓库信息") + oldName + QStringLiteral("->") + name);
        WriteResult done;
        done.code = code;
        // Hands the caller the name as it was before the update, the same one the log entry
        // "old->new" shows.
        done.oldName = oldName;
        return done;
    });
}
