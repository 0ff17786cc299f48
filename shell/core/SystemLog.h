#pragma once

#include <QString>

class Connection;

// Writes one row of the audit trail with the logged-in user's company,
// department and name and the server's time. A failure shows a warning and
// the caller goes on.
void WriteSystemLog(const QString& event);
void WriteSystemLog(Connection& connection, const QString& event);
