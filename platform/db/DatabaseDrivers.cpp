/*
 * Maps a backend to its Qt driver name and back; the reverse lookup compares against the forward
 * one, so each name is written once.
 */
#include "platform/db/DatabaseDrivers.h"

#include <QSqlDatabase>

QString DatabaseDriverFor(Backend backend)
{
    // Any backend but PostgreSQL gets the SQLite driver.
    return backend == Backend::PostgreSQL ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
}

bool DatabaseDriverAvailable(const QString& driver)
{
    return QSqlDatabase::isDriverAvailable(driver);
}

QString DatabaseOfDriver(const QString& driver)
{
    if (driver == DatabaseDriverFor(Backend::PostgreSQL))
        return QStringLiteral("PostgreSQL");
    if (driver == DatabaseDriverFor(Backend::SQLite))
        return QStringLiteral("SQLite");
    return QString();
}
