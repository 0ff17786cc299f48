/*
 * Moves whole files as raw bytes, without translating line ends.
 */
#include "platform/testing/TestFiles.h"

#include <QFile>

QByteArray ReadTestFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteTestFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as failure, though the old contents are gone by then.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
