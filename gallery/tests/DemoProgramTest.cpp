#include "gallery/DemoProgram.h"

#include <gtest/gtest.h>

#include "core/Globals.h"

// The gallery meets the windows as a user does after the login window: with
// the grid colours of config.dat loaded (without them the asset list draws
// its cells black) and the mode the login chose.
TEST(DemoProgram, LogsInThroughTheLoginWindowAsAUserDoes)
{
    DemoProgram program;
    ASSERT_TRUE(program.ok()) << program.error().toStdString();
    struct Case {
        const char* name;
        bool warehouse;
        bool in;
        int mode;
    };
    const Case cases[] = {
        {"赵敏", true, true, 1},
        {"管理员", false, true, 2},
        {"没有这个人", true, false, 0},
    };
    for (const Case& c : cases) {
        gGridColors = {};
        EXPECT_EQ(program.logInAs(QString::fromUtf8(c.name), c.warehouse), c.in) << c.name;
        if (!c.in)
            continue;
        EXPECT_EQ(gLoginOk, 1) << c.name;
        EXPECT_EQ(gMainMode, c.mode) << c.name;
        EXPECT_EQ(gCurrentUser.用户.名称, QString::fromUtf8(c.name));
        EXPECT_EQ(gGridColors.backColor, 16709118u) << "the standard colours, as config.dat has none";
        EXPECT_EQ(gGridColors.backColorSel, 11337727u) << c.name;
    }
}
