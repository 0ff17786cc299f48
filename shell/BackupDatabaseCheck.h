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
bool CheckRestorableDatabase(Connection& copy, const QString& file, QString* error);

BackupFacts ReadBackupFacts(Connection& copy);
