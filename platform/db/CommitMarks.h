#pragma once

#include <QByteArray>
#include <QStringList>
#include <QVariantList>

// What a transaction on a server writes just before its COMMIT so that a
// COMMIT whose answer was lost can be settled: the connection's key, chosen
// by the client, and the number of its transaction. Present after the loss
// means stored; absent once the old session has ended means not stored. The
// server's transaction ids cannot serve: a server that crashed hands the
// ids it had not yet logged out again, and then another client's commit
// would answer for ours.
//
// One row per connection, overwritten by each commit; rows of connections
// that went away without a word are removed once they are old.
//
// The table is created by the program's schema (on both backends, though
// the embedded database never loses an answer); the statement is here so
// that the data layer's own tests make the same table.
QStringList CommitMarksTable();

// platform/db's own statements (PostgreSQL).
extern const char* const kCommitMarksPresent;  // one row: whether the table exists
extern const char* const kWriteCommitMark;     // values: CommitMarkValues()
QVariantList CommitMarkValues(const QByteArray& key, qint64 number);
extern const char* const kReadCommitMark;      // $1 key: the number stored
extern const char* const kRemoveOldCommitMarks;
