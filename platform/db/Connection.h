#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

#include "platform/db/Dialect.h"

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
    // transaction rolls back only its own work.
    bool beginTrans();
    bool commitTrans();
    bool rollbackTrans();
    int transactionDepth() const { return m_depth; }

    QString errorText() const { return m_error; }
    void clearError() { m_error.clear(); }
    void setError(const QString& text);

    QSqlDatabase database() const;
    QString connectionName() const { return m_name; }

    // Run after every successful open (SQL functions for SQLite, session settings).
    using OpenHook = std::function<bool(Connection&)>;
    static void addOpenHook(OpenHook hook);

private:
    bool openSqlite();
    bool openPostgres();
    bool runSql(const QString& sql);

    QString m_name;
    DatabaseTarget m_target;
    Dialect m_dialect;
    int m_depth = 0;
    bool m_added = false;  // registered with Qt; never touch Qt SQL otherwise
    QString m_error;
};

// Parameters as the database receives them: empty texts become NULL.
QVariant BindableValue(const QVariant& value);

// Text of a value read from the database, the same on both backends and
// independent of the user's locale: dates as "yyyy-MM-dd HH:mm:ss", numbers
// with at most 13 significant digits and no trailing zeros.
QString DbValueText(const QVariant& value);
