#pragma once

#include <QString>

#include "masterdata/MasterDataRules.h"

class Connection;

// Who may see a new warehouse: every employee, or only the adding user
// (who then grants it to others in the grant module).
enum class WarehouseGrant { Everybody, OnlyUser };

// Adds a warehouse of a company together with its view rights and its log
// row, all in one transaction: nothing stays when any of it fails. Two
// warehouses may share a name; the code tells them apart.
WriteResult AddWarehouse(Connection& connection, const QString& name, const QString& companyCode,
                         WarehouseGrant grant, const QString& userCode);

// Renames a warehouse and moves it to a company; grants, stock and
// documents stay as they are.
WriteResult UpdateWarehouse(Connection& connection, const QString& code, const QString& name,
                            const QString& companyCode);
