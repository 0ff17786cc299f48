#pragma once

#include <QString>

struct DatabaseTarget;

// The PostgreSQL side of BackupFiles: the server's own client programs, run
// with argument lists and the password in their environment only.
bool PostgresDump(const DatabaseTarget& target, const QString& file, QString* error);
bool PostgresCheckArchive(const DatabaseTarget& target, const QString& file, QString* error);
bool PostgresRestore(const DatabaseTarget& target, const QString& file, QString* error);

// The maintenance database of the server, used while the program's own
// database is being replaced.
DatabaseTarget MasterConnectionTarget(const DatabaseTarget& target);
