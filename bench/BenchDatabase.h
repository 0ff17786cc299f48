#pragma once

#include <QString>
#include <QTemporaryDir>

#include "platform/db/Connection.h"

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
