/*
 * Checks key derivation, signing and verifying against a published vector, then changes one input
 * at a time and expects refusal. The last test covers seeds of the wrong length.
 */
#include "platform/crypto/Ed25519.h"

#include <gtest/gtest.h>

namespace {

// RFC 8032, section 7.1, test 2: a one-byte message.
const QByteArray kSeed = QByteArray::fromHex("4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb");
const QByteArray kPublic = QByteArray::fromHex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
const QByteArray kMessage = QByteArray::fromHex("72");
// Two strings of 32 bytes each join into the 64-byte signature.
const QByteArray kSignature = QByteArray::fromHex(
    "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
    "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");

} // namespace

TEST(Ed25519, MatchesTheReferenceVector)
{
    EXPECT_EQ(Ed25519PublicKey(kSeed), kPublic);
    EXPECT_EQ(SignEd25519(kMessage, kSeed), kSignature);
    EXPECT_TRUE(VerifyEd25519(kMessage, kSignature, kPublic));
}

TEST(Ed25519, RejectsAnythingButTheSignedBytesUnderTheRightKey)
{
    QByteArray flipped = kSignature;
    // One changed bit keeps the length right, so the refusal must come from the signature check
    // itself.
    flipped[10] = static_cast<char>(flipped[10] ^ 1);
    // Derived from a proper 32-byte seed, this is a valid key that simply did not sign the
    // message.
    const QByteArray otherKey = Ed25519PublicKey(QByteArray(32, '\x01'));
    struct Case {
        const char* what;
        QByteArray message, signature, key;
    };
    // Each case differs from the valid set in one field. The last four have wrong lengths, one
    // signature byte or key byte too few or none at all.
    const Case cases[] = {
        {"other message", QByteArray::fromHex("73"), kSignature, kPublic},
        {"longer message", kMessage + '\0', kSignature, kPublic},
        {"altered signature", kMessage, flipped, kPublic},
        {"other key", kMessage, kSignature, otherKey},
        {"short signature", kMessage, kSignature.left(63), kPublic},
        {"empty signature", kMessage, {}, kPublic},
        {"no key", kMessage, kSignature, {}},
        {"short key", kMessage, kSignature, kPublic.left(31)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(VerifyEd25519(c.message, c.signature, c.key)) << c.what;
}

TEST(Ed25519, BadSeedSignsNothing)
{
    // 31 bytes is one short of a seed, and an empty seed fails the same size check.
    EXPECT_TRUE(SignEd25519(kMessage, QByteArray(31, 'x')).isEmpty());
    EXPECT_TRUE(Ed25519PublicKey({}).isEmpty());
}
