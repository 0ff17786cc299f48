#pragma once

#include <QString>
#include <QVariantList>

class Connection;
class PgPipeline;

// One unit of work on a connection: begun here (BEGIN, BEGIN IMMEDIATE on
// SQLite, a savepoint when the connection already has one open), rolled back
// when the object goes away uncommitted, so no return path can leave it
// open. commit() stores nothing and returns false when any statement inside
// failed; the connection's errorText() is then the first error.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    // On PostgreSQL the BEGIN of an outermost transaction goes to the server
    // with the first run of `with` (see Connection::beginTrans).
    Transaction(Connection& connection, PgPipeline& with);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // True when everything was stored (or, nested, released into the
    // caller's transaction). Ends the transaction either way.
    bool commit();
    // The same, with COMMIT sent together with what waits in `with`.
    bool commit(PgPipeline& with);
    // Undoes the work; the error that led here stays readable. A nested
    // rollback does not fail the caller's transaction.
    void rollback();

    // The begin failed or a statement inside has failed: a commit would
    // only roll back.
    bool failed() const;
    // Begun and neither committed nor rolled back yet.
    bool isOpen() const { return m_state == State::Open; }

private:
    enum class State { BeginFailed, Open, Committed, RolledBack };
    void begun(bool ok);
    bool commitWith(PgPipeline* with);
    // Closes levels a caller left open inside this one.
    bool unwindInner();

    Connection& m_connection;
    int m_level = 0;
    State m_state = State::BeginFailed;
    QString m_beginError;
};

// Runs one statement that may fail without failing the caller's transaction
// (a log row): inside a transaction it gets a savepoint of its own, so a
// failure undoes only that statement, on both backends alike. False with
// the connection's errorText() when it failed.
bool ExecuteTolerated(Connection& connection, const QString& sql, const QVariantList& params = {});
