#pragma once

#include <QString>

#include "masterdata/MasterDataRules.h"

class Connection;

// Companies (公司信息) and the departments below them (部门信息). Names are
// stored as given (callers trim where their dialog does) and must not be
// blank; two may share a name. Each write and its log row form one
// transaction, which first checks that the acting user may still act.
WriteResult AddCompany(Connection& connection, const QString& name, const std::optional<ActingUser>& acting = {});
WriteResult AddDepartment(Connection& connection, const QString& name, const QString& parentCode,
                          const std::optional<ActingUser>& acting = {});
WriteResult RenameCompany(Connection& connection, const QString& code, const QString& name,
                          const std::optional<ActingUser>& acting = {});
WriteResult RenameDepartment(Connection& connection, const QString& code, const QString& name,
                             const std::optional<ActingUser>& acting = {});

// Deletes a company or a department unless departments, warehouses,
// employees, stock or assets still belong to it (Refused, with the reason).
// A department's delete is logged, a company's is not.
WriteResult DeleteCompany(Connection& connection, const QString& code, const std::optional<ActingUser>& acting = {});
WriteResult DeleteDepartment(Connection& connection, const QString& code,
                             const std::optional<ActingUser>& acting = {});
