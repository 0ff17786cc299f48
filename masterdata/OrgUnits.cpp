/*
 * Stores, renames and deletes companies and departments. The public functions add the table, the
 * code prefix, the log text and the list of references, and three shared helpers do the work.
 * Adding and renaming check the name before InTransactionAs starts; inside it the row is written
 * first and the log row after it. Deleting hands over to DeleteUnlessUsed.
 */
#include "masterdata/OrgUnits.h"

#include "core/SerialNumbers.h"
#include "core/SystemLog.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/text/Width.h"
#include "schema/ColumnLengths.h"

namespace {

const QString kCompanies = QStringLiteral("公司信息");
const QString kDepartments = QStringLiteral("部门信息");

// A given `parent` selects the insert into 部门信息 and nullopt the one into 公司信息, while `table`
// serves the length check and the new code. The two arguments must therefore agree: a parent only
// with 部门信息.
WriteResult Add(Connection& c, const QString& table, const QString& prefix, const QString& name,
                const std::optional<QString>& parent, const QString& logEvent, const std::optional<ActingUser>& acting)
{
    // Trimming is just for the blank test; the name is stored with the blanks it came with.
    if (TrimBlanks(name).isEmpty())
        return WriteResult::empty();
    if (const std::optional<QString> tooLong = TooLongText(table, {{QStringLiteral("名称"), name}}))
        return WriteResult::refused(*tooLong);
    return InTransactionAs(c, acting, [&]() -> WriteResult {
        // The code is made inside the transaction that inserts the row, and an empty one means
        // that none could be made. The new code goes back in the result, where the dialogs take it
        // for their list or tree.
        const QString code = MakeSerialNumber(c, table, prefix, 4, table, QStringLiteral("编号"));
        if (code.isEmpty())
            return WriteResult::failed(c.errorText());
        const bool inserted = parent
            ? c.execute(QStringLiteral("INSERT INTO 部门信息 (编号, 名称, 上级) VALUES (?, ?, ?)"), {code, name, *parent})
            : c.execute(QStringLiteral("INSERT INTO 公司信息 (编号, 名称) VALUES (?, ?)"), {code, name});
        if (!inserted)
            return WriteResult::failed(c.errorText());
        WriteSystemLog(c, logEvent + name);
        WriteResult done;
        done.code = code;
        return done;
    });
}

// `logEvent` is a function because the old name it may need is not known until the row has been
// read inside the transaction.
WriteResult Rename(Connection& c, const QString& table, const QString& code, const QString& name,
                   const std::function<QString(const QString&, const QString&)>& logEvent,
                   const std::optional<ActingUser>& acting)
{
    if (TrimBlanks(name).isEmpty())
        return WriteResult::empty();
    if (const std::optional<QString> tooLong = TooLongText(table, {{QStringLiteral("名称"), name}}))
        return WriteResult::refused(*tooLong);
    return InTransactionAs(c, acting, [&]() -> WriteResult {
        Recordset rs(&c);
        // An unknown code ends as a failure here, since the UPDATE alone would change no row
        // without raising an error.
        if (!rs.open(QStringLiteral("SELECT 名称 FROM %1 WHERE 编号 = ?").arg(table), {code}) || rs.eof())
            return WriteResult::failed(c.errorText());
        // Read before the UPDATE overwrites it; both the log text and the result's `oldName` use
        // it.
        const QString oldName = rs.text(0);
        rs.close();
        if (!c.execute(QStringLiteral("UPDATE %1 SET 名称 = ? WHERE 编号 = ?").arg(table), {name, code}))
            return WriteResult::failed(c.errorText());
        WriteSystemLog(c, logEvent(oldName, name));
        WriteResult done;
        done.code = code;
        done.oldName = oldName;
        return done;
    });
}

// The acting user is checked by the outer InTransactionAs, because DeleteUnlessUsed takes no user.
// The same `code` serves as the row's key and as the value searched for in the places.
WriteResult Delete(Connection& c, const QString& table, const QString& code, const std::vector<Reference>& places,
                   const QString& logEvent, const std::optional<ActingUser>& acting)
{
    return InTransactionAs(c, acting, [&] {
        return DeleteUnlessUsed(c, code, places, QStringLiteral("SELECT 名称 FROM %1 WHERE 编号 = ?").arg(table),
                                QStringLiteral("DELETE FROM %1 WHERE 编号 = ?").arg(table), {code}, logEvent);
    });
}

} // namespace

WriteResult AddCompany(Connection& connection, const QString& name, const std::optional<ActingUser>& acting)
{
    // Company codes are made with the prefix 2 and department codes with 3. The tree dialogs use
    // such codes as node values.
    return Add(connection, kCompanies, QStringLiteral("2"), name, std::nullopt, QStringLiteral("添加新公司:"), acting);
}

WriteResult AddDepartment(Connection& connection, const QString& name, const QString& parentCode,
                          const std::optional<ActingUser>& acting)
{
    return Add(connection, kDepartments, QStringLiteral("3"), name, parentCode, QStringLiteral("添加新部门:"), acting);
}

WriteResult RenameCompany(Connection& connection, const QString& code, const QString& name,
                          const std::optional<ActingUser>& acting)
{
    return Rename(
        connection, kCompanies, code, name,
        [](const QString&, const QString& newName) { return QStringLiteral("修改公司名称:") + newName; }, acting);
}

WriteResult RenameDepartment(Connection& connection, const QString& code, const QString& name,
                             const std::optional<ActingUser>& acting)
{
    return Rename(
        connection, kDepartments, code, name,
        [](const QString& oldName, const QString& newName) {
            // Renaming 销售部 to 市场部 logs 修改部门信息销售部->市场部.
            return QStringLiteral("修改部门信息") + oldName + QStringLiteral("->") + newName;
        },
        acting);
}

WriteResult DeleteCompany(Connection& connection, const QString& code, const std::optional<ActingUser>& acting)
{
    // The company list deletes without a log row.
    return Delete(connection, kCompanies, code, CompanyReferences(), {}, acting);
}

WriteResult DeleteDepartment(Connection& connection, const QString& code, const std::optional<ActingUser>& acting)
{
    // DeleteUnlessUsed appends the department's name to this text, so it ends with the colon.
    return Delete(connection, kDepartments, code, DepartmentReferences(), QStringLiteral("删除部门:"), acting);
}
