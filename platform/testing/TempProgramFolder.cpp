/*
 * Redirects STOREKEEPER_HOME to a temporary folder with an empty DataBase folder inside.
 */
#include "platform/testing/TempProgramFolder.h"

#include <QDir>

TempProgramFolder::TempProgramFolder()
{
    // Unset and empty both read as empty bytes, so this tells them apart on restoring.
    m_hadPrevious = qEnvironmentVariableIsSet("STOREKEEPER_HOME");
    m_previous = qgetenv("STOREKEEPER_HOME");
    QDir(m_dir.path()).mkpath(QStringLiteral("DataBase"));
    qputenv("STOREKEEPER_HOME", m_dir.path().toUtf8());
}

TempProgramFolder::~TempProgramFolder()
{
    if (m_hadPrevious)
        qputenv("STOREKEEPER_HOME", m_previous);
    else
        qunsetenv("STOREKEEPER_HOME");
}
