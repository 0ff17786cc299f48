#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class Connection;

// One numbered step of one owner's part of the schema. Steps are applied in
// order, each in its own transaction, and never change once released: a
// later change is a new step, so an existing database upgrades in place.
struct SchemaStep {
    int version;
    QStringList statements;  // both backends; table definitions use the Dialect::ddl tokens
    QStringList postgresOnly = {};  // e.g. SQL functions, which SQLite gets from C++
    QStringList sqliteOnly = {};
};

struct SchemaPart {
    QString owner;
    std::vector<SchemaStep> steps;
};

// The parts, one per owning subsystem, in the order they are applied.
const std::vector<SchemaPart>& SchemaParts();

// Brings the database up to the newest steps; true when it is current.
bool EnsureSchema(Connection& connection, QString* error = nullptr);
bool EnsureSchema(Connection& connection, const std::vector<SchemaPart>& parts, QString* error = nullptr);

// The version an owner's part has reached in this database (0: none).
int SchemaVersion(Connection& connection, const QString& owner);

// Per-owner parts, each in its own file.
SchemaPart ShellSchema();
SchemaPart MasterDataSchema();
SchemaPart AccessSchema();
SchemaPart StockSchema();
SchemaPart AssetsSchema();
