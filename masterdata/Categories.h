#pragma once

#include <QString>

#include <optional>

#include "core/Records.h"
#include "masterdata/MasterDataRules.h"

class Connection;

// Goods categories: the rows of 商品信息 with 级别 0, filed under 上级 ("0"
// at the top level). A category's 规格 is the number prefix of its goods.

// The code and name of a category; "0" and "[系统大类]" for the top level
// and for a code no category has. `error` receives the query's error text
// when it failed.
CodeName LoadCategoryCodeName(Connection& connection, const QString& code, QString* error = nullptr);

// Why `code` cannot be filed under `parent`, empty when it can: the parent
// must be the top level or an existing category, and neither the category
// itself nor one of its descendants. An empty code stands for a new one.
QString CategoryParentProblem(Connection& connection, const QString& code, const QString& parent);

// Who may see a new top-level category (categories below another one
// follow their top-level category).
enum class CategoryGrant { None, Everybody, OnlyUser };

// Adds a category: the name as typed (a blank one is refused; siblings may
// share a name), a valid parent, the prefix as typed (empty: NULL); the row,
// the new top-level grants (appended to 员工信息.商品权限) and the log row in
// one transaction.
// Refused, as the edit is, for a user who may no longer act (ActingUserStop).
WriteResult AddGoodsCategory(Connection& connection, const QString& name, const QString& parent,
                             const QString& prefix, CategoryGrant grant, const QString& userCode,
                             const std::optional<ActingUser>& acting = {});

// A category's row as its edit dialog loaded it.
struct CategoryVersion {
    QString 名称;
    QString 规格;
    QString 上级;
    bool operator==(const CategoryVersion&) const = default;
};
// Why an edit found its category changed since it was loaded.
inline const QString kCategoryChangedMeanwhileText = QStringLiteral("商品分类已被修改，请重新打开");
// The stored row of a category; nullopt when there is none or the query
// failed (then with the reason on the connection).
std::optional<CategoryVersion> LoadCategoryVersion(Connection& connection, const QString& code);

// Renames a category, gives it a new parent (never itself or one of its
// descendants) and its prefix (trimmed, empty text when empty), under the
// same rules. Refused when the row is no longer as `loaded`: someone else
// changed it since the dialog opened, which the edit would overwrite.
WriteResult UpdateGoodsCategory(Connection& connection, const QString& code, const QString& name,
                                const QString& parent, const QString& prefix, const CategoryVersion& loaded,
                                const std::optional<ActingUser>& acting = {});
