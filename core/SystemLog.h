#pragma once

#include <QString>

#include "core/Records.h"

class Connection;

// Writes one row of the audit trail with the user's company, department and
// name and the server's time. Inside the caller's transaction the row
// commits or rolls back with it, but a row that cannot be written never
// fails the caller: it is written in a savepoint of its own. Its failure is
// told as a warning once no transaction is open any more; false when the
// row was not written.
bool WriteSystemLog(const QString& event);
bool WriteSystemLog(Connection& connection, const QString& event);
// The same for a lent connection and user (the module libraries).
bool WriteSystemLog(Connection& connection, const UserRecord& user, const QString& event);
