#pragma once

#include <QString>
#include <QTemporaryDir>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

// An embedded database file of a benchmark, in a folder that lives as long
// as the benchmark program.
inline DatabaseTarget BenchDatabaseTarget(const QString& fileName)
{
    static QTemporaryDir folder;
    DatabaseTarget target;
    target.sqliteFile = folder.filePath(fileName);
    target.createIfMissing = true;
    return target;
}

// Reads every field of every row as text, the way a list shows it; the sum of
// the lengths keeps the work from being optimised away.
inline qint64 ReadEveryField(Recordset& rs)
{
    qint64 total = 0;
    for (; !rs.eof(); rs.moveNext())
        for (int f = 0; f < rs.fieldCount(); ++f)
            total += rs.text(f).size();
    return total;
}

// The PostgreSQL server the tests use (SK_PG_HOST / SK_PG_PORT / SK_PG_USER,
// as scripts/test sets them); unset SK_PG_PORT means none.
inline bool BenchPostgresConfigured()
{
    return qEnvironmentVariableIsSet("SK_PG_PORT");
}

inline DatabaseTarget BenchPostgresTarget(const QString& database)
{
    DatabaseTarget t;
    t.backend = Backend::PostgreSQL;
    t.host = qEnvironmentVariable("SK_PG_HOST", QStringLiteral("127.0.0.1"));
    t.port = qEnvironmentVariableIntValue("SK_PG_PORT");
    t.user = qEnvironmentVariable("SK_PG_USER", QStringLiteral("postgres"));
    t.password = qEnvironmentVariable("SK_PG_PASSWORD");
    t.database = database;
    return t;
}

// A fresh, empty PostgreSQL database of that name.
inline bool RecreateBenchPostgres(const QString& name)
{
    Connection admin;
    if (!admin.open(BenchPostgresTarget(QStringLiteral("postgres"))))
        return false;
    admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    return admin.execute(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name));
}
