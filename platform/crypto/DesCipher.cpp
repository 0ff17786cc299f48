// DES is only offered by OpenSSL 3's legacy provider through EVP; the
// low-level functions work without it.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "platform/crypto/DesCipher.h"

#include <openssl/des.h>
#include <openssl/rand.h>

#include <cstring>

namespace {

// DesDecrypt refuses data that does not start with these bytes. With the IV they make a header of
// 4 + 8 = 12 bytes.
const QByteArray kMagic("SKD1");
constexpr int kBlock = 8;

// A pass phrase under eight bytes is filled up with zero bytes, and bytes past the eighth have no
// effect. Setting parity overwrites the lowest bit of each key byte.
void makeKey(const QByteArray& passPhrase, DES_key_schedule* schedule)
{
    DES_cblock key;
    std::memset(key, 0, sizeof key);
    std::memcpy(key, passPhrase.constData(), std::min<size_t>(kBlock, passPhrase.size()));
    DES_set_odd_parity(&key);
    DES_set_key_unchecked(&key, schedule);
}

} // namespace

QByteArray DesEncrypt(const QByteArray& plain, const QByteArray& passPhrase)
{
    DES_key_schedule schedule;
    makeKey(passPhrase, &schedule);

    DES_cblock iv;
    if (RAND_bytes(iv, kBlock) != 1)
        return {};
    // The IV is copied before enciphering because DES_ncbc_encrypt overwrites its iv argument with
    // the last cipher block.
    const QByteArray ivBytes(reinterpret_cast<const char*>(iv), kBlock);

    QByteArray padded = plain;
    // Padding is 1 to 8 bytes and never none: 5 bytes of text get 3, while 8 bytes get a whole
    // block of 8.
    const int pad = kBlock - (plain.size() % kBlock);
    padded.append(QByteArray(pad, static_cast<char>(pad)));

    QByteArray out(padded.size(), '\0');
    DES_ncbc_encrypt(reinterpret_cast<const unsigned char*>(padded.constData()),
                     reinterpret_cast<unsigned char*>(out.data()), padded.size(), &schedule, &iv, DES_ENCRYPT);
    return kMagic + ivBytes + out;
}

std::optional<QByteArray> DesDecrypt(const QByteArray& cipher, const QByteArray& passPhrase)
{
    const int header = kMagic.size() + kBlock;
    // Even empty text fills one padded block, so the shortest valid input is 12 + 8 = 20 bytes.
    if (!cipher.startsWith(kMagic) || cipher.size() < header + kBlock || (cipher.size() - header) % kBlock != 0)
        return std::nullopt;

    DES_key_schedule schedule;
    makeKey(passPhrase, &schedule);
    DES_cblock iv;
    std::memcpy(iv, cipher.constData() + kMagic.size(), kBlock);

    const QByteArray body = cipher.mid(header);
    QByteArray out(body.size(), '\0');
    DES_ncbc_encrypt(reinterpret_cast<const unsigned char*>(body.constData()),
                     reinterpret_cast<unsigned char*>(out.data()), body.size(), &schedule, &iv, DES_DECRYPT);

    const int pad = static_cast<unsigned char>(out.back());
    // This range check keeps the start index of the loop below from going negative.
    if (pad < 1 || pad > kBlock)
        return std::nullopt;
    for (int i = out.size() - pad; i < out.size(); ++i)
        if (static_cast<unsigned char>(out[i]) != pad)
            return std::nullopt;
    out.chop(pad);
    return out;
}
