/*
 * Turns an enciphered four-part file into connection settings and those settings into something to
 * connect with. LoadConnectionSettings reads the file into gConnectionSettings, which the
 * BuildConnectionString without arguments then uses, so loading comes first. ConnectionTargetFor
 * and the text form both ask IsLocalServer which kind of server is meant, so they agree on it.
 */
#include "core/ConnectionSettingsFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "core/Globals.h"
#include "core/InstallationSettings.h"
#include "core/ProgramFolder.h"
#include "platform/crypto/DesCipher.h"
#include "platform/text/Gbk.h"

namespace {

// Reading splits at this text and writing joins with it, so changing it makes existing files
// unreadable.
const QString kSeparator = QStringLiteral("$A^$");

// {$本地验证} sits directly after the last value, with no semicolon, so its replacement has to bring
// its own or be empty.
const QString kTemplate = QStringLiteral(
    "Provider=SQLOLEDB.1;Password={$密码};Persist Security Info=True;User ID={$登录名};"
    "Initial Catalog={$数据库名};Data Source={$服务器};Use Procedure for Prepare=1;Auto Translate=True;"
    "Packet Size=4096;Use Encryption for Data=False;Tag with column collation when possible=False{$本地验证}");

} // namespace

std::optional<ConnectionSettings> ReadConnectionSettingsFile(const QString& path, const QString& passPhrase)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto plain = DesDecrypt(file.readAll(), passPhrase.toLatin1());
    if (!plain)
        return std::nullopt;
    // Empty values keep their place in the split, so a file with an empty password still gives
    // four parts.
    const QStringList parts = FromGbk(*plain).split(kSeparator);
    if (parts.size() != 4)
        return std::nullopt;
    return ConnectionSettings{parts[0], parts[1], parts[2], parts[3]};
}

bool WriteConnectionSettingsFile(const QString& path, const ConnectionSettings& settings, const QString& passPhrase)
{
    // The order server, login, password, database is the file format: reading assigns the parts by
    // position.
    const QStringList parts{settings.server, settings.login, settings.password, settings.database};
    for (const QString& part : parts)
        if (part.contains(kSeparator))
            return false;  // would read back as more than four parts
    // Enciphered before the file is opened, so a failure here leaves an existing file as it was.
    const QByteArray cipher = DesEncrypt(ToGbk(parts.join(kSeparator)), passPhrase.toLatin1());
    if (cipher.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces the target only in commit(), which also
    // reports an earlier failed write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set after opening and before writing, so the password is never in a file with wider
    // permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(cipher);
    return file.commit();
}

SettingsFile LoadConnectionSettings()
{
    const QString path = ProgramFile(QStringLiteral("Client.dat"));
    // Checked first because ReadConnectionSettingsFile returns the same nullopt for a missing file
    // as for a damaged one.
    if (!QFile::exists(path))
        return SettingsFile::Missing;
    const std::optional<ConnectionSettings> settings = ReadConnectionSettingsFile(path, ClientFilePassPhrase());
    if (!settings)
        return SettingsFile::Unreadable;
    gConnectionSettings = *settings;
    return SettingsFile::Loaded;
}

bool IsLocalServer(const QString& server)
{
    return server == QLatin1String(".") || server.isEmpty()
        || server.compare(QLatin1String("(LOCAL)"), Qt::CaseInsensitive) == 0;
}

QString BuildConnectionString(const ConnectionSettings& settings)
{
    QString text = kTemplate;
    if (IsLocalServer(settings.server)) {
        text.replace(QStringLiteral("{$本地验证}"), QStringLiteral(";Integrated Security=SSPI"));
        // Uses up the placeholder, so the general replacement below finds nothing and "(LOCAL)" or
        // an empty server is written as ".".
        text.replace(QStringLiteral("{$服务器}"), QStringLiteral("."));
    } else {
        text.replace(QStringLiteral("{$本地验证}"), QString());
    }
    text.replace(QStringLiteral("{$服务器}"), settings.server);
    text.replace(QStringLiteral("{$登录名}"), settings.login);
    text.replace(QStringLiteral("{$密码}"), settings.password);
    text.replace(QStringLiteral("{$数据库名}"), settings.database);
    return text;
}

QString BuildConnectionString()
{
    return BuildConnectionString(gConnectionSettings);
}

namespace {

// Values the system would refuse (and with them every log-in) or waits long
// enough to look like a hang fall back to the default.
int waitSetting(const char* key, int defaultValue, int largest)
{
    bool ok = false;
    // Text that is not a whole number leaves ok false and gives the default, as does a value out
    // of range: 40000 against a largest of 32767. Zero is accepted.
    const int value = InstallationSetting(QString::fromLatin1(key), QString::number(defaultValue)).trimmed().toInt(&ok);
    return ok && value >= 0 && value <= largest ? value : defaultValue;
}

// How long a silent server is waited on; the installation may lengthen
// them for a slow network or shorten them (0 leaves one to the system).
ServerWaits serverWaits()
{
    const ServerWaits defaults;
    ServerWaits waits;
    waits.keepalivesIdleSeconds = waitSetting("Connection/KeepalivesIdle", defaults.keepalivesIdleSeconds, 32767);
    waits.keepalivesIntervalSeconds = waitSetting("Connection/KeepalivesInterval", defaults.keepalivesIntervalSeconds, 32767);
    waits.keepalivesCount = waitSetting("Connection/KeepalivesCount", defaults.keepalivesCount, 127);
    waits.userTimeoutMilliseconds = waitSetting("Connection/TcpUserTimeout", defaults.userTimeoutMilliseconds, 600000);
    waits.settleMilliseconds = waitSetting("Connection/LostCommitWait", defaults.settleMilliseconds, 120000);
    return waits;
}

} // namespace

// An embedded target gets only its file and database name; login, password and waits are set for a
// server alone.
DatabaseTarget ConnectionTargetFor(const ConnectionSettings& settings)
{
    const QString database = settings.database.isEmpty() ? kDefaultDatabaseName : settings.database;
    if (IsLocalServer(settings.server)) {
        DatabaseTarget target = DatabaseTarget::embedded(
            QDir(ProgramFile(QStringLiteral("DataBase"))).filePath(database + QStringLiteral(".db")));
        target.database = database;
        return target;
    }
    DatabaseTarget target = DatabaseTarget::server(settings.server);
    // The last colon divides host and port: "db1:5433" gives host "db1" and port 5433. With
    // "db1:abc" or port 70000 the target stays as DatabaseTarget::server made it. A colon in first
    // place is not split, as it would leave no host.
    const int colon = settings.server.lastIndexOf(u':');
    if (colon > 0) {
        bool numeric = false;
        const int port = settings.server.mid(colon + 1).toInt(&numeric);
        if (numeric && port > 0 && port < 65536) {
            target.host = settings.server.left(colon);
            target.port = port;
        }
    }
    target.user = settings.login;
    target.password = settings.password;
    target.database = database;
    target.waits = serverWaits();
    return target;
}
