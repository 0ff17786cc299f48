/*
 * Wraps OpenSSL's EVP calls for raw Ed25519 keys. Signing and deriving the public key both build
 * their key from the seed through one helper, while verifying loads the public key directly.
 * Failures come back as false or an empty array, and the smart pointers free keys and contexts on
 * every return path.
 */
#include "platform/crypto/Ed25519.h"

#include <openssl/evp.h>

#include <memory>

namespace {

constexpr int kKeySize = 32;
constexpr int kSignatureSize = 64;

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using ContextPtr = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// Gives a null key for a seed of the wrong size, so callers must test it before use. The check
// comes first because OpenSSL is told to read 32 bytes.
KeyPtr privateKey(const QByteArray& seed)
{
    if (seed.size() != kKeySize)
        return {nullptr, &EVP_PKEY_free};
    return {EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes(seed), kKeySize), &EVP_PKEY_free};
}

} // namespace

bool VerifyEd25519(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey)
{
    // Both lengths are checked here because the calls below use the fixed sizes, not those of the
    // arrays.
    if (publicKey.size() != kKeySize || signature.size() != kSignatureSize)
        return false;
    KeyPtr key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(publicKey), kKeySize), &EVP_PKEY_free);
    ContextPtr context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!key || !context)
        return false;
    // No digest is named, as Ed25519 does its own hashing and takes the message in one call.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a match; a wrong signature and an error give other values.
    return EVP_DigestVerify(context.get(), bytes(signature), kSignatureSize, bytes(message),
                            static_cast<size_t>(message.size()))
        == 1;
}

QByteArray SignEd25519(const QByteArray& message, const QByteArray& privateSeed)
{
    KeyPtr key = privateKey(privateSeed);
    ContextPtr context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return {};
    QByteArray signature(kSignatureSize, '\0');
    // Passed in as the room in the buffer and set by the call to the bytes written.
    size_t length = kSignatureSize;
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, bytes(message),
                       static_cast<size_t>(message.size()))
            != 1
        || length != kSignatureSize)
        return {};
    return signature;
}

QByteArray Ed25519PublicKey(const QByteArray& privateSeed)
{
    KeyPtr key = privateKey(privateSeed);
    if (!key)
        return {};
    QByteArray publicKey(kKeySize, '\0');
    size_t length = kKeySize;
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(publicKey.data()), &length) != 1
        || length != kKeySize)
        return {};
    return publicKey;
}
