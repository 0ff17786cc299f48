#pragma once

#include <QByteArray>
#include <QString>

// SHA-256 digests as 64 lower-case hexadecimal digits. A file is read in
// blocks (it may be larger than memory allows); one that cannot be read
// gives an empty digest, which matches none.
QByteArray Sha256HexOfBytes(const QByteArray& bytes);
QByteArray Sha256HexOfFile(const QString& path);
