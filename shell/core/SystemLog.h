#pragma once

#include <QString>

#include "shell/core/Records.h"

class Connection;

// Writes one row of the audit trail with the user's company, department and
// name and the server's time. A failure shows a warning and the caller goes
// on. Inside the caller's transaction the row commits or rolls back with it.
void WriteSystemLog(const QString& event);
void WriteSystemLog(Connection& connection, const QString& event);
// The same for a lent connection and user (the module libraries).
void WriteSystemLog(Connection& connection, const UserRecord& user, const QString& event);
