/*
 * Takes PostgreSQL advisory and table locks for writers, and answers true on SQLite without
 * sending a statement. The transaction-scoped functions need no release, as the server drops those
 * locks at commit or rollback. SessionLock outlives transactions, so its destructor must unlock.
 */
#include "platform/db/WriterLocks.h"

#include "platform/db/Connection.h"

namespace {

bool serialisesWriters(const Connection& connection)
{
    return connection.backend() == Backend::SQLite;
}

} // namespace

bool LockKeyUntilCommit(Connection& connection, int space, const QString& key)
{
    // The two-number form takes integers, so the text is hashed; two texts with the same hash
    // merely wait for each other.
    return serialisesWriters(connection)
        || connection.execute(QStringLiteral("SELECT pg_advisory_xact_lock(%1, hashtext(?))").arg(space), {key});
}

bool LockKeyUntilCommit(Connection& connection, int space, int key)
{
    return serialisesWriters(connection)
        || connection.execute(QStringLiteral("SELECT pg_advisory_xact_lock(%1, CAST(? AS INTEGER))").arg(space),
                              {key});
}

QString SharedKeyLockStatement(int space)
{
    return QStringLiteral("SELECT pg_advisory_xact_lock_shared(%1, CAST(? AS INTEGER))").arg(space);
}

bool LockKeySharedUntilCommit(Connection& connection, int space, int key)
{
    return serialisesWriters(connection) || connection.execute(SharedKeyLockStatement(space), {key});
}

bool LockTableUntilCommit(Connection& connection, const QString& table)
{
    // A table name cannot be bound and is written into the SQL, so it is checked first, on SQLite
    // too.
    if (!Dialect::isPlainIdentifier(table)) {
        connection.setError(QStringLiteral("invalid table name: ") + table);
        return false;
    }
    if (serialisesWriters(connection))
        return true;
    return connection.execute(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(table));
}

SessionLock::SessionLock(Connection& connection, qint64 key)
    : m_connection(connection), m_key(key)
{
    if (serialisesWriters(connection)) {
        // m_held stays false, so the destructor sends no unlock.
        m_ok = true;
        return;
    }
    m_ok = connection.execute(QStringLiteral("SELECT pg_advisory_lock(?)"), {key});
    m_held = m_ok;
}

SessionLock::~SessionLock()
{
    if (!m_held)
        return;
    // The caller's error is what it reports; the unlock must not replace it.
    const QString error = m_connection.errorText();
    m_connection.execute(QStringLiteral("SELECT pg_advisory_unlock(?)"), {m_key});
    m_connection.clearError();
    m_connection.setError(error);
}
