#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <utility>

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
    enum ColumnType { Integer = 1, Real = 2, Text = 3, Blob = 4, Null = 5 };  // SQLite's own codes
    int columnCount() const;
    int type(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    // The text's UTF-8 bytes, valid until the next step.
    std::pair<const char*, int> utf8(int column) const;
    QString columnName(int column) const;
    QVariant value(int column) const;
    QString error() const { return m_error; }

private:
    void setError();

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_error;
};
