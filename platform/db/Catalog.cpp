#include "platform/db/Catalog.h"

#include <QSqlDatabase>
#include <QStringList>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace {

const char* const kSqliteColumns =
    "SELECT m.name, c.name FROM sqlite_master m, pragma_table_info(m.name) c "
    "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";
const char* const kPostgresColumns =
    "SELECT c.table_name, c.column_name FROM information_schema.columns c "
    "JOIN information_schema.tables t ON t.table_schema = c.table_schema AND t.table_name = c.table_name "
    "WHERE c.table_schema = current_schema() AND t.table_type = 'BASE TABLE'";

} // namespace

bool TableExists(Connection& connection, const QString& table)
{
    return connection.database().tables().contains(table, Qt::CaseInsensitive);
}

bool ReadTableColumns(Connection& connection, TableColumns* tables)
{
    tables->clear();
    Recordset rs(&connection);
    const char* sql = connection.backend() == Backend::PostgreSQL ? kPostgresColumns : kSqliteColumns;
    if (!rs.open(QString::fromUtf8(sql)))
        return false;
    for (; !rs.eof(); rs.moveNext())
        (*tables)[rs.text(0).toLower()].insert(rs.text(1).toLower());
    return true;
}
