#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

// A statement run straight on the SQLite handle beneath a Qt connection:
// large results are read without the driver's per-value copies.
class SqliteStatement {
public:
    // The handle of an open SQLite connection, or nullptr.
    static sqlite3* handleOf(const QVariant& driverHandle);

    SqliteStatement(sqlite3* db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool bind(const QVariantList& params);
    // 1 row ready, 0 done, -1 error.
    int step();
    int columnCount() const;
    QString columnName(int column) const;
    QVariant value(int column) const;
    QString error() const { return m_error; }

private:
    void setError();

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_error;
};
