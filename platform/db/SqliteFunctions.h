#pragma once

#include <QByteArrayView>
#include <QVariant>

struct sqlite3_value;

// The arguments of one call of a scalar SQL function on the embedded
// database, read without copies where the function can do without.
class SqliteFunctionArgs {
public:
    SqliteFunctionArgs(int count, sqlite3_value** values)
        : m_count(count), m_values(values)
    {
    }

    enum Kind { Integer = 1, Real = 2, Text = 3, Blob = 4, Null = 5 };  // SQLite's own codes

    int count() const { return m_count; }
    Kind kind(int index) const;
    // The value as a whole number, as SQLite converts it (NULL and text that
    // is no number: 0).
    qint64 integer(int index) const;
    double real(int index) const;
    // The UTF-8 bytes of the value as text, valid until the call returns.
    QByteArrayView utf8(int index) const;
    QString text(int index) const;

private:
    int m_count;
    sqlite3_value** m_values;
};

// A scalar function's result: a null QVariant is NULL; whole numbers,
// doubles, texts and bytes are given as they are.
using SqliteScalarFunction = QVariant (*)(const SqliteFunctionArgs& args);

// Adds a deterministic scalar function to every SQLite connection opened
// from now on (PostgreSQL gets its functions from the schema). Always true,
// so that a static initializer can call it.
bool AddSqliteFunction(const char* name, int argCount, SqliteScalarFunction function);
