/*
 * Checks that DES encryption can be undone with the same pass phrase, varies per call and refuses
 * malformed data.
 */
#include "platform/crypto/DesCipher.h"

#include <gtest/gtest.h>

TEST(DesCipher, RoundTripsAnyLength)
{
    // The lengths cover no text, a part block, exactly one block, which gains a full block of
    // padding, and many blocks.
    for (const QByteArray& plain : {QByteArray(), QByteArray("a"), QByteArray("12345678"), QByteArray(1000, 'x')}) {
        const QByteArray cipher = DesEncrypt(plain, "k3y4abcd");
        EXPECT_NE(cipher, plain);
        const auto back = DesDecrypt(cipher, "k3y4abcd");
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, plain);
    }
}

TEST(DesCipher, SamePlainTextGivesDifferentCipherText)
{
    EXPECT_NE(DesEncrypt("secret", "k3y4abcd"), DesEncrypt("secret", "k3y4abcd"));
}

TEST(DesCipher, RejectsWrongKeyAndDamagedData)
{
    const QByteArray cipher = DesEncrypt(QByteArray("server$A^$sa$A^$pw$A^$db"), "k3y4abcd");
    const auto wrong = DesDecrypt(cipher, "zzzzzzzz");
    // A wrong key can by chance leave valid padding, so other text is accepted as well as nullopt.
    EXPECT_TRUE(!wrong.has_value() || *wrong != QByteArray("server$A^$sa$A^$pw$A^$db"));
    EXPECT_FALSE(DesDecrypt(QByteArray("plain text file"), "k3y4abcd").has_value());
    EXPECT_FALSE(DesDecrypt(cipher.left(cipher.size() - 3), "k3y4abcd").has_value());
    EXPECT_FALSE(DesDecrypt(QByteArray(), "k3y4abcd").has_value());
}
