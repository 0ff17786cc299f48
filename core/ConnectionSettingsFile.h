#pragma once

#include <QString>

#include <optional>

#include "core/Records.h"
#include "platform/db/Connection.h"

// The fixed name of the embedded database and of the default catalog.
inline const QString kDefaultDatabaseName = QStringLiteral("Quorvale");

// Fills gConnectionSettings from Client.dat in the program folder; leaves
// it unchanged when the file is missing, unreadable or not four parts. Only
// a missing file means the embedded database: a damaged one (not
// enciphered with the pass phrase, empty, not four parts) must not send a
// site's documents into a local file instead of its server.
enum class SettingsFile { Loaded, Missing, Unreadable };
SettingsFile LoadConnectionSettings();

// Reads and writes one Client.dat: the four values joined by "$A^$", in
// GBK, enciphered under the pass phrase.
std::optional<ConnectionSettings> ReadConnectionSettingsFile(const QString& path, const QString& passPhrase);
bool WriteConnectionSettingsFile(const QString& path, const ConnectionSettings& settings, const QString& passPhrase);

// ".", "" and "(LOCAL)" in any letter case name the embedded database.
bool IsLocalServer(const QString& server);

// The text form of the connection settings, as older report templates and
// tools expect it. The program itself never opens a connection from it.
QString BuildConnectionString(const ConnectionSettings& settings);
QString BuildConnectionString();

// Where the settings lead: the embedded file DataBase/<name>.db in the
// program folder for a local server, else PostgreSQL at host[:port].
DatabaseTarget ConnectionTargetFor(const ConnectionSettings& settings);
