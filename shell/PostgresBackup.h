#pragma once

#include <QString>

#include <functional>

struct DatabaseTarget;

// The PostgreSQL side of BackupFiles: the server's own client programs, run
// with argument lists and the password in their environment only.
bool PostgresDump(const DatabaseTarget& target, const QString& file, QString* error);
// Whether `file` is a readable archive of this program's database;
// `contents` gets its table of contents (pg_restore --list).
bool PostgresCheckArchive(const DatabaseTarget& target, const QString& file, QString* error,
                          QByteArray* contents = nullptr);
// The data of one table of the archive as COPY text, read from the file
// alone: nothing of it reaches a server.
bool PostgresArchiveTableData(const DatabaseTarget& target, const QString& file, const QString& table,
                              QByteArray* data, QString* error);
// The definitions the restore would run for the archive (no data), as SQL
// text read from the file alone.
bool PostgresArchiveDefinitions(const DatabaseTarget& target, const QString& file, QByteArray* script,
                                QString* error);
// `accept` is given the database the archive went into, before it takes the
// live one's place; false (with its error) drops it and leaves the live one.
// The archive's owners and grants are left out: what it makes belongs to
// the program's login and grants nothing to anybody.
bool PostgresRestore(const DatabaseTarget& target, const QString& file,
                     const std::function<bool(const DatabaseTarget& restored, QString* error)>& accept, QString* error);

// The maintenance database of the server, used while the program's own
// database is being replaced.
DatabaseTarget MasterConnectionTarget(const DatabaseTarget& target);
