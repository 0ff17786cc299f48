#include "shell/PostgresBackup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QVersionNumber>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

namespace {

// How long the swap may wait for the sessions it ended to be gone (a
// session rolls back its open transaction first), and how often it looks.
constexpr int kSwapTimeoutMs = 30000;
constexpr int kSessionPollMs = 50;

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// The client programs on the PATH, else those of the newest server version
// installed side by side (Debian keeps them under /usr/lib/postgresql/<v>/bin).
QString toolPath(const QString& name)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        return onPath;
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QString best;
    QVersionNumber bestVersion;
    for (const QString& entry : versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString candidate = versions.filePath(entry + QStringLiteral("/bin/") + name);
        const QVersionNumber version = QVersionNumber::fromString(entry);
        if (QFileInfo(candidate).isExecutable() && (best.isEmpty() || version > bestVersion)) {
            best = candidate;
            bestVersion = version;
        }
    }
    return best;
}

// Connection values go to the client programs through their environment: the
// password never shows in a process list, and no value can be read as an
// option or as a connection string.
QProcessEnvironment toolEnvironment(const DatabaseTarget& target)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGHOST"), target.host);
    environment.insert(QStringLiteral("PGPORT"), QString::number(target.port));
    environment.insert(QStringLiteral("PGUSER"), target.user);
    environment.insert(QStringLiteral("PGDATABASE"), target.database);
    environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    environment.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    if (target.password.isEmpty())
        environment.remove(QStringLiteral("PGPASSWORD"));
    else
        environment.insert(QStringLiteral("PGPASSWORD"), target.password);
    return environment;
}

// The lines that say what went wrong; a failed restore also prints the whole
// statement, which can be pages long.
QString briefly(const QString& messages)
{
    constexpr int kMaxLength = 600;
    QStringList errors;
    for (const QString& line : messages.split(u'\n'))
        if (line.contains(QLatin1String("error:")) || line.startsWith(QLatin1String("DETAIL:")))
            errors << line.trimmed();
    QString text = errors.isEmpty() ? messages : errors.join(u'\n');
    if (text.size() > kMaxLength)
        text = text.left(kMaxLength) + QStringLiteral("……");
    return text;
}

struct ToolRun {
    bool ok = false;
    QByteArray output;
    QString error;
    bool diskFull = false;  // the server (or the tool) ran out of disk space
};

// The server's words for a full disk as pg_restore passes them on (the
// system's text and the server's hint), and the tool's own.
bool saysDiskFull(const QString& messages)
{
    return messages.contains(QLatin1String("No space left on device"))
           || messages.contains(QLatin1String("Check free disk space"));
}

// Runs one client program to its end. The window keeps repainting meanwhile
// but takes no input, so nothing else can start on the database.
ToolRun runTool(const QString& name, const QStringList& arguments, const DatabaseTarget& target)
{
    ToolRun run;
    const QString program = toolPath(name);
    if (program.isEmpty()) {
        run.error = QStringLiteral("找不到程序 %1，请安装 PostgreSQL 客户端").arg(name);
        return run;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(toolEnvironment(target));
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    process.start();
    if (process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (process.state() != QProcess::NotRunning)
        process.waitForFinished(-1);
    run.output = process.readAllStandardOutput();
    const QString messages = QString::fromUtf8(process.readAllStandardError()).trimmed();
    if (process.error() == QProcess::FailedToStart) {
        run.error = QStringLiteral("无法启动程序 %1：%2").arg(program, process.errorString());
        return run;
    }
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!run.ok) {
        run.error = messages.isEmpty() ? QStringLiteral("%1 异常结束").arg(name) : briefly(messages);
        run.diskFull = saysDiskFull(messages);
    }
    return run;
}

QString quoted(const QString& name)
{
    return Dialect::quoteIdentifier(name);
}

// Only our own temporary databases are dropped; a pg_restore session still
// on its way out must not leave one behind.
bool dropDatabase(Connection& admin, const QString& name)
{
    return admin.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + quoted(name) + QStringLiteral(" WITH (FORCE)"));
}

// Lets the window repaint while the restore waits, but takes no input.
void pause(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Sessions other than the admin's on either database; -1 when that cannot
// be read.
int otherSessions(Connection& admin, const QString& live, const QString& restored)
{
    Recordset rs(&admin);
    if (!rs.open(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname IN (?, ?) "
                                "AND pid <> pg_backend_pid()"),
                 {live, restored})
        || rs.eof())
        return -1;
    return rs.field(0).toInt();
}

// Disconnects every other session of the database and waits until they are
// gone (ending a session only asks it to leave), then swaps the names in one
// transaction: clients see either the old database or the restored one. A
// client that comes back in between is disconnected again, until the time
// is up.
bool swapDatabases(Connection& admin, const QString& live, const QString& restored, const QString& retired)
{
    const QDeadlineTimer deadline(kSwapTimeoutMs);
    for (;;) {
        admin.execute(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                     "WHERE datname = ? AND pid <> pg_backend_pid()"),
                      {live});
        while (otherSessions(admin, live, restored) > 0 && !deadline.hasExpired())
            pause(kSessionPollMs);
        {
            Transaction swap(admin);
            if (!swap.failed()
                && admin.execute(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quoted(live), quoted(retired)))
                && admin.execute(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quoted(restored), quoted(live)))
                && swap.commit())
                return true;
        }  // a swap that failed half way is rolled back here
        if (deadline.hasExpired())
            return false;
    }
}

} // namespace

DatabaseTarget MasterConnectionTarget(const DatabaseTarget& target)
{
    DatabaseTarget master = target;
    if (!master.isEmbedded())
        master.database = QStringLiteral("postgres");
    return master;
}

bool PostgresDump(const DatabaseTarget& target, const QString& file, QString* error)
{
    const ToolRun run = runTool(QStringLiteral("pg_dump"),
                                {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                                 QStringLiteral("--file=") + file},
                                target);
    if (!run.ok)
        setError(error, QStringLiteral("备份数据失败：%1").arg(run.error));
    return run.ok;
}

bool PostgresCheckArchive(const DatabaseTarget& target, const QString& file, QString* error, QByteArray* contents)
{
    const ToolRun run = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), QStringLiteral("--"), file}, target);
    if (!run.ok) {
        setError(error, QStringLiteral("备份文件已损坏：%1：%2").arg(file, run.error));
        return false;
    }
    // Any database of this program holds the backup records.
    static const QRegularExpression backupTable(QStringLiteral("^\\d+; \\d+ \\d+ TABLE \\S+ 备份信息 "),
                                                QRegularExpression::MultilineOption);
    if (!backupTable.match(QString::fromUtf8(run.output)).hasMatch()) {
        setError(error, QStringLiteral("不是本系统的数据库备份：%1").arg(file));
        return false;
    }
    if (contents)
        *contents = run.output;
    return true;
}

namespace {

// What the restore leaves out of an archive: its owners, grants and the
// like, which would name roles of another server.
QStringList restoreOmissions()
{
    return {QStringLiteral("--no-owner"),           QStringLiteral("--no-privileges"),
            QStringLiteral("--no-publications"),    QStringLiteral("--no-subscriptions"),
            QStringLiteral("--no-security-labels"), QStringLiteral("--no-tablespaces")};
}

// The script pg_restore would run for `file` with `options`, written out
// (--file=-) instead of sent anywhere.
bool archiveScript(const DatabaseTarget& target, const QString& file, const QStringList& options, QByteArray* script,
                   QString* error)
{
    const ToolRun run = runTool(QStringLiteral("pg_restore"),
                                options + QStringList{QStringLiteral("--file=-"), QStringLiteral("--"), file}, target);
    if (!run.ok) {
        setError(error, QStringLiteral("备份文件已损坏：%1：%2").arg(file, run.error));
        return false;
    }
    *script = run.output;
    return true;
}

} // namespace

bool PostgresArchiveTableData(const DatabaseTarget& target, const QString& file, const QString& table,
                              QByteArray* data, QString* error)
{
    return archiveScript(target, file, {QStringLiteral("--data-only"), QStringLiteral("--table=") + table}, data, error);
}

bool PostgresArchiveDefinitions(const DatabaseTarget& target, const QString& file, QByteArray* script,
                                QString* error)
{
    return archiveScript(target, file, QStringList{QStringLiteral("--schema-only")} + restoreOmissions(), script, error);
}

// The archive goes into a new database first; only when all of it is in does
// that database take the place of the old one, which is then dropped.
bool PostgresRestore(const DatabaseTarget& target, const QString& file,
                     const std::function<bool(const DatabaseTarget& restored, QString* error)>& accept, QString* error)
{
    Connection admin;
    if (!admin.open(MasterConnectionTarget(target))) {
        setError(error, QStringLiteral("无法连接数据库服务器：%1").arg(admin.errorText()));
        return false;
    }
    const QString stamp = QStringLiteral("%1_%2")
                              .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")))
                              .arg(QCoreApplication::applicationPid());
    const QString restored = QStringLiteral("sk_restore_") + stamp;
    const QString retired = QStringLiteral("sk_retired_") + stamp;
    if (!admin.execute(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(quoted(restored)))) {
        setError(error, (admin.errorCode() == QLatin1String("53100") ? QStringLiteral("磁盘空间不足，无法创建还原数据库：%1")
                                                                      : QStringLiteral("无法创建还原数据库：%1"))
                            .arg(admin.errorText()));
        return false;
    }

    const ToolRun run = runTool(QStringLiteral("pg_restore"),
                                QStringList{QStringLiteral("--exit-on-error"), QStringLiteral("--single-transaction")}
                                    + restoreOmissions()
                                    + QStringList{QStringLiteral("--no-password"), QStringLiteral("--dbname=") + restored,
                                                  QStringLiteral("--"), file},
                                target);
    if (!run.ok) {
        setError(error, (run.diskFull ? QStringLiteral("磁盘空间不足，无法还原数据库：%1") : QStringLiteral("还原数据失败：%1"))
                            .arg(run.error));
        dropDatabase(admin, restored);
        return false;
    }
    DatabaseTarget restoredTarget = target;
    restoredTarget.database = restored;
    if (accept && !accept(restoredTarget, error)) {
        dropDatabase(admin, restored);
        return false;
    }
    if (!swapDatabases(admin, target.database, restored, retired)) {
        setError(error, QStringLiteral("无法替换数据库（仍有其他连接？）：%1").arg(admin.errorText()));
        dropDatabase(admin, restored);
        return false;
    }
    if (!dropDatabase(admin, retired))
        qWarning().noquote() << "旧数据库未能删除:" << retired << admin.errorText();
    return true;
}
