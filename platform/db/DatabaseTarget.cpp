/*
 * Sets the backend and where it is found; other fields keep their defaults, so createIfMissing
 * stays false and credentials empty.
 */
#include "platform/db/Connection.h"

DatabaseTarget DatabaseTarget::embedded(const QString& file)
{
    DatabaseTarget target;
    target.backend = Backend::SQLite;
    target.sqliteFile = file;
    return target;
}

DatabaseTarget DatabaseTarget::server(const QString& host, int port)
{
    DatabaseTarget target;
    target.backend = Backend::PostgreSQL;
    target.host = host;
    target.port = port;
    return target;
}
