#pragma once

#include <QString>
#include <QStringList>

#include "core/Records.h"

// Makes the database named by the settings ready for use: on the local
// server the embedded file DataBase/<name>.db in the program folder (created
// when missing, checked and kept when present), on a PostgreSQL server the
// database of that name (created when missing); then creates or upgrades the
// schema; a database without employees gets the initial administrator, and
// with withDemoData a small organisation to try the program on. On failure
// the reason is shown under the title "信息".
bool AttachDatabaseFile(const ConnectionSettings& settings, bool withDemoData = false);

// The text shown for a failed attach: the first error's text, or, when that
// is blank (ASCII and full-width spaces only), the second error's, the
// step's own description of what failed.
QString AttachFailureText(const QString& first, const QString& second);

// The program: attaches the database of Client.dat (or the fixed embedded
// database when there is none). With "--write-client" it instead writes
// Client.dat from four lines on standard input: server, login, password,
// database. "--demo" adds the demo organisation to a database that has
// none. Returns the exit code: 0 on success, 1 on failure.
int RunAttachTool(const QStringList& arguments);
