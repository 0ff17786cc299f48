/*
 * Reads, adds and edits goods categories, which share the table 商品信息 with the goods and are told
 * apart by 级别 0. Both writes test the texts first and then, in one transaction, check the user,
 * hold the parent, look for a cycle, store the row and write the log. Holding the parent must come
 * before the cycle check, or the parent could change between the two. An edit also needs the
 * CategoryVersion read when its dialog opened.
 */
#include "masterdata/Categories.h"

#include <QSet>

#include "core/SerialNumbers.h"
#include "core/SystemLog.h"
#include "masterdata/GoodsItems.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/text/Width.h"
#include "schema/ColumnLengths.h"

namespace {

// Marks the top level in 上级; it is not the code of a stored category, so walks up the tree stop
// here.
const QString kTopLevel = QStringLiteral("0");
const QString kSystemCategory = QStringLiteral("[系统大类]");

// The readers below take the columns by position: 0 name, 1 prefix, 2 parent.
const char* const kSelectCategory = "SELECT 名称, 规格, 上级 FROM 商品信息 WHERE 级别 = 0 AND 编号 = ?";
const char* const kSelectParent = "SELECT 上级 FROM 商品信息 WHERE 级别 = 0 AND 编号 = ?";
const char* const kInsertCategory = "INSERT INTO 商品信息 (编号, 名称, 上级, 级别, 规格) VALUES (?, ?, ?, 0, ?)";
const char* const kUpdateCategory = "UPDATE 商品信息 SET 名称 = ?, 上级 = ?, 规格 = ? WHERE 级别 = 0 AND 编号 = ?";
// COALESCE is needed because NULL joined with text gives NULL, and such an employee would never
// get the grant. With code 40, "12,15" becomes "12,15,40" and NULL becomes ",40".
const char* const kGrantEverybody = "UPDATE 员工信息 SET 商品权限 = COALESCE(商品权限, '') || ',' || ?";
const char* const kGrantUser = "UPDATE 员工信息 SET 商品权限 = COALESCE(商品权限, '') || ',' || ? WHERE 编号 = ?";

const QString kCycleText = QStringLiteral("不能把分类移到它自己或它的下级分类之下！");
const QString kMissingParentText = QStringLiteral("所选上级分类不存在,请重新选择！");

} // namespace

CodeName LoadCategoryCodeName(Connection& connection, const QString& code, QString* error)
{
    Recordset rs(&connection);
    // A failed query and an unknown code give the same top-level answer, so only `error` lets a
    // caller tell them apart.
    if (!rs.open(QString::fromUtf8(kSelectCategory), {code})) {
        if (error)
            *error = connection.errorText();
        return {kTopLevel, kSystemCategory};
    }
    if (rs.eof())
        return {kTopLevel, kSystemCategory};
    return {code, rs.text(0)};
}

// Example: 5 lies under 3 and 3 at the top level. Moving 3 under 5 visits 5, then 3, which is the
// category itself, so it is refused; moving 5 under 3 visits 3, then "0", and is allowed. `seen`
// ends the walk when the stored rows already form a loop without `code`. A query error comes back
// as the problem text, so it blocks the change as well.
QString CategoryParentProblem(Connection& connection, const QString& code, const QString& parent)
{
    if (parent == kTopLevel)
        return {};
    QSet<QString> seen;
    QString ancestor = parent;
    bool first = true;
    // Walks up from the parent; meeting the category itself means a cycle.
    while (ancestor != kTopLevel && !seen.contains(ancestor)) {
        if (!code.isEmpty() && ancestor == code)
            return kCycleText;
        seen.insert(ancestor);
        Recordset rs(&connection);
        if (!rs.open(QString::fromUtf8(kSelectParent), {ancestor}))
            return connection.errorText();
        // Only the chosen parent has to exist. A gap further up the chain ends the walk without a
        // complaint.
        if (rs.eof())
            return first ? kMissingParentText : QString();
        ancestor = rs.text(0);
        first = false;
    }
    return {};
}

namespace {

// A category keeps its name in 名称 and its code prefix in 规格.
std::optional<QString> CategoryTextTooLong(const QString& name, const QString& prefix)
{
    return TooLongText(QStringLiteral("商品信息"), {{QStringLiteral("名称"), name, QStringLiteral("分类名")},
                                                   {QStringLiteral("规格"), prefix, QStringLiteral("前序")}});
}

} // namespace

WriteResult AddGoodsCategory(Connection& connection, const QString& name, const QString& parent,
                             const QString& prefix, CategoryGrant grant, const QString& userCode,
                             const std::optional<ActingUser>& acting)
{
    // Blanks are cut for this test only; the name is stored as typed.
    if (TrimBlanks(name).isEmpty())
        return WriteResult::empty();
    if (const std::optional<QString> tooLong = CategoryTextTooLong(name, prefix))
        return WriteResult::refused(*tooLong);
    return InTransaction(connection, [&]() -> WriteResult {
        if (const std::optional<WriteResult> stop = ActingUserStop(connection, acting))
            return *stop;
        // The parent is held first, so that the check below sees it as a
        // delete under way leaves it; the check gives the reason.
        HoldCategoryForFiling(connection, parent);
        const QString problem = CategoryParentProblem(connection, {}, parent);
        if (!problem.isEmpty())
            return WriteResult::refused(problem);
        const QString code = MakeSerialNumber(connection, QStringLiteral("商品信息"), QStringLiteral("13"), 6,
                                              QStringLiteral("商品信息"), QStringLiteral("编号"));
        // An empty code means that no number could be made, and the insert is then not tried.
        if (code.isEmpty() || !connection.execute(QString::fromUtf8(kInsertCategory), {code, name, parent, prefix}))
            return WriteResult::failed(connection.errorText());
        // Only a new top-level category needs grants, and with None no statement runs. A failed
        // grant ends the whole action as failed, so no category is left that nobody was given.
        if (parent == kTopLevel) {
            const bool granted = grant == CategoryGrant::Everybody
                ? connection.execute(QString::fromUtf8(kGrantEverybody), {code})
                : grant == CategoryGrant::OnlyUser ? connection.execute(QString::fromUtf8(kGrantUser), {code, userCode})
                                                   : true;
            if (!granted)
                return WriteResult::failed(connection.errorText());
        }
        WriteSystemLog(connection, QStringLiteral("添加新的商品分类:") + name);
        WriteResult done;
        done.code = code;
        return done;
    });
}

// nullopt covers both a missing row and a failed query; a caller that wants to show the reason
// should clear the connection's error first.
std::optional<CategoryVersion> LoadCategoryVersion(Connection& connection, const QString& code)
{
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(kSelectCategory), {code}) || rs.eof())
        return std::nullopt;
    return CategoryVersion{rs.text(0), rs.text(1), rs.text(2)};
}

WriteResult UpdateGoodsCategory(Connection& connection, const QString& code, const QString& name,
                                const QString& parent, const QString& prefix, const CategoryVersion& loaded,
                                const std::optional<ActingUser>& acting)
{
    if (TrimBlanks(name).isEmpty())
        return WriteResult::empty();
    if (const std::optional<QString> tooLong = CategoryTextTooLong(name, prefix))
        return WriteResult::refused(*tooLong);
    return InTransaction(connection, [&]() -> WriteResult {
        if (const std::optional<WriteResult> stop = ActingUserStop(connection, acting))
            return *stop;
        HoldCategoryForFiling(connection, parent);
        // Held until the end: an edit that waited for another compares with what that one stored.
        Recordset rs(&connection);
        // Reads the row again under a lock, since `loaded` may be old by now.
        if (!rs.open(QString::fromUtf8(kSelectCategory) + connection.dialect().forUpdate(), {code}) || rs.eof())
            return WriteResult::failed(connection.errorText());
        const CategoryVersion current{rs.text(0), rs.text(1), rs.text(2)};
        rs.close();
        // All three fields are compared. If a dialog loaded the name "A" and someone has stored
        // "B" since, the edit is refused even when it would change only the prefix.
        if (!(current == loaded))
            return WriteResult::refused(kCategoryChangedMeanwhileText);
        const QString oldName = current.名称;
        // Checked after the version test and with the category's own code, so that moving it below
        // itself or a descendant is found.
        const QString problem = CategoryParentProblem(connection, code, parent);
        if (!problem.isEmpty())
            return WriteResult::refused(problem);
        // The edit dialog keeps an empty prefix as empty text, the add dialog as NULL.
        if (!connection.execute(QString::fromUtf8(kUpdateCategory),
                                {name, parent, TextKeepingEmpty(TrimBlanks(prefix)), code}))
            return WriteResult::failed(connection.errorText());
        WriteSystemLog(connection, QStringLiteral("修改商品分类:") + name);
        WriteResult done;
        done.code = code;
        // Hands the former name to the caller, which can no longer read it from the table.
        done.oldName = oldName;
        return done;
    });
}
