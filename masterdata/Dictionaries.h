#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

#include "masterdata/MasterDataRules.h"

class Connection;

// The dictionaries of the basic-data window: 操作方式, 单位信息, 职务信息,
// 籍贯信息, 学历信息, 资产类别, 使用情况, 资产来源 (code, name, ID; 操作方式
// also 类型 and 预置), and its storage places (仓库信息) when deleting.

// Every write first checks, within its transaction, that the acting user
// may still act (InTransactionAs).

// Adds an entry: the name trimmed (blank: nothing stored), the code drawn
// from the table's sequence, the row and its log row written in one
// transaction. Names need not be unique. `type` is 类型 of an operation method.
WriteResult AddDictionaryEntry(Connection& connection, const QString& table, const QString& prefix,
                               const QString& name, std::optional<int> type, const QString& logEvent,
                               const std::optional<ActingUser>& acting = {});

// Renames an entry to the name as typed (a blank one is refused). Nothing
// else is rewritten: goods and employees keep the unit or job title text
// they were saved with. The log text is made from the old and the new name.
using RenameLogText = std::function<QString(const QString& oldName, const QString& newName)>;
WriteResult RenameDictionaryEntry(Connection& connection, const QString& table, const QString& code,
                                  const QString& name, std::optional<int> type, const RenameLogText& logEvent,
                                  const std::optional<ActingUser>& acting = {});

// Operation methods the system ships: neither renamed nor deleted.
bool IsPresetOperationMethod(Connection& connection, const QString& code);

struct LookupRow {
    QString code;
    QString name;
};
struct LookupDeletion {
    WriteResult result;
    QStringList deleted;  // codes
    QStringList refused;  // "name(what)": rows other data still uses
};
// Deletes the rows in one transaction, up to 100 codes a statement, one log
// row each ("删除基础资料信息中的" + table + name); a storage place takes its
// view rights with it. Rows whose code stock, documents or assets still
// hold are kept and listed; units and job titles go even while goods and
// employees carry their names. Any failure undoes everything.
LookupDeletion DeleteLookupRows(Connection& connection, const QString& table, const std::vector<LookupRow>& rows,
                                const std::optional<ActingUser>& acting = {});
