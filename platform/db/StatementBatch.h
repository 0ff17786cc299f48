#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

#include "platform/text/Decimal4.h"

class Connection;
class PgPipeline;
class SqliteStatement;
struct sqlite3;

// Statements that travel together: on a server (Dialect::costsRoundTrips)
// everything added since the last run() is sent in one round trip and
// answered together; on the embedded database each statement runs as it is
// added, in order, as there is no round trip to save. Either way every
// statement is prepared once per connection and afterwards only run with
// its values, and a Transaction begun and committed with the batch sends
// BEGIN and COMMIT with its statements.
//
// Values are bound, never written into the text; empty texts are passed as
// NULL, as everywhere else. Once a statement fails none after it runs, and
// the connection's open level is marked failed, so the transaction can
// only roll back.
class StatementBatch {
public:
    explicit StatementBatch(Connection& connection);
    ~StatementBatch();
    StatementBatch(const StatementBatch&) = delete;
    StatementBatch& operator=(const StatementBatch&) = delete;

    // Adds a statement with "?" markers; returns its position in this batch.
    int add(const QString& sql, const QVariantList& params = {});
    // Whether statements wait to be sent by the next run().
    bool hasPending() const;
    // How many statements were added; the next one added gets this position.
    int size() const;
    // The position of the first statement the next run sends.
    int firstPending() const;
    // Sends what waits and reads every answer. False when a statement of
    // this batch has failed: its text is then the connection's error.
    bool run();
    // The position of the statement that failed, -1 when none has.
    int failedAt() const;
    // Whether the statement at `position` has run without failure.
    bool succeeded(int position) const;

    // On a server the connection's outermost BEGIN waits in this batch and
    // goes with the statements added after it, and COMMIT goes with the
    // statements still waiting (PgPipeline::beginTrans). Otherwise these
    // are the connection's beginTrans() and commitTrans().
    bool beginTrans();
    bool commitTrans();

    // Answers of statements that have run.
    int rowCount(int position) const;
    qint64 rowsAffected(int position) const;
    bool isNull(int position, int row, int column) const;
    QString text(int position, int row, int column) const;
    qint64 integer(int position, int row, int column) const;
    std::optional<Decimal4> decimal(int position, int row, int column) const;

private:
    struct Ran;
    const Ran* ran(int position) const;
    QVariant valueAt(int position, int row, int column) const;

    Connection& m_connection;
    // The server's pipeline beneath, nullptr where statements run as added.
    std::unique_ptr<PgPipeline> m_pipeline;
    std::vector<Ran> m_ran;
    sqlite3* m_handle = nullptr;
    std::unique_ptr<SqliteStatement> m_last;
    QString m_lastSql;
    int m_failedAt = -1;
    QString m_error;
    QString m_errorCode;
};
