/*
 * Brings a database up to the newest schema steps this program knows, recording in 架构版本 the last
 * version applied for each part. Both EnsureSchema forms lead to ensure, which takes the session
 * lock, refuses a database with newer versions and then runs the outstanding steps part by part.
 * Each step commits its statements together with its version number, so a run that stops halfway
 * resumes at the first step not recorded. Steps within a part must stand in ascending version
 * order.
 */
#include "schema/Schema.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/db/WriterLocks.h"

#include <optional>

namespace {

const char* const kCreateVersionTable =
    "CREATE TABLE IF NOT EXISTS 架构版本 (部分 VARCHAR(50) NOT NULL PRIMARY KEY, 版本 INTEGER NOT NULL)";
const char* const kSelectVersion = "SELECT 版本 FROM 架构版本 WHERE 部分 = ?";
const char* const kInsertVersion = "INSERT INTO 架构版本 (部分, 版本) VALUES (?, ?)";
const char* const kUpdateVersion = "UPDATE 架构版本 SET 版本 = ? WHERE 部分 = ?";

// Returns false so that a caller can report and leave in one statement. The text comes from the
// connection, so call it before anything else runs there.
bool fail(Connection& c, QString* error, const QString& step)
{
    if (error)
        *error = step + QStringLiteral(": ") + c.errorText();
    return false;
}

// Every client upgrading a PostgreSQL database takes this lock first, so a
// second client starting at the same time waits for the first and then
// finds its steps done. SQLite needs none: each step's BEGIN IMMEDIATE
// already lets one writer in at a time.
const qint64 kUpgradeLockKey = 7308613735413410665;  // any number every client shares

// Unlike SchemaVersion, this keeps a failed read (no value) apart from a part with no row yet (0).
std::optional<int> readVersion(Connection& c, const QString& owner)
{
    Recordset rs(&c);
    if (!rs.open(QString::fromUtf8(kSelectVersion), {owner}))
        return std::nullopt;
    return rs.eof() ? 0 : rs.field(0).toInt();
}

QString newerText(const QString& owner, int found, int known)
{
    return QStringLiteral("数据库的“%1”部分是较新版本的程序升级过的(版本 %2,本程序只认识到版本 %3),"
                          "本程序不能使用它,请安装新版本的程序。")
        .arg(owner)
        .arg(found)
        .arg(known);
}

// A database some newer program has upgraded may hold tables and rules this
// program would write past; it is refused before anything is changed.
bool refuseNewer(Connection& c, const std::vector<SchemaPart>& parts, bool wholeSchema, QString* error)
{
    Recordset rs(&c);
    // fail returns false, so the negation makes an unreadable version table count as a refusal,
    // with the error set.
    if (!rs.open(QStringLiteral("SELECT 部分, 版本 FROM 架构版本 ORDER BY 部分")))
        return !fail(c, error, QStringLiteral("架构版本"));
    for (; !rs.eof(); rs.moveNext()) {
        const QString owner = rs.text(0);
        const int found = rs.field(1).toInt();
        const SchemaPart* known = nullptr;
        for (const SchemaPart& part : parts)
            if (part.owner == owner)
                known = &part;
        // A part not in the list gets 0 here, so with wholeSchema any recorded version above 0
        // refuses the database; without it such parts are passed over, since the caller gave only
        // some of them.
        const int newest = known && !known->steps.empty() ? known->steps.back().version : 0;
        if ((known || wholeSchema) && found > newest) {
            if (error)
                *error = newerText(owner, found, newest);
            return true;
        }
    }
    return false;
}

// Applies one step unless another client has applied it meanwhile: the
// version is read again inside the step's own transaction.
bool applyStep(Connection& c, const SchemaPart& part, const SchemaStep& step, QString* error)
{
    const QString where = QStringLiteral("%1 %2").arg(part.owner).arg(step.version);
    Transaction transaction(c);
    if (transaction.failed())
        return fail(c, error, where);
    const std::optional<int> current = readVersion(c, part.owner);
    if (!current)
        return fail(c, error, where);
    // Another client got here first: nothing is left to do, and that counts as success.
    if (*current >= step.version)
        return transaction.commit() || fail(c, error, where);
    QStringList statements = step.statements;
    statements += c.backend() == Backend::PostgreSQL ? step.postgresOnly : step.sqliteOnly;
    for (const QString& sql : statements)
        if (!c.execute(c.dialect().ddl(sql)))
            return fail(c, error, where + QStringLiteral(" [") + sql.left(80) + QStringLiteral("]"));
    // Version 0 means no row yet, so a part's first step inserts one and later steps update it.
    // This runs inside the step's transaction, so version and schema change together.
    const bool recorded = *current == 0
        ? c.execute(QString::fromUtf8(kInsertVersion), {part.owner, step.version})
        : c.execute(QString::fromUtf8(kUpdateVersion), {step.version, part.owner});
    if (!recorded || !transaction.commit())
        return fail(c, error, where);
    return true;
}

bool ensure(Connection& connection, const std::vector<SchemaPart>& parts, bool wholeSchema, QString* error)
{
    SessionLock lock(connection, kUpgradeLockKey);
    if (!lock.ok())
        return fail(connection, error, QStringLiteral("架构版本"));
    // Must come before refuseNewer, which reads this table even in a new database.
    if (!connection.execute(QString::fromUtf8(kCreateVersionTable)))
        return fail(connection, error, QStringLiteral("架构版本"));
    if (refuseNewer(connection, parts, wholeSchema, error))
        return false;
    for (const SchemaPart& part : parts) {
        // Read once per part to skip finished steps; a failed read gives 0 here, and applyStep
        // then reads again for itself.
        const int current = SchemaVersion(connection, part.owner);
        for (const SchemaStep& step : part.steps) {
            if (step.version <= current)
                continue;
            if (!applyStep(connection, part, step, error))
                return false;
        }
    }
    return true;
}

} // namespace

const std::vector<SchemaPart>& SchemaParts()
{
    // Parts are applied in this order, so a part must follow those whose tables it uses: the view
    // in MovementsSchema joins 商品信息, which MasterDataSchema creates. collect in ColumnLengths.cpp
    // replays the same order.
    static const std::vector<SchemaPart> parts = {ShellSchema(), MasterDataSchema(), AccessSchema(), StockSchema(),
                                                   WorkflowSchema(), MovementsSchema(), AssetsSchema()};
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
    return ensure(connection, SchemaParts(), true, error);
}

bool EnsureSchema(Connection& connection, const std::vector<SchemaPart>& parts, QString* error)
{
    return ensure(connection, parts, false, error);
}
