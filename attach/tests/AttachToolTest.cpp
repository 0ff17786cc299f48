/*
 * Exercises the making of the program's database at three levels: AttachDatabaseFile called in
 * this process, the built attacher run as a child process, and the choice of text for a failure.
 * The embedded tests start with a temporary program folder, so the database file is created there,
 * and with scripted boxes, which let a test count what would have been shown. Keeping existing
 * data is proved by adding a marker row between two runs and counting it afterwards. Tests of the
 * child process judge it by exit code and by the files it leaves.
 */
#include "attach/AttachTool.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "access/Passwords.h"

#include "core/ConnectionSettingsFile.h"
#include "core/SerialNumbers.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/testing/ScriptedMessageBoxes.h"
#include "platform/testing/TempProgramFolder.h"
#include "platform/testing/TestDatabase.h"
#include "procedures/AllProcedures.h"

namespace {

// The fields are server, user, password and database name. With "." as the server the database is
// a file named after the last field, here DataBase/Quorvale.db in the program folder.
const ConnectionSettings kLocal{QStringLiteral("."), {}, {}, QStringLiteral("Quorvale")};

// Returns -1 when the database cannot be opened or the table cannot be read, so a result of 0
// means that the table exists and is empty.
int backupRows(const DatabaseTarget& target)
{
    Connection c;
    if (!c.open(target))
        return -1;
    Recordset rs(&c);
    if (!rs.open(QStringLiteral("SELECT COUNT(*) FROM 备份信息")))
        return -1;
    return rs.field(0).toInt();
}

// Adds the marker row. A database made anew by the second run would no longer hold it.
bool addBackupRow(const DatabaseTarget& target)
{
    Connection c;
    return c.open(target) && c.execute(QStringLiteral("INSERT INTO 备份信息 (备份记录) VALUES ('20261217')"));
}

// Runs the real attacher without a screen (the reason goes to stderr);
// `platform` names a screenless Qt platform the caller chose himself.
int runAttacher(const QString& home, const QStringList& args = {}, const QByteArray& input = {},
                const QString& platform = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("STOREKEEPER_HOME"), home);
    // A platform set for the test run itself would be inherited and change which branch the child
    // takes, so it is removed first and set again only when the caller names one.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    // With both display variables gone and no platform named, the attacher finds no screen and
    // chooses the offscreen platform by itself.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(SK_PROGRAM_BIN "/attacher"), args);
    // The negative results lie apart from the tool's own exit codes 0 and 1: -100 for no start,
    // -200 for a crash, -300 for a timeout.
    if (!p.waitForStarted(10000))
        return -100;
    p.write(input);
    // Closing the channel gives the child an end of input, so a read beyond the supplied lines
    // ends instead of waiting.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return -300;  // still running: waiting for an answer nobody can give
    }
    // After a crash the exit code has no meaning, so it is read only when the process ended
    // normally.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -200;
}

} // namespace

TEST(AttachEmbedded, CreatesAWorkingDatabaseAndASecondRunKeepsIt)
{
    TempProgramFolder folder;
    ScriptedMessageBoxes boxes;
    ASSERT_TRUE(AttachDatabaseFile(kLocal));
    const DatabaseTarget target = ConnectionTargetFor(kLocal);
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("DataBase/Quorvale.db"))));
    ASSERT_TRUE(addBackupRow(target));
    ASSERT_TRUE(AttachDatabaseFile(kLocal));
    // The count is 1 only if the second run kept the file: a fresh database would give 0 and an
    // unreadable one -1.
    EXPECT_EQ(backupRows(target), 1);
    EXPECT_TRUE(boxes.texts().isEmpty());

    Connection c;
    ASSERT_TRUE(c.open(target));
    RegisterAllProcedures();
    // The number begins with the "2" passed in. Getting 20001 shows that the new database can
    // serve the program's numbering, not just be opened.
    EXPECT_EQ(MakeSerialNumber(c, QStringLiteral("公司信息"), QStringLiteral("2")), QStringLiteral("20001"));
}

// The program refuses an empty database file as damaged; the attacher is
// the one that makes a database there, one the program then opens.
TEST(AttachEmbedded, MakesTheDatabaseInAnEmptyFile)
{
    TempProgramFolder folder;
    ScriptedMessageBoxes boxes;
    const DatabaseTarget target = ConnectionTargetFor(kLocal);
    // Opening for writing creates a file of zero length, and the temporary QFile closes it at the
    // end of the statement.
    ASSERT_TRUE(QFile(target.sqliteFile).open(QIODevice::WriteOnly));
    Connection refused;
    EXPECT_FALSE(refused.open(target));
    EXPECT_TRUE(refused.failedOnStorage());
    ASSERT_TRUE(AttachDatabaseFile(kLocal));
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(backupRows(target), 0);
}

TEST(AttachEmbedded, DamagedFileIsReportedAndKept)
{
    TempProgramFolder folder;
    ScriptedMessageBoxes boxes;
    const QString path = folder.file(QStringLiteral("DataBase/Quorvale.db"));
    // 8192 bytes of one letter are neither an empty file, which the attacher would fill, nor a
    // file with an SQLite header.
    QByteArray junk(8192, 'x');
    {
        // The inner scope closes the file, which flushes the junk to disk before the attacher
        // looks at it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    EXPECT_FALSE(AttachDatabaseFile(kLocal));
    // An assertion rather than an expectation, because the next lines index the first box.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("信息"));
    EXPECT_EQ(boxes.shown()[0].flags, 64);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), junk);
}

TEST(AttachProgram, ExitCodeTellsSuccessFromFailure)
{
    TempProgramFolder folder;
    EXPECT_EQ(runAttacher(folder.path()), 0);
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("DataBase/Quorvale.db"))));

    // Client.dat written by the tool itself, pointing at a server nobody runs.
    EXPECT_EQ(runAttacher(folder.path(), {QStringLiteral("--write-client")},
                          QByteArray("127.0.0.1:1\nsa\npw\nQuorvale\n")),
              0);
    // The same folder gave 0 before Client.dat existed. Now the saved server decides, the
    // connection to port 1 fails and the tool returns 1; a result of -300 would mean that it hung.
    EXPECT_EQ(runAttacher(folder.path()), 1);
    // Nobody can answer a box on a screenless platform either: the failure
    // still ends the tool instead of waiting for a click.
    for (const char* platform : {"offscreen", "minimal"})
        EXPECT_EQ(runAttacher(folder.path(), {}, {}, QString::fromLatin1(platform)), 1) << platform;
}

TEST(AttachPostgres, CreatesTheDatabaseAndASecondRunKeepsIt)
{
    if (!TestDatabase::postgresAvailable())
        GTEST_SKIP() << "PostgreSQL test server not running (SK_PG_PORT unset); run scripts/test";
    TempProgramFolder folder;
    ScriptedMessageBoxes boxes;
    const DatabaseTarget server = TestDatabase::postgresServer();
    // The process id in the name keeps test runs going on at the same time from using each other's
    // database.
    const QString name = QStringLiteral("sk_attach_%1").arg(QCoreApplication::applicationPid());
    // Host and port travel as one server text joined by a colon, as in db:5432.
    const ConnectionSettings settings{server.host + QStringLiteral(":") + QString::number(server.port), server.user,
                                      server.password, name};
    ASSERT_TRUE(AttachDatabaseFile(settings)) << boxes.texts().join(u'\n').toStdString();
    const DatabaseTarget target = ConnectionTargetFor(settings);
    ASSERT_TRUE(addBackupRow(target));
    ASSERT_TRUE(AttachDatabaseFile(settings));
    EXPECT_EQ(backupRows(target), 1);

    Connection admin;
    ASSERT_TRUE(admin.open(server));
    // PostgreSQL refuses to drop a database that still has sessions. FORCE ends those first, so a
    // connection left over from the steps above does not keep the test database alive.
    EXPECT_TRUE(admin.execute(QStringLiteral("DROP DATABASE ") + Dialect::quoteIdentifier(name)
                              + QStringLiteral(" WITH (FORCE)")));
}

TEST(AttachEmbedded, DemoDatabaseHoldsAnOrganisationToLogInto)
{
    TempProgramFolder folder;
    ScriptedMessageBoxes boxes;
    // The real attacher without a screen: the asset demo still draws its
    // pictures and fills its grids.
    ASSERT_EQ(runAttacher(folder.path(), {QStringLiteral("--demo")}), 0);
    ASSERT_EQ(runAttacher(folder.path(), {QStringLiteral("--demo")}), 0);  // a second run adds nothing
    Connection c;
    // The child made the file in the folder it was given, and this process resolves the same
    // settings to the same folder, so the test reads what the child wrote.
    ASSERT_TRUE(c.open(ConnectionTargetFor(kLocal)));
    Recordset rs(&c);
    // The left join keeps an employee whose 上级 matches no department, as for 管理员, whose department
    // text comes out empty. Ordering by number puts him before 张三.
    ASSERT_TRUE(rs.open(QStringLiteral("SELECT e.名称, COALESCE(d.名称, ''), g.名称 FROM 员工信息 e "
                                       "LEFT JOIN 部门信息 d ON d.编号 = e.上级 JOIN 公司信息 g ON g.编号 = e.店面编号 "
                                       "WHERE e.名称 IN ('管理员', '张三') ORDER BY e.编号")));
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.text(0), QStringLiteral("管理员"));
    EXPECT_EQ(rs.text(1), QString());
    EXPECT_EQ(rs.text(2), QStringLiteral("总公司"));
    rs.moveNext();
    EXPECT_EQ(rs.text(1), QStringLiteral("仓储部"));
    QString password;
    EXPECT_TRUE(CheckUserPassword(c, QStringLiteral("管理员"), password, nullptr, false));
    password = DefaultPassword();
    EXPECT_TRUE(CheckUserPassword(c, QStringLiteral("张三"), password, nullptr, false));
    EXPECT_TRUE(boxes.texts().isEmpty());
    Recordset assets(&c);
    // Equal counts of rows and distinct goods numbers mean that no two assets share a goods item.
    // A second run that added its set again would give 60 rows.
    ASSERT_TRUE(assets.open(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT 物品编号) FROM 固定资产")));
    EXPECT_EQ(assets.field(0).toInt(), 30);
    EXPECT_EQ(assets.field(1).toInt(), 30);
}

// A first error of blanks only gives way to the second; a first error with
// words is shown as it stands, leading blanks taken off.
TEST(AttachFailure, BlankFirstErrorShowsTheSecond)
{
    struct Case {
        const char* first;
        const char* second;
        const char* shown;
    };
    // U+3000 is the full-width space and counts as a blank like the ordinary one. In the last row
    // neither text has words, so the general message 附加数据库失败 is expected.
    const Case cases[] = {
        {"  \u3000 ", "无法打开数据库文件: a.db", "无法打开数据库文件: a.db"},
        {"", "无法连接数据库服务器: db:5432", "无法连接数据库服务器: db:5432"},
        {" \u3000file is not a database", "无法打开数据库文件: a.db", "file is not a database"},
        {" ", " ", "附加数据库失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(AttachFailureText(QString::fromUtf8(c.first), QString::fromUtf8(c.second)), QString::fromUtf8(c.shown));
    }
}
