#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

class Connection;

// Whether the database open on `connection` holds a table of this name
// (letter case aside): optional tables of older databases are looked up
// before they are read. Asked as a statement, so a silent server is noticed
// as for any other; no value, with the connection's error, when the
// question failed.
std::optional<bool> TableExists(Connection& connection, const QString& table);

// Every table of the database's own (the engine's are left out) with the
// names of its columns, all in lower case, as PostgreSQL folds the names the
// schema writes unquoted. False with the connection's error.
using TableColumns = QHash<QString, QSet<QString>>;
bool ReadTableColumns(Connection& connection, TableColumns* tables);
