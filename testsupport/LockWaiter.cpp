/*
 * Polls the server's session list through a connection of its own, leaving the caller's untouched,
 * as that one may be inside the transaction that holds the lock.
 */
#include "testsupport/LockWaiter.h"

#include <QDeadlineTimer>
#include <QThread>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

bool WaitForLockWaiter(const Connection& connection)
{
    if (connection.backend() != Backend::PostgreSQL)
        return true;
    Connection watcher;
    if (!watcher.open(connection.target()))
        return false;
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        // A query that fails counts as no waiter yet and is tried again until the deadline.
        Recordset rs(&watcher);
        if (rs.open(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                   "AND datname = current_database()"))
            && !rs.eof() && rs.field(0).toInt() > 0)
            return true;
        QThread::msleep(10);
    }
    return false;
}
