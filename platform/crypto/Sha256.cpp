/*
 * Digests bytes in memory or a whole file with Qt's SHA-256.
 */
#include "platform/crypto/Sha256.h"

#include <QCryptographicHash>
#include <QFile>

QByteArray Sha256HexOfBytes(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray Sha256HexOfFile(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A read error part way also gives the empty digest, never one of the bytes read so far.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result().toHex();
}
