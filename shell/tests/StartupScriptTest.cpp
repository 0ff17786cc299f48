#include "shell/StartupScript.h"

#include <QDomDocument>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include "core/Globals.h"
#include "platform/db/Recordset.h"
#include "platform/testing/TestFiles.h"
#include "platform/text/Gbk.h"
#include "testsupport/ProgramTest.h"

namespace {

constexpr int kKey = 0xA7;

// The form an installer writes: GBK bytes, masked, Base64.
QByteArray encodeEntry(const QString& sql, int key = kKey)
{
    return MaskBytes(key, ToGbk(sql)).toBase64();
}

QByteArray queueFile(const std::vector<QByteArray>& entries)
{
    QByteArray xml = R"(<?xml version="1.0" encoding="GBK"?>)" "\r\n<Load>\r\n";
    for (const QByteArray& entry : entries)
        xml += "  <SQL>" + entry + "</SQL>\r\n";
    return xml + "</Load>\r\n";
}

// The warnings written while it lives.
class CapturedWarnings {
public:
    CapturedWarnings() { m_previous = qInstallMessageHandler(&CapturedWarnings::handle); }
    ~CapturedWarnings() { qInstallMessageHandler(m_previous); }
    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtWarningMsg)
            lines() << text;
    }
    QtMessageHandler m_previous;
};

} // namespace

class StartupScript : public ProgramTest {
protected:
    QStringList backupRecords()
    {
        return QueryColumn(conn, QStringLiteral("SELECT 备份记录 FROM 备份信息 ORDER BY ID"));
    }
};

TEST_P(StartupScript, RunsEveryEntryOnceAndAFailureDoesNotStopTheRest)
{
    const QString path = folder.file(QStringLiteral("Load.dat"));
    QByteArray split = encodeEntry(QStringLiteral("INSERT INTO 备份信息 (备份记录) VALUES ('仓库三')"));
    split.insert(8, "\r\n  ").insert(4, ToGbk(QStringLiteral("　")));  // line breaks and blanks inside do not count
    const QByteArray queue = queueFile({encodeEntry(QStringLiteral("INSERT INTO 备份信息 (备份记录) VALUES ('仓库一')")),
                                        encodeEntry(QStringLiteral("INSERT INTO 不存在的表 (甲) VALUES ('乙')")), split});
    ASSERT_TRUE(WriteTestFile(path, queue));

    CapturedWarnings warnings;
    CapturedWarnings::lines().clear();
    RunStartupScript(conn, path, kKey);
    EXPECT_EQ(backupRecords(), (QStringList{QStringLiteral("仓库一"), QStringLiteral("仓库三")}));
    ASSERT_EQ(CapturedWarnings::lines().size(), 1);
    EXPECT_TRUE(CapturedWarnings::lines().first().contains(QStringLiteral("第 2 条"))) << CapturedWarnings::lines().first().toStdString();

    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(FromGbk(ReadTestFile(path))));
    EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("Load"));
    EXPECT_FALSE(doc.documentElement().hasChildNodes());

    // The next start finds nothing left to run.
    RunStartupScript(conn, path, kKey);
    EXPECT_EQ(backupRecords().size(), 2);
}

// The queue as the file on disk holds it: the decoded statements.
QStringList queuedStatements(const QString& path)
{
    QDomDocument doc;
    if (!doc.setContent(FromGbk(ReadTestFile(path))))
        return {QStringLiteral("(not XML)")};
    QStringList statements;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        statements << DecodeMaskedText(e.text(), kKey);
    return statements;
}

// A run stopped part-way (the program ends while an entry runs) leaves on
// disk only the entries not yet done: the next start runs those, not again
// what has run. The entry that fails is the place the run is stopped at:
// its warning comes before anything is written back for it.
TEST_P(StartupScript, RunStoppedPartWayLeavesOnlyWhatHasNotRun)
{
    const QString path = folder.file(QStringLiteral("Load.dat"));
    const QString first = QStringLiteral("INSERT INTO 备份信息 (备份记录) VALUES ('仓库一')");
    const QString failing = QStringLiteral("INSERT INTO 不存在的表 (甲) VALUES ('乙')");
    const QString third = QStringLiteral("INSERT INTO 备份信息 (备份记录) VALUES ('仓库三')");
    const QString fourth = QStringLiteral("INSERT INTO 备份信息 (备份记录) VALUES ('仓库四')");
    ASSERT_TRUE(WriteTestFile(path, queueFile({encodeEntry(first), encodeEntry(QStringLiteral("INSERT INTO 备份信息 (备份记录) VALUES ('仓库二')")),
                                               encodeEntry(failing), encodeEntry(third), encodeEntry(fourth)})));

    static QString watched;
    static QByteArray onDiskWhenStopped;
    watched = path;
    onDiskWhenStopped.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
        if (type == QtWarningMsg && onDiskWhenStopped.isEmpty())
            onDiskWhenStopped = ReadTestFile(watched);
    });
    RunStartupScript(conn, path, kKey);
    qInstallMessageHandler(previous);
    ASSERT_FALSE(onDiskWhenStopped.isEmpty());
    EXPECT_EQ(backupRecords(), (QStringList{QStringLiteral("仓库一"), QStringLiteral("仓库二"), QStringLiteral("仓库三"),
                                            QStringLiteral("仓库四")}));

    // The program ends there: the file is as it was at that moment.
    ASSERT_TRUE(WriteTestFile(path, onDiskWhenStopped));
    EXPECT_EQ(queuedStatements(path), (QStringList{failing, third, fourth}));
    ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM 备份信息")));
    RunStartupScript(conn, path, kKey);
    EXPECT_EQ(backupRecords(), (QStringList{QStringLiteral("仓库三"), QStringLiteral("仓库四")}));
    EXPECT_TRUE(queuedStatements(path).isEmpty());
}

TEST_P(StartupScript, ProgramQueueUsesTheInstallationKeyAndTheProgramConnection)
{
    QSettings(folder.file(QStringLiteral("storekeeper.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("Security/LoadKey"), QStringLiteral("0x13"));
    EXPECT_EQ(StartupScriptMaskKey(), 0x13);
    const QByteArray queue = queueFile({encodeEntry(QStringLiteral("INSERT INTO 备份信息 (备份记录) VALUES ('20260315')"), 0x13)});
    ASSERT_TRUE(WriteTestFile(folder.file(QStringLiteral("Load.dat")), queue));

    RunStartupScript();
    EXPECT_EQ(backupRecords(), QStringList{QStringLiteral("20260315")});
}

TEST_P(StartupScript, MissingOrBrokenQueueRunsNothingAndWritesNothing)
{
    const QString path = folder.file(QStringLiteral("Load.dat"));
    RunStartupScript(conn, path, kKey);
    EXPECT_FALSE(QFile::exists(path));

    const QByteArray broken = "<Load><SQL>" + encodeEntry(QStringLiteral("INSERT INTO 备份信息 (备份记录) VALUES ('x')"));
    ASSERT_TRUE(WriteTestFile(path, broken));
    RunStartupScript(conn, path, kKey);
    EXPECT_EQ(ReadTestFile(path), broken);
    EXPECT_TRUE(backupRecords().isEmpty());
}

TEST_P(StartupScript, EmptyQueueIsRewrittenEmpty)
{
    const QString path = folder.file(QStringLiteral("Load.dat"));
    ASSERT_TRUE(WriteTestFile(path, "<Queue/>"));
    RunStartupScript(conn, path, kKey);
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(ReadTestFile(path)));
    EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("Queue"));
    EXPECT_FALSE(doc.documentElement().hasChildNodes());
}

SK_INSTANTIATE_BACKENDS(StartupScript);

TEST(StartupScriptCoding, Base64DecodeCases)
{
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"QUJD", "ABC"},          {"QUI=", "AB"},        {"QUI", "AB"},       {"QQ==", "A"},
        {"QQ", "A"},              {"Q", ""},             {"", ""},            {"QU JD", "ABC"},
        {"QU\r\nJD", "ABC"},      {"QU　JD", "ABC"},     {"QUJD=QUJD", "ABC"}, {"QU*JD", "ABC"},
        {"QUJDRA==", "ABCD"},     {"+/+/", "\xFB\xFF\xBF"},
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(Base64Decode(QString::fromUtf8(text)), bytes) << text;
}

TEST(StartupScriptCoding, MaskIsItsOwnInverseAndUsesTheLowByte)
{
    const QByteArray bytes = ToGbk(QStringLiteral("UPDATE 仓库信息 SET 名称 = '总仓'"));
    EXPECT_EQ(MaskBytes(0x5A, MaskBytes(0x5A, bytes)), bytes);
    EXPECT_EQ(MaskBytes(0x15A, bytes), MaskBytes(0x5A, bytes));
    EXPECT_EQ(MaskBytes(0, bytes), bytes);
    EXPECT_EQ(MaskBytes(0xFF, QByteArray("\x00\x0F", 2)), QByteArray("\xFF\xF0", 2));

    const QString sql = QStringLiteral("DELETE FROM 系统日志 WHERE 操作事件 = '测试'");
    EXPECT_EQ(DecodeMaskedText(QString::fromLatin1(encodeEntry(sql, 0x3C)), 0x3C), sql);
}
