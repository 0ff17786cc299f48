/*
 * Checks ToGbk and FromGbk against each other, and that unconvertible input leaves the text around
 * it.
 */
#include "platform/text/Gbk.h"

#include <gtest/gtest.h>

TEST(Gbk, RoundTripsChineseAndAscii)
{
    const QString text = QStringLiteral("仓库管理 ABC 123 ＡＢＣ　全角");
    const QByteArray bytes = ToGbk(text);
    EXPECT_EQ(ToGbk(QStringLiteral("仓")), QByteArray("\xB2\xD6"));
    EXPECT_EQ(FromGbk(bytes), text);
}

TEST(Gbk, UnconvertibleCharactersDoNotCutTheText)
{
    const QByteArray bytes = ToGbk(QStringLiteral("a😀b"));
    EXPECT_TRUE(bytes.startsWith('a'));
    EXPECT_TRUE(bytes.endsWith('b'));
    // The literal is split because b is a hex digit and would extend the \xFF escape.
    EXPECT_TRUE(FromGbk(QByteArray("a\xFF" "b")).endsWith(u'b'));
}
