#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/db/AnswerCache.h"
#include "platform/db/DbValues.h"
#include "platform/db/Dialect.h"

class PgPipeline;
class QDeadlineTimer;
class QSqlError;
class QThread;
struct pg_conn;
struct pg_result;
struct sqlite3;

// How long a PostgreSQL session waits on a server that has gone silent (a
// dead network, a machine switched off) before it takes the session for
// broken, and how long a COMMIT whose answer was lost is then settled.
// Without the TCP values the system's own timeouts apply, which can be
// hours; 0 leaves one of them to the system.
struct ServerWaits {
    int keepalivesIdleSeconds = 5;        // quiet this long, the client asks whether the server is there
    int keepalivesIntervalSeconds = 2;    // and asks again this often
    int keepalivesCount = 3;              // unanswered this many times: gone
    // What was sent unacknowledged this long: gone. Linux counts a peer that
    // takes nothing (a server blocked on a row lock with a large batch
    // unread) too, so it stays above the lock waits users accept.
    int userTimeoutMilliseconds = 30000;
    // Reconnecting and asking after a lost COMMIT answer; and how long a
    // server may say nothing before it is asked, on a second session,
    // whether it is still working on what it was sent.
    int settleMilliseconds = 15000;
};

// Where a connection goes. Values reach the driver one by one; nothing is
// ever spliced into a connection string that somebody else parses.
struct DatabaseTarget {
    Backend backend = Backend::SQLite;
    QString sqliteFile;  // embedded database file
    bool createIfMissing = false;
    QString host;
    int port = 5432;
    QString user;
    QString password;
    QString database;
    ServerWaits waits;

    // The program's own database file, or a database server: the connection
    // settings choose which; the backend that serves it is this layer's.
    static DatabaseTarget embedded(const QString& file);
    static DatabaseTarget server(const QString& host, int port = 5432);
    bool isEmbedded() const { return backend == Backend::SQLite; }
};

class DriverCallThread;
class QSqlQuery;

// The one database connection of a program (or of a worker thread), with
// true/false results and the first error text of the last failed step.
// A connection is used only on the thread that opened it.

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool open(const DatabaseTarget& target);
    void close();
    bool isOpen() const;

    Backend backend() const { return m_dialect.backend(); }
    const Dialect& dialect() const { return m_dialect; }
    const DatabaseTarget& target() const { return m_target; }

    // Runs one statement; every value is a bound parameter. Empty texts are
    // passed as NULL, as the rest of the system expects.
    bool execute(const QString& sql, const QVariantList& params = {}, qint64* rowsAffected = nullptr);

    // Nested calls use savepoints, so a stored procedure inside a caller's
    // transaction rolls back only its own work. Prefer the Transaction
    // object, which cannot leave a level open.
    //
    // Every open level remembers the first statement that failed in it
    // (a statement, a recordset, a procedure, a nested level whose commit
    // failed). Committing such a level rolls it back instead and returns
    // false with that first error, on both backends alike: PostgreSQL would
    // refuse everything after the failure anyway, SQLite would store the rest.
    // A level that is rolled back takes its mark with it.
    // A StatementBatch (or PgPipeline) can carry the outermost BEGIN and
    // COMMIT with its statements (StatementBatch::beginTrans).
    bool beginTrans();
    bool commitTrans();
    bool rollbackTrans();
    int transactionDepth() const { return static_cast<int>(m_levels.size()); }
    // Whether a statement failed in the open level `level` (1 = outermost);
    // the innermost level when `level` is 0.
    bool transactionFailed(int level = 0) const;
    QString transactionError(int level = 0) const;
    QString transactionErrorCode(int level = 0) const;

    // Runs `callback` once no transaction is open: at once when none is,
    // else right after the outermost one ends (committed or rolled back).
    // Meant for telling the user things, which must never happen while a
    // transaction (and on SQLite the write lock) is held. Dropped on close.
    void afterTransaction(std::function<void()> callback);

    QString errorText() const { return m_error; }
    // The database's own code for that error: SQLSTATE on PostgreSQL
    // ("40P01"), the result code on SQLite ("5"); empty when it gave none.
    QString errorCode() const { return m_errorCode; }
    void clearError();
    // Records a failure: the error text and code (unless one is already
    // kept for this step) and the mark of the innermost open level.
    void setError(const QString& text, const QString& code = {});
    void setError(const QSqlError& error);
    // The last failure was the database giving way to another client
    // (deadlock, serialization failure, busy): the whole transaction may be
    // run again. Never after a COMMIT whose answer was lost.
    bool failedTransiently() const;
    // The last failure may be the database refusing a statement it runs only
    // outside a transaction (VACUUM, CREATE INDEX CONCURRENTLY): SQLSTATE
    // 25001 on PostgreSQL; on SQLite its plain error, which is all it gives
    // for that, so any other failure with it answers true as well.
    bool mayNeedNoTransaction() const;
    // The last failure was the embedded database's file: damaged, read-only
    // or on a full disk. Its error text then says so first.
    bool failedOnStorage() const;

    // What the server answered to the last outermost COMMIT. When the
    // connection broke while the COMMIT was under way the server may have
    // committed: the connection is then reopened and, once the old session
    // has ended, the server asked for the mark the transaction wrote with
    // its COMMIT (CommitMarks.h), both again and again within the target's
    // settleMilliseconds. A commit found stored returns true; one not
    // stored fails as any commit; one that could not be settled (the server
    // out of reach, the old session still there when the time is up, a
    // database without the marks' table) fails with outcomeUnknown() and
    // must not be taken for "not stored" (nor run again).
    enum class CommitAnswer { Given, LostStored, LostNotStored, LostUnknown };
    CommitAnswer lastCommitAnswer() const { return m_commitAnswer; }
    bool outcomeUnknown() const { return m_commitAnswer == CommitAnswer::LostUnknown; }
    // The explanation of the last lost answer as one text: what became of
    // the work, then `advice` (what the user is to do), then the driver's
    // own words in parentheses when it gave any. errorText() is this with
    // the connection's own advice.
    QString lostAnswerText(const QString& advice) const;
    // Why the last outermost transaction failed when the server stopped
    // answering in its middle and its session was given up (see
    // setBusyNotice): one sentence for the user; empty otherwise.
    QString silenceNote() const;

    // Every statement on a PostgreSQL connection waits so. Past a short
    // moment `notice` is called on the waiting thread with true, and with
    // false once the answer has come. A server that says nothing for
    // settleMilliseconds while an answer is due is asked on a second
    // session about the waiting one. Waiting for this client, or gone: the
    // session is ended on the server (its locks with it) and given up as
    // broken, a COMMIT under way is settled as a lost answer and any other
    // statement fails saying that the server stopped answering. Still
    // working (running, waiting for a lock), or not to be told (the server
    // could not be asked, or keeps no activity): the wait goes on and the
    // server is asked again after the next silence. While the server cannot
    // be asked at all, for four times settleMilliseconds more: the session
    // is then given up as broken but not ended on the server, whose work is
    // not known; a COMMIT under way is told unknown.
    using BusyNotice = std::function<void(bool busy)>;
    static void setBusyNotice(BusyNotice notice);
    // Runs `call`, blocking calls of the Qt driver on this connection's
    // PostgreSQL session, and waits for it so: the call goes to the
    // connection's driver-call thread while this one waits, and a session given up ends the call
    // with the connection broken. `call` must not use database(), which
    // belongs to this thread. On SQLite it simply runs. A call that takes
    // rows in tells so with callProgressed(): a session still sending
    // rows, or already done while this side takes them in, is no silence.
    bool underBound(const std::function<bool()>& call);
    // From within a call under the bound, on its thread.
    void callProgressed() { m_callProgress.fetch_add(1, std::memory_order_relaxed); }
    // Runs `sql` as `query` of the driver so: its `direct` text when it has
    // one (directStatement()), else prepared with `params` bound.
    bool execOnDriver(QSqlQuery& query, const QString& sql, const QVariantList& params,
                      const std::optional<QString>& direct);
    // Lets go of what `query` holds on the session (a prepared statement,
    // rows not read) so: the driver sends statements of its own for that,
    // and would wait for the rest of a list.
    void releaseOnDriver(QSqlQuery& query);
    // Waits until an answer can be read on `handle`, this connection's
    // session, without blocking, under the same bound (see setBusyNotice),
    // or until the session was given up: for reads sent on it straight.
    void awaitAnswer(pg_conn* handle);

    // A connection found broken (the server restarted, the network went)
    // is opened again with the same settings by the next operation outside
    // a transaction; inside one the operation fails, as the transaction is
    // lost. What the old session held is gone with it: kept statements and
    // remembered answers are dropped, open hooks run again. `notice` is
    // called once per reconnection, after any transaction, so that the
    // program can tell its user.
    using ReconnectedNotice = std::function<void(Connection&)>;
    static void setReconnectedNotice(ReconnectedNotice notice);
    // Whether the connection was opened and the server has gone away since.
    bool isBroken() const;
    // Reopens a broken connection when no transaction is open; false (with
    // the error) when that failed. Every operation calls it first.
    bool reconnectIfBroken();

    // Answers callers keep with this session (AnswerCache); dropped when
    // the connection closes or reconnects.
    AnswerCache& answers() { return m_answers; }

    QSqlDatabase database() const;
    // The SQLite handle beneath an open embedded connection, else nullptr.
    sqlite3* sqliteHandle() const;
    // The statement with its values written in, when that is how this
    // backend runs it fastest and the values allow it; otherwise none and
    // the statement is prepared with the values bound.
    std::optional<QString> directStatement(const QString& sql, const QVariantList& params) const;
    QString connectionName() const { return m_name; }

    // A result still being read on this connection (Recordset::openPartly).
    // It is read to its end before the connection is used for anything else
    // (database() and sqliteHandle() included) or closed: a PostgreSQL
    // session runs one statement at a time, and the result must stay the one
    // of the moment its statement ran, whatever this connection writes next.
    // One at a time: a second one reads the first to its end.
    void setUnfinishedRead(const void* reader, std::function<void()> readToEnd);
    void clearUnfinishedRead(const void* reader);
    void finishUnfinishedRead() const;

    // Run after every successful open (SQL functions for SQLite, session settings).
    using OpenHook = std::function<bool(Connection&)>;
    static void addOpenHook(OpenHook hook);

private:
    // What an outermost transaction starts from, however it is begun.
    void startOutermost();
    bool openSqlite();
    bool openPostgres();
    bool runSql(const QString& sql);
    bool beginPostgres();
    bool readSessionFacts();
    void removeOldMarks(pg_conn* handle);
    bool settleLostCommit(const QString& lost);
    bool reopenWithin(const QDeadlineTimer& deadline, QString* error);
    // The wait itself: `step` waits up to the milliseconds given (-1: as
    // long as it takes) and tells what came.
    enum class WaitStep { Nothing, Progress, Done };
    void waitBounded(pg_conn* handle, const std::function<WaitStep(int milliseconds)>& step);
    // The same for a session still being made: `handleNow` gives it once
    // the driver has it (nullptr while it connects, which its connect
    // timeout bounds), and the server is asked about it by its process.
    void waitBounded(const std::function<pg_conn*()>& handleNow, const std::function<WaitStep(int milliseconds)>& step);
    // The driver's open of `db`, with the statements it sends on the new
    // session, run on the driver-call thread under the bound.
    bool openDriverUnderBound(QSqlDatabase& db);
    // Why a session was given up: the server found it waiting for this
    // client, or gone (and ended it), or could not be asked about it for
    // so long that it was left as it was.
    enum class GivenUp { No, Stuck, Unasked };
    void giveUpSession(pg_conn* handle, GivenUp why, const QString& unasked);
    // Sends `sql` (statements apart by ";") and reads every result, waiting
    // as awaitAnswer() does; none when it could not be sent.
    std::vector<pg_result*> readAll(pg_conn* handle, const QByteArray& sql);
    // Runs `send`, which queues statements on `handle`, and hands what it
    // queued to the server under the bound: a server that reads nothing
    // while its session waits for a lock would otherwise hold the sender
    // in the driver beyond any bound. False when it could not all be sent.
    bool sendBounded(pg_conn* handle, const std::function<bool()>& send);
    // Runs `sql` so (no values): false with the first failure as the error.
    bool runOnSession(pg_conn* handle, const QByteArray& sql, qint64* rowsAffected);
    QString givenUpText(const QString& text, const QString& code) const;
    // Whether the server has ended the session beneath (its last words read).
    static bool endedOnServer(pg_conn* handle);
    bool sessionEnded() const;
    QString silenceText() const;
    // silenceText(), and for a session given up unasked that the server
    // could not be asked whether it was still at work.
    QString silenceReason(bool unasked) const;
    // Ends on the server the session last given up unasked, from the one
    // just opened, so that its locks go at once.
    void endAbandonedSession();
    bool executeSqlite(sqlite3* handle, const QString& sql, const QVariantList& params, qint64* rowsAffected);
    bool commitOutermost();
    bool commitPostgres();
    // The outermost COMMIT on PostgreSQL, in two halves around sending it
    // (alone, or with a pipeline's statements): the statement that goes
    // just before it (the transaction's mark; none without the marks'
    // table), and what its answer makes of the transaction: whether the
    // mark and COMMIT ran, the mark's failure among them, and what the
    // COMMIT answered.
    struct CommitMark {
        QString sql;
        QVariantList values;
    };
    std::optional<CommitMark> nextCommitMark();
    bool commitAnswered(bool ran, bool markFailed, const QByteArray& committed);
    bool endOutermost(bool committed);
    void endLevel(bool failedForParent, const QString& error, const QString& code);
    void markFailed(const QString& error, const QString& code);
    void closeHandle();
    QString storageText(const QString& text, const QString& code) const;
    // The libpq connection beneath an open PostgreSQL connection, else nullptr.
    pg_conn* postgresHandle() const;
    // Begins and commits with its statements, writing the commit's mark.
    friend class PgPipeline;
    void runDeferred();
    void forget();
    void registerLive();
    static void closeAllAtApplicationEnd();

    struct Level {
        bool failed = false;
        QString error;  // the first failure's text
        QString code;   // and the database's code for it
    };

    QString m_name;
    DatabaseTarget m_target;
    Dialect m_dialect;
    std::vector<Level> m_levels;
    std::vector<std::function<void()>> m_deferred;
    bool m_added = false;  // registered with Qt; never touch Qt SQL otherwise
    QThread* m_thread = nullptr;  // the thread that opened it
    QString m_error;
    QString m_errorCode;
    CommitAnswer m_commitAnswer = CommitAnswer::Given;
    bool m_opened = false;  // opened once with m_target: may be reopened
    int m_connectSeconds = 10;  // how long opening a PostgreSQL session may take
    // This session on the server (PostgreSQL): its process, and when it
    // began in microseconds (0: not known), which tell after a lost answer
    // whether it has ended; a process id alone may be another's by then.
    int m_backendPid = 0;
    qint64 m_backendStart = 0;
    GivenUp m_givenUp = GivenUp::No;  // the session was given up as silent
    QString m_unaskedWhy;  // why the server could not be asked about it
    std::unique_ptr<DriverCallThread> m_driverCalls;  // made at the first driver call under the bound
    std::atomic<quint64> m_callProgress{0};
    bool m_transactionGivenUp = false;  // and with it the last outermost transaction
    bool m_givenUpUnasked = false;      // the last give-up was without asking the server
    // The session last given up unasked (pid, start), still to be ended.
    std::pair<int, qint64> m_abandoned{0, 0};
    // The marks COMMITs write (CommitMarks.h): whether the database has
    // their table, this session's key and the last number it wrote, and
    // the number the open transaction's COMMIT writes (0: none).
    bool m_marks = false;
    QByteArray m_markKey;
    qint64 m_markNumber = 0;
    qint64 m_markSent = 0;
    // The last commit failed only because the marks' table had gone: run
    // again, it commits without a mark.
    bool m_marksVanished = false;
    // Where a pipelined BEGIN asked whether the table has come meanwhile.
    PgPipeline* m_marksPipeline = nullptr;
    int m_marksAt = -1;
    QString m_lostExplanation;  // of the last lost answer
    QString m_lostDetail;       // the driver's words about it
    AnswerCache m_answers;
    mutable const void* m_unfinishedReader = nullptr;
    mutable std::function<void()> m_readToEnd;
};
