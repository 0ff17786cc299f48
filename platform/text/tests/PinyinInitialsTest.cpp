#include "platform/text/PinyinInitials.h"

#include <gtest/gtest.h>

#include "platform/text/Gbk.h"
#include "platform/text/tests/InitialsCases.h"

class TextInitialsCases : public ::testing::TestWithParam<InitialsCase> {};

TEST_P(TextInitialsCases, GivesOneUnitPerCharacter)
{
    EXPECT_EQ(TextInitials(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().initials));
}

INSTANTIATE_TEST_SUITE_P(Texts, TextInitialsCases, ::testing::ValuesIn(kInitialsCases));

TEST(Gb2312Initial, CoversExactlyTheHanziArea)
{
    EXPECT_EQ(Gb2312Initial(0xB2, 0xD6), 'c');  // 仓
    EXPECT_EQ(Gb2312Initial(0xB0, 0xB2), 0);    // 安: reading an
    EXPECT_EQ(Gb2312Initial(0xB0, 0xA1), 0);    // 啊, first cell
    EXPECT_EQ(Gb2312Initial(0xF7, 0xFA), 'y');  // 鼹, near the last cell
    EXPECT_EQ(Gb2312Initial(0xD7, 0xFA), 0);    // unassigned cells end row 0xD7
    EXPECT_EQ(Gb2312Initial(0xA3, 0xC1), 0);    // Ａ lies below the area
    EXPECT_EQ(Gb2312Initial(0xF8, 0xA1), 0);
    EXPECT_EQ(Gb2312Initial(0xB0, 0xA0), 0);
    EXPECT_EQ(Gb2312Initial(0xB0, 0xFF), 0);
}

// Every cell of the GBK-keyed table and the code-point index agree, and
// nearly every hanzi of GB2312 has an initial.
TEST(Gb2312Initial, TextInitialsAgreesWithTheTableOnEveryHanzi)
{
    int hanzi = 0;
    int withInitial = 0;
    for (int lead = 0xB0; lead <= 0xF7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const QString ch = FromGbk(QByteArray(bytes, 2));
            if (ch.size() != 1 || ch.at(0).unicode() < 0x4E00)
                continue;
            ++hanzi;
            const char letter = Gb2312Initial(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
            withInitial += letter ? 1 : 0;
            ASSERT_EQ(TextInitials(ch), letter ? QString(QChar(letter)) : ch) << lead << "," << trail;
        }
    }
    EXPECT_EQ(hanzi, 6763);
    EXPECT_GT(withInitial, 6500);
}
