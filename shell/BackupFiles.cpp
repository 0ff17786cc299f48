#include "shell/BackupFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/db/Connection.h"
#include "platform/db/EmbeddedDatabaseFile.h"
#include "shell/PostgresBackup.h"

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Flushes a file or folder to the disk, so a backup that was reported as
// made survives a power cut.
bool syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A file written under a temporary name beside its final place (so the move
// stays on one file system) and moved there in one step. Until then an older
// file of the same name is left alone.
class StagedFile {
public:
    explicit StagedFile(const QString& finalPath)
        : m_final(QFileInfo(finalPath).absoluteFilePath()), m_temp(m_final + QStringLiteral(".XXXXXX.part"))
    {
    }

    bool create(QString* error)
    {
        const QString folder = QFileInfo(m_final).absolutePath();
        if (!QFileInfo::exists(folder)) {
            if (!QDir().mkpath(folder)) {
                setError(error, QStringLiteral("无法创建备份目录：%1").arg(folder));
                return false;
            }
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        // QTemporaryFile creates it for the owner only, before any data is in it.
        if (!m_temp.open()) {
            setError(error, QStringLiteral("无法创建备份文件：%1：%2").arg(m_final, m_temp.errorString()));
            return false;
        }
        m_temp.close();
        return true;
    }

    QString path() const { return m_temp.fileName(); }

    bool write(const QByteArray& content, QString* error)
    {
        QFile file(path());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size()
            || !file.flush()) {
            setError(error, QStringLiteral("无法写入备份文件：%1：%2").arg(m_final, file.errorString()));
            return false;
        }
        return true;
    }

    bool commit(QString* error)
    {
        const QByteArray from = QFile::encodeName(path());
        const QByteArray to = QFile::encodeName(m_final);
        if (!syncPath(path(), O_RDONLY) || ::rename(from.constData(), to.constData()) != 0) {
            setError(error, QStringLiteral("无法写入备份文件：%1：%2").arg(m_final, systemError()));
            return false;
        }
        m_temp.setAutoRemove(false);
        syncPath(QFileInfo(m_final).absolutePath(), O_RDONLY | O_DIRECTORY);
        return true;
    }

private:
    QString m_final;
    QTemporaryFile m_temp;
};

// Beside each backup, its SHA-256 in the form sha256sum reads. The database
// check sees only the structure; this also catches damaged row data.
QString digestFileOf(const QString& file)
{
    return file + QStringLiteral(".sha256");
}

QByteArray sha256Of(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result().toHex();
}

// A backup copied without its digest file is still taken on its database check.
bool digestMatches(const QString& file, QString* error)
{
    QFile digestFile(digestFileOf(file));
    if (!digestFile.exists())
        return true;
    const QByteArray recorded =
        digestFile.open(QIODevice::ReadOnly) ? digestFile.readLine().trimmed().split(' ').value(0) : QByteArray();
    if (recorded.isEmpty() || recorded.toLower() != sha256Of(file)) {
        setError(error, QStringLiteral("备份文件已损坏：%1：校验和不符").arg(file));
        return false;
    }
    return true;
}

bool checkSqliteFile(const QString& file, QString* error)
{
    EmbeddedDatabaseFile backup;
    QString detail;
    QStringList result;
    if (!backup.open(file, EmbeddedDatabaseFile::Mode::ReadOnly, &detail) || !backup.checkIntegrity(&result, &detail)) {
        setError(error, QStringLiteral("备份文件已损坏：%1：%2").arg(file, detail));
        return false;
    }
    if (result != QStringList{QStringLiteral("ok")}) {
        setError(error, QStringLiteral("备份文件已损坏：%1：%2").arg(file, result.mid(0, 3).join(u'；')));
        return false;
    }
    // Any database of this program holds the backup records.
    bool ours = false;
    if (!backup.hasTable(QStringLiteral("备份信息"), &ours, &detail) || !ours) {
        setError(error, QStringLiteral("不是本系统的数据库备份：%1").arg(file));
        return false;
    }
    return true;
}

// The live file keeps serving its other clients while the copy is made, and
// is unchanged when the copy fails.
bool restoreSqlite(const DatabaseTarget& target, const QString& file, QString* error)
{
    EmbeddedDatabaseFile source;
    EmbeddedDatabaseFile live;
    QString detail;
    if (!source.open(file, EmbeddedDatabaseFile::Mode::ReadOnly, &detail)) {
        setError(error, QStringLiteral("无法读取备份文件：%1：%2").arg(file, detail));
        return false;
    }
    if (!live.open(target.sqliteFile, EmbeddedDatabaseFile::Mode::ReadWrite, &detail)) {
        setError(error, QStringLiteral("无法打开数据库：%1：%2").arg(target.sqliteFile, detail));
        return false;
    }
    if (!live.copyFrom(source, &detail)) {
        setError(error, QStringLiteral("还原数据失败：%1").arg(detail));
        return false;
    }
    return true;
}

} // namespace

bool CheckBackupFile(const DatabaseTarget& target, const QString& file, QString* error)
{
    if (!QFileInfo(file).isFile()) {
        setError(error, QStringLiteral("备份文件不存在：%1").arg(file));
        return false;
    }
    if (!digestMatches(file, error))
        return false;
    return target.isEmbedded() ? checkSqliteFile(file, error) : PostgresCheckArchive(target, file, error);
}

bool WriteBackupFile(Connection& connection, const QString& file, QString* error)
{
    if (!connection.isOpen()) {
        setError(error, QStringLiteral("数据库连接未打开"));
        return false;
    }
    StagedFile staged(file);
    if (!staged.create(error))
        return false;
    bool written;
    if (connection.target().isEmbedded()) {
        // A snapshot of one read transaction; writers of other clients go on.
        written = connection.execute(QStringLiteral("VACUUM INTO ?"), {staged.path()});
        if (!written)
            setError(error, connection.errorText());
    } else {
        written = PostgresDump(connection.target(), staged.path(), error);
    }
    if (!written || !CheckBackupFile(connection.target(), staged.path(), error))
        return false;
    StagedFile digest(digestFileOf(file));
    const QByteArray line = sha256Of(staged.path()) + "  " + QFile::encodeName(QFileInfo(file).fileName()) + '\n';
    if (!digest.create(error) || !digest.write(line, error))
        return false;
    // The old digest goes first: a backup must never stand beside a digest that is not its own.
    QFile::remove(digestFileOf(file));
    return staged.commit(error) && digest.commit(error);
}

bool RestoreBackupFile(const DatabaseTarget& target, const QString& file, QString* error)
{
    const QString path = QFileInfo(file).absoluteFilePath();
    if (!CheckBackupFile(target, path, error))
        return false;
    return target.isEmbedded() ? restoreSqlite(target, path, error) : PostgresRestore(target, path, error);
}

bool CompactDatabase(Connection& connection, QString* error)
{
    // FULL rewrites the tables into new files, which is what gives the room back.
    const bool ok = connection.execute(connection.target().isEmbedded() ? QStringLiteral("VACUUM")
                                                                        : QStringLiteral("VACUUM FULL"));
    if (!ok)
        setError(error, connection.errorText());
    return ok;
}
