#pragma once

#include <QString>
#include <QVariantList>

#include <vector>

#include "core/Records.h"

class Connection;

// One row of a grant grid: an employee who is to hold the grant, or (a
// hidden row) who is to lose it.
struct GrantRow {
    QString code;
    bool removed = false;
};

// Stores a warehouse's grant grid in one transaction with its log row
// "设置仓库权限：" + the warehouse's name: every kept employee's view row is
// written again, every removed one's deleted. False when anything failed:
// nothing is stored then, the log row neither, and the connection's
// errorText() tells the first error.
bool SaveWarehouseGrants(Connection& connection, const UserRecord& user, const CodeName& warehouse,
                         const std::vector<GrantRow>& rows);

// The same for a goods category, kept in each employee's comma list
// 员工信息.商品权限, with the log row "设置商品分类授权：" + its name. Each
// change is one UPDATE on the stored list, so grants of other categories
// made meanwhile by somebody else stay.
bool SaveCategoryGrants(Connection& connection, const UserRecord& user, const CodeName& category,
                        const std::vector<GrantRow>& rows);

// The employee columns of both grant grids, with their tables.
QString GrantEmployeeColumns(const Connection& connection);
