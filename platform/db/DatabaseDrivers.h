#pragma once

#include <QString>

#include "platform/db/Dialect.h"

// The Qt database driver a backend is reached through. A machine needs only
// the one its connection settings lead to.
QString DatabaseDriverFor(Backend backend);

// Whether the Qt installation holds the driver of this name.
bool DatabaseDriverAvailable(const QString& driver);

// The database one of our drivers serves ("PostgreSQL", "SQLite"); empty
// for any other name.
QString DatabaseOfDriver(const QString& driver);
