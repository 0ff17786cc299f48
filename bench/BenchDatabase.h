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
