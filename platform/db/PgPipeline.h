#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

#include "platform/text/Decimal4.h"

class Connection;
struct pg_conn;
struct pg_result;

// Statements for a PostgreSQL connection that are sent together and
// answered together: one round trip for all of them instead of one each.
// Every statement is parsed and planned once per connection, kept by its
// text, and afterwards only run with its values: a save runs the same few
// statements again and again, and the server spent more time parsing and
// planning them than running them.
//
// Values are bound, never written into the text; empty texts are passed as
// NULL, as everywhere else. Once a statement fails the server skips the
// rest, and within a transaction the transaction has failed anyway.
class PgPipeline {
public:
    // The libpq connection beneath an open PostgreSQL connection, else nullptr.
    static pg_conn* handleOf(const Connection& connection);
    // Forgets the statements kept for `handle`, which must happen before it is closed.
    static void releaseKept(pg_conn* handle);
    // An answer kept with the connection by the caller's key until it
    // closes, for callers that check it again within their transaction
    // instead of asking the server first; nothing when none is kept.
    static std::optional<QString> remembered(const Connection& connection, const QString& key);
    static void remember(const Connection& connection, const QString& key, const QString& answer);

    explicit PgPipeline(Connection& connection);
    ~PgPipeline();
    PgPipeline(const PgPipeline&) = delete;
    PgPipeline& operator=(const PgPipeline&) = delete;

    // Adds a statement with "?" markers; returns its position in this pipeline.
    int add(const QString& sql, const QVariantList& params = {});
    // Whether statements were added since the last run.
    bool hasPending() const { return m_sent < m_statements.size(); }
    // How many statements were added; the next one added gets this position.
    int size() const { return static_cast<int>(m_statements.size()); }
    // The position of the first statement the next run sends.
    int firstPending() const { return static_cast<int>(m_sent); }
    // Sends what was added since the last run and reads every answer. False
    // when a statement failed: its text is then the connection's error and
    // the connection's open level is marked failed.
    bool run();
    // The position of the statement that failed, -1 when none has.
    int failedAt() const { return m_failedAt; }
    // Whether the statement at `position` ran without failure.
    bool succeeded(int position) const;

    // Answers of statements that have run.
    int rowCount(int position) const;
    qint64 rowsAffected(int position) const;
    // The server's name for what the statement did ("INSERT 0 1", "COMMIT", "ROLLBACK").
    QByteArray commandStatus(int position) const;
    bool isNull(int position, int row, int column) const;
    QString text(int position, int row, int column) const;
    qint64 integer(int position, int row, int column) const;
    std::optional<Decimal4> decimal(int position, int row, int column) const;

private:
    struct Statement;
    const Statement* answer(int position) const;
    bool fail(const QString& error, const QString& code = {});

    Connection& m_connection;
    std::vector<std::unique_ptr<Statement>> m_statements;
    size_t m_sent = 0;
    int m_failedAt = -1;
};

// One array value for a statement, written as PostgreSQL reads an array
// ("{...}"): one element per call, an empty text as NULL. Lets one
// statement text take any number of rows, so it is planned only once.
class PgArray {
public:
    void append(const QString& text);
    void append(qint64 number);
    QVariant value() const;
    int size() const { return m_count; }

private:
    QString m_text;
    int m_count = 0;
};

// Rows for a statement as one value, a JSON array of objects that the
// statement reads with jsonb_to_recordset(CAST(? AS JSONB)) AS x(name TYPE,
// ...): one text for any number of rows, like PgArray, but read by one
// function instead of one unnest per column. The server buffers each
// function's rows apart, and a statement reading six or seven columns that
// way grew and shrank the server process's heap on every run, which cost
// more than the rest of a small save. (jsonb, not json: the server reads
// json rows into a hash table each, four times slower.) Every value
// travels as text (the server converts it to the column's type); an empty
// text is NULL.
class PgRows {
public:
    explicit PgRows(QStringList names);
    void append(const QStringList& values);  // one value per name, in the names' order
    QVariant value() const;
    int size() const { return m_count; }

private:
    QStringList m_names;
    QString m_text;
    int m_count = 0;
};
