#include "platform/db/PgPipeline.h"


#include <libpq-fe.h>

#include <functional>

#include "platform/db/CommitMarks.h"
#include "platform/db/Connection.h"
#include "platform/db/PgSession.h"
#include "platform/db/StatementText.h"

namespace {

// Statements kept on the server, per connection, by text. Beyond this
// many texts a statement is parsed and planned every time again, so that
// texts built for one occasion cannot fill the server's memory.
constexpr int kKeptStatements = 64;

// The text PostgreSQL reads for a value; none for NULL.
std::optional<QByteArray> valueText(const QVariant& raw, bool* supported)
{
    const QVariant value = BindableValue(raw);
    *supported = true;
    if (value.isNull())
        return std::nullopt;
    const std::optional<QString> text = PlainValueText(value);
    *supported = text.has_value();
    return text ? std::optional<QByteArray>(text->toUtf8()) : std::nullopt;
}

QString errorText(const PGresult* result, PGconn* conn)
{
    QString text = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)).trimmed();
    return text.isEmpty() ? QStringLiteral("数据库操作失败") : text;
}

QString errorCode(const PGresult* result)
{
    const char* code = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return code ? QString::fromLatin1(code) : QString();
}

// Reads and drops answers up to the sync's, across the null results that
// end each command's answer.
void drainToSync(PGconn* conn, const std::function<void()>& await)
{
    while (PQstatus(conn) == CONNECTION_OK) {
        await();
        const PgBoundedRead bounded;
        PGresult* r = PQgetResult(conn);
        if (!r)
            continue;
        const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sync)
            return;
    }
}

} // namespace

struct PgPipeline::Statement {
    QString sql;
    std::vector<std::optional<QByteArray>> values;
    QString refused;  // why the statement cannot be sent at all
    // The answer: one result, or one per row when the connection was left
    // set to hand rows over one by one (the driver does that), ending with
    // an empty one.
    std::vector<PGresult*> parts;
    std::vector<std::pair<PGresult*, int>> rows;  // for answers in parts: where each row is
    bool ok = false;

    ~Statement()
    {
        for (PGresult* r : parts)
            PQclear(r);
    }

    std::pair<const PGresult*, int> row(int index) const
    {
        if (parts.size() == 1)
            return {index >= 0 && index < PQntuples(parts[0]) ? parts[0] : nullptr, index};
        if (index < 0 || static_cast<size_t>(index) >= rows.size())
            return {nullptr, 0};
        return rows[static_cast<size_t>(index)];
    }
};

namespace {

// Reads one command's answer up to the null result that ends it. The
// status is the first failure's, else the last result's.
ExecStatusType readAnswer(PGconn* conn, std::vector<PGresult*>* keep, PGresult** failure,
                          const std::function<void()>& await)
{
    ExecStatusType status = PGRES_FATAL_ERROR;
    bool failed = false;
    bool any = false;
    for (;;) {
        await();
        const PgBoundedRead bounded;
        PGresult* r = PQgetResult(conn);
        if (!r)
            break;
        const ExecStatusType now = PQresultStatus(r);
        if (!any || !failed)
            status = now;
        any = true;
        const bool ok = now == PGRES_COMMAND_OK || now == PGRES_TUPLES_OK || now == PGRES_SINGLE_TUPLE;
        if (!ok && !failed) {
            failed = true;
            *failure = r;
            continue;
        }
        if (ok && keep && !failed)
            keep->push_back(r);
        else
            PQclear(r);
        // A sync's answer is not followed by a null result.
        if (now == PGRES_PIPELINE_SYNC)
            break;
    }
    return status;
}

} // namespace

PgPipeline::PgPipeline(Connection& connection) : m_connection(connection) {}

PgPipeline::~PgPipeline()
{
    if (m_connection.m_marksPipeline == this)
        m_connection.m_marksPipeline = nullptr;
}

int PgPipeline::add(const QString& sql, const QVariantList& params)
{
    auto statement = std::make_unique<Statement>();
    statement->sql = sql;
    statement->values.reserve(static_cast<size_t>(params.size()));
    for (const QVariant& value : params) {
        bool supported = true;
        statement->values.push_back(valueText(value, &supported));
        if (!supported)
            statement->refused = QStringLiteral("不支持的参数类型: %1").arg(QString::fromLatin1(value.typeName()));
    }
    if (const std::optional<QString> refused = RefusedValue(params))
        statement->refused = *refused;
    m_statements.push_back(std::move(statement));
    return static_cast<int>(m_statements.size() - 1);
}

bool PgPipeline::fail(const QString& error, const QString& code)
{
    m_connection.setError(error, code);
    return false;
}

bool PgPipeline::run()
{
    m_connection.clearError();
    const size_t from = m_sent;
    m_sent = m_statements.size();
    if (from == m_sent)
        return m_failedAt < 0;
    if (m_failedAt >= 0)
        return fail(m_connection.transactionError().isEmpty() ? QStringLiteral("数据库操作失败")
                                                                : m_connection.transactionError());
    if (m_connection.transactionDepth() == 0 && !m_connection.reconnectIfBroken()) {
        m_failedAt = static_cast<int>(from);
        return false;
    }
    PGconn* conn = m_connection.postgresHandle();
    if (!conn) {
        m_failedAt = static_cast<int>(from);
        return fail(QStringLiteral("数据库连接未打开"));
    }
    // A statement that cannot be sent fails where it stands, as the server
    // would fail it: nothing after it is sent.
    size_t end = m_sent;
    for (size_t i = from; i < end; ++i) {
        if (!m_statements[i]->refused.isEmpty()) {
            end = i;
            break;
        }
    }
    PgKeptStatements& kept = PgKeptOn(conn);
    // Statements prepared in this run, by position: kept only once the
    // server has taken them.
    std::vector<std::pair<size_t, QByteArray>> preparing;
    if (PQenterPipelineMode(conn) != 1) {
        m_failedAt = static_cast<int>(from);
        return fail(errorText(nullptr, conn));
    }
    // Sends statements up to `to` (which shrinks to a statement whose
    // markers do not match its values); false when the driver could not.
    auto send = [&](size_t first, size_t& to) {
        for (size_t i = first; i < to; ++i) {
            Statement& s = *m_statements[i];
            const int count = static_cast<int>(s.values.size());
            std::vector<const char*> values(s.values.size());
            for (size_t v = 0; v < s.values.size(); ++v)
                values[v] = s.values[v] ? s.values[v]->constData() : nullptr;
            QByteArray name = kept.names.value(s.sql);
            if (name.isEmpty()) {
                const std::optional<QString> numbered = StatementWithNumberedMarkers(s.sql, count);
                if (!numbered) {
                    s.refused = QStringLiteral("语句的参数与值不符: %1").arg(s.sql);
                    to = i;
                    return true;
                }
                const QByteArray text = numbered->toUtf8();
                if (kept.names.size() < kKeptStatements) {
                    name = "sk_" + QByteArray::number(++kept.next);
                    if (PQsendPrepare(conn, name.constData(), text.constData(), count, nullptr) != 1)
                        return false;
                    preparing.emplace_back(i, name);
                } else if (PQsendQueryParams(conn, text.constData(), count, nullptr, values.data(), nullptr, nullptr,
                                             0)
                           != 1) {
                    return false;
                }
            }
            if (!name.isEmpty()
                && PQsendQueryPrepared(conn, name.constData(), count, values.data(), nullptr, nullptr, 0) != 1)
                return false;
        }
        return true;
    };
    // A server silent too long is asked about this session, which may be given up.
    auto await = [&] { m_connection.awaitAnswer(conn); };
    // Answers in the order sent: a prepared statement's first, then its run's.
    QString firstError;
    QString firstCode;
    size_t prepared = 0;
    // The driver could not send: whatever was sent is answered, and read so
    // that the connection can be used again. An earlier failure stays the
    // one named.
    auto abandon = [&](size_t unanswered) {
        if (firstError.isEmpty())
            firstError = errorText(nullptr, conn);
        PQpipelineSync(conn);
        drainToSync(conn, await);
        PQexitPipelineMode(conn);
        if (m_failedAt < 0)
            m_failedAt = static_cast<int>(unanswered);
        return fail(firstError, firstCode);
    };
    // Handed over under the bound: a large save behind another session's
    // lock waits as a small one does.
    if (!m_connection.sendBounded(conn, [&] { return send(from, end) && PQpipelineSync(conn) == 1; }))
        return abandon(from);
    auto read = [&](size_t first, size_t to) {
        for (size_t i = first; i < to; ++i) {
            Statement& s = *m_statements[i];
            const bool preparedHere = prepared < preparing.size() && preparing[prepared].first == i;
            for (int part = preparedHere ? 0 : 1; part < 2; ++part) {
                PGresult* failure = nullptr;
                const ExecStatusType status = readAnswer(conn, part == 1 ? &s.parts : nullptr, &failure, await);
                const bool ok = failure == nullptr
                    && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_SINGLE_TUPLE);
                if (!ok && firstError.isEmpty() && status != PGRES_PIPELINE_ABORTED) {
                    firstError = errorText(failure, conn);
                    firstCode = errorCode(failure);
                    m_failedAt = static_cast<int>(i);
                }
                if (failure)
                    PQclear(failure);
                if (part == 0) {
                    if (ok)
                        kept.names.insert(s.sql, preparing[prepared].second);
                    ++prepared;
                    continue;
                }
                s.ok = ok;
                if (s.parts.size() > 1) {
                    for (PGresult* r : s.parts)
                        for (int row = 0; row < PQntuples(r); ++row)
                            s.rows.emplace_back(r, row);
                }
            }
        }
    };
    read(from, end);
    // The sync's own answer.
    drainToSync(conn, await);
    PQexitPipelineMode(conn);

    if (m_failedAt < 0 && end < m_sent) {
        m_failedAt = static_cast<int>(end);
        firstError = m_statements[end]->refused;
    }
    takeMarksPresence();
    if (m_failedAt >= 0) {
        if (firstError.isEmpty())
            firstError = QStringLiteral("数据库操作失败");
        return fail(firstError, firstCode);
    }
    return true;
}

bool PgPipeline::beginTrans()
{
    Connection& c = m_connection;
    if (c.m_dialect.backend() != Backend::PostgreSQL || !c.m_levels.empty())
        return c.beginTrans();
    c.clearError();
    c.startOutermost();
    if (!c.reconnectIfBroken())
        return false;
    if (!c.isOpen())
        return c.beginTrans();
    add(c.m_dialect.beginTransaction());
    c.m_marksPipeline = nullptr;
    if (!c.m_marks) {
        c.m_marksAt = add(QString::fromUtf8(kCommitMarksPresent));
        c.m_marksPipeline = this;
    }
    c.m_levels.push_back({});
    return true;
}

void PgPipeline::takeMarksPresence()
{
    Connection& c = m_connection;
    if (c.m_marksPipeline != this || !succeeded(c.m_marksAt))
        return;
    c.m_marks = text(c.m_marksAt, 0, 0) == QLatin1String("t");
    c.m_marksPipeline = nullptr;
}

bool PgPipeline::commitTrans()
{
    Connection& c = m_connection;
    if (c.m_dialect.backend() != Backend::PostgreSQL || c.m_levels.size() != 1 || c.m_levels.back().failed) {
        if (!c.m_levels.empty() && !c.m_levels.back().failed && hasPending())
            run();  // a failure marks the level, which the commit then rolls back
        return c.commitTrans();
    }
    c.clearError();
    int markAt = -1;
    if (const std::optional<Connection::CommitMark> mark = c.nextCommitMark())
        markAt = add(mark->sql, mark->values);
    const int at = add(QStringLiteral("COMMIT"));
    const bool ran = run();
    return c.commitAnswered(ran, !ran && markAt >= 0 && m_failedAt == markAt, ran ? commandStatus(at) : QByteArray());
}

bool PgPipeline::succeeded(int position) const
{
    return position >= 0 && static_cast<size_t>(position) < m_sent && m_statements[static_cast<size_t>(position)]->ok;
}

const PgPipeline::Statement* PgPipeline::answer(int position) const
{
    return succeeded(position) ? m_statements[static_cast<size_t>(position)].get() : nullptr;
}

int PgPipeline::rowCount(int position) const
{
    const Statement* s = answer(position);
    if (!s || s->parts.empty())
        return 0;
    return s->parts.size() == 1 ? PQntuples(s->parts[0]) : static_cast<int>(s->rows.size());
}

qint64 PgPipeline::rowsAffected(int position) const
{
    const Statement* s = answer(position);
    return s && !s->parts.empty() ? QByteArray(PQcmdTuples(s->parts.back())).toLongLong() : 0;
}

QByteArray PgPipeline::commandStatus(int position) const
{
    const Statement* s = answer(position);
    return s && !s->parts.empty() ? QByteArray(PQcmdStatus(s->parts.back())) : QByteArray();
}

bool PgPipeline::isNull(int position, int row, int column) const
{
    const Statement* s = answer(position);
    if (!s)
        return true;
    const auto [r, index] = s->row(row);
    return !r || PQgetisnull(r, index, column);
}

QString PgPipeline::text(int position, int row, int column) const
{
    if (isNull(position, row, column))
        return {};
    const auto [r, index] = answer(position)->row(row);
    return QString::fromUtf8(PQgetvalue(r, index, column), PQgetlength(r, index, column));
}

qint64 PgPipeline::integer(int position, int row, int column) const
{
    if (isNull(position, row, column))
        return 0;
    const auto [r, index] = answer(position)->row(row);
    return QByteArray::fromRawData(PQgetvalue(r, index, column), PQgetlength(r, index, column)).toLongLong();
}

std::optional<Decimal4> PgPipeline::decimal(int position, int row, int column) const
{
    if (isNull(position, row, column))
        return std::nullopt;
    return Decimal4::parseExact(text(position, row, column));
}
