#include "shell/BackupDatabaseCheck.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "schema/Schema.h"

namespace {

const char* const kCountLoginEmployees = "SELECT COUNT(*) FROM 员工信息 WHERE 允许登录 = ?";
const char* const kSelectNewestBackupRecord = "SELECT 备份记录 FROM 备份信息 ORDER BY ID DESC";
const char* const kSelectFirstCompany = "SELECT 名称 FROM 公司信息 ORDER BY ID";

// The tables and columns of this program's schema, as its own steps make
// them in an empty database. The steps are the same on both backends, so
// the embedded one, built once in a scratch folder, serves for either.
struct ProgramSchema {
    TableColumns tables;
    QString error;
};

ProgramSchema buildProgramSchema()
{
    ProgramSchema schema;
    QTemporaryDir folder;
    if (!folder.isValid()) {
        schema.error = folder.errorString();
        return schema;
    }
    DatabaseTarget target = DatabaseTarget::embedded(QDir(folder.path()).filePath(QStringLiteral("schema.db")));
    target.createIfMissing = true;
    Connection empty;
    if (!empty.open(target) || !EnsureSchema(empty, &schema.error) || !ReadTableColumns(empty, &schema.tables)) {
        if (schema.error.isEmpty())
            schema.error = empty.errorText();
        schema.tables.clear();
    }
    return schema;
}

// Built once; a build that failed (a full or unwritable temporary folder)
// is tried again at the next restore rather than refusing every one.
ProgramSchema programSchema()
{
    static std::optional<ProgramSchema> built;
    if (built)
        return *built;
    ProgramSchema schema = buildProgramSchema();
    if (schema.error.isEmpty())
        built = schema;
    return schema;
}

// "员工信息.允许登录" for the first few of what is missing, in a fixed order.
QString missingParts(const TableColumns& expected, const TableColumns& found)
{
    QStringList missing;
    for (auto t = expected.constBegin(); t != expected.constEnd(); ++t) {
        const auto have = found.constFind(t.key());
        if (have == found.constEnd()) {
            missing << t.key();
            continue;
        }
        for (const QString& column : t.value())
            if (!have->contains(column))
                missing << t.key() + u'.' + column;
    }
    std::sort(missing.begin(), missing.end());
    constexpr int kShown = 5;
    QString text = missing.mid(0, kShown).join(QStringLiteral("、"));
    if (missing.size() > kShown)
        text += QStringLiteral(" 等 %1 项").arg(missing.size());
    return text;
}

QString firstText(Connection& connection, const char* sql)
{
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(sql)) || rs.eof())
        return {};
    return rs.text(0).trimmed();
}

} // namespace

bool CheckRestorableDatabase(Connection& copy, const QString& file, QString* error)
{
    const ProgramSchema& schema = programSchema();
    if (schema.tables.isEmpty()) {
        *error = QStringLiteral("无法检查备份中的数据库：%1：%2").arg(file, schema.error);
        return false;
    }
    TableColumns found;
    if (!ReadTableColumns(copy, &found)) {
        *error = QStringLiteral("无法检查备份中的数据库：%1：%2").arg(file, copy.errorText());
        return false;
    }
    const QString missing = missingParts(schema.tables, found);
    if (!missing.isEmpty()) {
        *error = QStringLiteral("备份中的数据库不完整，不是本系统的完整备份：%1\r\n缺少：%2").arg(file, missing);
        return false;
    }
    Recordset logins(&copy);
    if (!logins.open(QString::fromUtf8(kCountLoginEmployees), {1}) || logins.eof()) {
        *error = QStringLiteral("无法检查备份中的数据库：%1：%2").arg(file, copy.errorText());
        return false;
    }
    if (logins.field(0).toInt() < 1) {
        *error = QStringLiteral("备份中没有可以登录的员工，还原后将无人能登录：%1").arg(file);
        return false;
    }
    return true;
}

BackupFacts ReadBackupFacts(Connection& copy)
{
    return {firstText(copy, kSelectNewestBackupRecord), firstText(copy, kSelectFirstCompany)};
}
