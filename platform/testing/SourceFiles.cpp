/*
 * Walks the tree below root, drops files by their relative path and reads the rest as UTF-8. The
 * result keeps the directory iterator's order, which is not sorted.
 */
#include "platform/testing/SourceFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

std::vector<SourceFile> ProgramSourceFiles(const QString& root)
{
    const QDir dir(root);
    std::vector<SourceFile> files;
    QDirIterator it(dir.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString absolute = it.next();
        const QString path = dir.relativeFilePath(absolute);
        // The first part of the path, which for a file directly in root is its own name.
        const QString top = path.section(u'/', 0, 0);
        if (top == QLatin1String("platform") || top.startsWith(u'.') || top.startsWith(QLatin1String("build"))
            || path.contains(QLatin1String("/tests/")))
            continue;
        // A file that cannot be opened still gets an entry, with empty text.
        QFile file(absolute);
        if (file.open(QIODevice::ReadOnly))
            files.push_back({path, QString::fromUtf8(file.readAll())});
        else
            files.push_back({path, {}});
    }
    return files;
}
