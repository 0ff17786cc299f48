#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

#include "platform/db/Dialect.h"

class PgPipeline;
class QThread;
struct sqlite3;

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
};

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
    bool beginTrans();
    bool commitTrans();
    bool rollbackTrans();
    // On PostgreSQL the outermost BEGIN waits in `with` and goes to the
    // server with the statements added after it, and COMMIT goes with the
    // statements still waiting there: a round trip each fewer. Otherwise
    // (SQLite, a nested level) these are beginTrans() and commitTrans(),
    // the commit after running what waits in `with`.
    bool beginTrans(PgPipeline& with);
    bool commitTrans(PgPipeline& with);
    int transactionDepth() const { return static_cast<int>(m_levels.size()); }
    // Whether a statement failed in the open level `level` (1 = outermost);
    // the innermost level when `level` is 0.
    bool transactionFailed(int level = 0) const;
    QString transactionError(int level = 0) const;

    // Runs `callback` once no transaction is open: at once when none is,
    // else right after the outermost one ends (committed or rolled back).
    // Meant for telling the user things, which must never happen while a
    // transaction (and on SQLite the write lock) is held. Dropped on close.
    void afterTransaction(std::function<void()> callback);

    QString errorText() const { return m_error; }
    void clearError() { m_error.clear(); }
    // Records a failure: the error text (unless one is already kept for
    // this step) and the mark of the innermost open level.
    void setError(const QString& text);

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
    bool openSqlite();
    bool openPostgres();
    bool runSql(const QString& sql);
    bool executeSqlite(sqlite3* handle, const QString& sql, const QVariantList& params, qint64* rowsAffected);
    bool commitOutermost();
    bool endOutermost(bool committed);
    void endLevel(bool failedForParent, const QString& error);
    void markFailed(const QString& error);
    void runDeferred();
    void forget();
    void registerLive();
    static void closeAllAtApplicationEnd();

    struct Level {
        bool failed = false;
        QString error;  // the first failure's text
    };

    QString m_name;
    DatabaseTarget m_target;
    Dialect m_dialect;
    std::vector<Level> m_levels;
    std::vector<std::function<void()>> m_deferred;
    bool m_added = false;  // registered with Qt; never touch Qt SQL otherwise
    QThread* m_thread = nullptr;  // the thread that opened it
    QString m_error;
    mutable const void* m_unfinishedReader = nullptr;
    mutable std::function<void()> m_readToEnd;
};

// Parameters as the database receives them: empty texts become NULL, except
// those wrapped by TextKeepingEmpty.
QVariant BindableValue(const QVariant& value);

// A text to bind that stays '' when it is empty, for the columns whose rows
// hold empty text rather than NULL for "nothing typed". Every other empty
// text is bound as NULL.
QVariant TextKeepingEmpty(const QString& text);

// Text of a value read from the database, the same on both backends and
// independent of the user's locale: dates as "yyyy-MM-dd HH:mm:ss", numbers
// with at most 13 significant digits and no trailing zeros.
QString DbValueText(const QVariant& value);
