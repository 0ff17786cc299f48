#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

class QVariant;
struct pg_conn;
struct pg_result;

// platform/db's own: what this layer keeps of a PostgreSQL session beneath
// the Qt driver's connection.

// The libpq connection behind a driver's handle, else nullptr.
pg_conn* PgHandleOf(const QVariant& driverHandle);

// The libpq result behind a driver's query result handle, else nullptr.
const pg_result* PgResultOf(const QVariant& resultHandle);

// Statements prepared on one session and kept there, by text. Connections
// belong to one thread each, so every thread keeps its own.
struct PgKeptStatements {
    QHash<QString, QByteArray> names;  // statement text -> prepared name
    int next = 0;
};

// The statements kept on `handle`; none yet for a new one.
PgKeptStatements& PgKeptOn(pg_conn* handle);
// Forgets the statements kept on `handle`, which must happen before it is
// closed: a later session may get the same address.
void PgForgetKept(pg_conn* handle);

// Answers read on a session are counted when they come outside the bounded
// wait (BoundWatch.h). Held while a result is taken that the bounded wait
// has waited for; the driver-call thread holds one for its whole life.
class PgBoundedRead {
public:
    PgBoundedRead();
    ~PgBoundedRead();
    PgBoundedRead(const PgBoundedRead&) = delete;
    PgBoundedRead& operator=(const PgBoundedRead&) = delete;
};
// Makes `handle`'s answers counted when they come unbounded, if answers
// are watched.
void PgWatchAnswers(pg_conn* handle);
