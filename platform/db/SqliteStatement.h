#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

// platform/db's own: subsystems use Statement and StatementBatch, which run
// on this beneath an embedded connection.
//
// A statement run straight on the SQLite handle beneath a Qt connection:
// large results are read without the driver's per-value copies, and one
// statement can be run again and again with new values without being
// parsed again (reset, bind, step).
//
// Statements are parsed once per handle and thread: a statement let go is
// kept, reset, for the next one of the same text. Saving a document runs the
// same dozen statements each time, and parsing them cost more than running.
class SqliteStatement {
public:
    // The handle of an open SQLite connection, or nullptr.
    static sqlite3* handleOf(const QVariant& driverHandle);
    // Lets go of the statements kept for `db`, which must happen before it is closed.
    static void releaseKept(sqlite3* db);

    SqliteStatement(sqlite3* db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Whether more than one statement was given; only the first is prepared.
    bool hasMoreStatements() const { return m_moreStatements; }
    bool readOnly() const;

    bool bind(const QVariantList& params);
    // 1 row ready, 0 done, -1 error.
    int step();
    // Ready to be bound and stepped again; also lets go of what the last
    // run holds, which a statement kept for later must do.
    void reset();
    // One whole run with these values: every row it returns goes to
    // `onRow`, and the statement is reset afterwards. False with error()
    // when the values do not fit or the statement fails.
    bool run(const QVariantList& params, const std::function<void(const SqliteStatement&)>& onRow = {});
    enum ColumnType { Integer = 1, Real = 2, Text = 3, Blob = 4, Null = 5 };  // SQLite's own codes
    int columnCount() const;
    int type(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    // The text's UTF-8 bytes, valid until the next step.
    std::pair<const char*, int> utf8(int column) const;
    // One column of the current row as the engine holds it: the number
    // for Integer and Real, the UTF-8 bytes (valid until the next step) for
    // Text; other types are read through value().
    struct Field {
        int type;
        int length;
        union {
            qint64 integer;
            double real;
            const char* text;
        };
    };
    // The first `count` columns of the current row into `out`:
    // one call a row, where asking column by column cost three calls a
    // text, each checking the statement again.
    void fields(Field* out, int count) const;
    QString columnName(int column) const;
    QVariant value(int column) const;
    QString error() const { return m_error; }
    // SQLite's extended result code for that error, empty when it is ours.
    QString errorCode() const { return m_errorCode; }
    // Rows the last finished INSERT, UPDATE or DELETE on the handle changed.
    qint64 changes() const;

private:
    void setError();

    sqlite3* m_db;
    QByteArray m_sql;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_error;
    QString m_errorCode;
    bool m_moreStatements = false;
};
