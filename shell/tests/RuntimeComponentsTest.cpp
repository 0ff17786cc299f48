/*
 * Checks what the program needs before it can start: the database driver that its connection
 * settings call for, and a face for its display font. The driver tests pass driver names to
 * CheckRuntimeComponents and compare its result with the warnings caught by scripted message
 * boxes. The font tests place files in the Font folder of a temporary program folder and see
 * whether the face is found or loaded from there.
 */
#include "shell/RuntimeComponents.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>

#include <gtest/gtest.h>

#include "core/ConnectionSettingsFile.h"
#include "platform/testing/ScriptedMessageBoxes.h"
#include "platform/testing/TempProgramFolder.h"
#include "platform/testing/WithoutPrintSupport.h"
#include "platform/ui/MessageBoxService.h"

TEST(RuntimeComponents, SettingsNeedOnlyTheDriverOfTheirDatabase)
{
    // A dot, an empty name and "(local)" select the embedded SQLite database; a host name selects
    // PostgreSQL, with or without a port, and "localhost" counts as a host name.
    const struct {
        const char* server;
        const char* driver;
    } cases[] = {
        {".", "QSQLITE"}, {"", "QSQLITE"}, {"(local)", "QSQLITE"}, {"db.example:5432", "QPSQL"}, {"localhost", "QPSQL"},
    };
    for (const auto& c : cases) {
        const ConnectionSettings settings{QString::fromUtf8(c.server), QStringLiteral("sa"), QString(),
                                          QStringLiteral("Quorvale")};
        const QString driver = DatabaseDriverFor(ConnectionTargetFor(settings).backend);
        EXPECT_EQ(driver, QString::fromUtf8(c.driver)) << c.server;
        // Created anew in each round, so a warning is charged to the case that caused it.
        ScriptedMessageBoxes boxes;
        EXPECT_TRUE(CheckRuntimeComponents({driver})) << c.server;
        EXPECT_TRUE(boxes.shown().empty()) << c.server;
    }
}

TEST(RuntimeComponents, MissingDriverIsNamedInOneWarning)
{
    ScriptedMessageBoxes boxes;
    EXPECT_FALSE(CheckRuntimeComponents({QStringLiteral("QSQLITE"), QStringLiteral("QNOSUCHDB")}));
    // Asserted rather than expected, because the lines below index the first box.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].flags, MessageBoxService::Warning);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("QNOSUCHDB")));
    EXPECT_FALSE(boxes.shown()[0].text.contains(QStringLiteral("QSQLITE")));
}

// A machine without the print-support plug-in still runs the program (the
// report output says so where printing is asked for); a missing database
// driver still stops it, and its warning names only the driver.
TEST(RuntimeComponents, OnlyAMissingDriverStopsTheStartWithoutPrinting)
{
    // Has to live until the end of the test, as both cases are meant to run without print support.
    const WithoutPrintSupport noPrinting;
    const struct {
        QStringList drivers;
        bool starts;
    } cases[] = {
        {{QStringLiteral("QSQLITE")}, true},
        {{QStringLiteral("QSQLITE"), QStringLiteral("QNOSUCHDB")}, false},
    };
    for (const auto& c : cases) {
        ScriptedMessageBoxes boxes;
        EXPECT_EQ(CheckRuntimeComponents(c.drivers), c.starts) << c.drivers.join(u' ').toStdString();
        if (c.starts) {
            EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(u' ').toStdString();
            continue;
        }
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].flags, MessageBoxService::Warning);
        EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("QNOSUCHDB")));
        EXPECT_FALSE(boxes.shown()[0].text.contains(QStringLiteral("打印")));
    }
}

class DisplayFont : public ::testing::Test {
protected:
    // Opening for writing truncates, so a second call replaces the earlier content; this lets one
    // test go from a broken font file to a usable one.
    void putFontFile(const QByteArray& content)
    {
        ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("Font")));
        QFile file(program.file(kDisplayFontFile));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Whichever family Qt lists first, so the test depends on no particular font; empty when the
    // machine has none.
    QString installedFace() const
    {
        const QStringList families = QFontDatabase::families();
        return families.isEmpty() ? QString() : families.first();
    }

    TempProgramFolder program;
};

TEST_F(DisplayFont, InstalledFaceLeavesTheFontFolderAlone)
{
    const QString face = installedFace();
    ASSERT_FALSE(face.isEmpty());
    EXPECT_TRUE(EnsureDisplayFont(face));
    // A broken file in the folder shows it is never read.
    putFontFile("not a font");
    EXPECT_TRUE(LoadDisplayFont(face));
}

TEST_F(DisplayFont, MissingFaceIsAddedFromItsFileWhenThereIsOne)
{
    // The steps build on each other: first no Font folder, then a file that is not a font, and
    // finally a real one. The face must be absent at the start, since an installed face makes
    // loading succeed without the file.
    ASSERT_FALSE(EnsureDisplayFont(kDisplayFontFace)) << "the test machine must not have the face installed";
    EXPECT_FALSE(LoadDisplayFont()) << "no Font folder";
    putFontFile("not a font");
    EXPECT_FALSE(LoadDisplayFont()) << "an unusable file";

    QFile real(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    // Skipping here gives up only the last step; the failures above have been checked by then.
    if (!real.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no TrueType font file on this machine to stand in for the display font";
    putFontFile(real.readAll());
    // The file holds DejaVu Sans, so success depends on the file being a usable font and not on it
    // containing the requested face.
    EXPECT_TRUE(LoadDisplayFont());
}
