/*
 * Works out how long each text column may be by replaying the schema's own DDL statements in
 * memory, and checks texts against the result before they are stored. On first use, collect feeds
 * the statements of SchemaParts in order to apply, which keeps a table → column → length map up to
 * date. The map then stays unchanged for the life of the process, and the lookups and TooLongText
 * read from it. No database is asked.
 */
#include "schema/ColumnLengths.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

#include "schema/Schema.h"

namespace {

using Lengths = QHash<QString, QHash<QString, int>>;  // table → column → length

// The length a column type declares: VARCHAR(n), CHAR(n) and their N forms.
std::optional<int> lengthOfType(const QString& type)
{
    // The pattern is tied to the start only, so what follows the length is ignored: "VARCHAR(20)
    // NOT NULL UNIQUE" gives 20. TEXT, NUMERIC(19,4) and unexpanded placeholders such as {MONEY}
    // do not match and so have no length.
    static const QRegularExpression declared(QStringLiteral("^N?(?:VAR)?CHAR(?:ACTER VARYING)?\\s*\\((\\d+)\\)"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = declared.match(type.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

// "a VARCHAR(20) NOT NULL, b NUMERIC(19,4), UNIQUE (a)": the parts between
// commas outside parentheses.
QStringList columnDefinitions(const QString& body)
{
    QStringList parts;
    int depth = 0;
    qsizetype start = 0;
    // In "a VARCHAR(20), b NUMERIC(19,4)" the first comma is met at depth 0 and splits; the second
    // is met at depth 1 and stays inside its part.
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (c == u',' && depth == 0) {
            parts << body.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    // The last definition has no comma after it. An empty body gives one empty part, which apply
    // skips because it holds no space.
    parts << body.mid(start).trimmed();
    return parts;
}

// Brings the map up to date with one statement; other forms, such as CREATE INDEX or CREATE VIEW,
// change nothing. Keywords match in either case, but table and column names are hash keys and must
// be spelled alike in every statement.
void apply(Lengths& lengths, const QString& statement)
{
    static const QRegularExpression create(QStringLiteral("^CREATE TABLE\\s+(\\S+)\\s*\\((.*)\\)\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression alterType(
        QStringLiteral("^ALTER TABLE\\s+(\\S+)\\s+ALTER COLUMN\\s+(\\S+)\\s+TYPE\\s+(.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression addColumn(QStringLiteral("^ALTER TABLE\\s+(\\S+)\\s+ADD\\s+(?:COLUMN\\s+)?(\\S+)\\s+(.*)$"),
                                              QRegularExpression::CaseInsensitiveOption
                                                  | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression renameTable(QStringLiteral("^ALTER TABLE\\s+(\\S+)\\s+RENAME TO\\s+(\\S+)\\s*$"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dropTable(QStringLiteral("^DROP TABLE\\s+(?:IF EXISTS\\s+)?(\\S+)\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QStringList constraints{QStringLiteral("PRIMARY"), QStringLiteral("UNIQUE"), QStringLiteral("FOREIGN"),
                                         QStringLiteral("CONSTRAINT"), QStringLiteral("CHECK")};
    const QString s = statement.trimmed();
    if (QRegularExpressionMatch m = create.match(s); m.hasMatch()) {
        QHash<QString, int>& table = lengths[m.captured(1)];
        table.clear();
        for (const QString& definition : columnDefinitions(m.captured(2))) {
            const qsizetype space = definition.indexOf(u' ');
            const QString name = definition.left(space);
            // A definition without a space has no type, and one opening with a constraint keyword,
            // such as UNIQUE (a), names no column.
            if (space < 0 || constraints.contains(name.toUpper()))
                continue;
            if (const std::optional<int> length = lengthOfType(definition.mid(space + 1)))
                table.insert(name, *length);
        }
    } else if (QRegularExpressionMatch m = alterType.match(s); m.hasMatch()) {
        QHash<QString, int>& table = lengths[m.captured(1)];
        // A change to TEXT must erase the old entry, or texts would still be held to a length the
        // column has lost.
        if (const std::optional<int> length = lengthOfType(m.captured(3)))
            table.insert(m.captured(2), *length);
        else
            table.remove(m.captured(2));
    } else if (QRegularExpressionMatch m = addColumn.match(s); m.hasMatch()) {
        if (const std::optional<int> length = lengthOfType(m.captured(3)))
            lengths[m.captured(1)].insert(m.captured(2), *length);
    } else if (QRegularExpressionMatch m = renameTable.match(s); m.hasMatch()) {
        lengths.insert(m.captured(2), lengths.take(m.captured(1)));
    } else if (QRegularExpressionMatch m = dropTable.match(s); m.hasMatch()) {
        lengths.remove(m.captured(1));
    }
}

// The columns as PostgreSQL holds them, the backend that enforces lengths:
// the common statements and its own, step after step.
Lengths collect()
{
    Lengths lengths;
    for (const SchemaPart& part : SchemaParts())
        for (const SchemaStep& step : part.steps) {
            // The same order as applyStep uses on PostgreSQL, so a postgresOnly ALTER finds the
            // columns its step's common statements made.
            for (const QString& statement : step.statements)
                apply(lengths, statement);
            for (const QString& statement : step.postgresOnly)
                apply(lengths, statement);
        }
    return lengths;
}

const Lengths& declared()
{
    static const Lengths lengths = collect();
    return lengths;
}

} // namespace

std::optional<int> DeclaredLength(const QString& table, const QString& column)
{
    const Lengths& lengths = declared();
    const auto t = lengths.constFind(table);
    if (t == lengths.constEnd())
        return std::nullopt;
    const auto c = t->constFind(column);
    if (c == t->constEnd())
        return std::nullopt;
    return *c;
}

std::vector<DeclaredColumn> DeclaredColumns()
{
    std::vector<DeclaredColumn> columns;
    for (auto t = declared().constBegin(); t != declared().constEnd(); ++t)
        for (auto c = t->constBegin(); c != t->constEnd(); ++c)
            columns.push_back({t.key(), c.key(), c.value()});
    // QHash iterates in no fixed order; sorting makes the result repeatable.
    std::sort(columns.begin(), columns.end(), [](const DeclaredColumn& a, const DeclaredColumn& b) {
        return a.table != b.table ? a.table < b.table : a.column < b.column;
    });
    return columns;
}

namespace {

// A character beyond the 16-bit range takes two QChars, a high and a low surrogate, so taking off
// the low ones counts each pair once: "a" plus one such character has size 3 and counts as 2.
qsizetype codePoints(const QString& text)
{
    qsizetype surrogates = 0;
    for (const QChar c : text)
        if (c.isLowSurrogate())
            ++surrogates;
    return text.size() - surrogates;
}

QString nulRefusal(const QString& field)
{
    return field + QStringLiteral("中含有空字符(NUL),不能保存");
}

} // namespace

std::optional<QString> TooLongText(const QString& table, std::initializer_list<ColumnText> texts)
{
    for (const ColumnText& t : texts) {
        const QString& field = t.field.isEmpty() ? t.column : t.field;
        // Checked before the length because it applies to columns without one too; a text that
        // fails both is refused for the NUL.
        if (t.text.contains(QChar(0)))
            return nulRefusal(field);
        const std::optional<int> length = DeclaredLength(table, t.column);
        // The limit itself is allowed: for VARCHAR(200), 200 code points pass and 201 are refused.
        if (length && codePoints(t.text) > *length)
            return QStringLiteral("%1超出长度(最多%2个字符)").arg(field).arg(*length);
    }
    return std::nullopt;
}
