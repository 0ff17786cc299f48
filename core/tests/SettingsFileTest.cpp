/*
 * Checks reading and writing of the XML settings file, through the one-shot functions
 * ReadConfigValue and WriteConfigValue and through ConfigDocument, which loads, edits and saves a
 * whole file. Elements are addressed by slash-separated paths whose steps are a name or a
 * one-based position such as @2. The tests cover missing, damaged and differently encoded files,
 * and texts that GBK or XML cannot hold directly. Each test first creates a temporary program
 * folder, in which ConfigFilePath then places the file.
 */
#include "core/SettingsFile.h"

#include <QFile>

#include <gtest/gtest.h>

#include "platform/testing/TempProgramFolder.h"
#include "platform/testing/TestFiles.h"
#include "platform/text/Gbk.h"

TEST(SettingsFile, MissingFileKeepsDefaultAndFirstWriteCreatesIt)
{
    // Has to exist before ConfigFilePath is called, since the path is expected to lie in this
    // folder, and has to outlive the file accesses.
    TempProgramFolder folder;
    const QString file = ConfigFilePath();
    EXPECT_EQ(file, folder.file(QStringLiteral("config.dat")));

    // The last argument of ReadConfigValue is both input and output: it carries the default in and
    // keeps it when the call returns false.
    QString fontColor = QStringLiteral("255");
    EXPECT_FALSE(ReadConfigValue(file, QStringLiteral("Config/Color"), QStringLiteral("FontColor"), fontColor));
    EXPECT_EQ(fontColor, QStringLiteral("255"));
    // Reading alone must not create the file.
    EXPECT_FALSE(QFile::exists(file));

    ASSERT_TRUE(WriteConfigValue(file, QStringLiteral("Config"), QStringLiteral("FixedCols"), QStringLiteral("2")));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(ReadTestFile(file)));
    EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("Config"));
    EXPECT_EQ(doc.documentElement().firstChildElement(QStringLiteral("FixedCols")).text(), QStringLiteral("2"));
    // The raw bytes are checked because a parsed document would not show which encoding was
    // declared.
    EXPECT_TRUE(ReadTestFile(file).startsWith(R"(<?xml version="1.0" encoding="GBK"?>)"));
}

TEST(SettingsFile, WriteCreatesMissingParentsAndKeepsOtherKeys)
{
    TempProgramFolder folder;
    const QString file = ConfigFilePath();
    ASSERT_TRUE(WriteTestFile(file, "<Config><FixedCols>3</FixedCols><Bakpath>D:\\bak</Bakpath></Config>"));

    // Config/Color does not exist yet, so this write has to create the parent as well as the key.
    ASSERT_TRUE(WriteConfigValue(file, QStringLiteral("Config/Color"), QStringLiteral("BackColor"), QStringLiteral("16709118")));
    ASSERT_TRUE(WriteConfigValue(file, QStringLiteral("Config/Color"), QStringLiteral("FontColor"), QStringLiteral("255")));
    // Writes the same key a second time; the child count below tells whether the old element was
    // replaced.
    ASSERT_TRUE(WriteConfigValue(file, QStringLiteral("Config/Color"), QStringLiteral("FontColor"), QStringLiteral("0")));

    ConfigDocument doc;
    // Loads the file afresh, so the checks see what reached the disk.
    ASSERT_TRUE(doc.load(file));
    const QDomElement color = doc.element(QStringLiteral("Config/Color"));
    ASSERT_FALSE(color.isNull());
    EXPECT_EQ(color.childNodes().count(), 2);  // rewritten in place, not appended
    EXPECT_EQ(doc.value(QStringLiteral("Config/Color/BackColor")), QStringLiteral("16709118"));
    EXPECT_EQ(doc.value(QStringLiteral("Config/Color/FontColor")), QStringLiteral("0"));
    EXPECT_EQ(doc.value(QStringLiteral("Config/FixedCols")), QStringLiteral("3"));
    EXPECT_EQ(doc.value(QStringLiteral("Config/Bakpath")), QStringLiteral("D:\\bak"));
}

TEST(SettingsFile, EmptyElementGivesEmptyTextNotTheDefault)
{
    TempProgramFolder folder;
    const QString file = ConfigFilePath();
    // Covers both spellings of an empty element, the self-closing tag and the open and close pair.
    ASSERT_TRUE(WriteTestFile(file, "<Config><Visible><Col/></Visible><FixedCols></FixedCols></Config>"));
    const std::vector<std::pair<QString, QString>> keys = {{QStringLiteral("Config/Visible"), QStringLiteral("Col")},
                                                            {QStringLiteral("Config"), QStringLiteral("FixedCols")}};
    for (const auto& [path, key] : keys) {
        QString value = QStringLiteral("default");
        // An element that is present counts as found even without text: the call returns true and
        // the default is overwritten with an empty string.
        EXPECT_TRUE(ReadConfigValue(file, path, key, value));
        EXPECT_EQ(value, QString());
    }
}

TEST(SettingsFile, ChineseTextsRoundTripInGbk)
{
    TempProgramFolder folder;
    const QString file = ConfigFilePath();
    const QString name = QStringLiteral("仓库管理员");
    const QString columns = QStringLiteral("[$资产编号][$资产名称][$使用部门]");
    // The file does not exist yet, and @1 stands for its root. The new root is named Config, as
    // the read through Config/User below confirms.
    ASSERT_TRUE(WriteConfigValue(file, QStringLiteral("@1/User"), QStringLiteral("Name"), name));
    ASSERT_TRUE(WriteConfigValue(file, QStringLiteral("Config/Visible"), QStringLiteral("Col"), columns));

    // Looks for the GBK bytes themselves, since a round trip alone would also succeed in another
    // encoding.
    EXPECT_TRUE(ReadTestFile(file).contains(ToGbk(name)));
    QString read;
    EXPECT_TRUE(ReadConfigValue(file, QStringLiteral("Config/User"), QStringLiteral("Name"), read));
    EXPECT_EQ(read, name);
    EXPECT_TRUE(ReadConfigValue(file, QStringLiteral("Config/Visible"), QStringLiteral("Col"), read));
    EXPECT_EQ(read, columns);
}

TEST(SettingsFile, CharactersOutsideGbkSurviveAsReferences)
{
    TempProgramFolder folder;
    const QString file = ConfigFilePath();
    // The emoji and the rare hanzi lie outside the Basic Multilingual Plane and have no GBK code,
    // so they must be written as character references. The XML special characters are there to
    // check that escaping works alongside.
    const QString name = QStringLiteral("李😀𠀀<&>\"'");
    ASSERT_TRUE(WriteConfigValue(file, QStringLiteral("@1/User"), QStringLiteral("Name"), name));
    QString read;
    EXPECT_TRUE(ReadConfigValue(file, QStringLiteral("@1/User"), QStringLiteral("Name"), read));
    EXPECT_EQ(read, name);
}

TEST(SettingsFile, ControlCharactersDoNotMakeTheFileUnreadable)
{
    TempProgramFolder folder;
    const QString file = ConfigFilePath();
    // Written first as a witness: if the next write made the file unparseable, this value could no
    // longer be read back.
    ASSERT_TRUE(WriteConfigValue(file, QStringLiteral("Config"), QStringLiteral("Bakpath"), QStringLiteral("/srv/备份")));
    // XML 1.0 does not allow U+0001 and U+000B, not even as references. They are dropped, and the
    // text reads back as 张三.
    ASSERT_TRUE(WriteConfigValue(file, QStringLiteral("@1/User"), QStringLiteral("Name"), QStringLiteral("张\x01三\x0B")));
    QString read;
    EXPECT_TRUE(ReadConfigValue(file, QStringLiteral("@1/User"), QStringLiteral("Name"), read));
    EXPECT_EQ(read, QStringLiteral("张三"));
    EXPECT_TRUE(ReadConfigValue(file, QStringLiteral("Config"), QStringLiteral("Bakpath"), read));
    EXPECT_EQ(read, QStringLiteral("/srv/备份"));
}

TEST(SettingsFile, ReadsFilesOfOlderInstallations)
{
    TempProgramFolder folder;
    const QString file = ConfigFilePath();
    struct Case {
        QByteArray bytes;
        const char* what;
    };
    // Two elements of the same name test the position steps, and the line breaks and indentation
    // between elements must not count as positions.
    const QString xml = QStringLiteral("<Config>\r\n  <User><Name>管理员</Name><Name>张三</Name></User>\r\n</Config>\r\n");
    // The same text in five byte forms. Where no encoding is declared the bytes must be taken as
    // GBK, unless a byte order mark says UTF-8.
    const std::vector<Case> cases = {
        {R"(<?xml version="1.0" encoding="GB2312"?>)" + ToGbk(xml), "GB2312 declared"},
        {R"(<?xml version="1.0" encoding="gbk"?>)" + ToGbk(xml), "gbk declared"},
        {ToGbk(xml), "no declaration, GBK bytes"},
        {R"(<?xml version="1.0" encoding="UTF-8"?>)" + xml.toUtf8(), "UTF-8 declared"},
        {"\xEF\xBB\xBF" + xml.toUtf8(), "UTF-8 with BOM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteTestFile(file, c.bytes));
        ConfigDocument doc;
        ASSERT_TRUE(doc.load(file));
        // A name step takes the first element of that name, here 管理员 and not 张三.
        EXPECT_EQ(doc.value(QStringLiteral("@1/User/Name")), QStringLiteral("管理员"));
        EXPECT_EQ(doc.value(QStringLiteral("Config/User/@2")), QStringLiteral("张三"));
        // Positions work at every level, the root included: first root, its first child, that
        // child's second child.
        EXPECT_EQ(doc.value(QStringLiteral("@1/@1/@2")), QStringLiteral("张三"));
        // A position past the last element, a second root and a root of another name all give no
        // value, which is distinct from an empty text.
        EXPECT_FALSE(doc.value(QStringLiteral("@1/User/@3")).has_value());
        EXPECT_FALSE(doc.value(QStringLiteral("@2/User")).has_value());
        EXPECT_FALSE(doc.value(QStringLiteral("Other/User")).has_value());
    }
}

TEST(SettingsFile, BrokenFileGivesDefaultsAndIsReplacedOnWrite)
{
    TempProgramFolder folder;
    const QString file = ConfigFilePath();
    // Covers an empty file, a missing end tag, plain text, binary data, mismatched tags and a
    // declaration without a root. The binary case passes its length of 5 because it begins with a
    // zero byte, which would otherwise end the string.
    const std::vector<QByteArray> broken = {
        QByteArray(),
        "<Config><Color><FontColor>99</FontColor></Color>",  // cut off
        "not xml at all",
        QByteArray("\x00\xFF\xFE\x12\x80", 5),
        "<Config></Other>",
        R"(<?xml version="1.0" encoding="GBK"?>)",
    };
    for (const QByteArray& bytes : broken) {
        SCOPED_TRACE(bytes.toStdString());
        ASSERT_TRUE(WriteTestFile(file, bytes));
        QString value = QStringLiteral("255");
        // In the cut-off case the 99 stands intact before the break, yet it must not be used: a
        // file that does not parse as a whole gives defaults only.
        EXPECT_FALSE(ReadConfigValue(file, QStringLiteral("Config/Color"), QStringLiteral("FontColor"), value));
        EXPECT_EQ(value, QStringLiteral("255"));

        ASSERT_TRUE(WriteConfigValue(file, QStringLiteral("Config/Color"), QStringLiteral("BackColor"), QStringLiteral("1")));
        ConfigDocument doc;
        ASSERT_TRUE(doc.load(file));
        EXPECT_EQ(doc.root().tagName(), QStringLiteral("Config"));
        // The replacement starts from an empty root, so Color is its only child and nothing is
        // carried over from the broken content.
        EXPECT_EQ(doc.root().childNodes().count(), 1);
        EXPECT_EQ(doc.value(QStringLiteral("Config/Color/BackColor")), QStringLiteral("1"));
        EXPECT_FALSE(doc.value(QStringLiteral("Config/Color/FontColor")).has_value());
    }
}

TEST(SettingsFile, PathsThatCannotBeCreatedWriteNothing)
{
    TempProgramFolder folder;
    const QString file = ConfigFilePath();
    ASSERT_TRUE(WriteTestFile(file, "<Config><A>1</A></Config>"));
    // Compared byte for byte at the end, so even a rewrite with the same values but other
    // formatting would be noticed.
    const QByteArray before = ReadTestFile(file);
    // A foreign root, a position step that does not exist, a name that would
    // not be well-formed XML.
    EXPECT_FALSE(WriteConfigValue(file, QStringLiteral("Other"), QStringLiteral("A"), QStringLiteral("x")));
    // A position step can only select an element that exists. A missing name can be created, but
    // @5 gives no name to create.
    EXPECT_FALSE(WriteConfigValue(file, QStringLiteral("Config/@5"), QStringLiteral("A"), QStringLiteral("x")));
    EXPECT_FALSE(WriteConfigValue(file, QStringLiteral("Config"), QStringLiteral("a b"), QStringLiteral("x")));
    EXPECT_FALSE(WriteConfigValue(file, QString(), QStringLiteral("A"), QStringLiteral("x")));
    EXPECT_EQ(ReadTestFile(file), before);
}

TEST(SettingsFile, DocumentKeepsTheLoginNameListInOrder)
{
    TempProgramFolder folder;
    const QString file = ConfigFilePath();
    ConfigDocument doc;
    // A failed load leaves the document usable: the elements below are built in it and then saved.
    EXPECT_FALSE(doc.load(file));
    QDomElement users = doc.ensureElement(QStringLiteral("@1/User"));
    ASSERT_FALSE(users.isNull());
    // WriteConfigValue rewrites an existing key in place, so a list of equally named elements has
    // to be appended through the DOM.
    for (const QString& name : {QStringLiteral("甲"), QStringLiteral("乙")}) {
        // Nodes are created by the document they will be attached to.
        QDomElement e = doc.document().createElement(QStringLiteral("Name"));
        e.appendChild(doc.document().createTextNode(name));
        users.appendChild(e);
    }
    ASSERT_TRUE(doc.save(file));

    ConfigDocument again;
    ASSERT_TRUE(again.load(file));
    QStringList names;
    // Walks the children in document order, which is what makes the comparison with the list
    // meaningful.
    for (QDomElement e = again.element(QStringLiteral("Config/User")).firstChildElement(); !e.isNull();
         e = e.nextSiblingElement())
        names << e.text();
    EXPECT_EQ(names, (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
}
