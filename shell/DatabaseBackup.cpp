#include "shell/DatabaseBackup.h"

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QCursor>
#include <QGuiApplication>
#include <QRegularExpression>

#include <map>

#include "core/Globals.h"
#include "core/RightCheck.h"
#include "core/SettingsFile.h"
#include "core/SystemLog.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/ui/MessageBoxService.h"
#include "shell/BackupDatabaseCheck.h"
#include "shell/BackupFiles.h"

namespace {

const char* const kSelectBackupOfDay = "SELECT 备份摘要 FROM 备份信息 WHERE 备份记录 = ?";
const char* const kInsertBackupRecord = "INSERT INTO 备份信息 (备份记录) VALUES (?)";
const char* const kDeleteBackupRecord = "DELETE FROM 备份信息 WHERE 备份记录 = ?";
const char* const kSelectBackupRecords = "SELECT 备份记录 FROM 备份信息 ORDER BY ID DESC";
const char* const kSelectBackupDigest = "SELECT 备份摘要 FROM 备份信息 WHERE 备份记录 = ?";
const char* const kStoreBackupDigest = "UPDATE 备份信息 SET 备份摘要 = ? WHERE 备份记录 = ?";
const char* const kSelectRecordsWithDigests = "SELECT 备份记录, 备份摘要 FROM 备份信息 ORDER BY ID";
const char* const kInsertRecordWithDigest = "INSERT INTO 备份信息 (备份记录, 备份摘要) VALUES (?, ?)";

const QString kFolderNotSet = QStringLiteral("备份目录未设置，请先设定。");

// The right and the log-in of the logged-in user, read afresh: either may
// have been taken away while a question was open.
bool holdsRight(Connection& connection, const QString& code)
{
    const std::optional<QString> refusal = ActingUserRefusal(connection, {gCurrentUser.用户.编号, code});
    if (refusal && refusal->isEmpty())
        return true;
    MessageBoxService::show(refusal ? *refusal : kRightRefusedText, MessageBoxService::Information);
    return false;
}

QString sql(const char* text)
{
    return QString::fromUtf8(text);
}

// The digest kept when the backup of `record` was made; empty for a backup
// made before digests were kept.
bool readBackupDigest(Connection& connection, const QString& record, QByteArray* digest, QString* error)
{
    Recordset rs(&connection);
    if (!rs.open(sql(kSelectBackupDigest), {record})) {
        *error = connection.errorText();
        return false;
    }
    *digest = rs.eof() ? QByteArray() : rs.text(0).toLatin1();
    return true;
}

// Each record with its digest (a null QVariant where none was kept).
using RecordDigests = std::map<QString, QVariant>;

bool readRecordDigests(Connection& connection, RecordDigests* records)
{
    Recordset rs(&connection);
    if (!rs.open(sql(kSelectRecordsWithDigests)))
        return false;
    records->clear();
    for (; !rs.eof(); rs.moveNext())
        (*records)[rs.text(0)] = rs.field(1).isNull() || rs.text(1).isEmpty() ? QVariant() : QVariant(rs.text(1));
    return true;
}

// The records live in the database, so a restored older one would forget
// every later backup: each file still in the folder gets its record back,
// with the digest the database had kept of it (the file's latest, where the
// day was backed up again), so the user can go forward again. A file the
// database never knew is listed as without proof (a digest file beside it
// proves nothing of who made it), unless the restored database knows it.
void keepRecordsOfFilesInFolder(Connection& connection, const QString& backupFolder, const RecordDigests& before)
{
    static const QRegularExpression dayFile(QStringLiteral("^(\\d{8})\\.trn$"));
    RecordDigests wanted;
    for (const QString& name : QDir(backupFolder.trimmed()).entryList({QStringLiteral("*.trn")}, QDir::Files)) {
        const QRegularExpressionMatch day = dayFile.match(name);
        if (day.hasMatch())
            wanted[day.captured(1)] = QString::fromLatin1(kRecordWithoutProof);
    }
    for (auto& [record, digest] : wanted) {
        const auto known = before.find(record);
        if (known != before.end())
            digest = known->second;
    }
    RecordDigests restored;
    Transaction transaction(connection);
    bool ok = !transaction.failed() && readRecordDigests(connection, &restored);
    // In the order of the days, so the list shows the newest first.
    for (auto w = wanted.begin(); ok && w != wanted.end(); ++w) {
        const auto have = restored.find(w->first);
        if (have == restored.end())
            ok = connection.execute(sql(kInsertRecordWithDigest), {w->first, w->second});
        else if (!w->second.isNull() && w->second != QString::fromLatin1(kRecordWithoutProof)
                 && have->second != w->second)
            ok = connection.execute(sql(kStoreBackupDigest), {w->second, w->first});
    }
    if (!ok || !transaction.commit())
        qWarning().noquote() << "还原后无法找回备份目录中其他备份的记录:" << connection.errorText();
}

// Only a backup whose own database passed every check is asked about; what
// it says of itself lets the user tell it is theirs.
QString unprovenQuestion(const QString& file, const BackupFacts& facts)
{
    const QString none = QStringLiteral("（无）");
    return QStringLiteral("无法证明是本系统所做的备份（数据库中没有备份时记录的校验和）：%1\r\n"
                          "备份中的日期：%2，公司：%3\r\n"
                          "只有确知这是本系统的备份时才可还原。确定要还原它吗？")
        .arg(QDir::toNativeSeparators(file), facts.date.isEmpty() ? none : facts.date,
             facts.company.isEmpty() ? none : facts.company);
}

} // namespace

QString BackupFolderSetting()
{
    QString folder;
    ReadConfigValue(ConfigFilePath(), QStringLiteral("Config"), QStringLiteral("Bakpath"), folder);
    return folder;
}

void BackupMenuCommand()
{
    if (!holdsRight(gConnection, QStringLiteral("50")))
        return;
    if (MessageBoxService::ask(QStringLiteral("将备份数据库，请确定要这么做吗？")))
        BackupDatabase();
}

bool BackupDatabase()
{
    return BackupDatabase(gConnection, BackupFolderSetting());
}

bool CompressDatabase()
{
    return CompressDatabase(gConnection);
}

QString BackupFilePath(const QString& folder, const QString& record)
{
    return QDir(folder.trimmed()).filePath(record + QStringLiteral(".trn"));
}

bool BackupDatabase(Connection& connection, const QString& backupFolder)
{
    if (backupFolder.trimmed().isEmpty()) {
        MessageBoxService::show(kFolderNotSet);
        return false;
    }
    if (!holdsRight(connection, QStringLiteral("50")))
        return false;
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));

    bool inserted = false;
    bool ok = false;
    QString error;
    QVariant oldDigest;
    Recordset existing(&connection);
    if (existing.open(sql(kSelectBackupOfDay), {today})) {
        if (existing.recordCount() > 0) {
            oldDigest = existing.field(0);
            if (!MessageBoxService::ask(QStringLiteral("今天已做备份，是否重新备份？"))
                || !holdsRight(connection, QStringLiteral("50")))
                return false;
            ok = true;
        } else {
            ok = inserted = connection.execute(sql(kInsertBackupRecord), {today});
        }
    }
    if (!ok)
        error = connection.errorText();
    // The record goes in first, so the backup holds the row of its own day;
    // the new file's digest is stored before that file replaces the day's
    // old one, so a digest that cannot be stored leaves the old backup whole.
    bool digestStored = false;
    const auto keepDigest = [&](const QByteArray& made) {
        digestStored = connection.execute(sql(kStoreBackupDigest), {QString::fromLatin1(made), today});
        if (!digestStored)
            error = connection.errorText();
        return digestStored;
    };
    ok = ok && WriteBackupFile(connection, BackupFilePath(backupFolder, today), &error, nullptr, keepDigest);
    if (!ok && digestStored && !inserted)
        connection.execute(sql(kStoreBackupDigest), {oldDigest, today});

    if (ok) {
        WriteSystemLog(connection, QStringLiteral("备份数据库：成功"));
        MessageBoxService::show(QStringLiteral("备份成功"));
        return true;
    }
    qWarning().noquote() << "备份失败:" << error;
    if (inserted)
        connection.execute(sql(kDeleteBackupRecord), {today});
    WriteSystemLog(connection, QStringLiteral("备份数据库：失败"));
    MessageBoxService::show(QStringLiteral("备份失败"));
    return false;
}

RestoreResult RestoreDatabase(Connection& connection, const QString& backupFolder, const QString& record,
                              const RestoreHooks& hooks)
{
    if (!holdsRight(connection, QStringLiteral("51")))
        return RestoreResult::NotStarted;
    // The log row would wait for that writer, then show the database's own words.
    if (AnotherClientIsWriting(connection.target())) {
        MessageBoxService::show(QString::fromUtf8(kAnotherUserWritingText));
        return RestoreResult::NotStarted;
    }
    WriteSystemLog(connection, QStringLiteral("尝试还原数据库"));
    if (record.isEmpty()) {
        MessageBoxService::show(QStringLiteral("请选择需要还原的记录项"));
        return RestoreResult::NotStarted;
    }
    if (!MessageBoxService::ask(QStringLiteral("将要进行数据还原操作，还原后数据不可恢复，请确定要这么做吗？"),
                                QStringLiteral("警告")))
        return RestoreResult::NotStarted;
    if (backupFolder.trimmed().isEmpty()) {
        MessageBoxService::show(kFolderNotSet);
        return RestoreResult::NotStarted;
    }
    if (!holdsRight(connection, QStringLiteral("51")))
        return RestoreResult::NotStarted;
    if (hooks.closeOtherWindows && !hooks.closeOtherWindows())
        return RestoreResult::NotStarted;

    const DatabaseTarget target = connection.target();
    QString error;
    // A broken or foreign file is refused before the database is touched.
    const QString file = BackupFilePath(backupFolder, record);
    // Checking, restoring and waiting for other clients to leave can take
    // a while; the window takes no input meanwhile.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QByteArray digest;
    bool declined = false;
    const ConfirmUnprovenBackup confirm = [&](const BackupFacts& facts) {
        QGuiApplication::restoreOverrideCursor();
        declined = !MessageBoxService::askDefaultNo(unprovenQuestion(file, facts), QStringLiteral("警告"));
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        return !declined;
    };
    RecordDigests records;
    bool restored = readBackupDigest(connection, record, &digest, &error) && readRecordDigests(connection, &records)
        && CheckBackupFile(target, file, digest, &error);
    if (!restored && error.isEmpty())
        error = connection.errorText();
    if (restored) {
        connection.close();
        restored = RestoreBackupFile(target, file, digest, &error, &digest, confirm);
    }
    QGuiApplication::restoreOverrideCursor();

    if (!restored && !declined)
        MessageBoxService::show(QStringLiteral("失败描述:\r\n") + error, MessageBoxService::Information,
                                QStringLiteral("还原失败！"));
    const bool reopened = connection.isOpen() || (hooks.reopen ? hooks.reopen(connection) : connection.open(target));
    if (!reopened) {
        qWarning().noquote() << "还原后无法重新连接数据库:" << connection.errorText();
        return RestoreResult::ConnectionLost;
    }
    if (!restored)
        return declined ? RestoreResult::NotStarted : RestoreResult::Failed;
    // The restored database was copied before its own digest was kept; the
    // file has just been proven (or taken by the user as theirs), so it can
    // be restored again without a question.
    if (!connection.execute(sql(kStoreBackupDigest), {QString::fromLatin1(digest), record}))
        qWarning().noquote() << "还原后无法记录备份的校验和:" << connection.errorText();
    keepRecordsOfFilesInFolder(connection, backupFolder, records);
    WriteSystemLog(connection, QStringLiteral("还原数据库：成功"));
    return RestoreResult::Restored;
}

bool ReadBackupRecords(Connection& connection, QStringList* records)
{
    Recordset rs(&connection);
    if (!rs.open(sql(kSelectBackupRecords)))
        return false;
    records->clear();
    for (; !rs.eof(); rs.moveNext())
        records->append(rs.text(0));
    return true;
}

bool DeleteBackupRecord(Connection& connection, const QString& record, const std::optional<ActingUser>& acting)
{
    Transaction tx(connection);
    return !tx.failed() && MayStillAct(connection, acting) && connection.execute(sql(kDeleteBackupRecord), {record})
        && tx.commit();
}

bool CompressDatabase(Connection& connection)
{
    if (!holdsRight(connection, QStringLiteral("88")))
        return false;
    WriteSystemLog(connection, QStringLiteral("执行了压缩数据库"));
    QString error;
    if (!CompactDatabase(connection, &error)) {
        MessageBoxService::show(error);
        return false;
    }
    MessageBoxService::show(QStringLiteral("恭喜！数据库压缩完毕"));
    return true;
}
