/*
 * Checks how stored document names become files in the scratch folder and how such files are
 * opened. The first test covers the reduction of a name alone. The other two write real files
 * below a temporary program folder and look at their place, permissions and content. Each of these
 * creates its TempProgramFolder before it calls the scratch functions, since the folder is
 * expected inside it.
 */
#include "assets/ScratchFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "platform/testing/TempProgramFolder.h"

namespace {

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Owner, group and others; Qt's "user" bits repeat the owner's for the running user.
constexpr int kModeBits = 0x7077;

TEST(ScratchFilesTest, StoredNamesAreReducedToTheirFileName)
{
    struct Case {
        const char* stored;
        const char* expected;  // nullptr: refused
    };
    // Slash and backslash both count as separators, whatever the platform. Nothing follows the
    // slash in "a/", so it is refused like the empty name.
    const std::vector<Case> cases = {
        {"合同.pdf", "合同.pdf"}, {"../../x.sh", "x.sh"}, {"a/b.txt", "b.txt"}, {"C:\\文档\\c.doc", "c.doc"},
        {"..", nullptr},         {".", nullptr},        {"a/", nullptr},       {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const std::optional<QString> name = ScratchFileName(QString::fromUtf8(c.stored));
        // Comparing the optional itself lets a wrongly refused name fail the expectation without
        // an empty optional being dereferenced.
        if (c.expected)
            EXPECT_EQ(name, QString::fromUtf8(c.expected));
        else
            EXPECT_FALSE(name);
    }
}

TEST(ScratchFilesTest, CopiesStayInsideTheFolderAndPrivate)
{
    TempProgramFolder folder;
    const QString scratch = QDir(folder.path()).filePath(QStringLiteral("TempFile"));
    for (const char* stored : {"../../x.sh", "a/b.txt"}) {
        SCOPED_TRACE(stored);
        QString error;
        const QString path = WriteScratchFile(QString::fromUtf8(stored), QByteArrayLiteral("#!/bin/sh\n"), &error);
        ASSERT_FALSE(path.isEmpty()) << error.toStdString();
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(scratch).absoluteFilePath());
        // For a file of mode 0600 Qt reports 0x6600 on Unix; the mask leaves 0x6000, which is
        // ReadOwner | WriteOwner.
        EXPECT_EQ(QFile::permissions(path) & kModeBits, kOwnerOnly);
    }
    // The folder also needs the owner's execute bit, without which its files could not be reached.
    EXPECT_EQ(QFile::permissions(scratch) & kModeBits, kOwnerOnly | QFileDevice::ExeOwner);
    // This is where "../../x.sh" would land if it were resolved from TempFile without being
    // reduced.
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("../x.sh"))));

    QString error;
    EXPECT_TRUE(WriteScratchFile(QStringLiteral(".."), QByteArrayLiteral("x"), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(ScratchFilesTest, APlantedLinkIsReplacedNotFollowed)
{
    TempProgramFolder folder;
    const QString outside = folder.file(QStringLiteral("outside.txt"));
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    const QString scratch = ScratchFolder();
    ASSERT_FALSE(scratch.isEmpty());
    // The link takes the very name that is written next. Following it would put "new" into
    // outside.txt, which must still read "keep".
    ASSERT_TRUE(QFile::link(outside, QDir(scratch).filePath(QStringLiteral("doc.txt"))));
    const QString path = WriteScratchFile(QStringLiteral("doc.txt"), QByteArrayLiteral("new"));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    QFile kept(outside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArrayLiteral("keep"));

    QStringList opened;
    // The handler captures a local list by reference, so the previous one is put back right after
    // the call and before the list goes out of scope.
    const ScratchOpenHandler previous = SetScratchOpenHandler([&opened](const QString& p) { opened << p; });
    OpenScratchFile(path);
    SetScratchOpenHandler(previous);
    EXPECT_EQ(opened, QStringList{path});
}

} // namespace
