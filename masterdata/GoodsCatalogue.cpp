/*
 * Builds the tree of goods categories, cuts it down to what the logged-in user is granted, and
 * turns the nodes that are left into a filter for goods queries. The steps depend on this order:
 * the filter functions read the codes from the tree, so they reflect the rights only after
 * LoadGoodsCategoryRights has pruned it. The globals defined here carry parameters from an opener
 * to the goods windows.
 */
#include "masterdata/GoodsCatalogue.h"

#include <QHash>
#include <QSet>
#include <QTreeWidgetItemIterator>

#include <vector>

#include "core/Globals.h"
#include "platform/db/Recordset.h"
#include "platform/text/Numbers.h"
#include "platform/ui/TreeBox.h"

GoodsPickReceiver gGoodsPickCallback;
QString gGoodsPickWarehouse;
int gGoodsBatchesShown = 0;
GoodsItemRecord gGoodsEditItem;
GoodsItemRecord gPackageEditItem;
QString gMovementGoodsNo;

namespace {

const char* const kSelectCategories = "SELECT 编号, 上级, 名称 FROM 商品信息 WHERE 级别 = 0 ORDER BY ID";
const char* const kSelectGrantedCategories = "SELECT 商品权限 FROM 员工信息 WHERE 编号 = ?";
const char* const kSelectSearchesHidden = "SELECT 可搜隐藏商品 FROM 员工信息 WHERE 编号 = ?";

constexpr int kRootImage = 1;
constexpr int kTopImage = 0;
constexpr int kDeeperImage = 4;
constexpr int kUnknownImage = 4;
constexpr int kUnplacedImage = 0;

} // namespace

bool LoadGoodsCategoryTree(TreeBox& tree, QString* failure)
{
    if (failure)
        failure->clear();
    // Repainting is off while nodes are added. Each return below has to switch it on again, or the
    // tree stays frozen.
    tree.setUpdatesEnabled(false);
    tree.clear();
    QTreeWidgetItem* root = tree.addNode(nullptr, QStringLiteral("所有分类"), kRootImage, 0);

    Recordset rs(&gConnection);
    if (!rs.open(QString::fromUtf8(kSelectCategories))) {
        tree.setUpdatesEnabled(true);
        if (failure)
            *failure = QStringLiteral("程序出错了，出错信息：\r\n") + gConnection.errorText();
        return false;
    }
    struct Pending {
        qint64 value;
        QString name;
        qint64 parent;
    };
    // The first node of every category value; the root (0) is never a parent here.
    QHash<qint64, QTreeWidgetItem*> placed;
    // With duplicate codes the first node gets the children. Value 0 is not registered, so a row
    // queued with parent 0 can't land under a node of that value.
    auto place = [&placed](QTreeWidgetItem* item, qint64 value) {
        if (value != 0 && !placed.contains(value))
            placed.insert(value, item);
    };
    std::vector<Pending> pending;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const qint64 value = TextToInteger(rs.text(0));
        const QString parent = rs.text(1);
        // Compares the text, not the number: a NULL parent is not a top-level category. It is
        // queued as 0, finds no parent and ends under 未知分类.
        if (parent == QLatin1String("0"))
            place(tree.addNode(root, rs.text(2), kTopImage, value), value);
        else
            pending.push_back({value, rs.text(2), parent.isNull() ? 0 : TextToInteger(parent)});
    }
    rs.close();

    // A category may come before its parent (a parent changed later to a
    // newer category): go over the waiting rows as long as a pass places one.
    // Whatever is left has a missing parent or sits in a cycle of parents.
    bool progress = true;
    // Say A is on top and C (parent B) is queued before B (parent A). The first pass places B but
    // keeps C, the second places C. A pass that places nothing ends the loop, so a cycle can't run
    // forever.
    while (!pending.empty() && progress) {
        progress = false;
        std::vector<Pending> waiting;
        for (Pending& row : pending) {
            QTreeWidgetItem* parent = placed.value(row.parent);
            if (!parent) {
                waiting.push_back(std::move(row));
                continue;
            }
            place(tree.addNode(parent, row.name, kDeeperImage, row.value), row.value);
            parent->setExpanded(true);
            progress = true;
        }
        pending = std::move(waiting);
    }
    // The collecting node exists only when something is left over. The rows go under it side by
    // side, without their own nesting.
    if (!pending.empty()) {
        QTreeWidgetItem* unknown = tree.addNode(root, QStringLiteral("未知分类"), kUnknownImage, kUnknownCategoryValue);
        for (const Pending& row : pending)
            tree.addNode(unknown, row.name, kUnplacedImage, row.value);
    }
    root->setExpanded(true);
    tree.setUpdatesEnabled(true);
    return true;
}

void LoadGoodsCategoryRights(TreeBox& tree)
{
    // If the query fails or finds no user, the set stays empty and every top-level node is
    // removed.
    QSet<qint64> granted;
    Recordset rs(&gConnection);
    if (rs.open(QString::fromUtf8(kSelectGrantedCategories), {gCurrentUser.用户.编号}) && !rs.eof()) {
        const QStringList pieces = rs.text(0).split(u',');
        for (const QString& piece : pieces)
            granted.insert(TextToInteger(piece));
    }
    granted.remove(0);  // empty pieces

    QTreeWidgetItem* root = tree.topLevelItem(0);
    if (!root)
        return;
    // Counts down because deleting a child shifts the ones after it. Only top-level nodes are
    // tested, 未知分类 by its own value among them; deeper nodes share the fate of their ancestor.
    for (int i = root->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* child = root->child(i);
        if (!granted.contains(TreeBox::value(child)))
            delete child;  // with its whole subtree
    }
}

// A failed query or any flag other than 1 falls through to the restricted case.
GoodsCategoryFilter ReadGoodsCategoryFilter(const TreeBox& tree)
{
    GoodsCategoryFilter filter;
    Recordset rs(&gConnection);
    if (rs.open(QString::fromUtf8(kSelectSearchesHidden), {gCurrentUser.用户.编号}) && !rs.eof()
        && TextToInteger(rs.text(0)) == 1) {
        filter.unrestricted = true;
        return filter;
    }
    QTreeWidgetItemIterator it(const_cast<TreeBox*>(&tree));
    // The iterator is already null for a tree without nodes and must not be advanced then.
    if (*it)
        ++it;  // the root lists nothing of its own
    for (; *it; ++it)
        filter.codes << QString::number(TreeBox::value(*it));
    return filter;
}

QString HiddenGoodsFilter(const TreeBox& tree)
{
    const GoodsCategoryFilter filter = ReadGoodsCategoryFilter(tree);
    if (filter.unrestricted)
        return {};
    // An empty text already means unrestricted, so "nothing visible" needs a member of its own.
    if (filter.codes.isEmpty())
        return QStringLiteral("'禁止查看'");
    return u'\'' + filter.codes.join(QStringLiteral("','")) + u'\'';
}
