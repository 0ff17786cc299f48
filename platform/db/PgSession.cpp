#include "platform/db/PgSession.h"

#include <QVariant>

#include <libpq-fe.h>

#include <map>

namespace {

thread_local std::map<PGconn*, PgKeptStatements> t_kept;

} // namespace

pg_conn* PgHandleOf(const QVariant& driverHandle)
{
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
    return t_kept[handle];
}

void PgForgetKept(pg_conn* handle)
{
    t_kept.erase(handle);
}
