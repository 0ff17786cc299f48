/*
 * Creates and checks salted PBKDF2 hashes that carry their own scheme, iteration count and salt.
 * Verifying reads these back from the stored text, derives the hash again from the given secret
 * and compares, so values with different iteration counts can be stored side by side.
 */
#include "platform/crypto/PasswordHash.h"

#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

// An empty result means the derivation failed; both callers check for it, by emptiness or by size.
QByteArray derive(const QByteArray& secret, const QByteArray& salt, int iterations)
{
    QByteArray out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(secret.constData(), static_cast<int>(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), kHashBytes, reinterpret_cast<unsigned char*>(out.data()))
        != 1)
        return {};
    return out;
}

} // namespace

QString HashPassword(const QByteArray& secret, int iterations)
{
    // A new random salt for each call makes equal secrets give different texts.
    QByteArray salt(kSaltBytes, '\0');
    if (iterations < 1 || RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        return {};
    const QByteArray hash = derive(secret, salt, iterations);
    if (hash.isEmpty())
        return {};
    // The Base64 alphabet has no dollar sign, so splitting at it later gives back exactly these
    // fields.
    return QStringLiteral("$%1$%2$%3$%4")
        .arg(kScheme)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

// Looks at the prefix only; a text with a damaged remainder still passes here and fails in
// VerifyPasswordHash.
bool IsPasswordHash(const QString& stored)
{
    return stored.startsWith(QLatin1Char('$') + kScheme + QLatin1Char('$'));
}

bool VerifyPasswordHash(const QString& stored, const QByteArray& secret)
{
    const QStringList parts = stored.split(u'$');  // "", scheme, iterations, salt, hash
    // The leading dollar sign makes the first of the five parts empty.
    if (parts.size() != 5 || !parts[0].isEmpty() || parts[1] != kScheme)
        return false;
    bool numeric = false;
    const int iterations = parts[2].toInt(&numeric);
    if (!numeric || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[3].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[4].toLatin1());
    const QByteArray actual = derive(secret, salt, iterations);
    // The sizes are tested first because the comparison reads 32 bytes from both. CRYPTO_memcmp
    // takes the same time wherever the bytes differ.
    return expected.size() == kHashBytes && actual.size() == kHashBytes
        && CRYPTO_memcmp(expected.constData(), actual.constData(), kHashBytes) == 0;
}

QString Md5Hex(const QByteArray& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()), digest, &length, EVP_md5(), nullptr) != 1)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), length).toHex());
}
