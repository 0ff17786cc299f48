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

// platform/db's own: subsystems use StatementBatch and Statement, which run
// on this beneath a PostgreSQL connection.
//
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

    // The connection's outermost BEGIN waits here and goes to the server
    // with the statements added after it, and COMMIT follows the
    // statements still waiting, with the transaction's mark just before it
    // (CommitMarks.h), by which a COMMIT whose answer is lost is settled:
    // a transaction sent whole is one write and one round trip. A nested
    // level, or a connection on another backend, begins and commits as
    // Connection::beginTrans() and commitTrans() do, the commit after
    // running what waits here.
    bool beginTrans();
    bool commitTrans();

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
    // Tells the connection whether the marks' table has come, once the
    // question its BEGIN sent here has been answered.
    void takeMarksPresence();

    Connection& m_connection;
    std::vector<std::unique_ptr<Statement>> m_statements;
    size_t m_sent = 0;
    int m_failedAt = -1;
};
