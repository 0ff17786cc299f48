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
//
// Ordering between parts: a database is brought up part by part in this
// order, each part through all its steps before the next part starts. A
// step may therefore rely on its own part's earlier steps and on the newest
// steps of the parts listed before it, never on a part listed after it: an
// older database reaches that step before the later part has been touched.
// A change that needs a later part's table belongs to that later part, as
// a step of its own.
const std::vector<SchemaPart>& SchemaParts();

// Brings the database up to the newest steps; true when it is current.
// Clients may start together: on PostgreSQL they queue on an upgrade lock,
// and every step reads the version again inside its own transaction, so a
// step applied by another client meanwhile is skipped. A database whose
// part is newer than this program knows (or, for the whole schema, that has
// a part this program does not know) is refused with an error that says so,
// before anything is changed.
bool EnsureSchema(Connection& connection, QString* error = nullptr);
bool EnsureSchema(Connection& connection, const std::vector<SchemaPart>& parts, QString* error = nullptr);

// The version an owner's part has reached in this database (0: none).
int SchemaVersion(Connection& connection, const QString& owner);

// Per-owner parts, each in its own file.
SchemaPart ShellSchema();
SchemaPart MasterDataSchema();
SchemaPart AccessSchema();
SchemaPart StockSchema();
// After stock: its view reads 库单信息.
SchemaPart WorkflowSchema();
// After stock and workflow: stock movements and requisitions; its stock
// status view reads 库存信息 and 商品信息.
SchemaPart MovementsSchema();
SchemaPart AssetsSchema();
