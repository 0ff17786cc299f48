#include "shell/BackupDatabaseCheck.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/CommitMarks.h"
#include "platform/db/Recordset.h"
#include "schema/Schema.h"

namespace {

// Only a name can be typed at the login: an employee without one (NULL,
// empty or blanks) lets nobody in.
const char* const kCountLoginEmployees =
    "SELECT COUNT(*) FROM 员工信息 WHERE 允许登录 = ? AND 名称 IS NOT NULL AND TRIM(名称) <> ''";

// Everything in a database that runs code of its own, with whether it lies
// in the schema the program works in.
const char* const kSqliteRunnableObjects =
    "SELECT type, name, 1 FROM sqlite_master WHERE type IN ('trigger', 'view')";
const char* const kPostgresRunnableObjects =
    "SELECT 'trigger', tgname, false FROM pg_trigger WHERE NOT tgisinternal "
    "UNION ALL SELECT 'event trigger', evtname, false FROM pg_event_trigger "
    "UNION ALL SELECT 'rule', r.rulename, false FROM pg_rewrite r JOIN pg_class c ON c.oid = r.ev_class "
    "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE r.rulename <> '_RETURN' "
    "AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
    "UNION ALL SELECT CASE c.relkind WHEN 'm' THEN 'materialized view' ELSE 'view' END, c.relname, "
    "n.nspname = current_schema() FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
    "WHERE c.relkind IN ('v', 'm') AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
    "UNION ALL SELECT 'function', p.proname, n.nspname = current_schema() FROM pg_proc p "
    "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') "
    "UNION ALL SELECT 'extension', extname, false FROM pg_extension WHERE extname <> 'plpgsql'";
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

// The names of everything the program's steps make, in lower case as
// PostgreSQL keeps names written unquoted, over every version of the schema:
// an older backup may hold what a later step drops.
struct ProgramObjects {
    QSet<QString> tables;
    QSet<QString> views;
    QSet<QString> functions;
    QSet<QString> triggers;
};

const ProgramObjects& programObjects()
{
    static const ProgramObjects objects = [] {
        ProgramObjects found;
        const QRegularExpression::PatternOption caseless = QRegularExpression::CaseInsensitiveOption;
        const QRegularExpression table(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?([^\\s(]+)"), caseless);
        const QRegularExpression view(QStringLiteral("^\\s*CREATE\\s+(?:OR\\s+REPLACE\\s+)?VIEW\\s+([^\\s(]+)"), caseless);
        const QRegularExpression function(QStringLiteral("^\\s*CREATE\\s+(?:OR\\s+REPLACE\\s+)?FUNCTION\\s+([^\\s(]+)"),
                                          caseless);
        const QRegularExpression trigger(QStringLiteral("^\\s*CREATE\\s+TRIGGER\\s+([^\\s(]+)"), caseless);
        const auto take = [](const QRegularExpression& pattern, const QString& sql, QSet<QString>& into) {
            const QRegularExpressionMatch match = pattern.match(sql);
            if (match.hasMatch())
                into.insert(match.captured(1).toLower());
        };
        for (const SchemaPart& part : SchemaParts())
            for (const SchemaStep& step : part.steps)
                for (const QStringList* list : {&step.statements, &step.postgresOnly, &step.sqliteOnly})
                    for (const QString& sql : *list) {
                        take(table, sql, found.tables);
                        take(view, sql, found.views);
                        take(function, sql, found.functions);
                        take(trigger, sql, found.triggers);
                    }
        return found;
    }();
    return objects;
}

// A list of names with a count past the first few, in a fixed order.
QString someOf(QStringList names)
{
    std::sort(names.begin(), names.end());
    names.removeDuplicates();
    constexpr int kShown = 5;
    QString text = names.mid(0, kShown).join(QStringLiteral("、"));
    if (names.size() > kShown)
        text += QStringLiteral(" 等 %1 项").arg(names.size());
    return text;
}

QString foreignText(const QString& file, const QStringList& found)
{
    return QStringLiteral("备份中有不属于本系统的对象，不能还原：%1\r\n%2").arg(file, someOf(found));
}

QString kindName(const QString& kind)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("trigger"), QStringLiteral("触发器")},
        {QStringLiteral("event trigger"), QStringLiteral("事件触发器")},
        {QStringLiteral("rule"), QStringLiteral("规则")},
        {QStringLiteral("view"), QStringLiteral("视图")},
        {QStringLiteral("materialized view"), QStringLiteral("物化视图")},
        {QStringLiteral("function"), QStringLiteral("函数")},
        {QStringLiteral("extension"), QStringLiteral("扩展")},
    };
    return names.value(kind, kind);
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
    return someOf(missing);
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
    QStringList extra;
    for (auto t = found.constBegin(); t != found.constEnd(); ++t)
        if (!schema.tables.contains(t.key()))
            extra << QStringLiteral("表 ") + t.key();
    if (!extra.isEmpty()) {
        *error = foreignText(file, extra);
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

bool CheckNothingForeignRuns(Connection& copy, const QString& file, QString* error)
{
    const ProgramObjects& ours = programObjects();
    Recordset rs(&copy);
    if (!rs.open(QString::fromUtf8(copy.target().isEmbedded() ? kSqliteRunnableObjects : kPostgresRunnableObjects))) {
        *error = QStringLiteral("无法检查备份中的数据库：%1：%2").arg(file, copy.errorText());
        return false;
    }
    QStringList foreign;
    for (; !rs.eof(); rs.moveNext()) {
        const QString kind = rs.text(0);
        const QString name = rs.text(1).toLower();
        const bool inOurSchema = rs.field(2).toBool();
        const bool known = (kind == QLatin1String("view") && inOurSchema && ours.views.contains(name))
            || (kind == QLatin1String("function") && inOurSchema && ours.functions.contains(name))
            || (kind == QLatin1String("trigger") && ours.triggers.contains(name));
        if (!known)
            foreign << kindName(kind) + u' ' + rs.text(1);
    }
    if (foreign.isEmpty())
        return true;
    *error = foreignText(file, foreign);
    return false;
}

namespace {

// The kinds of entry an archive may hold, each before any kind it begins
// with ("TABLE DATA" before "TABLE"), with the name the user is shown and the name an entry of
// this program's own must carry; Named::Never is no kind the program makes.
enum class Named { Table, TableFirst, View, Function, PublicSchema, Any, Never };
struct EntryKind {
    const char* kind;
    const char* shown;
    Named named;
};
const EntryKind kArchiveKinds[] = {
    {"MATERIALIZED VIEW DATA", "物化视图数据", Named::Never},
    {"SEQUENCE OWNED BY", "序列", Named::Any},
    {"MATERIALIZED VIEW", "物化视图", Named::Never},
    {"CHECK CONSTRAINT", "约束", Named::TableFirst},
    {"FOREIGN TABLE", "外部表", Named::Never},
    {"EVENT TRIGGER", "事件触发器", Named::Never},
    {"FK CONSTRAINT", "外键", Named::TableFirst},
    {"SEQUENCE SET", "序列", Named::Any},
    {"FOREIGN DATA WRAPPER", "外部数据包装器", Named::Never},
    {"USER MAPPING", "用户映射", Named::Never},
    {"DEFAULT ACL", "默认权限", Named::Never},
    {"TABLE DATA", "表数据", Named::Table},
    {"CONSTRAINT", "约束", Named::TableFirst},
    {"SEARCHPATH", "设置", Named::Any},
    {"STDSTRINGS", "设置", Named::Any},
    {"SUBSCRIPTION", "订阅", Named::Never},
    {"PUBLICATION", "发布", Named::Never},
    {"PROCEDURE", "过程", Named::Never},
    {"AGGREGATE", "聚合函数", Named::Never},
    {"EXTENSION", "扩展", Named::Never},
    {"FUNCTION", "函数", Named::Function},
    {"ENCODING", "设置", Named::Any},
    {"SEQUENCE", "序列", Named::Any},
    {"LANGUAGE", "语言", Named::Never},
    {"OPERATOR", "运算符", Named::Never},
    {"TRIGGER", "触发器", Named::Never},
    {"DEFAULT", "默认值", Named::TableFirst},
    {"COMMENT", "注释", Named::Any},
    {"SERVER", "外部服务器", Named::Never},
    {"SCHEMA", "模式", Named::PublicSchema},
    {"DOMAIN", "域", Named::Never},
    {"INDEX", "索引", Named::Any},
    {"TABLE", "表", Named::Table},
    {"VIEW", "视图", Named::View},
    {"RULE", "规则", Named::Never},
    {"TYPE", "类型", Named::Never},
    {"CAST", "类型转换", Named::Never},
    {"ACL", "权限", Named::Any},  // not restored: the restore leaves the file's grants out
};

// One entry of the list, "<id>; <catalog> <oid> <kind> <schema> <name> <owner>".
struct ArchiveEntry {
    bool ours = false;
    QString kind;   // as the archive names it, "TABLE"
    QString name;   // the first word of the name, in lower case
    QString shown;  // its kind in the user's words and its name, "表 员工信息"
};

ArchiveEntry readEntry(const QString& line, const TableColumns& reference)
{
    static const QRegularExpression head(QStringLiteral("^\\d+; \\d+ \\d+ (.*)$"));
    ArchiveEntry entry;
    const QRegularExpressionMatch match = head.match(line);
    if (!match.hasMatch()) {
        entry.shown = line;
        return entry;
    }
    const QString rest = match.captured(1);
    const EntryKind* kind = nullptr;
    for (const EntryKind& k : kArchiveKinds)
        if (rest.startsWith(QLatin1String(k.kind) + u' ')) {
            kind = &k;
            break;
        }
    if (!kind) {
        // A kind this program does not know: shown as the archive words it, but the owner.
        QStringList words = rest.split(u' ', Qt::SkipEmptyParts);
        if (words.size() > 2)
            words.removeLast();
        entry.shown = words.join(u' ');
        return entry;
    }
    entry.kind = QString::fromLatin1(kind->kind);
    // Then the schema, the name (which may hold blanks) and the owner, which
    // is left out: the restore makes everything the program's login's.
    QStringList words = rest.mid(entry.kind.size() + 1).split(u' ', Qt::SkipEmptyParts);
    const QString schema = words.value(0);
    if (words.size() > 2)
        words.removeLast();
    words.removeFirst();
    entry.name = words.value(0).toLower();
    const QString where = schema == QLatin1String("public") || schema == QLatin1String("-") ? QString() : schema + u'.';
    entry.shown = QString::fromUtf8(kind->shown) + u' ' + where + words.join(u' ');
    if (!where.isEmpty())
        return entry;
    const bool inPublic = schema == QLatin1String("public");
    const ProgramObjects& ours = programObjects();
    switch (kind->named) {
    case Named::Table:
    case Named::TableFirst:
        entry.ours = inPublic && (ours.tables.contains(entry.name) || reference.contains(entry.name));
        break;
    case Named::View:
        entry.ours = inPublic && ours.views.contains(entry.name);
        break;
    case Named::Function:
        entry.ours = inPublic && ours.functions.contains(entry.name.section(u'(', 0, 0));
        break;
    case Named::PublicSchema:
        entry.ours = entry.name == QLatin1String("public");
        break;
    case Named::Any:
        entry.ours = true;
        break;
    case Named::Never:
        break;
    }
    return entry;
}

// The rows of one table in the COPY text pg_restore writes, each as its
// columns by name (lower case); NULL as a null QString.
QList<QHash<QString, QString>> copyRows(const QByteArray& script)
{
    static const QRegularExpression copy(QStringLiteral("^COPY \\S+ \\((.*)\\) FROM stdin;$"));
    QList<QHash<QString, QString>> rows;
    QStringList columns;
    bool inData = false;
    for (const QByteArray& raw : script.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (!inData) {
            const QRegularExpressionMatch match = copy.match(line);
            if (match.hasMatch()) {
                columns.clear();
                for (const QString& column : match.captured(1).split(QStringLiteral(", ")))
                    columns << column.trimmed().remove(u'"').toLower();
                inData = true;
            }
            continue;
        }
        if (line == QLatin1String("\\.")) {
            inData = false;
            continue;
        }
        const QStringList fields = line.split(u'\t');
        QHash<QString, QString> row;
        for (qsizetype i = 0; i < columns.size() && i < fields.size(); ++i) {
            if (fields[i] == QLatin1String("\\N")) {
                row.insert(columns[i], QString());
                continue;
            }
            QString value;
            for (qsizetype c = 0; c < fields[i].size(); ++c) {
                const QChar ch = fields[i][c];
                if (ch != u'\\' || c + 1 == fields[i].size()) {
                    value += ch;
                    continue;
                }
                const QChar next = fields[i][++c];
                value += next == u't' ? QChar(u'\t') : next == u'n' ? QChar(u'\n') : next == u'r' ? QChar(u'\r') : next;
            }
            row.insert(columns[i], value);
        }
        rows << row;
    }
    return rows;
}

// The value of `column` in the row with the highest (or lowest) ID.
QString byId(const QList<QHash<QString, QString>>& rows, const QString& column, bool highest)
{
    QString value;
    qlonglong at = 0;
    bool any = false;
    for (const auto& row : rows) {
        const qlonglong id = row.value(QStringLiteral("id")).toLongLong();
        if (!any || (highest ? id > at : id < at)) {
            at = id;
            value = row.value(column).trimmed();
            any = true;
        }
    }
    return value;
}

} // namespace

bool CheckArchiveContents(const QByteArray& contents, const QString& file, QString* error)
{
    // The schema's own version table is made by the upgrade, not by a step.
    const ProgramSchema& schema = programSchema();
    if (schema.tables.isEmpty()) {
        *error = QStringLiteral("无法检查备份中的数据库：%1：%2").arg(file, schema.error);
        return false;
    }
    QStringList foreign;
    bool versions = false;
    for (const QByteArray& raw : contents.split('\n')) {
        const QString entry = QString::fromUtf8(raw).trimmed();
        if (entry.isEmpty() || entry.startsWith(u';'))
            continue;
        const ArchiveEntry read = readEntry(entry, schema.tables);
        if (!read.ours)
            foreign << read.shown;
        versions = versions || (read.ours && read.kind == QLatin1String("TABLE") && read.name == QStringLiteral("架构版本"));
    }
    // Every database this program has opened keeps its schema's versions.
    if (!versions) {
        *error = QStringLiteral("不是本系统的数据库备份：%1").arg(file);
        return false;
    }
    if (foreign.isEmpty())
        return true;
    *error = foreignText(file, foreign);
    return false;
}

namespace {

// One statement of a script, as written and with its quoted texts and
// comments blanked out (`code`), where only the SQL around them is read.
struct ScriptStatement {
    QString text;
    QString code;
};

// Splits pg_restore's script at the semicolons outside quotes, strings,
// dollar-quoted bodies and comments; psql's own backslash lines are left out.
QList<ScriptStatement> scriptStatements(const QString& script)
{
    QList<ScriptStatement> statements;
    ScriptStatement current;
    const auto finish = [&] {
        if (!current.code.trimmed().isEmpty())
            statements << ScriptStatement{current.text.trimmed(), current.code.simplified()};
        current = {};
    };
    static const QRegularExpression dollarTag(QStringLiteral("^\\$([A-Za-z_][A-Za-z_0-9]*)?\\$"));
    qsizetype i = 0;
    const qsizetype n = script.size();
    while (i < n) {
        const QChar ch = script[i];
        if (ch == u'-' && i + 1 < n && script[i + 1] == u'-') {
            const qsizetype end = script.indexOf(u'\n', i);
            i = end < 0 ? n : end;
            continue;
        }
        if (ch == u'\\' && current.code.trimmed().isEmpty() && (i == 0 || script[i - 1] == u'\n')) {
            const qsizetype end = script.indexOf(u'\n', i);
            i = end < 0 ? n : end;
            continue;
        }
        if (ch == u'\'' || ch == u'"') {
            qsizetype end = i + 1;
            for (; end < n; ++end)
                if (script[end] == ch) {
                    if (end + 1 < n && script[end + 1] == ch)
                        ++end;
                    else
                        break;
                }
            end = qMin(end + 1, n);
            current.text += script.mid(i, end - i);
            // A quoted name stays readable; a string is blanked.
            current.code += ch == u'"' ? script.mid(i, end - i) : QStringLiteral("''");
            i = end;
            continue;
        }
        if (ch == u'$') {
            const QRegularExpressionMatch tag = dollarTag.match(QStringView(script).mid(i));
            if (tag.hasMatch()) {
                const qsizetype close = script.indexOf(tag.captured(0), i + tag.capturedLength());
                const qsizetype end = close < 0 ? n : close + tag.capturedLength();
                current.text += script.mid(i, end - i);
                current.code += QStringLiteral(" $$ ");
                i = end;
                continue;
            }
        }
        if (ch == u';') {
            finish();
            ++i;
            continue;
        }
        current.text += ch;
        current.code += ch;
        ++i;
    }
    finish();
    return statements;
}

// The body of the first dollar-quoted text of a statement.
QString dollarBody(const QString& statement)
{
    static const QRegularExpression body(QStringLiteral("\\$([A-Za-z_][A-Za-z_0-9]*|)\\$(.*?)\\$\\1\\$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = body.match(statement);
    return match.hasMatch() ? match.captured(2) : QString();
}

// Every body the program's steps have given each of its functions, by name
// in lower case.
const QHash<QString, QSet<QString>>& programFunctionBodies()
{
    static const QHash<QString, QSet<QString>> bodies = [] {
        QHash<QString, QSet<QString>> found;
        const QRegularExpression function(QStringLiteral("^\\s*CREATE\\s+(?:OR\\s+REPLACE\\s+)?FUNCTION\\s+([^\\s(]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
        for (const SchemaPart& part : SchemaParts())
            for (const SchemaStep& step : part.steps)
                for (const QStringList* list : {&step.statements, &step.postgresOnly})
                    for (const QString& sql : *list) {
                        const QRegularExpressionMatch match = function.match(sql);
                        if (match.hasMatch())
                            found[match.captured(1).toLower()].insert(dollarBody(sql));
                    }
        return found;
    }();
    return bodies;
}

// The statements a restore of this program's own archive runs, by how they
// begin as pg_restore writes them.
const char* const kOwnStatements[] = {
    "SET ",           "CREATE TABLE public.", "ALTER TABLE public.",
    "ALTER TABLE ONLY public.", "CREATE SEQUENCE public.", "ALTER SEQUENCE public.", "CREATE INDEX ",
    "CREATE UNIQUE INDEX ", "CREATE VIEW public.", "CREATE FUNCTION public.", "COMMENT ON ",
};

} // namespace

namespace {

// The statement the program's latest step made each of its views with, for
// the backend of `connection`, by name in lower case.
QHash<QString, QString> programViewStatements(const Connection& connection)
{
    static const QRegularExpression view(QStringLiteral("^\\s*CREATE\\s+VIEW\\s+([^\\s(]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QHash<QString, QString> latest;
    for (const SchemaPart& part : SchemaParts())
        for (const SchemaStep& step : part.steps) {
            QStringList statements = step.statements;
            statements += connection.target().isEmbedded() ? step.sqliteOnly : step.postgresOnly;
            for (const QString& sql : statements) {
                const QRegularExpressionMatch match = view.match(sql);
                if (match.hasMatch())
                    latest[match.captured(1).toLower()] = connection.dialect().ddl(sql);
            }
        }
    return latest;
}

// Whether the view `name` of `copy` reads what the program's `statement`
// makes: SQLite keeps the statement's text, PostgreSQL is asked to write
// out both the view and one made from the statement, apart, the same way.
std::optional<bool> sameView(Connection& copy, const QString& name, const QString& statement)
{
    Recordset rs(&copy);
    if (copy.target().isEmbedded()) {
        if (!rs.open(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ?"), {name}))
            return std::nullopt;
        return rs.eof() || rs.text(0) == statement;  // a missing view is told by the schema check
    }
    static const QRegularExpression head(QStringLiteral("^\\s*CREATE\\s+VIEW\\s+[^\\s(]+"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString view = QStringLiteral("public.\"%1\"").arg(name.toLower());
    if (!rs.open(QStringLiteral("SELECT to_regclass(?) IS NULL"), {view}) || rs.eof())
        return std::nullopt;
    if (rs.field(0).toBool())
        return true;  // a missing view is told by the schema check
    rs.close();
    // A view written out and read back is written out the same from then
    // on, but not always as its first statement was: both sides are taken
    // through one such round before they are compared.
    QString reference = statement;
    reference.replace(head, QStringLiteral("CREATE TEMP VIEW sk_reference_view"));
    const auto writtenOut = [&](const QString& of, QString* text) {
        Recordset def(&copy);
        if (!def.open(QStringLiteral("SELECT pg_get_viewdef(?::regclass)"), {of}) || def.eof())
            return false;
        *text = def.text(0);
        return true;
    };
    QString first;
    QString ours;
    QString theirs;
    const bool compared = copy.execute(reference) && writtenOut(QStringLiteral("sk_reference_view"), &first)
        && copy.execute(QStringLiteral("CREATE TEMP VIEW sk_reference_ours AS ") + first)
        && writtenOut(QStringLiteral("sk_reference_ours"), &ours) && writtenOut(view, &first)
        && copy.execute(QStringLiteral("CREATE TEMP VIEW sk_reference_theirs AS ") + first)
        && writtenOut(QStringLiteral("sk_reference_theirs"), &theirs);
    // Made in this session only; dropped so the next view can be compared.
    const bool dropped = copy.execute(
        QStringLiteral("DROP VIEW IF EXISTS sk_reference_view, sk_reference_ours, sk_reference_theirs"));
    if (!compared || !dropped)
        return std::nullopt;
    return ours == theirs;
}

} // namespace

bool CheckProgramViews(Connection& copy, const QString& file, QString* error)
{
    QStringList foreign;
    const QHash<QString, QString> views = programViewStatements(copy);
    for (auto v = views.constBegin(); v != views.constEnd(); ++v) {
        // The program's own name, as its statements spell it.
        static const QRegularExpression name(QStringLiteral("^\\s*CREATE\\s+VIEW\\s+([^\\s(]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QString viewName = name.match(v.value()).captured(1);
        const std::optional<bool> same = sameView(copy, viewName, v.value());
        if (!same) {
            *error = QStringLiteral("无法检查备份中的数据库：%1：%2").arg(file, copy.errorText());
            return false;
        }
        if (!*same)
            foreign << QStringLiteral("视图 ") + viewName;
    }
    if (foreign.isEmpty())
        return true;
    *error = foreignText(file, foreign);
    return false;
}

bool CheckArchiveDefinitions(const QByteArray& script, const QString& file, QString* error)
{
    static const QRegularExpression functionName(QStringLiteral("^CREATE FUNCTION public\\.(\"[^\"]+\"|[^\\s(]+)"));
    // The program makes no checks of its own: one would run on every row as
    // the data goes in.
    static const QRegularExpression check(QStringLiteral("(?:CONSTRAINT (\"[^\"]+\"|\\S+) )?(?:CHECK|GENERATED ALWAYS AS) \\("));
    // A word written before an opening parenthesis: in a table's definitions
    // only these, and the program's own tables and functions (all in public,
    // the functions checked above), are the program's.
    static const QRegularExpression calls(
        QStringLiteral("(?<![A-Za-z_0-9.\"$])((?:[A-Za-z_][A-Za-z_0-9]*\\.)?)([A-Za-z_][A-Za-z_0-9]*)\\s*\\("));
    static const QSet<QString> kTableWords = {
        QStringLiteral("character"), QStringLiteral("varying"), QStringLiteral("varchar"), QStringLiteral("char"),
        QStringLiteral("numeric"),   QStringLiteral("decimal"), QStringLiteral("bit"),     QStringLiteral("timestamp"),
        QStringLiteral("time"),      QStringLiteral("interval"), QStringLiteral("key"),    QStringLiteral("unique"),
        QStringLiteral("nextval"),   QStringLiteral("now"),      QStringLiteral("with"),   QStringLiteral("include"),
        QStringLiteral("identity"),  QStringLiteral("localtimestamp"), QStringLiteral("current_timestamp"),
        QStringLiteral("localtime"), QStringLiteral("current_time"),
    };
    QStringList foreign;
    for (const ScriptStatement& statement : scriptStatements(QString::fromUtf8(script))) {
        const QString& code = statement.code;
        // The one query of the script: its search path, strings blanked.
        bool known = code == QLatin1String("SELECT pg_catalog.set_config('', '', false)");
        for (const char* own : kOwnStatements)
            known = known || code.startsWith(QLatin1String(own));
        if (!known) {
            foreign << code.section(u' ', 0, 2);
            continue;
        }
        const QRegularExpressionMatch function = functionName.match(code);
        if (function.hasMatch()) {
            const QString name = function.captured(1).remove(u'"').toLower();
            if (!programFunctionBodies().value(name).contains(dollarBody(statement.text)))
                foreign << QStringLiteral("函数 ") + name;
            continue;
        }
        const QRegularExpressionMatch runs = check.match(code);
        if (runs.hasMatch()) {
            foreign << QStringLiteral("约束 ") + (runs.captured(1).isEmpty() ? code.section(u' ', 0, 2) : runs.captured(1).remove(u'"'));
            continue;
        }
        // A table's defaults run on every row the program writes later: the
        // program's own call nothing but its sequences and the clock.
        if (code.startsWith(QLatin1String("CREATE TABLE ")) || code.startsWith(QLatin1String("ALTER TABLE ")))
            for (const QRegularExpressionMatch& call : calls.globalMatch(code))
                if (call.captured(1) != QLatin1String("public.")
                    && (!call.captured(1).isEmpty() || !kTableWords.contains(call.captured(2).toLower())))
                    foreign << QStringLiteral("函数 ") + call.captured(1) + call.captured(2);
    }
    if (foreign.isEmpty())
        return true;
    *error = foreignText(file, foreign);
    return false;
}

BackupFacts ReadArchiveFacts(const QByteArray& backupRecords, const QByteArray& companies)
{
    return {byId(copyRows(backupRecords), QStringLiteral("备份记录"), true),
            byId(copyRows(companies), QStringLiteral("名称"), false)};
}

bool EnsureBookkeepingTables(Connection& connection, QString* error)
{
    for (QString sql : CommitMarksTable()) {
        sql.replace(QStringLiteral("CREATE TABLE "), QStringLiteral("CREATE TABLE IF NOT EXISTS "));
        if (!connection.execute(sql)) {
            *error = connection.errorText();
            return false;
        }
    }
    return true;
}

BackupFacts ReadBackupFacts(Connection& copy)
{
    return {firstText(copy, kSelectNewestBackupRecord), firstText(copy, kSelectFirstCompany)};
}
