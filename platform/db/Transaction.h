#pragma once

#include <QString>
#include <QVariantList>

#include <functional>

class Connection;
class PgPipeline;
class StatementBatch;

// One unit of work on a connection: begun here (BEGIN, BEGIN IMMEDIATE on
// SQLite, a savepoint when the connection already has one open), rolled back
// when the object goes away uncommitted, so no return path can leave it
// open. commit() stores nothing and returns false when any statement inside
// failed; the connection's errorText() is then the first error.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    // On PostgreSQL the BEGIN of an outermost transaction goes to the server
    // with the first run of `with` (see StatementBatch::beginTrans).
    Transaction(Connection& connection, StatementBatch& with);
    Transaction(Connection& connection, PgPipeline& with);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // True when everything was stored (or, nested, released into the
    // caller's transaction). Ends the transaction either way.
    bool commit();
    // The same, with COMMIT sent together with what waits in `with`.
    bool commit(StatementBatch& with);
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
    // `commitLevel` ends the connection's level, with or without a batch.
    bool commitWith(const std::function<bool()>& commitLevel);
    // Closes levels a caller left open inside this one.
    bool unwindInner();

    Connection& m_connection;
    int m_level = 0;
    State m_state = State::BeginFailed;
    QString m_beginError;
};

// How many times in all a transaction is run that failed only because the
// database gave way to another client, before its failure is reported.
constexpr int kAttempts = 5;

// Runs `attempt`, one whole transaction begun and ended inside it (true
// when its work was stored), again while it failed only because the
// database gave way to another client: a deadlock, a serialization
// failure, a busy SQLite file, told by the database's error code. Never
// again after a COMMIT whose answer was lost (it may have been stored),
// nor within a caller's transaction, which that failure has failed too.
// The last attempt's result; its error stays the connection's.
bool RunTransaction(Connection& connection, const std::function<bool()>& attempt);

// Runs one statement that may fail without failing the caller's transaction
// (a log row): inside a transaction it gets a savepoint of its own, so a
// failure undoes only that statement, on both backends alike. False with
// the connection's errorText() when it failed.
bool ExecuteTolerated(Connection& connection, const QString& sql, const QVariantList& params = {});
