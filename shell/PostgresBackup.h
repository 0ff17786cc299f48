#pragma once

#include <QString>

#include <functional>

struct DatabaseTarget;

// The PostgreSQL side of BackupFiles: the server's own client programs, run
// with argument lists and the password in their environment only.
bool PostgresDump(const DatabaseTarget& target, const QString& file, QString* error);
bool PostgresCheckArchive(const DatabaseTarget& target, const QString& file, QString* error);
// `accept` is given the database the archive went into, before it takes the
// live one's place; false (with its error) drops it and leaves the live one.
bool PostgresRestore(const DatabaseTarget& target, const QString& file,
                     const std::function<bool(const DatabaseTarget& restored, QString* error)>& accept, QString* error);

// The maintenance database of the server, used while the program's own
// database is being replaced.
DatabaseTarget MasterConnectionTarget(const DatabaseTarget& target);
