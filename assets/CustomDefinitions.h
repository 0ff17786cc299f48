#pragma once

#include <QString>

#include <vector>

#include "core/Records.h"
#include "core/WriteResult.h"

class Connection;

// The custom items every asset shows (全局定义).

// Adds one with its log row: the name trimmed (blank: nothing stored).
// `code` of the result is the new number.
WriteResult AddCustomDefinition(Connection& connection, const QString& name);

// Renames one to `name` as typed. A name its column cannot store (too long,
// holding a NUL) is refused by the field's name before anything is written.
WriteResult RenameCustomDefinition(Connection& connection, const QString& number, const QString& name);

// Deletes the definitions (编号, and 名称 for the log row "删除全局定义<名称>"),
// with every asset's values of them when `withValues`, in one transaction:
// on a failure nothing is deleted or logged. Log rows follow the given order.
WriteResult DeleteCustomDefinitions(Connection& connection, const std::vector<CodeName>& definitions, bool withValues);
