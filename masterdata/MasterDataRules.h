#pragma once

#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

#include "core/RightCheck.h"
#include "core/WriteResult.h"
#include "platform/db/Catalog.h"

class Connection;
class QObject;
class QTreeWidgetItem;
class TreeBox;

// Tells the user why a write was not done: a refusal with its reason, a
// failure with the window's own text (and flags), a blank name by
// `onEmpty` (dialogs close, others do nothing). False when it was done.
bool TellUnfinished(const WriteResult& result, const QString& failure, int failureFlags,
                    const std::function<void()>& onEmpty = {});

// A place where other data keeps a master-data code (or name): a table, its
// column and what the user calls those rows.
struct Reference {
    QString table;
    QString column;
    QString what;
};
// What of the places still holds the value: the `what` of the first one
// that does, an empty text when none does (a table this database does not
// have yet holds nothing), nothing when a check could not run.
std::optional<QString> FindReference(Connection& connection, const std::vector<Reference>& places,
                                     const QString& value);
// Deletes one row unless a place still keeps its code, in one transaction
// with its log row (the event followed by the row's name; no row for an
// empty event). `selectName` reads the name and `remove` deletes, both
// keyed by `key`.
WriteResult DeleteUnlessUsed(Connection& connection, const QString& code, const std::vector<Reference>& places,
                             const QString& selectName, const QString& remove, const QVariantList& key,
                             const QString& logEvent);
// "“name”仍被what使用,不能删除！"
QString StillUsedText(const QString& name, const QString& what);

// The places that keep the codes of companies, departments, warehouses and
// partners.
const std::vector<Reference>& CompanyReferences();
const std::vector<Reference>& DepartmentReferences();
const std::vector<Reference>& WarehouseReferences();
const std::vector<Reference>& PartnerReferences();

// The code an edit box keeps beside the name it shows.
QString BoxTag(const QObject* box);
void SetBoxTag(QObject* box, const QString& code);

// Fills the tree anew from rows of 编号, 上级 and 名称: the root (image 1,
// value 0), rows under the root or their parent (images 0 and 4), rows
// whose parent is missing under "未知分类" (image 4, value 10000).
void LoadCodeTree(TreeBox* tree, const QString& rootCaption, const QString& statement);
// The first node below the root that carries the value; nullptr when none.
QTreeWidgetItem* FindNodeByValue(TreeBox* tree, qint64 value);
