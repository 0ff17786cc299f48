/*
 * Checks how the date of the last saved document is offered to the next new one, and how grid rows
 * are numbered. RememberDocumentDate writes the document's date and the day of the save to
 * showtime.ini in the program folder, and PresetDocumentDate reads them back. The remembered date
 * counts only while that day lasts.
 */
#include "stock/DocumentDates.h"

#include <QDir>

#include <gtest/gtest.h>

#include "platform/grid/FlexGrid.h"
#include "platform/testing/TempProgramFolder.h"
#include "platform/testing/TestFiles.h"
#include "platform/text/Gbk.h"

namespace {

const QDate kMarch1(2026, 3, 1);
const QDate kMarch3(2026, 3, 3);
const QDate kMarch4(2026, 3, 4);
const QDate kOpened(2026, 3, 20);  // what a new window shows before the preset

} // namespace

TEST(DocumentDates, PresetOffersTheRememberedDateOnlyOnTheDayOfTheSave)
{
    struct Case {
        const char* name;
        const char* file;  // nullptr: no file
        QDate today;
        QDate expected;
    };
    // Default is offered when Today equals the current day or is absent. A different day, or a
    // date that cannot be read, keeps what the window showed (March 20). Without a file or without
    // a Default key in [time], the current day is used.
    const Case cases[] = {
        {"same day", "[time]\r\nDefault=2026-03-01\r\nToday=2026-03-03\r\n", kMarch3, kMarch1},
        {"next day", "[time]\r\nDefault=2026-03-01\r\nToday=2026-03-03\r\n", kMarch4, kOpened},
        {"no file", nullptr, kMarch3, kMarch3},
        {"no keys", "[other]\r\nDefault=2026-03-01\r\n", kMarch3, kMarch3},
        {"only the date", "[time]\r\nDefault=2026-03-01\r\n", kMarch3, kMarch1},
        {"unreadable date", "[time]\r\nDefault=1.3.2026\r\nToday=2026-03-03\r\n", kMarch3, kOpened},
        {"keys in any case", "[TIME]\ndefault = 2026-03-01\ntoday=2026-03-03\n", kMarch3, kMarch1},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that no showtime.ini of an earlier case is found.
        TempProgramFolder folder;
        if (c.file) {
            ASSERT_TRUE(WriteTestFile(folder.file(QStringLiteral("showtime.ini")), QByteArray(c.file)));
        }
        EXPECT_EQ(PresetDocumentDate(kOpened, c.today), c.expected) << c.name;
    }
}

TEST(DocumentDates, RememberWritesBothKeysInGbkAndPresetReadsThemBack)
{
    TempProgramFolder folder;
    // A document dated in the future is remembered as it is.
    ASSERT_TRUE(RememberDocumentDate(QDate(2026, 4, 30), kMarch3));
    const QByteArray bytes = ReadTestFile(folder.file(QStringLiteral("showtime.ini")));
    EXPECT_EQ(bytes, ToGbk(QStringLiteral("[time]\r\nDefault=2026-04-30\r\nToday=2026-03-03\r\n")));
    EXPECT_EQ(PresetDocumentDate(kOpened, kMarch3), QDate(2026, 4, 30));
    ASSERT_TRUE(RememberDocumentDate(kMarch1, kMarch4));
    EXPECT_EQ(PresetDocumentDate(kOpened, kMarch4), kMarch1);
    // The second save replaced both keys. Today is now March 4, so March 3 counts as another day
    // and the window keeps its own date.
    EXPECT_EQ(PresetDocumentDate(kOpened, kMarch3), kOpened);
}

TEST(DocumentDates, RememberReportsAFolderItCannotWrite)
{
    TempProgramFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("showtime.ini")));  // a folder in the file's place
    EXPECT_FALSE(RememberDocumentDate(kMarch1, kMarch3));
}

TEST(DocumentDates, NumberGridRowsNumbersEveryRowBelowTheHeader)
{
    FlexGrid grid;
    grid.setCols(3);
    grid.setRows(1);
    grid.setTextMatrix(0, 0, QStringLiteral("行号"));
    // With only the header present there is nothing to number, and the caption must survive.
    NumberGridRows(grid);
    EXPECT_EQ(grid.TextMatrix(0, 0), QStringLiteral("行号"));
    grid.setRows(4);
    // The same wrong number in each row shows that existing text is overwritten.
    for (int row = 1; row < 4; ++row)
        grid.setTextMatrix(row, 0, QStringLiteral("1"));
    NumberGridRows(grid);
    EXPECT_EQ(grid.TextMatrix(0, 0), QStringLiteral("行号"));
    for (int row = 1; row < 4; ++row)
        EXPECT_EQ(grid.TextMatrix(row, 0), QString::number(row));
}
