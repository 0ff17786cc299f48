/*
 * Prepares the database the program works on, or writes its connection file. RunAttachTool takes
 * the settings from Client.dat or a built-in default, and AttachDatabaseFile sends them down the
 * embedded or the PostgreSQL path. Both paths first make sure the database exists and opens, then
 * end in createSchema. Errors go through report, whose false result travels back up and becomes
 * exit code 1.
 */
#include "attach/AttachTool.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QTextStream>

#include <cstdio>

#include "access/InitialAdministrator.h"
#include "attach/DemoData.h"
#include "core/ConnectionSettingsFile.h"
#include "core/InstallationSettings.h"
#include "core/ProgramFolder.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBoxService.h"
#include "schema/Schema.h"

namespace {

// U+3000 is the full-width space. Text made only of blanks comes out empty, which is what
// AttachFailureText tests for.
QString withoutLeadingBlanks(QString text)
{
    while (text.startsWith(u' ') || text.startsWith(QChar(0x3000)))
        text.remove(0, 1);
    return text;
}

// Returns false in every case, so a failing step can show its message and leave with one return
// statement.
bool report(const QString& description, const QString& second = {})
{
    const QString text = AttachFailureText(description, second);
    std::fprintf(stderr, "attacher: %s\n", text.toUtf8().constData());
    MessageBoxService::show(text, MessageBoxService::Information, QStringLiteral("信息"));
    return false;
}

// The connection's own error comes first; the step's description is shown only when that error is
// blank.
bool failedOn(const Connection& connection, const QString& step)
{
    return report(connection.errorText(), step);
}

// The order matters: the tables must exist before the administrator is stored, and the demo data
// comes last, on top of both. The first failure ends the sequence.
bool createSchema(Connection& connection, bool withDemoData)
{
    QString error;
    if (!EnsureSchema(connection, &error))
        return report(error);
    if (!EnsureInitialAdministrator(connection))
        return report(connection.errorText());
    QString demoError;
    if (withDemoData && !CreateDemoData(connection, &demoError))
        return report(demoError);
    return true;
}

bool attachEmbedded(const DatabaseTarget& target, bool withDemoData)
{
    // Has to be read before the connection opens, because opening creates a missing file. It later
    // decides whether the integrity check runs and whether a failed attempt may delete the file.
    const bool existed = QFileInfo::exists(target.sqliteFile);
    if (!QDir().mkpath(QFileInfo(target.sqliteFile).absolutePath()))
        return report(QStringLiteral("无法创建数据库文件夹: %1").arg(QFileInfo(target.sqliteFile).absolutePath()));
    DatabaseTarget create = target;
    create.createIfMissing = true;
    bool ok;
    {
        // The inner block ends the connection's life before the clean-up below removes the files
        // it was using.
        Connection connection;
        if (!connection.open(create))
            return failedOn(connection, QStringLiteral("无法打开数据库文件: %1").arg(target.sqliteFile));
        if (existed) {
            Recordset check(&connection);
            // SQLite answers with the single row "ok" when it finds no damage and with
            // descriptions of the problems otherwise, so reading the first row is enough.
            if (!check.open(QStringLiteral("PRAGMA integrity_check")) || check.text(0) != QLatin1String("ok"))
                return report(QStringLiteral("数据库文件已损坏: %1 %2").arg(target.sqliteFile, connection.errorText()));
        }
        ok = createSchema(connection, withDemoData);
    }
    // Only a file created by this run is removed; a database that was there before stays even when
    // the schema step fails. The suffixes -wal and -shm are SQLite's companion files in
    // write-ahead mode, and removing one that does not exist does nothing.
    if (!ok && !existed) {
        // Leave no half-made database behind for the program to find.
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(target.sqliteFile + QLatin1String(suffix));
    }
    return ok;
}

bool attachPostgres(const DatabaseTarget& target, bool withDemoData)
{
    {
        // A database cannot be created over a connection to itself, so the first connection goes
        // to the server's standard "postgres" database. The block ends before the target is
        // opened.
        DatabaseTarget server = target;
        server.database = QStringLiteral("postgres");
        Connection admin;
        if (!admin.open(server))
            return failedOn(admin, QStringLiteral("无法连接数据库服务器: %1:%2").arg(target.host).arg(target.port));
        Recordset rs(&admin);
        if (!rs.open(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {target.database}))
            return report(admin.errorText());
        // Runs only when the lookup found no row. A database name cannot be a bound parameter
        // here, so it is quoted as an identifier. template0 accepts an encoding other than that of
        // template1, so UTF8 works whatever the server's default is.
        if (rs.eof()
            && !admin.execute(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0")
                                  .arg(Dialect::quoteIdentifier(target.database))))
            return report(admin.errorText());
    }
    Connection connection;
    if (!connection.open(target))
        return failedOn(connection, QStringLiteral("无法打开数据库: %1").arg(target.database));
    return createSchema(connection, withDemoData);
}

// The four lines are told apart only by their order. A line missing at the end of the input reads
// as an empty string and leaves its field empty.
int writeClientFile()
{
    QTextStream in(stdin);
    in.setEncoding(QStringConverter::Utf8);
    ConnectionSettings s;
    s.server = in.readLine();
    s.login = in.readLine();
    s.password = in.readLine();
    s.database = in.readLine();
    if (!WriteConnectionSettingsFile(ProgramFile(QStringLiteral("Client.dat")), s, ClientFilePassPhrase())) {
        std::fprintf(stderr, "attacher: 无法写入 Client.dat\n");
        return 1;
    }
    return 0;
}

} // namespace

// For example, a first text of two full-width spaces gives way to the second. If that is blank
// too, as when report gets a single blank text, the fixed sentence is used.
QString AttachFailureText(const QString& first, const QString& second)
{
    const QString text = withoutLeadingBlanks(first);
    if (!text.isEmpty())
        return text;
    // Nothing at all to say would leave the user with an empty box.
    const QString next = withoutLeadingBlanks(second);
    return next.isEmpty() ? QStringLiteral("附加数据库失败") : next;
}

bool AttachDatabaseFile(const ConnectionSettings& settings, bool withDemoData)
{
    const DatabaseTarget target = ConnectionTargetFor(settings);
    return target.isEmbedded() ? attachEmbedded(target, withDemoData)
                               : attachPostgres(target, withDemoData);
}

int RunAttachTool(const QStringList& arguments)
{
    // Tested first, so with this switch no database is opened and "--demo" has no effect.
    if (arguments.contains(QStringLiteral("--write-client")))
        return writeClientFile();
    // These values hold only when Client.dat yields no settings; otherwise they are replaced as a
    // whole, not field by field.
    ConnectionSettings settings{QStringLiteral("."), {}, {}, kDefaultDatabaseName};
    if (auto fromFile = ReadConnectionSettingsFile(ProgramFile(QStringLiteral("Client.dat")), ClientFilePassPhrase()))
        settings = *fromFile;
    return AttachDatabaseFile(settings, arguments.contains(QStringLiteral("--demo"))) ? 0 : 1;
}
