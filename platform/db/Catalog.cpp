/*
 * Asks the database's own catalogue which tables and columns it holds. Both functions pick the SQL
 * for the connection's backend and run it through a Recordset, keeping a query that failed apart
 * from one that found nothing.
 */
#include "platform/db/Catalog.h"

#include <QStringList>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace {

// In LIKE a bare underscore matches any one character, so it is escaped: otherwise a table named
// sqlitex1 would be left out too.
const char* const kSqliteColumns =
    "SELECT m.name, c.name FROM sqlite_master m, pragma_table_info(m.name) c "
    "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";
const char* const kPostgresColumns =
    "SELECT c.table_name, c.column_name FROM information_schema.columns c "
    "JOIN information_schema.tables t ON t.table_schema = c.table_schema AND t.table_name = c.table_name "
    "WHERE c.table_schema = current_schema() AND t.table_type = 'BASE TABLE'";

// The tables the driver's own list gives: the base tables of the schemas
// on the search path, by name without regard to letter case (SQLite's
// NOCASE folds only ASCII, as the list compared).
const char* const kSqliteTable =
    "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE LIMIT 1";
const char* const kPostgresTable =
    "SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
    "WHERE c.relkind IN ('r', 'p') AND n.nspname = ANY (current_schemas(false)) AND lower(c.relname) = lower(?) LIMIT 1";

} // namespace

std::optional<bool> TableExists(Connection& connection, const QString& table)
{
    Recordset rs(&connection);
    const char* sql = connection.backend() == Backend::PostgreSQL ? kPostgresTable : kSqliteTable;
    if (!rs.open(QString::fromUtf8(sql), {table}))
        return std::nullopt;
    return !rs.eof();
}

bool ReadTableColumns(Connection& connection, TableColumns* tables)
{
    // Emptied before the query, so a failed one leaves no names from an earlier call.
    tables->clear();
    Recordset rs(&connection);
    const char* sql = connection.backend() == Backend::PostgreSQL ? kPostgresColumns : kSqliteColumns;
    if (!rs.open(QString::fromUtf8(sql)))
        return false;
    // Names that differ only in case share one entry: PostgreSQL tables "Orders" and "orders" both
    // add their columns under orders.
    for (; !rs.eof(); rs.moveNext())
        (*tables)[rs.text(0).toLower()].insert(rs.text(1).toLower());
    return true;
}
