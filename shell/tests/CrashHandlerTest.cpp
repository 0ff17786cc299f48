/*
 * Checks the crash message's layout, the box that shows it and the handler's way of ending the
 * process.
 */
#include "shell/CrashHandler.h"

#include <gtest/gtest.h>

#include "platform/testing/ScriptedMessageBoxes.h"

TEST(CrashHandler, TextLayout)
{
    EXPECT_EQ(CrashMessageText(5, QStringLiteral("下标越界"), 9),
              QStringLiteral("抱歉,程序崩溃了。出错代码:5\r\n\r\n下标越界9"));
}

TEST(CrashHandler, ShowsAWarningTitledAndReturnsTrue)
{
    ScriptedMessageBoxes boxes;
    // The first number shown comes from errno, while the code passed in, 7, ends the text.
    errno = 2;
    EXPECT_TRUE(ShowCrashMessage(7, QStringLiteral("错误")));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].flags, 48);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("出错提示"));
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("抱歉,程序崩溃了。出错代码:2\r\n\r\n错误7"));
}

TEST(CrashHandlerDeathTest, EscapedExceptionEndsTheProgram)
{
    // This style starts the test program afresh for the child instead of continuing from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A plain std::terminate would abort by signal; the exit code and "boom" on stderr show that
    // the installed handler ran.
    EXPECT_EXIT(
        {
            ScriptedMessageBoxes boxes;
            InstallCrashHandler();
            try {
                throw std::runtime_error("boom");
            } catch (...) {
                std::terminate();  // what an exception nobody catches ends in
            }
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "boom");
}
