#include "platform/db/Catalog.h"

#include <QSqlDatabase>
#include <QStringList>

#include "platform/db/Connection.h"

bool TableExists(Connection& connection, const QString& table)
{
    return connection.database().tables().contains(table, Qt::CaseInsensitive);
}
