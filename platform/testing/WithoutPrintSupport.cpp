/*
 * Builds a folder of links to the plug-in folders found, leaving out printsupport, and makes it
 * the sole library path until the destructor restores the saved list.
 */
#include "platform/testing/WithoutPrintSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

WithoutPrintSupport::WithoutPrintSupport() : m_previous(QCoreApplication::libraryPaths())
{
    const QDir target(m_plugins.path());
    for (const QString& path : m_previous) {
        // If two library paths hold a folder of the same name, the earlier path supplies the link.
        const QDir folder(path);
        for (const QString& kind : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (kind != QStringLiteral("printsupport") && !target.exists(kind))
                QFile::link(folder.filePath(kind), target.filePath(kind));
    }
    QCoreApplication::setLibraryPaths({m_plugins.path()});
}

WithoutPrintSupport::~WithoutPrintSupport()
{
    QCoreApplication::setLibraryPaths(m_previous);
}
