#pragma once

class Connection;

// The full right set of the first administrator, in its stored order.
extern const char* const kAdministratorRights;

// Makes sure somebody can log in to a new database: when 员工信息 is empty,
// adds the administrator "管理员" with every right and the initial
// administrator password. True when the table holds a row afterwards.
bool EnsureInitialAdministrator(Connection& connection);
