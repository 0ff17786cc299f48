#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/RightCheck.h"

class Connection;

// Backup, restore and compression of the whole database. The backup folder
// is the "Bakpath" setting of config.dat; one backup a day, named by the day,
// recorded in the table 备份信息.

// The "Bakpath" of config.dat, empty when it is not set.
QString BackupFolderSetting();

// The commands of both main windows, on the program's connection:
// "数据备份" (right 50, a question, then today's backup) and "压缩数据库".
void BackupMenuCommand();
bool BackupDatabase();
bool CompressDatabase();

// The file of a backup record: the folder, then the record (the day as
// "yyyyMMdd") and ".trn".
QString BackupFilePath(const QString& folder, const QString& record);

// Today's backup (the day of the client's clock). Asks before redoing a day
// that already has one; a failure leaves no record of the day unless it
// existed before. Tells the user the outcome and writes it to the system log.
bool BackupDatabase(Connection& connection, const QString& backupFolder);

enum class RestoreResult {
    NotStarted,      // refused, nothing chosen, not confirmed or no folder set
    Restored,        // the backup is the database now; log row written
    Failed,          // the database is as it was; the reason was shown
    ConnectionLost,  // the database cannot be reopened: the program must start anew
};
struct RestoreHooks {
    // Closes the other windows once the user has confirmed; false (a window
    // stayed open) stops the restore before it starts.
    std::function<bool()> closeOtherWindows;
    // Opens the connection again afterwards; the default opens the target it
    // had. The program passes its own opener so an older backup gets the
    // newer tables.
    std::function<bool(Connection& connection)> reopen;
};

// Replaces the database with the backup of `record` (right 51, a log row, the
// question, the restore, the reopen). The connection is closed for the
// restore and always reopened afterwards.
RestoreResult RestoreDatabase(Connection& connection, const QString& backupFolder, const QString& record,
                              const RestoreHooks& hooks = {});

// The recorded backups, newest first; false with the connection's error.
bool ReadBackupRecords(Connection& connection, QStringList* records);
// Forgets a record; its file stays.
// With `acting`, refused (MayStillAct: the reason as the connection's
// error text) when that user may no longer act.
bool DeleteBackupRecord(Connection& connection, const QString& record, const std::optional<ActingUser>& acting = {});

// Gives the room of deleted rows back (right 88); tells the user the outcome.
bool CompressDatabase(Connection& connection);
