#include "core/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

QString ProgramFolder()
{
    const QString home = qEnvironmentVariable("STOREKEEPER_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString ProgramFile(const QString& relativePath)
{
    return QDir(ProgramFolder()).filePath(relativePath);
}
