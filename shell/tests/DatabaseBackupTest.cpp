#include "shell/DatabaseBackup.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

#include <signal.h>
#include <sys/types.h>

#include "core/Globals.h"
#include "core/SettingsFile.h"
#include "platform/crypto/Sha256.h"
#include "platform/db/Catalog.h"
#include "platform/db/Recordset.h"
#include "platform/testing/ScriptedMessageBoxes.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/testing/TestFiles.h"
#include "schema/Schema.h"
#include "shell/BackupDatabaseCheck.h"
#include "shell/BackupFiles.h"
#include "shell/PostgresBackup.h"
#include "shell/ProgramStart.h"
#include "testsupport/ProgramTest.h"

namespace {

const QString kAdmin = QStringLiteral("100001");

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

// A database with an administrator who holds the backup rights, one
// employee row to change between backup and restore, and a backup folder.
class BackupRestore : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gCurrentUser.用户 = {kAdmin, QStringLiteral("管理员")};
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 权限, 允许登录) VALUES (?, ?, ?, 1)"),
                                 {kAdmin, QStringLiteral("管理员"), QStringLiteral("1$50$51$88")}));
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 员工信息 (编号, 名称) VALUES ('200001', '李四')")));
        backups = backupRoot.filePath(QStringLiteral("备份"));
    }

    QString scalar(const QString& sql, const QVariantList& params = {})
    {
        Recordset rs(&conn);
        if (!rs.open(sql, params) || rs.eof())
            return QStringLiteral("<none>");
        return rs.text(0);
    }
    QString employeeName(const QString& code)
    {
        return scalar(QStringLiteral("SELECT 名称 FROM 员工信息 WHERE 编号 = ?"), {code});
    }
    int count(const QString& table)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    int logRows(const QString& event)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM 系统日志 WHERE 操作事件 = ?"), {event}).toInt();
    }
    void changeData()
    {
        ASSERT_TRUE(conn.execute(QStringLiteral("UPDATE 员工信息 SET 名称 = '王五' WHERE 编号 = '200001'")));
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 员工信息 (编号, 名称) VALUES ('200002', '赵六')")));
    }
    void makeBackup()
    {
        ScriptedMessageBoxes boxes;
        ASSERT_TRUE(BackupDatabase(conn, backups)) << boxes.texts().join(u'|').toStdString();
        ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("备份成功")});
    }

    // Lists the backup of `record` and restores it: it must be refused with
    // `reason`, and the data changed since stays as it was.
    void expectRefused(const QString& record, const char* reason)
    {
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 备份信息 (备份记录) VALUES (?)"), {record}));
        ScriptedMessageBoxes boxes;
        EXPECT_EQ(RestoreDatabase(conn, backups, record), RestoreResult::Failed);
        ASSERT_EQ(boxes.shown().size(), 2u) << boxes.texts().join(u'|').toStdString();
        EXPECT_TRUE(boxes.shown()[1].text.contains(QString::fromUtf8(reason))) << boxes.shown()[1].text.toStdString();
        ASSERT_TRUE(conn.isOpen());
        EXPECT_EQ(employeeName(QStringLiteral("200001")), QStringLiteral("王五"));
    }

    // A database of these statements (a table named 备份信息 and another by default).
    void writeForeignBackup(const QString& file, const QStringList& statements = {});

    QTemporaryDir backupRoot;
    QString backups;
};

// The day backed up again: when the new file's proof cannot be stored, the
// old backup stays as it was, with its own proof, and still restores.
TEST_P(BackupRestore, ARepeatedBackupWhoseDigestCannotBeStoredLeavesTheOldOneWhole)
{
    makeBackup();
    const QString file = BackupFilePath(backups, today());
    const QByteArray before = ReadTestFile(file);
    changeData();
    failOn(QStringLiteral("备份信息"), QStringLiteral("UPDATE"), QStringLiteral("磁盘故障"));
    {
        ScriptedMessageBoxes boxes;
        boxes.answer(MessageBoxService::Yes);
        EXPECT_FALSE(BackupDatabase(conn, backups));
        EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("今天已做备份，是否重新备份？"), QStringLiteral("备份失败")}));
    }
    allowAgain(QStringLiteral("备份信息"));
    EXPECT_EQ(ReadTestFile(file), before);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 备份摘要 FROM 备份信息")), QString::fromLatin1(Sha256HexOfFile(file)));
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(RestoreDatabase(conn, backups, today()), RestoreResult::Restored) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(employeeName(QStringLiteral("200001")), QStringLiteral("李四"));
}

TEST_P(BackupRestore, RoundTripBringsBackTheDataOfTheBackup)
{
    makeBackup();
    const QString file = BackupFilePath(backups, today());
    ASSERT_TRUE(QFileInfo(file).isFile());
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_EQ(int(QFile::permissions(file) & others), 0);
    EXPECT_EQ(QDir(backups).entryList(QDir::Files | QDir::Hidden),
              (QStringList{today() + QStringLiteral(".trn"), today() + QStringLiteral(".trn.sha256")}))
        << "no temporary file is left";
    EXPECT_EQ(int(QFile::permissions(file + QStringLiteral(".sha256")) & others), 0);
    EXPECT_EQ(count(QStringLiteral("备份信息")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 备份摘要 FROM 备份信息")), QString::fromLatin1(Sha256HexOfFile(file)));
    EXPECT_EQ(logRows(QStringLiteral("备份数据库：成功")), 1);

    changeData();
    ASSERT_EQ(employeeName(QStringLiteral("200001")), QStringLiteral("王五"));

    ScriptedMessageBoxes boxes;
    EXPECT_EQ(RestoreDatabase(conn, backups, today()), RestoreResult::Restored) << boxes.texts().join(u'|').toStdString();
    ASSERT_TRUE(conn.isOpen());
    EXPECT_EQ(employeeName(QStringLiteral("200001")), QStringLiteral("李四"));
    EXPECT_EQ(employeeName(QStringLiteral("200002")), QStringLiteral("<none>"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 备份记录 FROM 备份信息")), today());
    EXPECT_EQ(logRows(QStringLiteral("还原数据库：成功")), 1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].flags, MessageBoxService::Question);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("警告"));
    // The reopened connection writes as before.
    EXPECT_TRUE(conn.execute(QStringLiteral("INSERT INTO 员工信息 (编号, 名称) VALUES ('200003', '钱七')")));

    // The restored database keeps the digest of the backup it came from, so
    // the same backup restores again.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 备份摘要 FROM 备份信息")), QString::fromLatin1(Sha256HexOfFile(file)));
    ScriptedMessageBoxes again;
    EXPECT_EQ(RestoreDatabase(conn, backups, today()), RestoreResult::Restored) << again.texts().join(u'|').toStdString();
    EXPECT_EQ(employeeName(QStringLiteral("200003")), QStringLiteral("<none>"));
}

TEST_P(BackupRestore, BrokenBackupLeavesTheDatabaseAsItWas)
{
    makeBackup();
    QFile good(BackupFilePath(backups, today()));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray backup = good.readAll();
    changeData();

    struct Case {
        const char* record;
        QByteArray content;
        bool present;
        bool digest;  // the good backup's digest file beside it, as a damaged disk would leave it
    };
    QByteArray mangled = backup;
    mangled.replace(mangled.size() / 2, 256, QByteArray(256, '\xff'));
    std::vector<Case> cases = {
        {"20000101", QByteArray("this is no backup at all\n").repeated(100), true, false},
        {"20000102", backup.left(backup.size() / 2), true, false},
        {"20000103", backup.left(64), true, false},
        {"20000104", QByteArray(), true, false},
        {"20000105", QByteArray(), false, false},
        // Row data can be damaged without harming the file's structure; the digest tells.
        {"20000106", mangled, true, true},
    };
    // The archive's own checksums fail only while it is being restored, into a database of its own.
    if (onPostgres())
        cases.push_back({"20000107", mangled, true, false});
    for (const Case& c : cases) {
        const QString record = QString::fromLatin1(c.record);
        if (c.present) {
            QFile file(BackupFilePath(backups, record));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        if (c.digest) {
            ASSERT_TRUE(QFile::copy(BackupFilePath(backups, today()) + QStringLiteral(".sha256"),
                                    BackupFilePath(backups, record) + QStringLiteral(".sha256")));
        } else if (record == QLatin1String("20000107")) {
            // A digest of its own, so that the damage is met by the restore.
            const QString file = BackupFilePath(backups, record);
            ASSERT_TRUE(WriteTestFile(file + QStringLiteral(".sha256"), Sha256HexOfFile(file) + "  x.trn\n"));
        }
        ScriptedMessageBoxes boxes;
        EXPECT_EQ(RestoreDatabase(conn, backups, record), RestoreResult::Failed) << c.record;
        ASSERT_EQ(boxes.shown().size(), 2u) << c.record;
        EXPECT_TRUE(boxes.shown()[1].text.startsWith(QStringLiteral("失败描述:\r\n"))) << c.record;
        EXPECT_GT(boxes.shown()[1].text.size(), 8) << "the reason is shown";
        EXPECT_EQ(boxes.shown()[1].title, QStringLiteral("还原失败！"));
        ASSERT_TRUE(conn.isOpen()) << c.record;
        EXPECT_EQ(employeeName(QStringLiteral("200001")), QStringLiteral("王五")) << c.record;
        EXPECT_EQ(employeeName(QStringLiteral("200002")), QStringLiteral("赵六")) << c.record;
    }
    EXPECT_EQ(logRows(QStringLiteral("还原数据库：成功")), 0);
    EXPECT_EQ(logRows(QStringLiteral("尝试还原数据库")), static_cast<int>(cases.size()));
    if (onPostgres()) {
        // Only this process's restores: other tests restore on the same server at the same time.
        // A dropped database may take a moment to leave the catalogue while the server is busy.
        const QString leftovers =
            QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname LIKE 'sk\\_re%' AND datname LIKE ?");
        const QVariantList mine{QStringLiteral("%\\_") + QString::number(QCoreApplication::applicationPid())};
        QDeadlineTimer patience(10000);
        while (scalar(leftovers, mine) != QLatin1String("0") && !patience.hasExpired())
            QThread::msleep(100);
        EXPECT_EQ(scalar(leftovers, mine), QStringLiteral("0")) << "no half-restored database is left on the server";
    }
}

// A database that is not this program's, put where a backup is looked
// for: an SQLite file or a PostgreSQL archive of another database, each
// with a table named 备份信息, as the file check looks for.
void BackupRestore::writeForeignBackup(const QString& file, const QStringList& statements)
{
    TestDatabase other(GetParam());
    ASSERT_TRUE(other.ok()) << other.error().toStdString();
    DatabaseTarget target = other.target();
    if (onSqlite()) {
        target.sqliteFile = file;
        target.createIfMissing = true;
    }
    {
        Connection foreign;
        ASSERT_TRUE(foreign.open(target)) << foreign.errorText().toStdString();
        const QStringList own = statements.isEmpty()
            ? QStringList{QStringLiteral("CREATE TABLE 备份信息 (ID INTEGER, 备份记录 VARCHAR(8))"),
                          QStringLiteral("CREATE TABLE 别的表 (甲 INTEGER)")}
            : statements;
        for (const QString& sql : own)
            ASSERT_TRUE(foreign.execute(sql)) << foreign.errorText().toStdString();
    }
    QString error;
    if (onPostgres()) {
        ASSERT_TRUE(PostgresDump(target, file, &error)) << error.toStdString();
    }
}

// Only a backup this program made is restored, and only one whose database
// the program can bring up to date: anything else is refused before the
// database is touched, and the program starts as before.
TEST_P(BackupRestore, OnlyABackupOfThisProgramThatItCanOpenIsRestored)
{
    makeBackup();
    const QString file = BackupFilePath(backups, today());
    const QByteArray genuine = ReadTestFile(file);
    const QByteArray genuineDigest = ReadTestFile(file + QStringLiteral(".sha256"));
    changeData();
    // A backup made by a newer program, recorded as made here.
    const QString newer = QStringLiteral("20000301");
    ASSERT_TRUE(conn.execute(QStringLiteral("UPDATE 架构版本 SET 版本 = 版本 + 10 WHERE 部分 = 'assets'")));
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 备份信息 (备份记录) VALUES (?)"), {newer}));
    QString error;
    QByteArray newerDigest;
    ASSERT_TRUE(WriteBackupFile(conn, BackupFilePath(backups, newer), &error, &newerDigest)) << error.toStdString();
    ASSERT_TRUE(conn.execute(QStringLiteral("UPDATE 备份信息 SET 备份摘要 = ? WHERE 备份记录 = ?"),
                             {QString::fromLatin1(newerDigest), newer}));
    ASSERT_TRUE(conn.execute(QStringLiteral("UPDATE 架构版本 SET 版本 = 版本 - 10 WHERE 部分 = 'assets'")));
    // A record from before digests were kept.
    const QString older = QStringLiteral("20000302");
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 备份信息 (备份记录) VALUES (?)"), {older}));

    struct Case {
        const char* name;
        QString record;
        bool foreign;     // else the genuine backup's bytes
        bool digestFile;  // a digest file beside it that matches its bytes
        const char* reason;
    };
    const Case cases[] = {
        {"foreign file under a recorded backup's name, digest file removed", today(), true, false, "校验和不符"},
        {"foreign file under a recorded backup's name, digest file forged", today(), true, true, "校验和不符"},
        // Unproven, and its own database tells it is no backup of this program: refused without a question.
        {"foreign file under an older record, digest file removed", older, true, false, "不是本系统的数据库备份"},
        {"foreign file under an older record, digest file forged", older, true, true, "不是本系统的数据库备份"},
        {"backup of a newer program", newer, false, false, "较新版本"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = BackupFilePath(backups, c.record);
        if (c.record != newer) {
            QFile::remove(path);
            QFile::remove(path + QStringLiteral(".sha256"));
            if (c.foreign) {
                writeForeignBackup(path);
            } else {
                ASSERT_TRUE(WriteTestFile(path, genuine));
            }
            if (c.digestFile) {
                ASSERT_TRUE(WriteTestFile(path + QStringLiteral(".sha256"), Sha256HexOfFile(path) + "  x.trn\n"));
            }
        }
        ScriptedMessageBoxes boxes;
        EXPECT_EQ(RestoreDatabase(conn, backups, c.record), RestoreResult::Failed);
        ASSERT_EQ(boxes.shown().size(), 2u);
        EXPECT_TRUE(boxes.shown()[1].text.contains(QString::fromUtf8(c.reason))) << boxes.shown()[1].text.toStdString();
        ASSERT_TRUE(conn.isOpen());
        EXPECT_EQ(employeeName(QStringLiteral("200001")), QStringLiteral("王五"));
        EXPECT_EQ(employeeName(QStringLiteral("200002")), QStringLiteral("赵六"));
        QString upgrade;
        EXPECT_TRUE(EnsureSchema(conn, &upgrade)) << upgrade.toStdString();
    }

    // A backup from before digests were kept, with its own digest file, still restores.
    ASSERT_TRUE(WriteTestFile(BackupFilePath(backups, older), genuine));
    ASSERT_TRUE(WriteTestFile(BackupFilePath(backups, older) + QStringLiteral(".sha256"), genuineDigest));
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(RestoreDatabase(conn, backups, older), RestoreResult::Restored) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(employeeName(QStringLiteral("200001")), QStringLiteral("李四"));
}

// A backup of this program with no digest anywhere (made before digests
// were kept, or copied without its side file): once its own database has
// passed every check, the user is asked once, No by default, and told the
// day and the company the copy holds.
TEST_P(BackupRestore, UnprovenBackupThatPassesTheChecksIsRestoredWhenTheUserSaysSo)
{
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 公司信息 (编号, 名称) VALUES ('01', '总公司')")));
    makeBackup();
    const QString file = BackupFilePath(backups, today());
    ASSERT_TRUE(QFile::remove(file + QStringLiteral(".sha256")));
    ASSERT_TRUE(conn.execute(QStringLiteral("UPDATE 备份信息 SET 备份摘要 = NULL")));
    changeData();

    struct Case {
        int answer;
        RestoreResult result;
        const char* employee200001;
    };
    const Case cases[] = {
        {MessageBoxService::No, RestoreResult::NotStarted, "王五"},
        {MessageBoxService::Yes, RestoreResult::Restored, "李四"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.employee200001);
        ScriptedMessageBoxes boxes;
        boxes.answer(MessageBoxService::Yes);  // the restore's own question
        boxes.answer(c.answer);
        EXPECT_EQ(RestoreDatabase(conn, backups, today()), c.result);
        ASSERT_EQ(boxes.shown().size(), 2u) << boxes.texts().join(u'|').toStdString();
        const ScriptedMessageBoxes::Shown& asked = boxes.shown()[1];
        EXPECT_EQ(asked.flags, MessageBoxService::Question | MessageBoxService::DefaultSecond);
        EXPECT_TRUE(asked.text.startsWith(QStringLiteral("无法证明是本系统所做的备份"))) << asked.text.toStdString();
        EXPECT_TRUE(asked.text.contains(today())) << asked.text.toStdString();
        EXPECT_TRUE(asked.text.contains(QStringLiteral("总公司"))) << asked.text.toStdString();
        EXPECT_TRUE(boxes.unscripted().isEmpty());
        ASSERT_TRUE(conn.isOpen());
        EXPECT_EQ(employeeName(QStringLiteral("200001")), QString::fromUtf8(c.employee200001));
    }
}

// Version rows prove nothing: a backup is restored only when its database,
// brought up to this program's schema, holds every table and column of it
// and somebody who may log in. Each file here is proven by its digest file.
TEST_P(BackupRestore, TheBackupMustHoldTheWholeSchemaAndSomebodyWhoMayLogIn)
{
    ASSERT_TRUE(QDir().mkpath(backups));
    QStringList versions;
    for (const QString& row : QueryColumn(conn, QStringLiteral("SELECT 部分 || '|' || 版本 FROM 架构版本")))
        versions << row;
    const int employees = QueryColumn(conn, QStringLiteral("SELECT 1 FROM 员工信息")).size();
    struct Case {
        const char* name;
        const char* record;
        std::function<void(const QString& file)> make;
        const char* reason;
    };
    const auto genuineWith = [this](const char* before, const char* after) {
        return [this, before, after](const QString& file) {
            ASSERT_TRUE(conn.execute(QString::fromUtf8(before)));
            QString error;
            const bool written = WriteBackupFile(conn, file, &error);
            ASSERT_TRUE(conn.execute(QString::fromUtf8(after)));
            ASSERT_TRUE(written) << error.toStdString();
        };
    };
    const Case cases[] = {
        {"the backup records, the versions at their newest and nobody", "20000401",
         [&](const QString& file) {
             QStringList statements = {
                 QStringLiteral("CREATE TABLE 备份信息 (ID INTEGER, 备份记录 VARCHAR(8), 备份摘要 VARCHAR(64))"),
                 QStringLiteral("CREATE TABLE 架构版本 (部分 VARCHAR(50) NOT NULL PRIMARY KEY, 版本 INTEGER NOT NULL)"),
                 QStringLiteral("CREATE TABLE 员工信息 (编号 VARCHAR(20), 名称 VARCHAR(50), 允许登录 INTEGER)"),
             };
             for (const QString& row : versions)
                 statements << QStringLiteral("INSERT INTO 架构版本 (部分, 版本) VALUES ('%1', %2)")
                                   .arg(row.section(u'|', 0, 0), row.section(u'|', 1, 1));
             writeForeignBackup(file, statements);
             ASSERT_TRUE(WriteTestFile(file + QStringLiteral(".sha256"), Sha256HexOfFile(file) + "  x.trn\n"));
         },
         "缺少"},
        {"a column of the schema missing", "20000402",
         genuineWith("ALTER TABLE 启动语句记录 DROP COLUMN 时间", "ALTER TABLE 启动语句记录 ADD COLUMN 时间 TIMESTAMP"),
         "启动语句记录.时间"},
        {"nobody may log in", "20000403", genuineWith("UPDATE 员工信息 SET 允许登录 = 0", "UPDATE 员工信息 SET 允许登录 = 1 WHERE 编号 = '100001'"),
         "没有可以登录的员工"},
    };
    changeData();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString record = QString::fromLatin1(c.record);
        ASSERT_NO_FATAL_FAILURE(c.make(BackupFilePath(backups, record)));
        ASSERT_NO_FATAL_FAILURE(expectRefused(record, c.reason));
        EXPECT_EQ(employeeName(QStringLiteral("200002")), QStringLiteral("赵六"));
        EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT 1 FROM 员工信息")).size(), employees + 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 员工信息 WHERE 允许登录 = 1")), QStringLiteral("1"));
        EXPECT_EQ(TableExists(conn, QStringLiteral("启动语句记录")), true);
    }
}

// Beside the schema, what a backup brings in is checked too: a database
// that would run something of its own (a trigger the restore's own log row
// would fire), holds what the program never made, or lets nobody log in is
// refused with its reason before the live database is touched. Each file
// is a genuine backup, proven by its digest file.
TEST_P(BackupRestore, ABackupThatWouldRunCodeOrLetNobodyInIsRefused)
{
    ASSERT_TRUE(QDir().mkpath(backups));
    struct Case {
        const char* name;
        QStringList sqlite;    // made in the live database for the backup
        QStringList postgres;  // empty: as on SQLite
        QStringList undo;      // undone after the backup, both backends
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a trigger on the system log",
         {QStringLiteral("CREATE TRIGGER 清空密码 AFTER INSERT ON 系统日志 BEGIN UPDATE 员工信息 SET 密码 = NULL; END")},
         {QStringLiteral("CREATE FUNCTION 清空密码() RETURNS trigger LANGUAGE plpgsql AS "
                         "$$BEGIN UPDATE 员工信息 SET 密码 = NULL; RETURN NEW; END$$"),
          QStringLiteral("CREATE TRIGGER 清空密码 AFTER INSERT ON 系统日志 FOR EACH ROW EXECUTE FUNCTION 清空密码()")},
         {onPostgres() ? QStringLiteral("DROP FUNCTION 清空密码() CASCADE") : QStringLiteral("DROP TRIGGER 清空密码")},
         "清空密码"},
        {"a view of its own", {QStringLiteral("CREATE VIEW 别的视图 AS SELECT 1 AS 甲")}, {},
         {QStringLiteral("DROP VIEW 别的视图")}, "视图 别的视图"},
        {"a table of its own", {QStringLiteral("CREATE TABLE 别的表 (甲 INTEGER)")}, {},
         {QStringLiteral("DROP TABLE 别的表")}, "表 别的表"},
        {"the one who may log in has an empty name", {QStringLiteral("UPDATE 员工信息 SET 名称 = '' WHERE 编号 = '100001'")},
         {}, {QStringLiteral("UPDATE 员工信息 SET 名称 = '管理员' WHERE 编号 = '100001'")}, "没有可以登录的员工"},
        {"the one who may log in has no name", {QStringLiteral("UPDATE 员工信息 SET 名称 = NULL WHERE 编号 = '100001'")},
         {}, {QStringLiteral("UPDATE 员工信息 SET 名称 = '管理员' WHERE 编号 = '100001'")}, "没有可以登录的员工"},
    };
    changeData();
    ASSERT_TRUE(conn.execute(QStringLiteral("UPDATE 员工信息 SET 密码 = 'x'")));
    const int employees = QueryColumn(conn, QStringLiteral("SELECT 1 FROM 员工信息")).size();
    int day = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString record = QStringLiteral("200005%1").arg(day++);
        for (const QString& sql : onPostgres() && !c.postgres.isEmpty() ? c.postgres : c.sqlite)
            ASSERT_TRUE(conn.execute(sql)) << conn.errorText().toStdString();
        QString error;
        const bool written = WriteBackupFile(conn, BackupFilePath(backups, record), &error);
        for (const QString& sql : c.undo)
            ASSERT_TRUE(conn.execute(sql)) << conn.errorText().toStdString();
        ASSERT_TRUE(written) << error.toStdString();
        ASSERT_NO_FATAL_FAILURE(expectRefused(record, c.reason));
        EXPECT_EQ(QueryColumn(conn, QStringLiteral("SELECT 1 FROM 员工信息")).size(), employees);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 员工信息 WHERE 密码 IS NULL")), QStringLiteral("0"));
        EXPECT_EQ(logRows(QStringLiteral("还原数据库：成功")), 0);
        EXPECT_EQ(TableExists(conn, QStringLiteral("别的表")), false);
    }
}

// Nothing of a PostgreSQL archive runs on the server before it is trusted:
// an archive whose materialized view calls a function of its own (here one
// that makes a login role) is refused from its table of contents, with what
// it holds, before any of it is restored and before the question.
TEST_P(BackupRestore, NothingOfAnArchiveRunsBeforeItIsTrustedRunsAlone)
{
    if (!onPostgres())
        GTEST_SKIP() << "archives are the server's";
    const QString role = QStringLiteral("sk_witness_%1").arg(QCoreApplication::applicationPid());
    const auto roleExists = [&] {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = ?"), {role}) != QStringLiteral("0");
    };
    ASSERT_TRUE(conn.execute(QStringLiteral("CREATE FUNCTION 见证() RETURNS integer LANGUAGE plpgsql AS "
                                            "$$BEGIN EXECUTE 'CREATE ROLE %1 LOGIN SUPERUSER'; RETURN 1; END$$")
                                 .arg(role)))
        << conn.errorText().toStdString();
    ASSERT_TRUE(conn.execute(QStringLiteral("CREATE MATERIALIZED VIEW 见证视图 AS SELECT 见证() AS 甲")))
        << conn.errorText().toStdString();
    ASSERT_TRUE(roleExists());
    ASSERT_TRUE(conn.execute(QStringLiteral("DROP ROLE %1").arg(role)));
    const QString record = QStringLiteral("20000601");
    QString error;
    ASSERT_TRUE(QDir().mkpath(backups));
    ASSERT_TRUE(WriteBackupFile(conn, BackupFilePath(backups, record), &error)) << error.toStdString();
    ASSERT_TRUE(conn.execute(QStringLiteral("DROP MATERIALIZED VIEW 见证视图")));
    ASSERT_TRUE(conn.execute(QStringLiteral("DROP FUNCTION 见证()")));
    // Unproven: no digest kept and none beside it, so it would be asked about.
    ASSERT_TRUE(QFile::remove(BackupFilePath(backups, record) + QStringLiteral(".sha256")));
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 备份信息 (备份记录) VALUES (?)"), {record}));
    changeData();

    ScriptedMessageBoxes boxes;
    boxes.answer(MessageBoxService::Yes);  // the restore's own question, and no other
    EXPECT_EQ(RestoreDatabase(conn, backups, record), RestoreResult::Failed);
    ASSERT_EQ(boxes.shown().size(), 2u) << boxes.texts().join(u'|').toStdString();
    const QString text = boxes.shown()[1].text;
    EXPECT_TRUE(text.contains(QStringLiteral("不属于本系统的对象"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("函数 见证()"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("物化视图 见证视图"))) << text.toStdString();
    EXPECT_FALSE(roleExists());
    EXPECT_EQ(employeeName(QStringLiteral("200001")), QStringLiteral("王五"));
    EXPECT_TRUE(boxes.unscripted().isEmpty());
}

// A genuine backup whose f_GetPy keeps the program's name but not its body,
// called from the table itself (an index on it, a check of each row), and
// one whose check calls the server's own functions: the scratch restore
// would run them with the program's login, so each is refused from the
// archive's definitions before anything of it is restored.
TEST_P(BackupRestore, AnArchiveWhoseDefinitionsAreNotTheProgramsIsRefusedBeforeTheRestore)
{
    if (!onPostgres())
        GTEST_SKIP() << "archives are the server's";
    const QString role = QStringLiteral("sk_witness_%1").arg(QCoreApplication::applicationPid());
    const auto roleExists = [&] {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = ?"), {role}) != QStringLiteral("0");
    };
    const QString ownBody = scalar(QStringLiteral("SELECT pg_get_functiondef('f_getpy(text)'::regprocedure)"));
    ASSERT_FALSE(ownBody.isEmpty());
    // The same name and arguments, another body: one that makes a login
    // role wherever it runs (a check may call it), and an immutable one an
    // index can be built on.
    const QString rolesBody = QStringLiteral("CREATE OR REPLACE FUNCTION f_GetPy(name text) RETURNS text LANGUAGE plpgsql "
                                             "AS $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') "
                                             "THEN EXECUTE 'CREATE ROLE %1 LOGIN SUPERUSER'; END IF; RETURN name; END$$")
                                  .arg(role);
    const QString immutableBody = QStringLiteral("CREATE OR REPLACE FUNCTION f_GetPy(name text) RETURNS text LANGUAGE sql "
                                                 "IMMUTABLE AS $$SELECT upper(name)$$");
    struct Case {
        const char* name;
        QStringList make;
        QStringList undo;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a check calling a function of the program's name",
         {rolesBody, QStringLiteral("ALTER TABLE 员工信息 ADD CONSTRAINT 见证检查 CHECK (f_GetPy(名称) IS NOT NULL OR 名称 IS NULL)")},
         {QStringLiteral("ALTER TABLE 员工信息 DROP CONSTRAINT 见证检查")}, "函数 f_getpy"},
        {"an index calling a function of the program's name",
         {immutableBody, QStringLiteral("CREATE INDEX 见证索引 ON 员工信息 ((f_GetPy(名称)))")},
         {QStringLiteral("DROP INDEX 见证索引")}, "函数 f_getpy"},
        {"a check calling the server's functions",
         {QStringLiteral("ALTER TABLE 系统日志 ADD CONSTRAINT 见证检查 CHECK (length(current_setting('server_version')) > 0)")},
         {QStringLiteral("ALTER TABLE 系统日志 DROP CONSTRAINT 见证检查")}, "见证检查"},
    };
    ASSERT_TRUE(QDir().mkpath(backups));
    changeData();
    int day = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString record = QStringLiteral("200008%1").arg(day++);
        for (const QString& sql : c.make)
            ASSERT_TRUE(conn.execute(sql)) << conn.errorText().toStdString();
        QString error;
        const bool written = WriteBackupFile(conn, BackupFilePath(backups, record), &error);
        for (const QString& sql : c.undo)
            ASSERT_TRUE(conn.execute(sql)) << conn.errorText().toStdString();
        ASSERT_TRUE(conn.execute(ownBody)) << conn.errorText().toStdString();
        if (roleExists()) {
            ASSERT_TRUE(conn.execute(QStringLiteral("DROP ROLE %1").arg(role)));
        }
        ASSERT_TRUE(written) << error.toStdString();
        ASSERT_NO_FATAL_FAILURE(expectRefused(record, c.reason));
        EXPECT_FALSE(roleExists());
    }
    // The program's own backup, with its own f_GetPy, still restores.
    makeBackup();
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(RestoreDatabase(conn, backups, today()), RestoreResult::Restored) << boxes.texts().join(u'|').toStdString();
}

// A genuine backup whose view keeps the program's name but reads something
// else is refused: the program would run it on every read. The program's
// own views, as its latest step makes them, pass.
TEST_P(BackupRestore, AViewOfTheProgramsNameWithAnotherBodyIsRefused)
{
    const QString own = onPostgres()
        ? QStringLiteral("CREATE VIEW 库存状况 AS ") + scalar(QStringLiteral("SELECT pg_get_viewdef('库存状况'::regclass)"))
        : scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '库存状况'"));
    ASSERT_TRUE(own.startsWith(QStringLiteral("CREATE VIEW"))) << own.toStdString();
    const QString select = own.mid(own.indexOf(QStringLiteral(" AS ")) + 4).trimmed().chopped(own.trimmed().endsWith(u';') ? 1 : 0);
    ASSERT_TRUE(conn.execute(QStringLiteral("DROP VIEW 库存状况")));
    ASSERT_TRUE(conn.execute(QStringLiteral("CREATE VIEW 库存状况 AS SELECT * FROM (%1) AS 原 WHERE 1 = 0").arg(select)))
        << conn.errorText().toStdString();
    const QString record = QStringLiteral("20000901");
    ASSERT_TRUE(QDir().mkpath(backups));
    QString error;
    const bool written = WriteBackupFile(conn, BackupFilePath(backups, record), &error);
    ASSERT_TRUE(conn.execute(QStringLiteral("DROP VIEW 库存状况")));
    ASSERT_TRUE(conn.execute(own)) << conn.errorText().toStdString();
    ASSERT_TRUE(written) << error.toStdString();
    changeData();
    ASSERT_NO_FATAL_FAILURE(expectRefused(record, "视图 库存状况"));

    makeBackup();
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(RestoreDatabase(conn, backups, today()), RestoreResult::Restored) << boxes.texts().join(u'|').toStdString();
}

// A file dropped into the backup folder with a digest file of its own is
// listed by the next restore, but as unproven: restoring it asks first, No
// by default, and No leaves the database as it is.
TEST_P(BackupRestore, AFileFoundInTheFolderIsAskedAboutBeforeItIsRestored)
{
    makeBackup();
    const QString file = BackupFilePath(backups, today());
    const QString dropped = QStringLiteral("20000701");
    ASSERT_TRUE(QFile::copy(file, BackupFilePath(backups, dropped)));
    ASSERT_TRUE(WriteTestFile(BackupFilePath(backups, dropped) + QStringLiteral(".sha256"),
                              Sha256HexOfFile(file) + "  " + dropped.toLatin1() + ".trn\n"));
    {
        ScriptedMessageBoxes boxes;
        ASSERT_EQ(RestoreDatabase(conn, backups, today()), RestoreResult::Restored) << boxes.texts().join(u'|').toStdString();
    }
    QStringList records;
    ASSERT_TRUE(ReadBackupRecords(conn, &records));
    ASSERT_TRUE(records.contains(dropped)) << records.join(u',').toStdString();
    changeData();

    ScriptedMessageBoxes boxes;
    boxes.answer(MessageBoxService::Yes);  // the restore's own question
    boxes.answer(MessageBoxService::No);
    EXPECT_EQ(RestoreDatabase(conn, backups, dropped), RestoreResult::NotStarted);
    ASSERT_EQ(boxes.shown().size(), 2u) << boxes.texts().join(u'|').toStdString();
    EXPECT_TRUE(boxes.shown()[1].text.startsWith(QStringLiteral("无法证明是本系统所做的备份"))) << boxes.shown()[1].text.toStdString();
    EXPECT_EQ(boxes.shown()[1].flags, MessageBoxService::Question | MessageBoxService::DefaultSecond);
    EXPECT_EQ(employeeName(QStringLiteral("200001")), QStringLiteral("王五"));
    // The proven backup of the day still restores without a question.
    ScriptedMessageBoxes again;
    EXPECT_EQ(RestoreDatabase(conn, backups, today()), RestoreResult::Restored) << again.texts().join(u'|').toStdString();
}

// A database that lost the table of the commit marks (which the program
// works without) gets it back at start-up, and a backup made meanwhile still
// restores: the copy's upgrade makes it too.
TEST_P(BackupRestore, ADatabaseWithoutItsCommitMarksStillBacksUpAndRestores)
{
    ASSERT_TRUE(conn.execute(QStringLiteral("DROP TABLE 提交标记")));
    makeBackup();
    changeData();
    {
        ScriptedMessageBoxes boxes;
        EXPECT_EQ(RestoreDatabase(conn, backups, today()), RestoreResult::Restored) << boxes.texts().join(u'|').toStdString();
    }
    EXPECT_EQ(employeeName(QStringLiteral("200001")), QStringLiteral("李四"));
    EXPECT_EQ(TableExists(conn, QStringLiteral("提交标记")), true);

    ASSERT_TRUE(conn.execute(QStringLiteral("DROP TABLE 提交标记")));
    conn.close();
    QString upgrade;
    ASSERT_TRUE(OpenProgramConnection(&upgrade)) << upgrade.toStdString() << conn.errorText().toStdString();
    EXPECT_EQ(TableExists(conn, QStringLiteral("提交标记")), true);
}

// Restoring an older backup keeps the records of the later ones whose files
// are still in the folder (and finds those of files it had forgotten), so
// the user can restore forward again, without a question.
TEST_P(BackupRestore, LaterBackupsStayListedAfterAnOlderOneIsRestored)
{
    const auto backUp = [this](const QString& record) {
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 备份信息 (备份记录) VALUES (?)"), {record}));
        QString error;
        QByteArray digest;
        ASSERT_TRUE(WriteBackupFile(conn, BackupFilePath(backups, record), &error, &digest)) << error.toStdString();
        ASSERT_TRUE(conn.execute(QStringLiteral("UPDATE 备份信息 SET 备份摘要 = ? WHERE 备份记录 = ?"),
                                 {QString::fromLatin1(digest), record}));
    };
    backUp(QStringLiteral("20000501"));
    changeData();
    backUp(QStringLiteral("20000502"));
    backUp(QStringLiteral("20000503"));
    backUp(QStringLiteral("20000504"));
    // One forgotten in the list, one whose file is gone.
    ASSERT_TRUE(DeleteBackupRecord(conn, QStringLiteral("20000503")));
    ASSERT_TRUE(QFile::remove(BackupFilePath(backups, QStringLiteral("20000504"))));
    ASSERT_TRUE(conn.execute(QStringLiteral("UPDATE 员工信息 SET 名称 = '周九' WHERE 编号 = '200001'")));

    {
        ScriptedMessageBoxes boxes;
        EXPECT_EQ(RestoreDatabase(conn, backups, QStringLiteral("20000501")), RestoreResult::Restored)
            << boxes.texts().join(u'|').toStdString();
    }
    EXPECT_EQ(employeeName(QStringLiteral("200001")), QStringLiteral("李四"));
    QStringList listed;
    ASSERT_TRUE(ReadBackupRecords(conn, &listed));
    EXPECT_EQ(listed, Texts({"20000503", "20000502", "20000501"}));

    ScriptedMessageBoxes boxes;
    EXPECT_EQ(RestoreDatabase(conn, backups, QStringLiteral("20000502")), RestoreResult::Restored)
        << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(boxes.shown().size(), 1u) << "a later backup whose record was kept is proven: " << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(employeeName(QStringLiteral("200001")), QStringLiteral("王五"));
    EXPECT_EQ(employeeName(QStringLiteral("200002")), QStringLiteral("赵六"));
}

// A restore onto a disk without room for it says so. The embedded database
// is refused before anything is written; on a server the full disk shows as
// pg_restore passes the server's error on (its tool stands in for it here).
TEST_P(BackupRestore, ARestoreWithoutRoomOnTheDiskSaysSo)
{
    makeBackup();
    changeData();
    QTemporaryDir tools;
    const QByteArray path = qgetenv("PATH");
    if (onSqlite()) {
        SetFreeDiskSpaceProbe([](const QString&) { return qint64(4096); });
    } else {
        QString real = QStandardPaths::findExecutable(QStringLiteral("pg_restore"));
        for (const QString& v : QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (real.isEmpty() && QFileInfo(QStringLiteral("/usr/lib/postgresql/%1/bin/pg_restore").arg(v)).isExecutable())
                real = QStringLiteral("/usr/lib/postgresql/%1/bin/pg_restore").arg(v);
        ASSERT_FALSE(real.isEmpty());
        QFile fake(tools.filePath(QStringLiteral("pg_restore")));
        ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
        // What only reads the file (its list, its script) is the real tool's.
        fake.write(QStringLiteral("#!/bin/sh\n[ \"$1\" = --list ] && exec '%1' \"$@\"\n"
                                  "case \" $* \" in *' --file=- '*) exec '%1' \"$@\";; esac\n"
                                  "echo 'pg_restore: error: could not execute query: ERROR:  could not extend file "
                                  "\"base/16384/16385\": No space left on device' >&2\n"
                                  "echo 'HINT:  Check free disk space.' >&2\nexit 1\n")
                       .arg(real)
                       .toUtf8());
        fake.close();
        fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", tools.path().toUtf8() + ':' + path);
    }
    ScriptedMessageBoxes boxes;
    const RestoreResult result = RestoreDatabase(conn, backups, today());
    SetFreeDiskSpaceProbe({});
    qputenv("PATH", path);
    EXPECT_EQ(result, RestoreResult::Failed);
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_TRUE(boxes.shown().back().text.startsWith(QStringLiteral("失败描述:\r\n磁盘空间不足"))) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(employeeName(QStringLiteral("200001")), QStringLiteral("王五"));
    if (onSqlite()) {
        EXPECT_TRUE(QDir(QFileInfo(conn.target().sqliteFile).absolutePath()).entryList({QStringLiteral("*.restore*")}).isEmpty());
    }
}

// Another client in the middle of a write on the embedded database: the
// restore says so in plain words before it asks anything, and leaves all as it was.
TEST_P(BackupRestore, ARestoreWhileAnotherClientWritesSaysSoBeforeTheQuestion)
{
    if (!onSqlite())
        GTEST_SKIP() << "a database server ends the other sessions itself";
    makeBackup();
    changeData();
    Connection other;
    ASSERT_TRUE(openAnother(other));
    ASSERT_TRUE(other.beginTrans());
    ASSERT_TRUE(other.execute(QStringLiteral("UPDATE 员工信息 SET 名称 = '孙八' WHERE 编号 = '200002'")));
    {
        ScriptedMessageBoxes boxes;
        EXPECT_EQ(RestoreDatabase(conn, backups, today()), RestoreResult::NotStarted);
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(kAnotherUserWritingText)});
    }
    ASSERT_TRUE(other.rollbackTrans());
    EXPECT_EQ(employeeName(QStringLiteral("200001")), QStringLiteral("王五"));

    ScriptedMessageBoxes boxes;
    EXPECT_EQ(RestoreDatabase(conn, backups, today()), RestoreResult::Restored) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(employeeName(QStringLiteral("200001")), QStringLiteral("李四"));
}

TEST_P(BackupRestore, ConnectionsOfOtherClientsLeftOpenDoNotStopTheRestore)
{
    makeBackup();
    changeData();
    // Other workstations: one idle after a query and, on the server, one
    // inside a transaction that holds a row lock. They are ended by the
    // restore and take a moment to be gone.
    Connection idle;
    Connection busy;
    ASSERT_TRUE(openAnother(idle));
    ASSERT_EQ(QueryColumn(idle, QStringLiteral("SELECT 名称 FROM 员工信息 WHERE 编号 = '200001'")),
              QStringList{QStringLiteral("王五")});
    if (onPostgres()) {
        ASSERT_TRUE(openAnother(busy));
        ASSERT_TRUE(busy.beginTrans());
        ASSERT_TRUE(busy.execute(QStringLiteral("UPDATE 员工信息 SET 名称 = '孙八' WHERE 编号 = '200002'")));
    }

    ScriptedMessageBoxes boxes;
    EXPECT_EQ(RestoreDatabase(conn, backups, today()), RestoreResult::Restored) << boxes.texts().join(u'|').toStdString();
    ASSERT_TRUE(conn.isOpen());
    EXPECT_EQ(employeeName(QStringLiteral("200001")), QStringLiteral("李四"));
    EXPECT_EQ(employeeName(QStringLiteral("200002")), QStringLiteral("<none>"));
    if (onPostgres()) {
        // The other sessions were ended; the idle client's next query opens
        // a new one, which sees the restored data.
        const QDeadlineTimer deadline(30000);
        while (!idle.isBroken()) {
            ASSERT_FALSE(deadline.hasExpired());
            QThread::msleep(10);
        }
    }
    EXPECT_EQ(QueryColumn(idle, QStringLiteral("SELECT 名称 FROM 员工信息 WHERE 编号 = '200001'")),
              QStringList{QStringLiteral("李四")});
}

namespace {

// Holds a server process of a session stopped, so that, once ended, it
// stays among the sessions of its database until it is let go: a session
// that is slow to leave. Only for a server on this machine.
class StoppedSession {
public:
    explicit StoppedSession(Connection& session)
    {
        const QStringList pid = QueryColumn(session, QStringLiteral("SELECT pg_backend_pid()"));
        if (pid.size() != 1)
            return;
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid[0]));
        if (!command.open(QIODevice::ReadOnly) || !command.readAll().startsWith("postgres"))
            return;
        m_pid = pid[0].toInt();
        if (::kill(m_pid, SIGSTOP) != 0)
            m_pid = 0;
    }
    ~StoppedSession() { release(); }
    bool stopped() const { return m_pid != 0; }
    // Lets the process go on after `seconds`, from another thread: the
    // restore holds this one.
    void releaseAfter(int seconds)
    {
        m_releaser = std::thread([this, seconds] {
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            release();
        });
    }

private:
    void release()
    {
        if (const int pid = m_pid.exchange(0))
            ::kill(pid, SIGCONT);
        if (m_releaser.joinable() && m_releaser.get_id() != std::this_thread::get_id())
            m_releaser.join();
    }
    std::atomic<int> m_pid = 0;
    std::thread m_releaser;
};

} // namespace

TEST_P(BackupRestore, RestoreWaitsForASessionThatIsSlowToLeaveRunsAlone)
{
    if (!onPostgres())
        GTEST_SKIP() << "only a database server has sessions that leave in their own time";
    const QString host = db->target().host;
    if (host != QLatin1String("127.0.0.1") && host != QLatin1String("localhost"))
        GTEST_SKIP() << "the server's processes are not on this machine";
    makeBackup();
    changeData();
    Connection other;
    ASSERT_TRUE(openAnother(other));
    StoppedSession slow(other);
    if (!slow.stopped())
        GTEST_SKIP() << "the server's session process cannot be held here";
    // Longer than the server itself waits for leaving sessions at each rename.
    slow.releaseAfter(17);
    // The user sees that the program is busy while it waits.
    std::optional<Qt::CursorShape> cursorWhileWaiting;
    QTimer::singleShot(8000, [&cursorWhileWaiting] {
        if (const QCursor* cursor = QGuiApplication::overrideCursor())
            cursorWhileWaiting = cursor->shape();
    });

    ScriptedMessageBoxes boxes;
    EXPECT_EQ(RestoreDatabase(conn, backups, today()), RestoreResult::Restored) << boxes.texts().join(u'|').toStdString();
    ASSERT_TRUE(conn.isOpen());
    EXPECT_EQ(employeeName(QStringLiteral("200001")), QStringLiteral("李四"));
    EXPECT_EQ(cursorWhileWaiting, std::optional<Qt::CursorShape>(Qt::WaitCursor));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_P(BackupRestore, SecondBackupOfTheDayAsksAndKeepsOneRecord)
{
    makeBackup();
    changeData();
    {
        ScriptedMessageBoxes boxes;
        boxes.answer(MessageBoxService::No);
        EXPECT_FALSE(BackupDatabase(conn, backups));
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("今天已做备份，是否重新备份？")});
    }
    {
        ScriptedMessageBoxes boxes;
        boxes.answer(MessageBoxService::Yes);
        EXPECT_TRUE(BackupDatabase(conn, backups));
        EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("今天已做备份，是否重新备份？"), QStringLiteral("备份成功")}));
    }
    EXPECT_EQ(count(QStringLiteral("备份信息")), 1);
    // The file of the day now holds the changed data.
    ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM 员工信息 WHERE 编号 = '200002'")));
    ScriptedMessageBoxes boxes;
    ASSERT_EQ(RestoreDatabase(conn, backups, today()), RestoreResult::Restored);
    EXPECT_EQ(employeeName(QStringLiteral("200002")), QStringLiteral("赵六"));
}

TEST_P(BackupRestore, FailedBackupKeepsOnlyARecordThatWasThereBefore)
{
    // A plain file where the folder should be: nothing can be written there.
    QFile blocker(backups);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (const bool recordedBefore : {false, true}) {
        ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM 备份信息")));
        if (recordedBefore) {
            ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 备份信息 (备份记录) VALUES (?)"), {today()}));
        }
        ScriptedMessageBoxes boxes;
        EXPECT_FALSE(BackupDatabase(conn, backups));
        EXPECT_EQ(boxes.texts().last(), QStringLiteral("备份失败"));
        EXPECT_EQ(count(QStringLiteral("备份信息")), recordedBefore ? 1 : 0);
    }
    EXPECT_EQ(logRows(QStringLiteral("备份数据库：失败")), 2);
}

TEST_P(BackupRestore, StopsBeforeTouchingAnythingWhenAStepIsMissing)
{
    struct Case {
        const char* what;
        QString backups;
        QString record;
        int answer;
        QString rights;
        QString lastMessage;
    };
    const QString refused = QStringLiteral("权限不足,如工作需要,请联系管理员进行分配！");
    const Case cases[] = {
        {"no right", backups, today(), MessageBoxService::Yes, QStringLiteral("50$88"), refused},
        {"nothing chosen", backups, QString(), MessageBoxService::Yes, QStringLiteral("51"),
         QStringLiteral("请选择需要还原的记录项")},
        {"not confirmed", backups, today(), MessageBoxService::No, QStringLiteral("51"),
         QStringLiteral("将要进行数据还原操作，还原后数据不可恢复，请确定要这么做吗？")},
        {"no backups", QStringLiteral("  "), today(), MessageBoxService::Yes, QStringLiteral("51"),
         QStringLiteral("备份目录未设置，请先设定。")},
    };
    makeBackup();
    changeData();
    for (const Case& c : cases) {
        ASSERT_TRUE(conn.execute(QStringLiteral("UPDATE 员工信息 SET 权限 = ? WHERE 编号 = ?"), {c.rights, kAdmin}));
        ScriptedMessageBoxes boxes;
        boxes.answer(c.answer);
        EXPECT_EQ(RestoreDatabase(conn, c.backups, c.record), RestoreResult::NotStarted) << c.what;
        EXPECT_EQ(boxes.texts().last(), c.lastMessage) << c.what;
        EXPECT_TRUE(conn.isOpen()) << c.what;
        EXPECT_EQ(employeeName(QStringLiteral("200001")), QStringLiteral("王五")) << c.what;
    }
    EXPECT_EQ(logRows(QStringLiteral("尝试还原数据库")), 3) << "written once the right is held";

    ScriptedMessageBoxes boxes;
    EXPECT_FALSE(BackupDatabase(conn, QString()));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("备份目录未设置，请先设定。")});
}

TEST_P(BackupRestore, CompressionNeedsItsRightAndReportsTheOutcome)
{
    ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM 员工信息 WHERE 编号 = '200001'")));
    {
        ScriptedMessageBoxes boxes;
        EXPECT_TRUE(CompressDatabase(conn));
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("恭喜！数据库压缩完毕")});
        EXPECT_EQ(logRows(QStringLiteral("执行了压缩数据库")), 1);
    }
    ASSERT_TRUE(conn.execute(QStringLiteral("UPDATE 员工信息 SET 权限 = '50' WHERE 编号 = ?"), {kAdmin}));
    ScriptedMessageBoxes boxes;
    EXPECT_FALSE(CompressDatabase(conn));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("权限不足,如工作需要,请联系管理员进行分配！")});
    EXPECT_EQ(logRows(QStringLiteral("执行了压缩数据库")), 1);
}

TEST_P(BackupRestore, RecordsListNewestFirstAndDeletingKeepsTheFile)
{
    makeBackup();
    for (const char* day : {"20240101", "20240102"})
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 备份信息 (备份记录) VALUES (?)"), {QString::fromLatin1(day)}));
    QStringList records;
    ASSERT_TRUE(ReadBackupRecords(conn, &records));
    EXPECT_EQ(records, (QStringList{QStringLiteral("20240102"), QStringLiteral("20240101"), today()}));
    ASSERT_TRUE(DeleteBackupRecord(conn, today()));
    ASSERT_TRUE(ReadBackupRecords(conn, &records));
    EXPECT_EQ(records, (QStringList{QStringLiteral("20240102"), QStringLiteral("20240101")}));
    EXPECT_TRUE(QFileInfo::exists(BackupFilePath(backups, today())));
}

TEST_P(BackupRestore, MenuCommandTakesTheFolderFromConfigDat)
{
    ASSERT_TRUE(WriteConfigValue(ConfigFilePath(), QStringLiteral("Config"), QStringLiteral("Bakpath"), backups));
    EXPECT_EQ(BackupFolderSetting(), backups);
    const QString question = QStringLiteral("将备份数据库，请确定要这么做吗？");
    struct Case {
        const char* what;
        QString rights;
        int answer;
        QStringList messages;
        bool backedUp;
    };
    const Case cases[] = {
        {"no right", QStringLiteral("51$88"), MessageBoxService::Yes,
         {QStringLiteral("权限不足,如工作需要,请联系管理员进行分配！")}, false},
        {"not confirmed", QStringLiteral("50"), MessageBoxService::No, {question}, false},
        {"confirmed", QStringLiteral("50"), MessageBoxService::Yes, {question, QStringLiteral("备份成功")}, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(conn.execute(QStringLiteral("UPDATE 员工信息 SET 权限 = ? WHERE 编号 = ?"), {c.rights, kAdmin}));
        ScriptedMessageBoxes boxes;
        boxes.answer(c.answer);
        BackupMenuCommand();
        EXPECT_EQ(boxes.texts(), c.messages) << c.what;
        EXPECT_EQ(QFileInfo::exists(BackupFilePath(backups, today())), c.backedUp) << c.what;
    }
}

SK_INSTANTIATE_BACKENDS(BackupRestore);

TEST(BackupFiles, AForeignDatabaseIsNoBackup)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("foreign.trn"));
    {
        Connection other;
        DatabaseTarget target;
        target.sqliteFile = file;
        target.createIfMissing = true;
        ASSERT_TRUE(other.open(target));
        ASSERT_TRUE(other.execute(QStringLiteral("CREATE TABLE 别的表 (a INTEGER)")));
    }
    DatabaseTarget live;
    QString error;
    EXPECT_FALSE(CheckBackupFile(live, file, Sha256HexOfFile(file), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("不是本系统的数据库备份"))) << error.toStdString();
}

TEST(BackupFiles, FolderWithATrailingSeparatorStillNamesTheFile)
{
    EXPECT_EQ(BackupFilePath(QStringLiteral("/srv/备份/"), QStringLiteral("20240101")),
              QStringLiteral("/srv/备份/20240101.trn"));
    EXPECT_EQ(BackupFilePath(QStringLiteral(" /srv/备份 "), QStringLiteral("20240101")),
              QStringLiteral("/srv/备份/20240101.trn"));
}

// The table of contents of an archive names what it would make; only this
// program's own kinds under its own names pass, whatever else is refused
// with what it is.
TEST(BackupFiles, AnArchiveListingAnythingButTheProgramsOwnIsRefused)
{
    const QByteArray ours =
        ";\n; Archive created at 2026-12-26\n;\n"
        "215; 1259 16386 TABLE public 架构版本 postgres\n"
        "216; 1259 16387 TABLE public 员工信息 postgres\n"
        "217; 1259 16388 SEQUENCE public 员工信息_id_seq postgres\n"
        "3345; 0 16386 TABLE DATA public 员工信息 postgres\n"
        "3352; 0 0 SEQUENCE SET public 员工信息_id_seq postgres\n"
        "3190; 2606 16392 CONSTRAINT public 员工信息 员工信息_pkey postgres\n"
        "3191; 1259 16393 INDEX public 系统日志_时间 postgres\n"
        "301; 1255 16566 FUNCTION public f_getpy(text) postgres\n"
        "224; 1259 16500 VIEW public 待办工作 postgres\n";
    QString error;
    EXPECT_TRUE(CheckArchiveContents(ours, QStringLiteral("x.trn"), &error)) << error.toStdString();
    struct Case {
        const char* entry;
        const char* shown;  // empty: not a backup of this program at all
    };
    const Case cases[] = {
        {"3200; 2620 16600 TRIGGER public 系统日志 清空密码 postgres", "触发器 系统日志 清空密码"},
        {"3201; 2618 16601 RULE public 员工信息 改写 postgres", "规则 员工信息 改写"},
        {"5; 3079 16602 EXTENSION - dblink ", "扩展 dblink"},
        {"302; 1255 16603 FUNCTION public 见证() postgres", "函数 见证()"},
        {"225; 1259 16604 VIEW public 别的视图 postgres", "视图 别的视图"},
        {"226; 1259 16605 MATERIALIZED VIEW public 待办工作 postgres", "物化视图 待办工作"},
        {"227; 1259 16606 TABLE public 别的表 postgres", "表 别的表"},
        {"228; 1259 16607 TABLE other 员工信息 postgres", "表 other.员工信息"},
        {"229; 1255 16608 FUNCTION other f_getpy(text) postgres", "函数 other.f_getpy(text)"},
        {"6; 2615 16609 SCHEMA - other postgres", "模式 other"},
        {"3400; 0 0 EVENT TRIGGER - 监视 postgres", "事件触发器 监视"},
        {"3401; 6100 16610 SUBSCRIPTION - 订阅一 postgres", "订阅 订阅一"},
        {"3402; 1255 16611 PROCEDURE public 过程一() postgres", "过程 过程一()"},
        {"3403; 0 0 SOMETHING NEW public 甲 postgres", "SOMETHING NEW public 甲"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        error.clear();
        EXPECT_FALSE(CheckArchiveContents(ours + c.entry + "\n", QStringLiteral("x.trn"), &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("备份中有不属于本系统的对象，不能还原：x.trn"))) << error.toStdString();
        EXPECT_TRUE(error.endsWith(QString::fromUtf8(c.shown))) << error.toStdString();
    }
    QByteArray withoutVersions = ours;
    withoutVersions.replace("215; 1259 16386 TABLE public 架构版本 postgres\n", "");
    EXPECT_FALSE(CheckArchiveContents(withoutVersions, QStringLiteral("x.trn"), &error));
    EXPECT_EQ(error, QStringLiteral("不是本系统的数据库备份：x.trn"));
}

// The definitions a restore would run must be the program's own kinds of
// statement; SQL hidden in an entry, a function of the program's name with
// another body, or a check that runs on every row is refused with what it is.
TEST(BackupFiles, AnArchiveWhoseScriptRunsAnythingButTheProgramsOwnIsRefused)
{
    const auto getPy = [](const QString& body) {
        return "CREATE FUNCTION public.f_getpy(name text) RETURNS text\n    LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE\n"
               "    AS $_$" + body.toUtf8() + "$_$;\n\n";
    };
    const QByteArray ours = "--\n-- PostgreSQL database dump\n--\n\\restrict abc\n"
                            "SET statement_timeout = 0;\nSET client_encoding = 'UTF8';\n"
                            "SELECT pg_catalog.set_config('search_path', '', false);\n"
                            "CREATE TABLE public.\"员工信息\" (\n    id integer NOT NULL,\n    \"名称\" character varying(50) "
                            "DEFAULT 'x;CHECK (1)'::character varying\n);\n"
                            "CREATE SEQUENCE public.\"员工信息_id_seq\"\n    AS integer\n    START WITH 1;\n"
                            "ALTER SEQUENCE public.\"员工信息_id_seq\" OWNED BY public.\"员工信息\".id;\n"
                            "ALTER TABLE ONLY public.\"员工信息\" ALTER COLUMN id SET DEFAULT "
                            "nextval('public.\"员工信息_id_seq\"'::regclass);\n"
                            "ALTER TABLE ONLY public.\"员工信息\"\n    ADD CONSTRAINT \"员工信息_pkey\" PRIMARY KEY (id);\n"
                            "CREATE TABLE public.\"提交标记\" (\n    \"时间\" timestamp(0) without time zone DEFAULT now(),\n"
                            "    \"金额\" numeric(18,4) DEFAULT 0\n);\n"
                            "CREATE INDEX \"系统日志_时间\" ON public.\"系统日志\" USING btree (\"时间\");\n"
                            "\\unrestrict abc\n";
    QString error;
    EXPECT_TRUE(CheckArchiveDefinitions(ours, QStringLiteral("x.trn"), &error)) << error.toStdString();
    struct Case {
        QByteArray statements;
        const char* shown;
    };
    const Case cases[] = {
        {"CREATE ROLE witness LOGIN SUPERUSER;\n", "CREATE ROLE witness"},
        {"SELECT pg_catalog.set_config('search_path', '', false), query_to_xml('SELECT 1', true, true, '');\n",
         "SELECT pg_catalog.set_config('', '',"},
        {"DO $$BEGIN EXECUTE 'CREATE ROLE witness'; END$$;\n", "DO $$"},
        {"CREATE TABLE public.\"甲\" (id integer); COPY (SELECT 1) TO '/tmp/x';\n", "COPY (SELECT 1)"},
        {getPy(QStringLiteral("BEGIN RETURN upper(name); END")), "函数 f_getpy"},
        {"CREATE FUNCTION public.f_getpy(name text) RETURNS text LANGUAGE sql AS 'SELECT name';\n", "函数 f_getpy"},
        {"CREATE TABLE public.\"系统日志\" (\n    id integer,\n    CONSTRAINT \"见证\" CHECK ((length(current_user) > 0))\n);\n",
         "约束 见证"},
        {"ALTER TABLE public.\"系统日志\"\n    ADD CHECK ((id > 0));\n", "约束 ALTER TABLE public.\"系统日志\""},
        {"CREATE TABLE public.\"甲\" (a integer, b integer GENERATED ALWAYS AS (a + 1) STORED);\n", "约束 CREATE TABLE public.\"甲\""},
        {"ALTER TABLE ONLY public.\"系统日志\" ALTER COLUMN \"事件\" SET DEFAULT query_to_xml('SELECT 1', true, true, '');\n",
         "函数 query_to_xml"},
        {"CREATE TABLE public.\"甲\" (\n    \"乙\" text DEFAULT pg_catalog.pg_read_file('/etc/passwd'::text)\n);\n",
         "函数 pg_catalog.pg_read_file"},
    };
    // Every body any version of the program gave a function passes, as
    // pg_restore writes it out: older backups still restore.
    const QRegularExpression function(QStringLiteral("^CREATE OR REPLACE FUNCTION (\\w+)(.*?) AS \\$body\\$(.*)\\$body\\$"),
                                      QRegularExpression::DotMatchesEverythingOption);
    int bodies = 0;
    for (const SchemaPart& part : SchemaParts())
        for (const SchemaStep& step : part.steps)
            for (const QString& sql : step.postgresOnly) {
                const QRegularExpressionMatch match = function.match(sql);
                if (!match.hasMatch())
                    continue;
                SCOPED_TRACE(sql.left(80).toStdString());
                ++bodies;
                const QByteArray dumped = "CREATE FUNCTION public." + match.captured(1).toLower().toUtf8()
                    + match.captured(2).toUtf8() + "\n    AS $$" + match.captured(3).toUtf8() + "$$;\n";
                EXPECT_TRUE(CheckArchiveDefinitions(ours + dumped, QStringLiteral("x.trn"), &error)) << error.toStdString();
            }
    EXPECT_GE(bodies, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements.toStdString());
        error.clear();
        EXPECT_FALSE(CheckArchiveDefinitions(ours + c.statements, QStringLiteral("x.trn"), &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("备份中有不属于本系统的对象，不能还原：x.trn"))) << error.toStdString();
        EXPECT_TRUE(error.endsWith(QString::fromUtf8(c.shown))) << error.toStdString();
    }
}

// What an unproven archive says of itself is read from its data as text:
// the newest backup record and the first company, escapes undone.
TEST(BackupFiles, AnArchiveTellsItsDayAndCompanyFromItsData)
{
    const QByteArray records = "SET statement_timeout = 0;\n\n"
                               "COPY public.\"备份信息\" (id, \"备份记录\", \"备份摘要\") FROM stdin;\n"
                               "3\t20261201\t\\N\n7\t20261224\tabc\n5\t20261210\t\\N\n\\.\n\n";
    const QByteArray companies = "COPY public.\"公司信息\" (id, \"编号\", \"名称\") FROM stdin;\n"
                                 "9\t02\t分公司\n2\t01\t总公司\\t（北京）\\\\甲\n\\.\n";
    const BackupFacts facts = ReadArchiveFacts(records, companies);
    EXPECT_EQ(facts.date, QStringLiteral("20261224"));
    EXPECT_EQ(facts.company, QStringLiteral("总公司\t（北京）\\甲"));
    const BackupFacts none = ReadArchiveFacts({}, "COPY public.\"公司信息\" (id, \"名称\") FROM stdin;\n\\.\n");
    EXPECT_TRUE(none.date.isEmpty());
    EXPECT_TRUE(none.company.isEmpty());
}
