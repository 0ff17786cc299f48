#pragma once

#include <QString>

class Connection;

// What a backup's own database says of itself, shown when the backup cannot
// be proven to be this program's: its newest backup record (the day it was
// made) and its first company.
struct BackupFacts {
    QString date;
    QString company;
};

// Whether the database of a backup, already brought up to this program's
// schema, is one the program can work on: it has every table and column of
// the schema and at least one employee who may log in. Version rows alone
// prove nothing, a file can claim any version.
// Tables the program's own steps never made are refused as well, and the
// employee who may log in must have a name to log in with.
bool CheckRestorableDatabase(Connection& copy, const QString& file, QString* error);

// Whether the database of a backup holds nothing that runs but this
// program's own (no trigger, rule, event trigger or extension; views and
// functions only under the names the program's steps give them). Checked
// before anything is run on it, the upgrade included: a trigger there would
// fire on the program's own writes.
bool CheckNothingForeignRuns(Connection& copy, const QString& file, QString* error);

// Whether each of the program's views in the upgraded copy of a backup
// reads what the program's latest definition of it reads: a view of the
// program's name with another body is refused, as it would run on every
// read.
bool CheckProgramViews(Connection& copy, const QString& file, QString* error);

// Whether a PostgreSQL archive's table of contents (pg_restore --list)
// names only what this program's schema makes: its tables with their data,
// sequences, defaults, constraints and indexes, its views and functions.
// Anything else (a trigger, rule, extension, role, another schema, ...) is
// refused, with what it is, before anything of the archive is restored.
bool CheckArchiveContents(const QByteArray& contents, const QString& file, QString* error);

// Whether the definitions a restore of the archive would run (its script,
// pg_restore --schema-only) are this program's own statements: no statement
// of another kind, every function with a body the program's steps gave it,
// and no check or generated column, which would run as the rows go in.
bool CheckArchiveDefinitions(const QByteArray& script, const QString& file, QString* error);

// What an archive says of itself, read from the data of its 备份信息 and
// 公司信息 as pg_restore writes it out (COPY text), without restoring it.
BackupFacts ReadArchiveFacts(const QByteArray& backupRecords, const QByteArray& companies);

// The tables the program keeps for itself beside the schema's versions (the
// commit marks): made again where they are missing, so a database that lost
// one still works and its backups still restore.
bool EnsureBookkeepingTables(Connection& connection, QString* error);

BackupFacts ReadBackupFacts(Connection& copy);
