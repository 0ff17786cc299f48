/*
 * Counts through SQLite's trace hook, which gets this object as its context. Without an SQLite
 * handle no hook is set and the count stays 0.
 */
#include "platform/testing/StatementCounter.h"

#include <sqlite3.h>

#include "platform/db/Connection.h"

StatementCounter::StatementCounter(Connection& connection)
    : m_db(connection.sqliteHandle())
{
    if (m_db)
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementCounter::count, this);
}

StatementCounter::~StatementCounter()
{
    // The connection must still be open here.
    if (m_db)
        sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
}

int StatementCounter::count(unsigned, void* self, void*, void*)
{
    ++static_cast<StatementCounter*>(self)->statements;
    return 0;
}
