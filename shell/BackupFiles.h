#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

class Connection;
struct DatabaseTarget;

// Whole-database backup files on either backend: an SQLite copy of the
// embedded file, or a PostgreSQL archive made by pg_dump.

// A consistent copy of the database open on `connection`, written beside
// `file` under a temporary name, checked, then moved over `file` in one step.
// The file is readable by its owner only; the database stays in use meanwhile.
// `sha256` gets the finished file's SHA-256 (lower-case hex), which the
// database keeps as the proof that the file is this program's backup.
// `keepDigest`, when given, stores that proof once the new file is checked
// and before it replaces the old one; false from it leaves the old file.
bool WriteBackupFile(Connection& connection, const QString& file, QString* error, QByteArray* sha256 = nullptr,
                     const std::function<bool(const QByteArray& sha256)>& keepDigest = {});

// The digest a backup record carries when it was listed again from the
// backup folder after a restore: the database never saw that file made, so
// a digest file beside it proves nothing and it is asked about as unproven.
inline constexpr const char* kRecordWithoutProof = "-";

struct BackupFacts;
// Asked about a backup that cannot be proven to be this program's, once its
// database has passed every check; true restores it.
using ConfirmUnprovenBackup = std::function<bool(const BackupFacts& facts)>;

// Whether `file` is an intact backup, for the backend of `target`, and not
// shown to be another one. `recordedSha256` is the digest the database kept
// when the backup was made: the file must have it. A backup the database
// keeps no digest of (one made before digests were kept) must match the
// digest file written beside it, when that is there; with neither (or with
// kRecordWithoutProof) it is unproven, which only the restore can settle.
bool CheckBackupFile(const DatabaseTarget& target, const QString& file, const QByteArray& recordedSha256,
                     QString* error);

// Replaces the whole database of `target` with the backup in `file`. The file
// is checked first, and nothing of it runs before it is trusted: a
// PostgreSQL archive must list only this program's objects, and an unproven
// one is asked about (`confirmUnproven`) before any of it is restored; an
// SQLite copy must hold no trigger or view that is not the program's. Then
// the database in it is brought up to this program's schema apart from the
// live one (a private copy of an SQLite backup, the new database a
// PostgreSQL archive is restored into), must again hold nothing foreign that
// runs, and must hold every table and column of the schema, no other table,
// and somebody with a name who may log in: anything else is refused there.
// An unproven SQLite backup that passes all that is restored only when
// `confirmUnproven` agrees; without it, it is refused. The database
// changes in one step or not at all, so on failure it is as it was. The
// caller closes its own connection first; other sessions of a PostgreSQL
// database are disconnected.
// `restoredSha256` gets the digest of what was restored.
bool RestoreBackupFile(const DatabaseTarget& target, const QString& file, const QByteArray& recordedSha256,
                       QString* error, QByteArray* restoredSha256 = nullptr,
                       const ConfirmUnprovenBackup& confirmUnproven = {});

// The embedded database's write lock is held by another client, past a
// short wait; always false for a database server.
bool AnotherClientIsWriting(const DatabaseTarget& target);
inline constexpr const char* kAnotherUserWritingText = "其他用户正在写入数据库，请稍后再试。";

// Replaces how a restore learns the free room of a folder (tests); an empty
// probe asks the file system.
void SetFreeDiskSpaceProbe(std::function<qint64(const QString& folder)> probe);

// Gives the room of deleted rows back to the file system.
bool CompactDatabase(Connection& connection, QString* error);
