/*
 * Gathers statements and keeps their answers by position, so that they can be read after all have
 * been added. The constructor chooses the way for the object's whole life: with a PgPipeline the
 * public methods forward to it, otherwise add() runs the statement at once and stores its rows,
 * count and success in m_ran. On that embedded way the first failure is remembered, later
 * statements get a position but do not run, and run() only reports the outcome.
 */
#include "platform/db/StatementBatch.h"

#include "platform/db/Connection.h"
#include "platform/db/PgPipeline.h"
#include "platform/db/SqliteStatement.h"

struct StatementBatch::Ran {
    bool ok = false;
    qint64 changes = 0;
    std::vector<QVariantList> rows;
};

StatementBatch::StatementBatch(Connection& connection)
    : m_connection(connection)
{
    if (connection.dialect().costsRoundTrips())
        m_pipeline = std::make_unique<PgPipeline>(connection);
}

StatementBatch::~StatementBatch() = default;

int StatementBatch::add(const QString& sql, const QVariantList& params)
{
    if (m_pipeline)
        return m_pipeline->add(sql, params);
    const int position = static_cast<int>(m_ran.size());
    // The entry is made before anything can fail, so positions have no gaps. When the second of
    // three statements fails, they still get 0, 1 and 2, failedAt() is 1, and succeeded() is true
    // for 0 alone.
    m_ran.emplace_back();
    if (m_failedAt >= 0)
        return position;  // nothing after a failure runs
    Ran& ran = m_ran.back();
    m_connection.clearError();
    auto fail = [&](const QString& error, const QString& code) {
        m_failedAt = position;
        // Kept here as well, because other work on the connection may clear its error before run()
        // is asked for the outcome.
        m_error = error;
        m_errorCode = code;
        m_connection.setError(error, code);
        return position;
    };
    // A save adds the same statement for line after line: it is kept at
    // hand rather than looked up among the handle's kept ones each time.
    if (!m_last || m_lastSql != sql) {
        sqlite3* handle = m_handle ? m_handle : m_connection.sqliteHandle();
        if (!handle)
            return fail(QStringLiteral("数据库连接未打开"), {});
        m_handle = handle;
        m_last.reset();
        m_last = std::make_unique<SqliteStatement>(handle, sql);
        m_lastSql = sql;
    }
    SqliteStatement& statement = *m_last;
    if (statement.hasMoreStatements())
        return fail(QStringLiteral("一次只能执行一条语句"), {});
    const bool ok = statement.run(params, [&ran](const SqliteStatement& row) {
        // Copied out whole, as a column's bytes do not outlast the next step, while the answer is
        // read later by position.
        QVariantList values;
        values.reserve(row.columnCount());
        for (int column = 0; column < row.columnCount(); ++column)
            values.push_back(row.value(column));
        ran.rows.push_back(std::move(values));
    });
    if (!ok)
        return fail(statement.error(), statement.errorCode());
    ran.ok = true;
    ran.changes = statement.readOnly() ? 0 : statement.changes();
    return position;
}

bool StatementBatch::hasPending() const
{
    return m_pipeline && m_pipeline->hasPending();
}

int StatementBatch::size() const
{
    return m_pipeline ? m_pipeline->size() : static_cast<int>(m_ran.size());
}

int StatementBatch::firstPending() const
{
    return m_pipeline ? m_pipeline->firstPending() : static_cast<int>(m_ran.size());
}

bool StatementBatch::run()
{
    if (m_pipeline)
        return m_pipeline->run();
    // Nothing is left to send here. The error is put back from the batch's own copy, and as
    // m_failedAt is never reset, a batch that has failed once returns false from each later run
    // too.
    m_connection.clearError();
    if (m_failedAt < 0)
        return true;
    m_connection.setError(m_error, m_errorCode);
    return false;
}

bool StatementBatch::beginTrans()
{
    return m_pipeline ? m_pipeline->beginTrans() : m_connection.beginTrans();
}

bool StatementBatch::commitTrans()
{
    if (m_pipeline)
        return m_pipeline->commitTrans();
    // Statements of a batch on the embedded database have run already; one
    // that failed has marked the level.
    return m_connection.commitTrans();
}

int StatementBatch::failedAt() const
{
    return m_pipeline ? m_pipeline->failedAt() : m_failedAt;
}

bool StatementBatch::succeeded(int position) const
{
    if (m_pipeline)
        return m_pipeline->succeeded(position);
    return ran(position) != nullptr;
}

// Gives nullptr for a position out of range, one that failed and one skipped after a failure, so
// its callers need just one test. The pointer holds until the next add(), which may move the
// vector's entries.
const StatementBatch::Ran* StatementBatch::ran(int position) const
{
    if (position < 0 || static_cast<size_t>(position) >= m_ran.size() || !m_ran[static_cast<size_t>(position)].ok)
        return nullptr;
    return &m_ran[static_cast<size_t>(position)];
}

QVariant StatementBatch::valueAt(int position, int row, int column) const
{
    const Ran* r = ran(position);
    if (!r || row < 0 || static_cast<size_t>(row) >= r->rows.size())
        return {};
    // For a column out of range value() gives an invalid QVariant, like the missing row above;
    // such a cell then reads as NULL, and as 0 through integer().
    return r->rows[static_cast<size_t>(row)].value(column);
}

int StatementBatch::rowCount(int position) const
{
    if (m_pipeline)
        return m_pipeline->rowCount(position);
    const Ran* r = ran(position);
    return r ? static_cast<int>(r->rows.size()) : 0;
}

qint64 StatementBatch::rowsAffected(int position) const
{
    if (m_pipeline)
        return m_pipeline->rowsAffected(position);
    const Ran* r = ran(position);
    return r ? r->changes : 0;
}

bool StatementBatch::isNull(int position, int row, int column) const
{
    if (m_pipeline)
        return m_pipeline->isNull(position, row, column);
    return valueAt(position, row, column).isNull();
}

QString StatementBatch::text(int position, int row, int column) const
{
    if (m_pipeline)
        return m_pipeline->text(position, row, column);
    return DbValueText(valueAt(position, row, column));
}

qint64 StatementBatch::integer(int position, int row, int column) const
{
    if (m_pipeline)
        return m_pipeline->integer(position, row, column);
    return valueAt(position, row, column).toLongLong();
}

std::optional<Decimal4> StatementBatch::decimal(int position, int row, int column) const
{
    if (m_pipeline)
        return m_pipeline->decimal(position, row, column);
    const QVariant value = valueAt(position, row, column);
    if (value.isNull())
        return std::nullopt;
    return Decimal4::fromDb(value);
}
