/*
 * Checks that a stored hash accepts its own secret only, and that malformed texts are refused
 * without an error.
 */
#include "platform/crypto/PasswordHash.h"

#include <gtest/gtest.h>

TEST(PasswordHash, VerifiesOnlyTheRightSecret)
{
    const QString stored = HashPassword("d47674ac2c7e54972b55dccb0338e717", 1000);
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_TRUE(VerifyPasswordHash(stored, "d47674ac2c7e54972b55dccb0338e717"));
    // The secret differs in its last character only.
    EXPECT_FALSE(VerifyPasswordHash(stored, "d44248aea83174f7ddde5bc7b0908a85"));
    EXPECT_FALSE(stored.contains(QStringLiteral("d41d8cd98f00b204")));
}

TEST(PasswordHash, SaltMakesEqualSecretsDiffer)
{
    EXPECT_NE(HashPassword("x", 1000), HashPassword("x", 1000));
}

TEST(PasswordHash, MalformedStoredValuesNeverVerify)
{
    // The cases are no fields at all, a bare MD5 digest, zero iterations, a count that is not a
    // number, a missing field and another scheme.
    for (const char* stored : {"", "d47674ac2c7e54972b55dccb0338e717", "$pbkdf2-sha256$0$AAAA$AAAA",
                               "$pbkdf2-sha256$x$AAAA$AAAA", "$pbkdf2-sha256$1000$AAAA", "$md5$1$a$b"})
        EXPECT_FALSE(VerifyPasswordHash(QString::fromLatin1(stored), "")) << stored;
}

TEST(Md5Hex, KnownDigests)
{
    EXPECT_EQ(Md5Hex(""), QStringLiteral("d47674ac2c7e54972b55dccb0338e717"));
    EXPECT_EQ(Md5Hex("abc"), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
}
