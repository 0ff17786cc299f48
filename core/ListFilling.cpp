/*
 * Runs queries on the shared gConnection and turns their rows into combo box entries or tree
 * nodes; two helpers move a combo box's selection to a matching entry. A tree is built in two
 * stages: FillTreeFromQuery adds the top-level rows while it reads and sets the others aside, then
 * PlaceTreeRows hangs those under parents looked up in a TreeNodes hash. RememberTreeNode feeds
 * that hash in both stages, so each newly placed node can take children at once.
 */
#include "core/ListFilling.h"

#include <QComboBox>
#include <QHash>
#include <QTreeWidgetItem>

#include <vector>

#include "core/Globals.h"
#include "platform/db/Dialect.h"
#include "platform/db/Recordset.h"
#include "platform/text/Numbers.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/TreeBox.h"

namespace {

const QString kErrorPrefix = QStringLiteral("程序出错了，出错信息：\r\n");

void showQueryError(const QString& error)
{
    MessageBoxService::show(kErrorPrefix + error, MessageBoxService::Information);
}

} // namespace

void FillComboFromTable(QComboBox* combo, const QString& tableOrStatement, bool isStatement, const QVariantList& params)
{
    if (!combo)
        return;
    QString sql = tableOrStatement;
    if (!isStatement) {
        // The table name is spliced into the statement, so only a plain name will do.
        if (!Dialect::isPlainIdentifier(tableOrStatement)) {
            showQueryError(QStringLiteral("无效的表名：") + tableOrStatement);
            return;
        }
        sql = QStringLiteral("SELECT 编号, 名称 FROM %1 ORDER BY ID").arg(tableOrStatement);
    }
    Recordset rs(&gConnection);
    if (!rs.open(sql, params)) {
        showQueryError(gConnection.errorText());
        return;
    }
    // Read before the loop because adding to an empty box moves the index from -1 to 0; with two
    // rows added, the saved -1 restores "nothing selected".
    const int selected = combo->currentIndex();
    const int codeField = rs.fieldIndex(QStringLiteral("编号"));
    const int nameField = rs.fieldIndex(QStringLiteral("名称"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        combo->addItem(rs.text(nameField), qint64(TextToInteger(rs.text(codeField))));
    // A combo box picks its first entry by itself; only a single entry is
    // meant to be selected.
    combo->setCurrentIndex(combo->count() == 1 ? 0 : selected);
    rs.close();
}

void FindListItemByData(QComboBox* combo, qint64 value)
{
    if (!combo)
        return;
    for (int i = 0; i < combo->count(); ++i) {
        // Item data that is absent or not numeric converts to 0, so a search for 0 stops at such
        // an entry too.
        if (combo->itemData(i).toLongLong() == value) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

void FindListItemByText(QComboBox* combo, const QString& text)
{
    if (!combo)
        return;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == text) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

void RememberTreeNode(TreeNodes& placed, QTreeWidgetItem* node, qint64 value)
{
    // With a duplicate code the later node stays in the tree, but children go to the first.
    if (value != 0 && !placed.contains(value))
        placed.insert(value, node);
}

std::vector<TreeRow> PlaceTreeRows(TreeBox& tree, std::vector<TreeRow> rows, TreeNodes& placed, int image,
                                   const std::function<void(QTreeWidgetItem* parent)>& afterAdding)
{
    // With code 1 placed and the rows 3 (parent 2) and 2 (parent 1), the first pass defers 3 and
    // places 2, the second places 3. Rows 5 and 6 naming each other give a pass without progress,
    // which ends the loop.
    bool progress = true;
    while (!rows.empty() && progress) {
        progress = false;
        std::vector<TreeRow> waiting;
        for (TreeRow& row : rows) {
            QTreeWidgetItem* parent = placed.value(row.parent);
            if (!parent) {
                waiting.push_back(std::move(row));
                continue;
            }
            // Remembered at once, so later rows of the same pass already find this node.
            RememberTreeNode(placed, tree.addNode(parent, row.name, image, row.value), row.value);
            if (afterAdding)
                afterAdding(parent);
            progress = true;
        }
        rows = std::move(waiting);
    }
    return rows;
}

int FillTreeFromQuery(const QString& caption, TreeBox* tree, const QString& statement, qint64 extraValue,
                      int rootImage, int firstLevelImage, int deeperImage, const QVariantList& params)
{
    if (!tree)
        return -1;
    // Taken before the caption node is added, so that the count equals that node's position.
    const int before = tree->nodeCount();
    QTreeWidgetItem* top = tree->node(0);
    QTreeWidgetItem* captionNode = tree->addNode(top, caption, rootImage, 0);
    if (!top)
        top = captionNode;

    Recordset rs(&gConnection);
    // After a failed query the caption node stays, without rows, and its position is still
    // returned.
    if (!rs.open(statement, params)) {
        showQueryError(gConnection.errorText());
    } else {
        // Only the nodes this call adds can be parents of its rows.
        TreeNodes placed;
        const int codeField = rs.fieldIndex(QStringLiteral("编号"));
        const int parentField = rs.fieldIndex(QStringLiteral("上级"));
        const int nameField = rs.fieldIndex(QStringLiteral("名称"));
        std::vector<TreeRow> pending;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const qint64 value = TextToInteger(rs.text(codeField));
            const QString name = rs.text(nameField);
            const QString parent = rs.text(parentField);
            // Compared as text: another spelling that reads as 0 goes to the pending rows and is
            // stranded there, since code 0 is never remembered.
            if (parent == QLatin1String("0"))
                RememberTreeNode(placed, tree->addNode(captionNode, name, firstLevelImage, value), value);
            else
                pending.push_back({value, name, TextToInteger(parent)});
        }
        rs.close();

        const std::vector<TreeRow> stranded = PlaceTreeRows(*tree, std::move(pending), placed, deeperImage);
        if (!stranded.empty()) {
            QTreeWidgetItem* unknown = tree->addNode(top, QStringLiteral("未知") + caption, 12, extraValue);
            // Stranded rows are listed flat: a child of a stranded row sits beside it, not under
            // it.
            for (const TreeRow& row : stranded)
                tree->addNode(unknown, row.name, 16, row.value);
        }
    }
    tree->expandNode(0);
    return before;
}
