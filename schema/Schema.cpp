#include "schema/Schema.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace {

const char* const kCreateVersionTable =
    "CREATE TABLE IF NOT EXISTS 架构版本 (部分 VARCHAR(50) NOT NULL PRIMARY KEY, 版本 INTEGER NOT NULL)";
const char* const kSelectVersion = "SELECT 版本 FROM 架构版本 WHERE 部分 = ?";
const char* const kInsertVersion = "INSERT INTO 架构版本 (部分, 版本) VALUES (?, ?)";
const char* const kUpdateVersion = "UPDATE 架构版本 SET 版本 = ? WHERE 部分 = ?";

bool fail(Connection& c, QString* error, const QString& step)
{
    if (error)
        *error = step + QStringLiteral(": ") + c.errorText();
    return false;
}

bool applyStep(Connection& c, const SchemaPart& part, const SchemaStep& step, int current, QString* error)
{
    const QString where = QStringLiteral("%1 %2").arg(part.owner).arg(step.version);
    if (!c.beginTrans())
        return fail(c, error, where);
    QStringList statements = step.statements;
    statements += c.backend() == Backend::PostgreSQL ? step.postgresOnly : step.sqliteOnly;
    for (const QString& sql : statements) {
        if (!c.execute(c.dialect().ddl(sql))) {
            const QString failed = where + QStringLiteral(" [") + sql.left(80) + QStringLiteral("]");
            c.rollbackTrans();
            return fail(c, error, failed);
        }
    }
    const bool recorded = current == 0
        ? c.execute(QString::fromUtf8(kInsertVersion), {part.owner, step.version})
        : c.execute(QString::fromUtf8(kUpdateVersion), {step.version, part.owner});
    if (!recorded) {
        c.rollbackTrans();
        return fail(c, error, where);
    }
    if (!c.commitTrans())
        return fail(c, error, where);
    return true;
}

} // namespace

const std::vector<SchemaPart>& SchemaParts()
{
    static const std::vector<SchemaPart> parts = {ShellSchema(), MasterDataSchema(), AccessSchema(), StockSchema(),
                                                      AssetsSchema()};
    return parts;
}

int SchemaVersion(Connection& connection, const QString& owner)
{
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(kSelectVersion), {owner}) || rs.eof())
        return 0;
    return rs.field(0).toInt();
}

bool EnsureSchema(Connection& connection, QString* error)
{
    return EnsureSchema(connection, SchemaParts(), error);
}

bool EnsureSchema(Connection& connection, const std::vector<SchemaPart>& parts, QString* error)
{
    if (!connection.execute(QString::fromUtf8(kCreateVersionTable)))
        return fail(connection, error, QStringLiteral("架构版本"));
    for (const SchemaPart& part : parts) {
        int current = SchemaVersion(connection, part.owner);
        for (const SchemaStep& step : part.steps) {
            if (step.version <= current)
                continue;
            if (!applyStep(connection, part, step, current, error))
                return false;
            current = step.version;
        }
    }
    return true;
}
