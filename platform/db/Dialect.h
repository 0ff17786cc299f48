#pragma once

#include <QString>

enum class Backend { SQLite, PostgreSQL };

// The few places where SQLite and PostgreSQL differ. Everything else is
// written in the portable subset both understand.
class Dialect {
public:
    explicit Dialect(Backend backend = Backend::SQLite) : m_backend(backend) {}

    Backend backend() const { return m_backend; }

    // Expression for the server's current local date and time, to the second.
    QString now() const;
    // Table definitions use {IDENTITY}, {DATETIME}, {MONEY}, {NOW} and {BLOB};
    // this replaces them with the backend's types.
    QString ddl(const QString& text) const;
    // " LIMIT n" tail; both backends accept it.
    QString limit(int rows) const;
    // Starting a writing transaction; SQLite takes the write lock at once so two
    // writers never deadlock on the upgrade from a read lock.
    QString beginTransaction() const;
    // The value of an arithmetic expression as a money or quantity column must
    // hold it: rounded half away from zero to four decimals on both backends.
    // SQLite computes in binary floating point (0.1 + 0.1 + 0.1 - 0.3 is then
    // 0); PostgreSQL's numeric product keeps every decimal (1.5 × 0.3333 is
    // 0.49995), which no column holds and a strict reading of four decimals
    // refuses. Every statement that writes, shows or hands back such a value
    // from arithmetic goes through this, so the figure never depends on the
    // engine.
    QString money(const QString& expr) const;
    // 1-based position of needle in haystack, 0 when absent; a literal,
    // case-sensitive search (no LIKE wildcards).
    QString position(const QString& haystack, const QString& needle) const;
    // Row-lock clause for a SELECT inside a writing transaction; empty on
    // SQLite, whose writing transaction already holds the database.
    QString forUpdate() const;
    // The same for a row that must not change until the commit, which other
    // readers may hold too.
    QString forShare() const;
    // Whether a writing transaction locks only the rows it takes (PostgreSQL),
    // so that writers lock what they change in one fixed order; SQLite's
    // holds the whole database.
    bool locksRows() const { return m_backend == Backend::PostgreSQL; }
    // Whether every statement costs a round trip to a server (PostgreSQL):
    // hot paths then send their statements together (StatementBatch) and
    // many rows as one value (RowsValue), in statements written for it.
    // Elsewhere a statement run again costs less than a long one is parsed.
    bool costsRoundTrips() const { return m_backend == Backend::PostgreSQL; }
    // Whole calendar years from a date column to today, as the difference of
    // the two years (a birthday later this year still counts the year).
    QString yearsSince(const QString& dateExpr) const;
    // Case-insensitive LIKE operator.
    QString likeOperator() const;
    // A value for LIKE with %, _ and the escape character escaped; use with likeEscape().
    static QString escapeLike(const QString& value);
    static QString likeEscape() { return QStringLiteral(" ESCAPE '\\'"); }
    // Double-quoted identifier, for names that come from settings (a database name).
    static QString quoteIdentifier(const QString& name);
    // Identifiers spliced into SQL must be plain names: letters, digits, underscore.
    static bool isPlainIdentifier(const QString& name);

private:
    Backend m_backend;
};
