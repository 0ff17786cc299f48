/*
 * Keeps per-thread notes on PostgreSQL handles and counts results created outside a bounded read.
 * PgBoundedRead and DriverReadOnPurpose raise a thread's depth while they live, and
 * countUnbounded() counts a result made at depth zero. WatchPostgresAnswers() has to be on before
 * PgWatchAnswers() is given a handle, or that handle is not registered.
 */
#include "platform/db/PgSession.h"

#include <QVariant>

#include <libpq-events.h>
#include <libpq-fe.h>

#include <atomic>
#include <map>

#include "platform/db/BoundWatch.h"

namespace {

thread_local std::map<PGconn*, PgKeptStatements> t_kept;
thread_local int t_boundedReads = 0;
std::atomic<bool> g_watching{false};
std::atomic<quint64> g_outsideBound{0};

int countUnbounded(PGEventId event, void*, void*)
{
    if (event == PGEVT_RESULTCREATE && t_boundedReads == 0)
        g_outsideBound.fetch_add(1, std::memory_order_relaxed);
    // libpq takes zero as failure, and at registration would refuse the callback.
    return 1;
}

} // namespace

pg_conn* PgHandleOf(const QVariant& driverHandle)
{
    // data() is untyped, so the cast holds only for exactly this type name.
    if (!driverHandle.isValid() || qstrcmp(driverHandle.typeName(), "pg_conn*") != 0)
        return nullptr;
    return *static_cast<PGconn* const*>(driverHandle.data());
}

const pg_result* PgResultOf(const QVariant& resultHandle)
{
    if (!resultHandle.isValid() || qstrcmp(resultHandle.typeName(), "pg_result*") != 0)
        return nullptr;
    return *static_cast<PGresult* const*>(resultHandle.data());
}

PgKeptStatements& PgKeptOn(pg_conn* handle)
{
    // Creates an empty entry on first use, separately for each thread.
    return t_kept[handle];
}

void PgForgetKept(pg_conn* handle)
{
    t_kept.erase(handle);
}

PgBoundedRead::PgBoundedRead()
{
    // A depth and not a flag, so an inner guard's end leaves the outer one in force.
    ++t_boundedReads;
}

PgBoundedRead::~PgBoundedRead()
{
    --t_boundedReads;
}

void PgWatchAnswers(pg_conn* handle)
{
    if (handle && g_watching.load(std::memory_order_relaxed))
        PQregisterEventProc(handle, countUnbounded, "sk_bound_watch", nullptr);
}

void WatchPostgresAnswers(bool on)
{
    g_watching = on;
}

quint64 PostgresAnswersOutsideBound()
{
    return g_outsideBound.load();
}

DriverReadOnPurpose::DriverReadOnPurpose()
{
    ++t_boundedReads;
}

DriverReadOnPurpose::~DriverReadOnPurpose()
{
    --t_boundedReads;
}
