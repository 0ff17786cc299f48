#pragma once

#include <QString>

#include "masterdata/MasterDataRules.h"

class Connection;

// Who may see a new warehouse: every employee, or only the adding user
// (who then grants it to others in the grant module).
enum class WarehouseGrant { Everybody, OnlyUser };

// Each write first checks, within its transaction, that the acting user
// may still act (InTransactionAs).

// Adds a warehouse of a company with its log row, committed on its own: the
// user is told it was added only once it is stored. Two warehouses may share
// a name; the code tells them apart.
WriteResult AddWarehouse(Connection& connection, const QString& name, const QString& companyCode,
                         const std::optional<ActingUser>& acting = {});

// Grants a warehouse just added to everybody or to the user alone, in a
// transaction of its own; a failure leaves the warehouse and no grant of it.
WriteResult GrantNewWarehouse(Connection& connection, const QString& code, WarehouseGrant grant,
                              const QString& userCode, const std::optional<ActingUser>& acting = {});

// Renames a warehouse (the name stored as typed: only an empty one is
// refused) and moves it to a company; grants, stock and documents stay as
// they are.
WriteResult UpdateWarehouse(Connection& connection, const QString& code, const QString& name,
                            const QString& companyCode, const std::optional<ActingUser>& acting = {});
