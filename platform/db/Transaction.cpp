/*
 * Ties each begin to the connection's transaction depth, so that ending an object ends exactly its
 * own level and whatever was left open above it. The constructors record that depth, commitWith()
 * holds the state check shared by the three commit overloads, and the destructor falls back to
 * rollback(). The free functions at the end put one statement in a level of its own, or repeat a
 * whole attempt.
 */
#include "platform/db/Transaction.h"

#include "platform/db/Connection.h"
#include "platform/db/PgPipeline.h"
#include "platform/db/StatementBatch.h"

Transaction::Transaction(Connection& connection)
    : m_connection(connection)
{
    begun(m_connection.beginTrans());
}

Transaction::Transaction(Connection& connection, StatementBatch& with)
    : m_connection(connection)
{
    begun(with.beginTrans());
}

Transaction::Transaction(Connection& connection, PgPipeline& with)
    : m_connection(connection)
{
    begun(with.beginTrans());
}

void Transaction::begun(bool ok)
{
    if (ok) {
        // Read after the begin, so it counts this level too: 1 for an outermost transaction, 2 for
        // one nested in it.
        m_level = m_connection.transactionDepth();
        m_state = State::Open;
    } else {
        // Kept here because later statements may replace the connection's text; commit() puts it
        // back.
        m_beginError = m_connection.errorText();
    }
}

Transaction::~Transaction()
{
    if (m_state == State::Open)
        rollback();
}

bool Transaction::unwindInner()
{
    // With m_level 1 and a depth of 3, two rollbacks run before the depths agree.
    while (m_connection.transactionDepth() > m_level)
        m_connection.rollbackTrans();
    if (m_connection.transactionDepth() == m_level)
        return true;
    // Somebody ended this level behind our back (a raw rollback); there is
    // nothing left to commit.
    m_state = State::RolledBack;
    return false;
}

bool Transaction::commit()
{
    return commitWith([this] { return m_connection.commitTrans(); });
}

bool Transaction::commit(StatementBatch& with)
{
    return commitWith([&with] { return with.commitTrans(); });
}

bool Transaction::commit(PgPipeline& with)
{
    return commitWith([&with] { return with.commitTrans(); });
}

bool Transaction::commitWith(const std::function<bool()>& commitLevel)
{
    switch (m_state) {
    case State::Committed:
        return true;
    case State::RolledBack:
        return false;
    case State::BeginFailed:
        m_connection.clearError();
        m_connection.setError(m_beginError);
        return false;
    case State::Open:
        break;
    }
    if (!unwindInner()) {
        m_connection.clearError();
        m_connection.setError(QStringLiteral("事务已结束,所做的修改未保存"));
        return false;
    }
    const bool ok = commitLevel();
    // A failed commit counts as rolled back, so the destructor leaves it alone and a second
    // commit() answers false.
    m_state = ok ? State::Committed : State::RolledBack;
    return ok;
}

void Transaction::rollback()
{
    if (m_state != State::Open)
        return;
    if (unwindInner())
        m_connection.rollbackTrans();
    m_state = State::RolledBack;
}

bool Transaction::failed() const
{
    if (m_state == State::BeginFailed)
        return true;
    return m_state == State::Open && m_connection.transactionDepth() >= m_level
        && m_connection.transactionFailed(m_level);
}

bool ExecuteTolerated(Connection& connection, const QString& sql, const QVariantList& params)
{
    // Outside a transaction a failing statement has nothing else to spoil, so it needs no level of
    // its own.
    if (connection.transactionDepth() == 0)
        return connection.execute(sql, params);
    Transaction own(connection);
    if (own.failed())
        return false;
    if (connection.execute(sql, params))
        return own.commit();
    own.rollback();  // the statement's error stays the connection's error
    return false;
}

bool RunTransaction(Connection& connection, const std::function<bool()>& attempt)
{
    const bool outermost = connection.transactionDepth() == 0;
    for (int n = 1;; ++n) {
        if (attempt())
            return true;
        // n starts at 1, so the fifth failed attempt is reported and no sixth one runs.
        if (!outermost || n >= kAttempts || !connection.failedTransiently())
            return false;
    }
}
