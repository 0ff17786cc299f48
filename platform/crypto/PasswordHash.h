#pragma once

#include <QByteArray>
#include <QString>

// Salted password hashes: "$pbkdf2-sha256$<iterations>$<salt>$<hash>" with
// salt and hash in Base64. Nothing here ever returns or logs the secret.
QString HashPassword(const QByteArray& secret, int iterations);
bool VerifyPasswordHash(const QString& stored, const QByteArray& secret);
bool IsPasswordHash(const QString& stored);

// Lower-case hexadecimal MD5 digest of the bytes.
QString Md5Hex(const QByteArray& bytes);
