#pragma once

#include <QString>

#include "platform/db/Command.h"

class Connection;

// The database server's current date and time as "yyyy-MM-dd HH:mm:ss",
// which both backends read back as the same moment; empty on failure.
QString GetServerTime();
QString GetServerTime(Connection& connection);

// A statement built as text with empty values turned into NULL:
// '' becomes NULL and every gap in ",," becomes ",NULL,".
QString SqlValueOrNull(const QString& statement);

// A prepared stored-procedure command on gConnection.
Command CreateCommand(const QString& procedure);
