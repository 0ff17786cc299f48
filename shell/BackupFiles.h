#pragma once

#include <QString>

class Connection;
struct DatabaseTarget;

// Whole-database backup files on either backend: an SQLite copy of the
// embedded file, or a PostgreSQL archive made by pg_dump.

// A consistent copy of the database open on `connection`, written beside
// `file` under a temporary name, checked, then moved over `file` in one step.
// The file is readable by its owner only; the database stays in use meanwhile.
bool WriteBackupFile(Connection& connection, const QString& file, QString* error);

// Whether `file` is an intact backup of this program's database for the
// backend of `target`.
bool CheckBackupFile(const DatabaseTarget& target, const QString& file, QString* error);

// Replaces the whole database of `target` with the backup in `file`. The file
// is checked first and the database changes in one step or not at all, so on
// failure it is as it was. The caller closes its own connection first; other
// sessions of a PostgreSQL database are disconnected.
bool RestoreBackupFile(const DatabaseTarget& target, const QString& file, QString* error);

// Gives the room of deleted rows back to the file system.
bool CompactDatabase(Connection& connection, QString* error);
