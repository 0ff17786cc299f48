/*
 * Shared rules for writing and showing master data. FindReference walks a list of places to see
 * whether a code is still in use, and DeleteUnlessUsed runs it between reading a row's name and
 * deleting the row, so a refusal can name both the row and its user. The outcome travels as a
 * WriteResult, which a window passes to TellUnfinished to learn whether to go on. The remaining
 * helpers keep a code beside an edit box's text and fill or search the code trees.
 */
#include "masterdata/MasterDataRules.h"

#include <QObject>
#include <QTreeWidgetItem>
#include <QVariant>

#include "core/ListFilling.h"
#include "core/SystemLog.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/TreeBox.h"

namespace {

constexpr qint64 kUnplacedValue = 10000;

} // namespace

// The return value is the caller's signal to stop: `if (TellUnfinished(...)) return;` leaves just
// the success path below it. A blank name shows no message here and still returns true, even when
// `onEmpty` is not given.
bool TellUnfinished(const WriteResult& result, const QString& failure, int failureFlags,
                    const std::function<void()>& onEmpty)
{
    switch (result.status) {
    case WriteResult::Done:
        return false;
    case WriteResult::Empty:
        if (onEmpty)
            onEmpty();
        break;
    case WriteResult::Refused:
        MessageBoxService::show(result.message, MessageBoxService::Information);
        break;
    case WriteResult::Failed:
        MessageBoxService::show(failure, failureFlags);
        break;
    }
    return true;
}

// The two "nothing found" results differ: an empty text means the places were checked and are
// free, while nullopt means a check could not be made, so callers must test the optional before
// the text. The list order decides which user is named.
std::optional<QString> FindReference(Connection& connection, const std::vector<Reference>& places,
                                     const QString& value)
{
    for (const Reference& place : places) {
        // Table and column names cannot be bound as parameters and go into the SQL text itself, so
        // a name that is not a plain identifier ends the search. The value is bound.
        if (!Dialect::isPlainIdentifier(place.table) || !Dialect::isPlainIdentifier(place.column))
            return std::nullopt;
        const std::optional<bool> exists = TableExists(connection, place.table);
        if (!exists)
            return std::nullopt;
        if (!*exists)
            continue;
        Recordset rs(&connection);
        // One row is enough to prove use, so the query stops at the first.
        const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(place.table, place.column)
            + connection.dialect().limit(1);
        if (!rs.open(sql, {value}))
            return std::nullopt;
        if (!rs.eof())
            return place.what;
    }
    return QString();
}

// `key` finds the row for the name query and the delete, while `code` is what the places are
// searched for; the two may differ. A row that is already gone counts as a failure, not as a
// finished delete.
WriteResult DeleteUnlessUsed(Connection& connection, const QString& code, const std::vector<Reference>& places,
                             const QString& selectName, const QString& remove, const QVariantList& key,
                             const QString& logEvent)
{
    return InTransaction(connection, [&]() -> WriteResult {
        Recordset rs(&connection);
        if (!rs.open(selectName, key) || rs.eof())
            return WriteResult::failed(connection.errorText());
        // The name is read first because the refusal, the log row and `oldName` need it, and after
        // the delete it could no longer be read.
        const QString name = rs.text(0);
        rs.close();
        const std::optional<QString> user = FindReference(connection, places, code);
        // A check that could not run must not count as "unused", so it fails before the delete is
        // reached.
        if (!user)
            return WriteResult::failed(connection.errorText());
        if (!user->isEmpty())
            return WriteResult::refused(StillUsedText(name, *user));
        if (!connection.execute(remove, key))
            return WriteResult::failed(connection.errorText());
        if (!logEvent.isEmpty())
            WriteSystemLog(connection, logEvent + name);
        WriteResult done;
        done.code = code;
        done.oldName = name;
        return done;
    });
}

QString StillUsedText(const QString& name, const QString& what)
{
    // For 总部 and 仓库 this gives “总部”仍被仓库使用,不能删除！ The two-argument arg() fills both places in one
    // pass, so a "%2" inside a name stays as it is.
    return QStringLiteral("“%1”仍被%2使用,不能删除！").arg(name, what);
}

const std::vector<Reference>& CompanyReferences()
{
    // 员工信息 and 固定资产 appear twice because two of their columns can hold the code. With a warehouse
    // and an employee under one company, the user is told 仓库, which comes earlier in the list.
    static const std::vector<Reference> places = {
        {QStringLiteral("部门信息"), QStringLiteral("上级"), QStringLiteral("部门")},
        {QStringLiteral("仓库信息"), QStringLiteral("上级"), QStringLiteral("仓库")},
        {QStringLiteral("员工信息"), QStringLiteral("店面编号"), QStringLiteral("员工")},
        {QStringLiteral("员工信息"), QStringLiteral("上级"), QStringLiteral("员工")},
        {QStringLiteral("库存信息"), QStringLiteral("公司编号"), QStringLiteral("库存")},
        {QStringLiteral("固定资产"), QStringLiteral("公司编号"), QStringLiteral("固定资产")},
        {QStringLiteral("固定资产"), QStringLiteral("使用部门编号"), QStringLiteral("固定资产")},
    };
    return places;
}

const std::vector<Reference>& DepartmentReferences()
{
    static const std::vector<Reference> places = {
        {QStringLiteral("部门信息"), QStringLiteral("上级"), QStringLiteral("下级部门")},
        {QStringLiteral("员工信息"), QStringLiteral("上级"), QStringLiteral("员工")},
        {QStringLiteral("员工信息"), QStringLiteral("部门"), QStringLiteral("员工")},
        {QStringLiteral("固定资产"), QStringLiteral("使用部门编号"), QStringLiteral("固定资产")},
    };
    return places;
}

const std::vector<Reference>& WarehouseReferences()
{
    static const std::vector<Reference> places = {
        {QStringLiteral("库存信息"), QStringLiteral("仓库编号"), QStringLiteral("库存")},
        {QStringLiteral("库房明细"), QStringLiteral("仓库编号"), QStringLiteral("单据")},
        {QStringLiteral("库单信息"), QStringLiteral("仓库编号"), QStringLiteral("单据")},
        {QStringLiteral("库单信息"), QStringLiteral("收货仓编号"), QStringLiteral("单据")},
        {QStringLiteral("固定资产"), QStringLiteral("存放地点编号"), QStringLiteral("固定资产")},
    };
    return places;
}

const std::vector<Reference>& PartnerReferences()
{
    static const std::vector<Reference> places = {
        {QStringLiteral("库单信息"), QStringLiteral("供应商编号"), QStringLiteral("单据")},
    };
    return places;
}

QString BoxTag(const QObject* box)
{
    // A box that was never tagged gives an empty text, the same as a null box.
    return box ? box->property("tag").toString() : QString();
}

void SetBoxTag(QObject* box, const QString& code)
{
    if (box)
        box->setProperty("tag", code);
}

void LoadCodeTree(TreeBox* tree, const QString& rootCaption, const QString& statement)
{
    if (!tree)
        return;
    tree->clear();
    FillTreeFromQuery(rootCaption, tree, statement, kUnplacedValue, 1, 0, 4);
    // The shared filler names its node of unplaced rows after the caption;
    // these trees call it "未知分类" and draw it like a placed node.
    QTreeWidgetItem* root = tree->node(0);
    if (!root || root->childCount() == 0)
        return;
    // The node of unplaced rows is looked for as the last child of the root. Both its value and
    // its caption must match, so a real row with the code 10000 but another name keeps its caption
    // and image. With the root 商品分类, 未知商品分类 becomes 未知分类.
    QTreeWidgetItem* last = root->child(root->childCount() - 1);
    if (TreeBox::value(last) != kUnplacedValue || last->text(0) != QStringLiteral("未知") + rootCaption)
        return;
    last->setText(0, QStringLiteral("未知分类"));
    tree->setImage(last, 4);
    for (int i = 0; i < last->childCount(); ++i)
        tree->setImage(last->child(i), 0);
}

QTreeWidgetItem* FindNodeByValue(TreeBox* tree, qint64 value)
{
    if (!tree)
        return nullptr;
    // Node 0 is the root and is skipped, so a search for 0, the root's own value, does not return
    // it.
    for (int i = 1, n = tree->nodeCount(); i < n; ++i) {
        QTreeWidgetItem* item = tree->node(i);
        if (TreeBox::value(item) == value)
            return item;
    }
    return nullptr;
}
