#include "shell/StartupScript.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include <csignal>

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

// A statement that loses a deadlock or a serialization conflict is run
// again, as the rest of the program's transactions are: the first try here
// fails with the server's code (a sequence counts the tries, outside any
// transaction), the second does the work; the entry is recorded once.
TEST_P(StartupScript, AStatementThatLosesToAnotherClientIsRunAgain)
{
    if (!onPostgres())
        GTEST_SKIP() << "deadlock and serialization codes are the server's";
    for (const char* code : {"40P01", "40001"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(conn.execute(QStringLiteral("DROP SEQUENCE IF EXISTS 试次")));
        ASSERT_TRUE(conn.execute(QStringLiteral("CREATE SEQUENCE 试次")));
        const QString record = QStringLiteral("重试") + QString::fromLatin1(code);
        const QString sql = QStringLiteral("DO $$ BEGIN IF nextval('试次') = 1 THEN RAISE EXCEPTION '让路' USING ERRCODE = '%1'; "
                                           "END IF; INSERT INTO 备份信息 (备份记录) VALUES ('%2'); END $$")
                                .arg(QString::fromLatin1(code), record);
        const QString path = folder.file(QStringLiteral("Load.dat"));
        ASSERT_TRUE(WriteTestFile(path, queueFile({encodeEntry(sql)})));
        CapturedWarnings warnings;
        CapturedWarnings::lines().clear();
        RunStartupScript(conn, path, kKey);
        EXPECT_TRUE(CapturedWarnings::lines().isEmpty()) << CapturedWarnings::lines().join(u'\n').toStdString();
        EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT 备份记录 FROM 备份信息 WHERE 备份记录 = ?"), {record}),
                  QStringList{record});
        EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT last_value FROM 试次")), QStringList{QStringLiteral("2")});
    }
}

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

QString insertRecord(int n)
{
    return QStringLiteral("INSERT INTO 备份信息 (备份记录) VALUES ('仓库%1')").arg(n);
}

QStringList records(std::initializer_list<int> numbers)
{
    QStringList texts;
    for (int n : numbers)
        texts << QStringLiteral("仓库%1").arg(n);
    return texts;
}

// Five one-row inserts, the second failing.
QByteArray fiveEntries()
{
    std::vector<QByteArray> entries;
    for (int n = 1; n <= 5; ++n)
        entries.push_back(encodeEntry(n == 2 ? QStringLiteral("INSERT INTO 不存在的表 (甲) VALUES ('乙')") : insertRecord(n)));
    return queueFile(entries);
}

// The program killed while the queue runs: once the queuing is written into
// the file, in an entry's statement, after an entry was stored, or once all
// was recorded and before the file was emptied; in the file's first queuing
// and in a later one of the same bytes. The next start takes every entry
// once, the failed one included (it is not retried), and then empties the
// file.
TEST_P(StartupScript, KilledRunTakesEachEntryOnceAtTheNextStart)
{
    struct Case {
        const char* stage;
        int entry;
        QStringList storedWhenKilled;
        bool queuedBefore = false;  // the same file ran to its end once before
        QByteArray file = fiveEntries();
        QStringList ranOnce = records({1, 3, 4, 5});
    };
    // A VACUUM between two inserts runs on its own, before its record.
    const QByteArray vacuum = queueFile({encodeEntry(insertRecord(1)), encodeEntry(QStringLiteral("VACUUM")),
                                         encodeEntry(insertRecord(3))});
    const Case cases[] = {
        {"marked", 0, {}},
        {"statement", 3, records({1})},
        {"done", 3, records({1, 3})},
        {"done", 5, records({1, 3, 4, 5})},
        {"queue done", 0, records({1, 3, 4, 5})},
        {"marked", 0, records({1, 3, 4, 5}), true},
        {"statement", 4, records({1, 3, 4, 5, 1, 3}), true},
        {"queue done", 0, records({1, 3, 4, 5, 1, 3, 4, 5}), true},
        {"statement", 2, records({1}), false, vacuum, records({1, 3})},
        {"done", 2, records({1}), false, vacuum, records({1, 3})},
    };
    const QString path = folder.file(QStringLiteral("Load.dat"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stage) + " " + std::to_string(c.entry) + (c.queuedBefore ? " queued before" : ""));
        ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM 备份信息")));
        ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM 启动语句记录")));
        QStringList expected = c.ranOnce;
        if (c.queuedBefore) {
            ASSERT_TRUE(WriteTestFile(path, c.file));
            RunStartupScript(conn, path, kKey);
            expected += c.ranOnce;
        }
        ASSERT_TRUE(WriteTestFile(path, c.file));
        const qsizetype queued = queuedStatements(path).size();

        QProcess child;
        QStringList env = QProcess::systemEnvironment();
        const DatabaseTarget& t = db->target();
        env << QStringLiteral("SK_KILLED_QUEUE_BACKEND=%1").arg(t.isEmbedded() ? 1 : 2)
            << QStringLiteral("SK_KILLED_QUEUE_FILE=") + t.sqliteFile << QStringLiteral("SK_KILLED_QUEUE_DB=") + t.database
            << QStringLiteral("SK_KILLED_QUEUE_PATH=") + path
            << QStringLiteral("SK_KILLED_QUEUE_STAGE=") + QString::fromLatin1(c.stage)
            << QStringLiteral("SK_KILLED_QUEUE_ENTRY=%1").arg(c.entry);
        child.setEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=KilledQueueChild.RunsUntilKilled")});
        ASSERT_TRUE(child.waitForFinished(120000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();
        EXPECT_EQ(backupRecords(), c.storedWhenKilled);
        EXPECT_EQ(queuedStatements(path).size(), queued) << "the queue is emptied only when it is done";

        RunStartupScript(conn, path, kKey);
        EXPECT_EQ(backupRecords(), expected);
        EXPECT_TRUE(queuedStatements(path).isEmpty());
    }
}

// Runs only as the child of KilledRunTakesEachEntryOnceAtTheNextStart.
TEST(KilledQueueChild, RunsUntilKilled)
{
    const int backend = qEnvironmentVariableIntValue("SK_KILLED_QUEUE_BACKEND");
    if (backend == 0)
        GTEST_SKIP() << "only run by KilledRunTakesEachEntryOnceAtTheNextStart";
    DatabaseTarget target = backend == 2 ? TestDatabase::postgresServer(qEnvironmentVariable("SK_KILLED_QUEUE_DB"))
                                         : DatabaseTarget{};
    if (backend == 1)
        target.sqliteFile = qEnvironmentVariable("SK_KILLED_QUEUE_FILE");
    Connection own;
    ASSERT_TRUE(own.open(target)) << own.errorText().toStdString();
    static StartupScriptStage stage;
    static int entry;
    const QString named = qEnvironmentVariable("SK_KILLED_QUEUE_STAGE");
    stage = named == QLatin1String("marked")       ? StartupScriptStage::QueueMarked
        : named == QLatin1String("statement")      ? StartupScriptStage::StatementRun
        : named == QLatin1String("queue done")     ? StartupScriptStage::QueueDone
                                                   : StartupScriptStage::EntryDone;
    entry = qEnvironmentVariableIntValue("SK_KILLED_QUEUE_ENTRY");
    SetStartupScriptHook([](StartupScriptStage reached, int at) {
        if (reached == stage && at == entry)
            std::raise(SIGKILL);
    });
    RunStartupScript(own, qEnvironmentVariable("SK_KILLED_QUEUE_PATH"), kKey);
    ADD_FAILURE() << "the run was not stopped";
}

// The same file again after its run (an installer queueing the same reset
// statement next month): a new queuing, which runs in full, the failed entry
// included, however often it was queued before. An update still knows the
// published file has run.
TEST_P(StartupScript, SameStatementsQueuedAgainRunAgain)
{
    const QString path = folder.file(QStringLiteral("Load.dat"));
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(fiveEntries(), QCryptographicHash::Md5).toHex());
    QStringList expected;
    for (int queuing = 1; queuing <= 3; ++queuing) {
        SCOPED_TRACE(queuing);
        CapturedWarnings warnings;
        CapturedWarnings::lines().clear();
        ASSERT_TRUE(WriteTestFile(path, fiveEntries()));
        RunStartupScript(conn, path, kKey);
        expected += records({1, 3, 4, 5});
        EXPECT_EQ(backupRecords(), expected);
        ASSERT_EQ(CapturedWarnings::lines().size(), 1) << "the failed entry is tried in each queuing";
        EXPECT_TRUE(CapturedWarnings::lines().first().contains(QStringLiteral("第 2 条")));
        EXPECT_TRUE(queuedStatements(path).isEmpty());
        EXPECT_TRUE(PublishedStartupScriptHasRun(path, md5));

        // A start that finds it emptied runs nothing.
        RunStartupScript(conn, path, kKey);
        EXPECT_EQ(backupRecords(), expected);
    }
}

// Two workstations that each fetched the same publication before either
// ran it, started one after the other: it runs once; the same bytes queued
// by hand after that are a new queuing and run again.
TEST_P(StartupScript, APublicationFetchedByTwoWorkstationsRunsOnce)
{
    const QString paths[] = {folder.file(QStringLiteral("甲/Load.dat")), folder.file(QStringLiteral("乙/Load.dat"))};
    for (const QString& path : paths) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_TRUE(WriteTestFile(path, fiveEntries()));
        ASSERT_TRUE(MarkPublishedStartupScript(path));
    }
    CapturedWarnings warnings;
    RunStartupScript(conn, paths[0], kKey);
    RunStartupScript(conn, paths[1], kKey);
    EXPECT_EQ(backupRecords(), records({1, 3, 4, 5}));
    EXPECT_TRUE(queuedStatements(paths[1]).isEmpty());

    ASSERT_TRUE(WriteTestFile(paths[1], fiveEntries()));
    RunStartupScript(conn, paths[1], kKey);
    EXPECT_EQ(backupRecords(), records({1, 3, 4, 5}) + records({1, 3, 4, 5}));
}

// Two workstations starting at once with the same file: each entry once.
TEST_P(StartupScript, TwoClientsRunningTheSameFileTakeEachEntryOnce)
{
    std::vector<QByteArray> entries;
    for (int n = 1; n <= 20; ++n)
        entries.push_back(encodeEntry(insertRecord(n)));
    const QByteArray queue = queueFile(entries);
    const QString paths[] = {folder.file(QStringLiteral("甲/Load.dat")), folder.file(QStringLiteral("乙/Load.dat"))};
    for (const QString& path : paths) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_TRUE(WriteTestFile(path, queue));
    }
    atOnce(2, [&](Connection& own, int client) { RunStartupScript(own, paths[client], kKey); });
    QStringList expected;
    for (int n = 1; n <= 20; ++n)
        expected << QStringLiteral("仓库%1").arg(n);
    QStringList stored = backupRecords();
    stored.sort();
    expected.sort();
    EXPECT_EQ(stored, expected);
    for (const QString& path : paths)
        EXPECT_TRUE(queuedStatements(path).isEmpty());
}

// An entry whose run cannot be recorded does not run: the run stops there
// with the file as it was, and the next start goes on from that entry.
TEST_P(StartupScript, EntryThatCannotBeRecordedWaitsForTheNextStart)
{
    const QString path = folder.file(QStringLiteral("Load.dat"));
    ASSERT_TRUE(WriteTestFile(path, fiveEntries()));
    failOn(QStringLiteral("启动语句记录"), QStringLiteral("INSERT"), QStringLiteral("磁盘已满"));
    CapturedWarnings warnings;
    CapturedWarnings::lines().clear();
    const QStringList queued = queuedStatements(path);
    RunStartupScript(conn, path, kKey);
    EXPECT_TRUE(backupRecords().isEmpty());
    EXPECT_EQ(queuedStatements(path), queued);
    ASSERT_EQ(CapturedWarnings::lines().size(), 1);
    EXPECT_TRUE(CapturedWarnings::lines().first().contains(QStringLiteral("留待下次启动")))
        << CapturedWarnings::lines().first().toStdString();

    allowAgain(QStringLiteral("启动语句记录"));
    RunStartupScript(conn, path, kKey);
    EXPECT_EQ(backupRecords(), records({1, 3, 4, 5}));
    EXPECT_TRUE(queuedStatements(path).isEmpty());
}

// Statements the engine runs only outside a transaction take effect, in
// their place among the others, and the queue is emptied as usual.
TEST_P(StartupScript, StatementsRefusedInsideATransactionTakeEffect)
{
    struct Case {
        const char* statement;
        bool postgresOnly;
        QString effect;  // 1 once the statement has taken effect
    };
    // 填充 holds pages of their own: on SQLite dropped before the run, so
    // the file has free pages that only VACUUM gives back; on PostgreSQL
    // kept, its pages not marked all-visible until a VACUUM.
    const Case cases[] = {
        {"VACUUM", false,
         onSqlite() ? QStringLiteral("SELECT COUNT(*) FROM pragma_freelist_count WHERE freelist_count = 0")
                    : QStringLiteral("SELECT COUNT(*) FROM pg_class WHERE relname = '填充' AND relallvisible > 0")},
        {"CREATE INDEX CONCURRENTLY 备份信息_记录 ON 备份信息 (备份记录)", true,
         QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname = '备份信息_记录'")},
    };
    const QString path = folder.file(QStringLiteral("Load.dat"));
    for (const Case& c : cases) {
        if (c.postgresOnly && onSqlite())
            continue;
        SCOPED_TRACE(c.statement);
        ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM 备份信息")));
        ASSERT_TRUE(conn.execute(QStringLiteral("DROP TABLE IF EXISTS 填充")));
        ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE 填充 (甲 TEXT)")));
        for (int n = 0; n < 200; ++n)
            ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 填充 (甲) VALUES (?)"), {QString(500, u'满')}));
        if (onSqlite()) {
            ASSERT_TRUE(conn.execute(QStringLiteral("DROP TABLE 填充")));
        }
        ASSERT_EQ(column(c.effect), Texts({"0"}));

        ASSERT_TRUE(WriteTestFile(path, queueFile({encodeEntry(insertRecord(1)), encodeEntry(QString::fromUtf8(c.statement)),
                                                   encodeEntry(insertRecord(3))})));
        CapturedWarnings warnings;
        CapturedWarnings::lines().clear();
        RunStartupScript(conn, path, kKey);
        EXPECT_TRUE(CapturedWarnings::lines().isEmpty()) << CapturedWarnings::lines().join(u'\n').toStdString();
        EXPECT_EQ(column(c.effect), Texts({"1"}));
        EXPECT_EQ(column(QStringLiteral("SELECT 备份记录 FROM 备份信息 WHERE 备份记录 LIKE '仓库%' ORDER BY ID")),
                  records({1, 3}));
        EXPECT_TRUE(queuedStatements(path).isEmpty());
    }
}

// A queued statement that opens or ends a transaction never runs on its
// own: the entries after it still run, and nothing is left open.
TEST_P(StartupScript, TransactionControlInTheQueueLeavesNoTransactionOpen)
{
    const QString path = folder.file(QStringLiteral("Load.dat"));
    ASSERT_TRUE(WriteTestFile(path, queueFile({encodeEntry(insertRecord(1)), encodeEntry(QStringLiteral("BEGIN")),
                                               encodeEntry(insertRecord(3)), encodeEntry(QStringLiteral("SAVEPOINT 甲")),
                                               encodeEntry(insertRecord(5))})));
    CapturedWarnings warnings;
    RunStartupScript(conn, path, kKey);
    EXPECT_TRUE(queuedStatements(path).isEmpty());
    Connection other;
    ASSERT_TRUE(openAnother(other));
    EXPECT_EQ(QueryColumn(other, QStringLiteral("SELECT 备份记录 FROM 备份信息 ORDER BY ID")), records({1, 3, 5}));
    ASSERT_TRUE(conn.beginTrans()) << conn.errorText().toStdString();
    EXPECT_TRUE(conn.rollbackTrans());
}

// What an update asks before it fetches a published Load.dat again.
TEST_P(StartupScript, PublishedScriptHasRunOnceItsEntriesRan)
{
    const QString path = folder.file(QStringLiteral("Load.dat"));
    const QByteArray published = fiveEntries();
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(published, QCryptographicHash::Md5).toHex());
    const QString sha256 = QString::fromLatin1(QCryptographicHash::hash(published, QCryptographicHash::Sha256).toHex());
    EXPECT_FALSE(PublishedStartupScriptHasRun(path, md5));
    ASSERT_TRUE(WriteTestFile(path, published));
    RunStartupScript(conn, path, kKey);
    EXPECT_TRUE(PublishedStartupScriptHasRun(path, md5));
    EXPECT_TRUE(PublishedStartupScriptHasRun(folder.file(QStringLiteral("./Load.dat")), md5.toUpper()));
    EXPECT_TRUE(PublishedStartupScriptHasRun(path, sha256));
    EXPECT_FALSE(PublishedStartupScriptHasRun(path, QString::fromLatin1(QCryptographicHash::hash("x", QCryptographicHash::Md5).toHex())));
    EXPECT_FALSE(PublishedStartupScriptHasRun(path, QString()));
    EXPECT_FALSE(PublishedStartupScriptHasRun(folder.file(QStringLiteral("doc/Load.dat")), md5)) << "only the program's queue";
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
