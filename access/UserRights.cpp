/*
 * Turns the text list of menu rights into a flat tree, and reads, compares and stores the menu,
 * asset, warehouse and category rights of one employee. A save works in one transaction: it checks
 * the acting user, locks the employee's row, compares the stored rights with those read earlier,
 * guards the last rights setter and then writes. A step that fails or refuses before the commit
 * rolls everything back. The same loader supplies the early snapshot and the second reading inside
 * the transaction, so the two can be compared field by field.
 */
#include "access/UserRights.h"

#include <QFile>

#include "access/RightsSetters.h"
#include "core/ProgramFolder.h"
#include "core/RightCheck.h"
#include "core/SystemLog.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"

namespace {

const char* const kUpdateMenuRights = "UPDATE 员工信息 SET 权限 = ? WHERE 编号 = ?";
const char* const kDeleteAssetRights = "DELETE FROM 资产查看权限 WHERE 员工编号 = ?";
const char* const kInsertAssetRight = "INSERT INTO 资产查看权限 (部门编号, 员工编号) VALUES (?, ?)";
const char* const kDeleteWarehouseRights = "DELETE FROM 仓库查看权限 WHERE 员工编号 = ?";
// A warehouse that occurs twice in the choice is stored once instead of failing the save.
const char* const kInsertWarehouseRight = "INSERT INTO 仓库查看权限 (仓库编号, 员工编号) VALUES (?, ?) "
    "ON CONFLICT (员工编号, 仓库编号) DO NOTHING";
const char* const kUpdateCategoryRights = "UPDATE 员工信息 SET 商品权限 = ?, 可搜隐藏商品 = ? WHERE 编号 = ?";

// Selects just the key, because the row is wanted for its lock; the dialect's locking clause is
// appended where the statement is opened.
const char* const kHoldEmployee = "SELECT 编号 FROM 员工信息 WHERE 编号 = ?";
// LoadStoredUserRights reads these columns by position, so their order must match it.
const char* const kStoredRights = "SELECT 权限, 商品权限, 可搜隐藏商品 FROM 员工信息 WHERE 编号 = ?";
const char* const kStoredAssetRights = "SELECT 部门编号 FROM 资产查看权限 WHERE 员工编号 = ?";
const char* const kStoredWarehouseRights = "SELECT 仓库编号 FROM 仓库查看权限 WHERE 员工编号 = ?";

const QString kRightsFailed = QStringLiteral("权限设置失败！");
const QString kAssetRightsFailed = QStringLiteral("保存资产权限查看权限失败！");
const QString kCategoryRightsFailed = QStringLiteral("商品分类查看权限设置失败！");

// Returns the index of the new node, which its children store as their parent. An index stays
// valid while the vector grows; a pointer or reference into it would not.
int AddNode(std::vector<RightsTreeNode>& nodes, int parent, const QString& caption, qint64 value, bool group)
{
    nodes.push_back({parent, caption, value, group});
    return static_cast<int>(nodes.size()) - 1;
}

} // namespace

// Keeps two cursors: `current`, the parent for plain lines, and `last`, the node added last. With
// the lines ">A", "1.x", "\2.y", "3.z", "/4.w", A becomes node 1 and x node 2 under it; y hangs
// under x, which becomes current, so z hangs there too; w goes up from z past x and lands under A.
std::vector<RightsTreeNode> ParseAccessList(const QByteArray& gbkText, const QString& rootCaption)
{
    std::vector<RightsTreeNode> nodes;
    // The root comes first, so index 0 and nodes[last] exist from the first line on, and an empty
    // text still gives a tree.
    AddNode(nodes, -1, rootCaption, 0, false);
    int current = 0;
    int last = 0;
    // Splitting the raw bytes is possible because the second byte of a GBK character is never a
    // line feed.
    for (QByteArray line : gbkText.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QString text = FromGbk(line);
        // The caption of a group keeps its ">" mark.
        if (text.startsWith(u'>')) {
            last = current = AddNode(nodes, 0, text, 0, true);
            continue;
        }
        int parent = current;
        QString entry = text;
        if (text.startsWith(u'\\')) {
            parent = last;
            entry = text.mid(1);
        } else if (text.startsWith(u'/')) {
            // One level up from the parent of the node added last; a line
            // that has no such level hangs under the root.
            const int up = nodes[last].parent;
            // When the last node is the root, `up` is -1 and the first test keeps it from being
            // used as an index. When it hangs directly under the root, `up` is 0, whose own parent
            // is -1, so the entry goes under the root as well.
            parent = up >= 0 && nodes[up].parent >= 0 ? nodes[up].parent : 0;
            entry = text.mid(1);
        }
        // Text after a second dot is dropped: "12.a.b" gives the code 12 and the caption "a".
        const QStringList parts = entry.split(u'.');
        if (parts.size() < 2)
            continue;
        // The current parent moves only once the line has proved to hold a code and a caption, so
        // a skipped line leaves both cursors alone.
        if (text.startsWith(u'\\') || text.startsWith(u'/'))
            current = parent;
        last = AddNode(nodes, parent, parts[1], TextToInteger(parts[0]), false);
    }
    return nodes;
}

QString AccessListPath()
{
    return ProgramFile(QStringLiteral("Access.list"));
}

std::vector<RightsTreeNode> LoadAccessList(const QString& path, const QString& rootCaption)
{
    QFile file(path);
    // A file that cannot be read offers no rights, as an empty one.
    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    return ParseAccessList(text, rootCaption);
}

namespace {

// One attempt at the save. The checks come before the first write, and every exit before the
// commit rolls back explicitly.
WriteResult saveUserRightsOnce(Connection& connection, const QString& employee, const QString& employeeName,
                               const UserRightsChoice& choice, const std::optional<ActingUser>& acting,
                               const std::optional<StoredUserRights>& loaded)
{
    Transaction transaction(connection);
    const auto fail = [&](const QString& text) {
        transaction.rollback();
        return WriteResult::failed(text);
    };
    if (transaction.failed())
        return fail(kRightsFailed);
    // A refusal keeps its own status and text; any other stop is reported as a failure with the
    // general message.
    if (std::optional<WriteResult> stop = ActingUserStop(connection, acting)) {
        transaction.rollback();
        return stop->status == WriteResult::Refused ? *stop : WriteResult::failed(kRightsFailed);
    }
    // Without a snapshot there is nothing to compare, and the save overwrites whatever is stored.
    if (loaded) {
        // The employee's row held against another save until this one ends.
        Recordset held(&connection);
        // This tests just whether the statement ran. An employee who no longer exists gives no row
        // here and is noticed by the reading that follows.
        if (!held.open(QString::fromUtf8(kHoldEmployee) + connection.dialect().forUpdate(), {employee}))
            return fail(kRightsFailed);
        const std::optional<StoredUserRights> now = LoadStoredUserRights(connection, employee);
        if (!now)
            return fail(kRightsFailed);
        // Both sides hold sorted lists, so a mere difference in row order does not count as a
        // change.
        if (*now != *loaded) {
            transaction.rollback();
            return WriteResult::refused(kRightsChangedMeanwhileText);
        }
    }
    // Must run before the update, since it judges the setters by what is stored. New rights "1$7"
    // lack 42, so he would stop being a setter and another one has to exist. When the menu rights
    // are left alone, this right cannot be lost here.
    if (choice.menuRights) {
        const WriteResult kept = KeepARightsSetter(connection, employee,
                                                   RightsTextHolds(*choice.menuRights, kSetRightsRight),
                                                   kDropLastRightsSetterText);
        if (!kept.ok()) {
            transaction.rollback();
            return kept.status == WriteResult::Refused ? kept : WriteResult::failed(kRightsFailed);
        }
    }
    // The row count matters because an UPDATE that matches no employee still succeeds as a
    // statement.
    qint64 changed = 0;
    if (choice.menuRights
        && (!connection.execute(QString::fromUtf8(kUpdateMenuRights), {*choice.menuRights, employee}, &changed)
            || changed == 0))
        return fail(kRightsFailed);
    // The rows are replaced as a whole rather than compared one by one, so an empty list leaves
    // the employee with none. A later failure brings the old rows back through the rollback.
    if (!connection.execute(QString::fromUtf8(kDeleteAssetRights), {employee}))
        return fail(kAssetRightsFailed);
    for (const QString& unit : choice.assetUnits)
        if (!connection.execute(QString::fromUtf8(kInsertAssetRight), {unit, employee}))
            return fail(kAssetRightsFailed);
    if (!connection.execute(QString::fromUtf8(kDeleteWarehouseRights), {employee}))
        return fail(kAssetRightsFailed);
    for (const QString& warehouse : choice.warehouses)
        if (!connection.execute(QString::fromUtf8(kInsertWarehouseRight), {warehouse, employee}))
            return fail(kRightsFailed);
    // Also the check that the employee is still there when 权限 was left alone.
    if (!connection.execute(QString::fromUtf8(kUpdateCategoryRights),
                            {choice.categories, choice.searchHidden ? 1 : 0, employee}, &changed)
        || changed == 0)
        return fail(kCategoryRightsFailed);
    // Written on the same connection before the commit, so the entry belongs to the same
    // transaction as the rights it reports.
    WriteSystemLog(connection, QStringLiteral("设置了用户权限:") + employeeName);
    if (!transaction.commit())
        return WriteResult::failed(kCommitFailedText);
    return WriteResult::done(QStringLiteral("用户权限设置成功."));
}

} // namespace

// A failed query and a missing employee both give nothing, never a partly filled result.
std::optional<StoredUserRights> LoadStoredUserRights(Connection& connection, const QString& employee)
{
    StoredUserRights stored;
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(kStoredRights), {employee}) || rs.eof())
        return std::nullopt;
    stored.menuRights = rs.text(0);
    stored.categories = rs.text(1);
    // Any stored value other than 1 reads as false.
    stored.searchHidden = rs.field(2).toInt() == 1;
    // Pairs each statement with the list it fills; the recordset is reopened for each.
    const std::pair<const char*, QStringList*> lists[] = {{kStoredAssetRights, &stored.assetUnits},
                                                           {kStoredWarehouseRights, &stored.warehouses}};
    for (const auto& [statement, list] : lists) {
        if (!rs.open(QString::fromUtf8(statement), {employee}))
            return std::nullopt;
        for (; !rs.eof(); rs.moveNext())
            *list << rs.text(0);
        // List equality depends on order and the statements set none. Sorted, "30002, 30001" and
        // "30001, 30002" compare equal.
        list->sort();
    }
    return stored;
}

WriteResult SaveUserRights(Connection& connection, const QString& employee, const QString& employeeName,
                           const UserRightsChoice& choice, const std::optional<ActingUser>& acting,
                           const std::optional<StoredUserRights>& loaded)
{
    if (employee.isEmpty())
        return WriteResult::refused(QStringLiteral("出错了！"));
    WriteResult result;
    // The callback returns false for a failure alone; a refusal counts as a finished run, having
    // already rolled back. The result is captured by reference, so the caller gets that of the
    // last run.
    RunTransaction(connection, [&] {
        result = saveUserRightsOnce(connection, employee, employeeName, choice, acting, loaded);
        return result.status != WriteResult::Failed;
    });
    return result;
}
