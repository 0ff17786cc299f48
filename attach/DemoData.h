#pragma once

#include <QString>

class Connection;

// Fills a new database with a small living company to try the program on:
// two companies and their departments, eight employees who log in with the
// default password, master data, goods, warehouses, partners, approval
// flows, stock documents of every type and state and the fixed assets
// (CreateDemoAssets), all written through the program's own saves. Does nothing when companies already exist.
// One transaction: when any step fails nothing of the demo stays, and
// `error` says which step and why.
bool CreateDemoData(Connection& connection, QString* error = nullptr);
