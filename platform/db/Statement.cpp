/*
 * Runs one SQL statement again and again on either kind of connection and hands its rows to a
 * callback through a common row interface. Statement::run asks the dialect which way to go: an
 * embedded connection gets a SqliteStatement, made on the first run and kept for later ones, while
 * a server gets a fresh PgPipeline for each run. The row objects hold no data, only a reference to
 * what they read from, so a callback must copy out what it wants to keep.
 */
#include "platform/db/Statement.h"

#include "platform/db/Connection.h"
#include "platform/db/PgPipeline.h"
#include "platform/db/SqliteStatement.h"

namespace {

class EmbeddedRow : public StatementRow {
public:
    explicit EmbeddedRow(const SqliteStatement& statement) : m_statement(statement) {}
    bool isNull(int column) const override { return m_statement.type(column) == SqliteStatement::Null; }
    qint64 integer(int column) const override { return m_statement.integer(column); }
    // Texts and whole numbers, most of what a row holds, are read straight
    // from the column: going through a QVariant showed in large reads.
    QString text(int column) const override
    {
        switch (m_statement.type(column)) {
        case SqliteStatement::Text: {
            const auto [data, size] = m_statement.utf8(column);
            // fromUtf8 copies the bytes, so the text stays usable after the next step has made the
            // column's bytes invalid.
            return QString::fromUtf8(data, size);
        }
        case SqliteStatement::Integer:
            return QString::number(m_statement.integer(column));
        default:
            return DbValueText(m_statement.value(column));
        }
    }
    std::optional<Decimal4> decimal(int column) const override
    {
        switch (m_statement.type(column)) {
        case SqliteStatement::Null:
            return std::nullopt;
        case SqliteStatement::Integer: {
            const qint64 whole = m_statement.integer(column);
            // Checked before multiplying, so that the product below can neither overflow nor pass
            // the largest stored amount; a whole number outside these bounds is left to fromDb.
            if (whole > Decimal4::kMaxStoredUnits / Decimal4::kScale || whole < -Decimal4::kMaxStoredUnits / Decimal4::kScale)
                return Decimal4::fromDb(m_statement.value(column));
            return Decimal4::fromUnits(whole * Decimal4::kScale);
        }
        default:
            return Decimal4::fromDb(m_statement.value(column));
        }
    }

private:
    const SqliteStatement& m_statement;
};

class ServerRow : public StatementRow {
public:
    ServerRow(const PgPipeline& pipeline, int position) : m_pipeline(pipeline), m_position(position) {}
    void at(int row) { m_row = row; }
    bool isNull(int column) const override { return m_pipeline.isNull(m_position, m_row, column); }
    qint64 integer(int column) const override { return m_pipeline.integer(m_position, m_row, column); }
    QString text(int column) const override { return m_pipeline.text(m_position, m_row, column); }
    std::optional<Decimal4> decimal(int column) const override { return m_pipeline.decimal(m_position, m_row, column); }

private:
    const PgPipeline& m_pipeline;
    int m_position;
    int m_row = 0;
};

} // namespace

// The embedded database's statement, taken from the handle's kept ones at
// the first run and given back when this object goes.
class Statement::Embedded {
public:
    Embedded(sqlite3* handle, const QString& sql) : statement(handle, sql) {}
    SqliteStatement statement;
};

Statement::Statement(Connection& connection, QString sql)
    : m_connection(connection)
    , m_sql(std::move(sql))
{
}

// Defaulted here, where Embedded is a complete type; in the header the unique_ptr could not
// destroy it.
Statement::~Statement() = default;

bool Statement::run(const QVariantList& params, const std::function<void(const StatementRow&)>& onRow)
{
    m_connection.clearError();
    // Cleared first, so that a run that fails reports 0 rows and not the count of the run before
    // it.
    m_rowsAffected = 0;
    if (m_connection.dialect().costsRoundTrips())
        return runOnServer(params, onRow);
    if (!m_embedded) {
        sqlite3* handle = m_connection.sqliteHandle();
        if (!handle) {
            m_connection.setError(QStringLiteral("数据库连接未打开"));
            return false;
        }
        m_embedded = std::make_unique<Embedded>(handle, m_sql);
    }
    SqliteStatement& statement = m_embedded->statement;
    if (statement.hasMoreStatements()) {
        m_connection.setError(QStringLiteral("一次只能执行一条语句"));
        return false;
    }
    // Reads whatever row the statement stands on, so one object made before the run serves every
    // row.
    const EmbeddedRow row(statement);
    const bool ok = statement.run(params, [&](const SqliteStatement&) {
        if (onRow)
            onRow(row);
    });
    if (!ok) {
        m_connection.setError(statement.error(), statement.errorCode());
        return false;
    }
    // SQLite keeps the count of the last INSERT, UPDATE or DELETE on the handle. A SELECT after an
    // UPDATE of 3 rows would report 3, so read-only statements are given 0.
    m_rowsAffected = statement.readOnly() ? 0 : statement.changes();
    return true;
}

bool Statement::runOnServer(const QVariantList& params, const std::function<void(const StatementRow&)>& onRow)
{
    PgPipeline pipeline(m_connection);
    const int at = pipeline.add(m_sql, params);
    if (!pipeline.run())
        return false;
    m_rowsAffected = pipeline.rowsAffected(at);
    // The whole answer has arrived by now, so a failed run hands over no row at all. On the
    // embedded path rows go out while stepping, and some may have reached onRow before a failure.
    if (onRow) {
        ServerRow row(pipeline, at);
        for (int r = 0; r < pipeline.rowCount(at); ++r) {
            row.at(r);
            onRow(row);
        }
    }
    return true;
}
