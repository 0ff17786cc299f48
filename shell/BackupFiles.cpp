#include "shell/BackupFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/crypto/Sha256.h"
#include "platform/db/Connection.h"
#include "platform/db/EmbeddedDatabaseFile.h"
#include "schema/Schema.h"
#include "shell/BackupDatabaseCheck.h"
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

enum class Proof { Proven, Unproven, Refused };

QString unprovenText(const QString& file)
{
    return QStringLiteral("无法证明是本系统所做的备份（数据库中没有备份时记录的校验和）：%1").arg(file);
}

// Whether bytes of digest `actual`, read from `file`, are a backup this
// program made. The digest the database kept when it made the backup is the
// proof: a file put under a backup's name cannot have it, and deleting a file
// beside it cannot take it away. Backups made before the database kept
// digests have their digest file to show; one with neither (an old backup
// copied without its side file) is unproven, which only the user can accept.
Proof provenBackup(const QString& file, const QByteArray& actual, const QByteArray& recorded, QString* error)
{
    // Anybody who can write into the folder can put a digest file beside a file of their own.
    if (recorded.trimmed() == kRecordWithoutProof) {
        setError(error, unprovenText(file));
        return Proof::Unproven;
    }
    if (!recorded.isEmpty()) {
        if (actual == recorded.trimmed().toLower())
            return Proof::Proven;
        setError(error, QStringLiteral("备份文件与备份时记录的校验和不符，不是本系统所做的这份备份：%1").arg(file));
        return Proof::Refused;
    }
    QFile digestFile(digestFileOf(file));
    if (!digestFile.exists()) {
        setError(error, unprovenText(file));
        return Proof::Unproven;
    }
    const QByteArray listed =
        digestFile.open(QIODevice::ReadOnly) ? digestFile.readLine().trimmed().split(' ').value(0) : QByteArray();
    if (listed.isEmpty() || listed.toLower() != actual) {
        setError(error, QStringLiteral("备份文件已损坏：%1：校验和不符").arg(file));
        return Proof::Refused;
    }
    return Proof::Proven;
}

// `shown` names the file in the messages when `file` is a copy of it.
bool checkSqliteFile(const QString& file, QString* error, const QString& shown = {})
{
    const QString name = shown.isEmpty() ? file : shown;
    EmbeddedDatabaseFile backup;
    QString detail;
    QStringList result;
    if (!backup.open(file, EmbeddedDatabaseFile::Mode::ReadOnly, &detail) || !backup.checkIntegrity(&result, &detail)) {
        setError(error, QStringLiteral("备份文件已损坏：%1：%2").arg(name, detail));
        return false;
    }
    if (result != QStringList{QStringLiteral("ok")}) {
        setError(error, QStringLiteral("备份文件已损坏：%1：%2").arg(name, result.mid(0, 3).join(u'；')));
        return false;
    }
    // Any database of this program holds the backup records.
    bool ours = false;
    if (!backup.hasTable(QStringLiteral("备份信息"), &ours, &detail) || !ours) {
        setError(error, QStringLiteral("不是本系统的数据库备份：%1").arg(name));
        return false;
    }
    return true;
}

// The database of a backup must be one this program made and can bring up
// to its own schema, whole, with somebody who can log in, and nothing in it
// may run that is not the program's; anything else would stop every later
// start, or act on the program's own writes. It is upgraded here, apart
// from the live database, as the reopen after the restore would upgrade it.
// An unproven backup that passes is taken only when `confirm` says so; a
// null `confirm` means the file is trusted already.
bool acceptsSchema(const DatabaseTarget& backup, const QString& file, const ConfirmUnprovenBackup* confirm,
                   QString* error)
{
    Connection scratch;
    if (!scratch.open(backup)) {
        setError(error, QStringLiteral("无法打开备份中的数据库：%1：%2").arg(file, scratch.errorText()));
        return false;
    }
    // The catalog is read first: even reading a table may run a view's code.
    QString why;
    if (!CheckNothingForeignRuns(scratch, file, &why)) {
        setError(error, why);
        return false;
    }
    if (SchemaVersion(scratch, QStringLiteral("shell")) < 1) {
        setError(error, QStringLiteral("不是本系统的数据库备份：%1").arg(file));
        return false;
    }
    if (!EnsureSchema(scratch, &why) || !EnsureBookkeepingTables(scratch, &why)) {
        setError(error, QStringLiteral("备份中的数据库本程序无法使用：%1\r\n%2").arg(file, why));
        return false;
    }
    if (!CheckProgramViews(scratch, file, &why)) {
        setError(error, why);
        return false;
    }
    if (!CheckRestorableDatabase(scratch, file, &why)) {
        setError(error, why);
        return false;
    }
    if (!confirm)
        return true;
    const BackupFacts facts = ReadBackupFacts(scratch);
    scratch.close();
    if (*confirm && (*confirm)(facts))
        return true;
    setError(error, unprovenText(file));
    return false;
}

// An unproven archive is asked about from what its data says of itself,
// read from the file alone, before any of it goes to the server.
bool confirmArchive(const DatabaseTarget& target, const QString& file, const ConfirmUnprovenBackup& confirm,
                    QString* error)
{
    QByteArray records;
    QByteArray companies;
    if (!PostgresArchiveTableData(target, file, QStringLiteral("备份信息"), &records, error)
        || !PostgresArchiveTableData(target, file, QStringLiteral("公司信息"), &companies, error))
        return false;
    if (confirm && confirm(ReadArchiveFacts(records, companies)))
        return true;
    setError(error, unprovenText(file));
    return false;
}

// A private copy of a backup beside the live database, made in one pass that
// also takes its digest: what is proven and checked is what is restored.
class ScratchCopy {
public:
    explicit ScratchCopy(const QString& liveFile)
        : m_file(QFileInfo(liveFile).absoluteFilePath() + QStringLiteral(".XXXXXX.restore"))
    {
    }
    ~ScratchCopy()
    {
        // The copy was opened as a database: its side files go with it.
        QFile::remove(m_file.fileName() + QStringLiteral("-wal"));
        QFile::remove(m_file.fileName() + QStringLiteral("-shm"));
    }

    bool copy(const QString& from, QString* error)
    {
        QFile source(from);
        if (!source.open(QIODevice::ReadOnly)) {
            setError(error, QStringLiteral("无法读取备份文件：%1：%2").arg(from, source.errorString()));
            return false;
        }
        if (!m_file.open())
            return failed(error);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        constexpr qint64 kChunk = 1 << 20;
        while (!source.atEnd()) {
            const QByteArray chunk = source.read(kChunk);
            if (chunk.isEmpty()) {
                setError(error, QStringLiteral("无法读取备份文件：%1：%2").arg(from, source.errorString()));
                return false;
            }
            if (m_file.write(chunk) != chunk.size())
                return failed(error);
            hash.addData(chunk);
        }
        if (!m_file.flush())
            return failed(error);
        m_file.close();
        m_sha256 = hash.result().toHex();
        return true;
    }

    QString path() const { return m_file.fileName(); }
    QByteArray sha256() const { return m_sha256; }

private:
    bool failed(QString* error)
    {
        // A full disk is what the device reports as running out of resources.
        const bool full = m_file.error() == QFileDevice::ResourceError;
        setError(error, full ? QStringLiteral("磁盘空间不足，无法复制备份文件：%1").arg(m_file.fileName())
                             : QStringLiteral("无法复制备份文件：%1：%2").arg(m_file.fileName(), m_file.errorString()));
        return false;
    }

    QTemporaryFile m_file;
    QByteArray m_sha256;
};

std::function<qint64(const QString& folder)>& freeSpaceProbe()
{
    static std::function<qint64(const QString&)> probe;
    return probe;
}

// A restore of the embedded database needs room for the private copy, for
// the write-ahead log the copy into the live file goes through, and for the
// live file growing to the backup's size. Refused before anything is written
// when that room is not there.
bool roomForRestore(const DatabaseTarget& target, const QString& file, QString* error)
{
    const QString folder = QFileInfo(target.sqliteFile).absolutePath();
    const qint64 size = QFileInfo(file).size();
    const qint64 growth = std::max<qint64>(0, size - QFileInfo(target.sqliteFile).size());
    const qint64 needed = 2 * size + growth;
    const qint64 available = freeSpaceProbe() ? freeSpaceProbe()(folder) : QStorageInfo(folder).bytesAvailable();
    if (available < 0 || available >= needed)
        return true;
    constexpr double kMegabyte = 1024.0 * 1024.0;
    setError(error, QStringLiteral("磁盘空间不足，无法还原数据库：%1 所在的磁盘只剩 %2 MB，还原需要约 %3 MB。")
                        .arg(QDir::toNativeSeparators(folder))
                        .arg(available / kMegabyte, 0, 'f', 1)
                        .arg(needed / kMegabyte, 0, 'f', 1));
    return false;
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
        switch (live.lastFailure()) {
        case EmbeddedDatabaseFile::Failure::Busy:
            setError(error, QString::fromUtf8(kAnotherUserWritingText));
            break;
        case EmbeddedDatabaseFile::Failure::Full:
            setError(error, QStringLiteral("磁盘空间不足，无法还原数据库：%1").arg(target.sqliteFile));
            break;
        case EmbeddedDatabaseFile::Failure::Other:
            setError(error, QStringLiteral("还原数据失败：%1").arg(detail));
            break;
        }
        return false;
    }
    return true;
}

} // namespace

bool CheckBackupFile(const DatabaseTarget& target, const QString& file, const QByteArray& recordedSha256,
                     QString* error)
{
    if (!QFileInfo(file).isFile()) {
        setError(error, QStringLiteral("备份文件不存在：%1").arg(file));
        return false;
    }
    if (provenBackup(file, Sha256HexOfFile(file), recordedSha256, error) == Proof::Refused)
        return false;
    return target.isEmbedded() ? checkSqliteFile(file, error) : PostgresCheckArchive(target, file, error);
}

bool WriteBackupFile(Connection& connection, const QString& file, QString* error, QByteArray* sha256,
                     const std::function<bool(const QByteArray& sha256)>& keepDigest)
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
    if (!written)
        return false;
    const QByteArray made = Sha256HexOfFile(staged.path());
    const bool intact = connection.target().isEmbedded() ? checkSqliteFile(staged.path(), error)
                                                         : PostgresCheckArchive(connection.target(), staged.path(), error);
    if (made.isEmpty() || !intact)
        return false;
    StagedFile digest(digestFileOf(file));
    const QByteArray line = made + "  " + QFile::encodeName(QFileInfo(file).fileName()) + '\n';
    if (!digest.create(error) || !digest.write(line, error))
        return false;
    if (keepDigest && !keepDigest(made))
        return false;
    // The old digest goes first: a backup must never stand beside a digest that is not its own.
    QFile::remove(digestFileOf(file));
    if (!staged.commit(error) || !digest.commit(error))
        return false;
    if (sha256)
        *sha256 = made;
    return true;
}

bool RestoreBackupFile(const DatabaseTarget& target, const QString& file, const QByteArray& recordedSha256,
                       QString* error, QByteArray* restoredSha256, const ConfirmUnprovenBackup& confirmUnproven)
{
    const QString path = QFileInfo(file).absoluteFilePath();
    if (!QFileInfo(path).isFile()) {
        setError(error, QStringLiteral("备份文件不存在：%1").arg(path));
        return false;
    }
    bool restored = false;
    QByteArray digest;
    if (target.isEmbedded()) {
        ScratchCopy scratch(target.sqliteFile);
        Proof proof = Proof::Refused;
        restored = roomForRestore(target, path, error) && scratch.copy(path, error)
            && (proof = provenBackup(path, scratch.sha256(), recordedSha256, error)) != Proof::Refused
            && checkSqliteFile(scratch.path(), error, path)
            && acceptsSchema(DatabaseTarget::embedded(scratch.path()), path,
                             proof == Proof::Proven ? nullptr : &confirmUnproven, error)
            && restoreSqlite(target, scratch.path(), error);
        digest = scratch.sha256();
    } else {
        digest = Sha256HexOfFile(path);
        const Proof proof = provenBackup(path, digest, recordedSha256, error);
        // The question comes before the restore: what the archive holds runs
        // on the server as soon as it is restored, even into a scratch database.
        const auto accept = [&](const DatabaseTarget& into, QString* why) {
            return acceptsSchema(into, path, nullptr, why);
        };
        QByteArray contents;
        QByteArray definitions;
        restored = proof != Proof::Refused && PostgresCheckArchive(target, path, error, &contents)
            && CheckArchiveContents(contents, path, error)
            && PostgresArchiveDefinitions(target, path, &definitions, error)
            && CheckArchiveDefinitions(definitions, path, error)
            && (proof == Proof::Proven || confirmArchive(target, path, confirmUnproven, error))
            && PostgresRestore(target, path, accept, error);
    }
    if (restored && restoredSha256)
        *restoredSha256 = digest;
    return restored;
}

bool AnotherClientIsWriting(const DatabaseTarget& target)
{
    // Longer than a save takes, far shorter than the wait of a connection.
    constexpr int kWaitMs = 2000;
    if (!target.isEmbedded())
        return false;
    EmbeddedDatabaseFile live;
    bool active = false;
    return live.open(target.sqliteFile, EmbeddedDatabaseFile::Mode::ReadWrite, nullptr)
        && live.otherWriterActive(kWaitMs, &active, nullptr) && active;
}

void SetFreeDiskSpaceProbe(std::function<qint64(const QString& folder)> probe)
{
    freeSpaceProbe() = std::move(probe);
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
