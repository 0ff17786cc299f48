#pragma once

#include <QString>

#include <vector>

#include "masterdata/GoodsCatalogue.h"
#include "masterdata/GoodsItems.h"

class Connection;

// One material of a package: the goods item, how many go into one
// package (as typed: its leading number is read, "12个" is 12), a note.
struct PackageContent {
    QString 物品编号;
    QString 数量;
    QString 摘要;
};

// A package as its editor loaded it: its row (LoadGoodsItem's record) and
// its stored contents, one "物品编号|数量|摘要" text each in stored order.
struct PackageVersion {
    GoodsItemRecord row;
    QStringList contents;
};
// The stored contents of a package in PackageVersion's form; false when
// the query failed.
bool LoadPackageContentsVersion(Connection& connection, const QString& packageNo, QStringList& contents);

// Adds a package (级别 2, "13" and six digits) with its contents and its
// log row in one transaction; 编号 is set only once everything is stored,
// and `stored` (when given) then holds the package as read back. Refused: a
// name already used with this 规格. Failed, naming its row, before anything
// is written: a quantity that cannot be stored as typed (out of range, or
// more than four decimals).
WriteResult AddPackage(Connection& connection, GoodsItemRecord& package, const std::vector<PackageContent>& contents,
                       PackageVersion* stored = nullptr, const std::optional<ActingUser>& acting = {});
// Rewrites the package row of package.编号 and replaces its contents, with
// its log row, in one transaction, when row and contents are still as
// `loaded`: a change by someone else since the editor loaded them refuses
// the save. After a save `loaded` is the package as stored. A modify that
// finds no row fails.
WriteResult UpdatePackage(Connection& connection, const GoodsItemRecord& package,
                          const std::vector<PackageContent>& contents, PackageVersion& loaded,
                          const std::optional<ActingUser>& acting = {});

// The stored contents of a package whose goods still exist: 编号, 名称,
// 规格, 单位 of the goods, then 数量 and 摘要.
QString PackageContentsStatement();
