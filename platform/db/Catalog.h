#pragma once

#include <QString>

class Connection;

// Whether the database open on `connection` holds a table of this name
// (letter case aside): optional tables of older databases are looked up
// before they are read.
bool TableExists(Connection& connection, const QString& table);
