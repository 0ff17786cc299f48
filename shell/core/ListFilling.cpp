/*
 * Fills combo boxes and trees from queries on the shared gConnection and selects combo entries by
 * number or text. The filling functions append to what the widget already holds, and a failed
 * query is shown in a message box, not reported to the caller. FillComboFromTable stores each
 * row's code as the entry's item data, which FindListItemByData later compares. FillTreeFromQuery
 * nests rows by their 上级 code and collects those it cannot place under a separate node.
 */
#include "shell/core/ListFilling.h"

#include <QComboBox>
#include <QHash>
#include <QTreeWidgetItem>

#include <vector>

#include "platform/db/Dialect.h"
#include "platform/db/Recordset.h"
#include "platform/text/Numbers.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/TreeBox.h"
#include "shell/core/Globals.h"

namespace {

const QString kErrorPrefix = QStringLiteral("程序出错了，出错信息：\r\n");

void showQueryError(const QString& error)
{
    MessageBoxService::show(kErrorPrefix + error, MessageBoxService::Information);
}

} // namespace

// Appends one entry per row without clearing the combo first, so a second call adds to the entries
// of the first. A caller's own statement has to return 编号 and 名称, because both are looked up by
// name.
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
    // Taken before the rows go in: in an empty combo this is -1, adding three rows makes Qt select
    // entry 0, and the saved -1 puts it back to no selection.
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

// Selects the first entry whose item data equals the value; without a match the selection stays as
// it was. Data that is not a number reads as 0, so looking for 0 also finds an entry without data.
void FindListItemByData(QComboBox* combo, qint64 value)
{
    if (!combo)
        return;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).toLongLong() == value) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

// The comparison is exact, including case and spaces; the first match wins, and no match leaves
// the selection alone.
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

// Returns the node count from before the call, or -1 without a tree. A failed query returns that
// count too and leaves the caption node in place, so the result does not tell success from
// failure.
int FillTreeFromQuery(const QString& caption, TreeBox* tree, const QString& statement, qint64 extraValue,
                      int rootImage, int firstLevelImage, int deeperImage, const QVariantList& params)
{
    if (!tree)
        return -1;
    const int before = tree->nodeCount();
    // Read before the caption node is added, to tell whether the tree already had a node 0. If it
    // had, the caption goes below it; if not, the caption itself serves as top for the 未知 node.
    QTreeWidgetItem* top = tree->node(0);
    QTreeWidgetItem* captionNode = tree->addNode(top, caption, rootImage, 0);
    if (!top)
        top = captionNode;

    Recordset rs(&gConnection);
    if (!rs.open(statement, params)) {
        showQueryError(gConnection.errorText());
    } else {
        struct Pending {
            QString code;
            QString name;
            qint64 parent;
        };
        // The first node of each item value among the nodes this call adds.
        QHash<qint64, QTreeWidgetItem*> placed;
        // With duplicate codes each row still gets its node, but children attach to the first one
        // placed.
        auto remember = [&placed](QTreeWidgetItem* item, qint64 value) {
            if (!placed.contains(value))
                placed.insert(value, item);
        };
        const int codeField = rs.fieldIndex(QStringLiteral("编号"));
        const int parentField = rs.fieldIndex(QStringLiteral("上级"));
        const int nameField = rs.fieldIndex(QStringLiteral("名称"));
        std::vector<Pending> pending;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QString code = rs.text(codeField);
            const QString name = rs.text(nameField);
            const QString parent = rs.text(parentField);
            // Only the exact text "0" marks a first-level row; any other parent, even an empty
            // one, waits until all rows are read.
            if (parent == QLatin1String("0")) {
                const qint64 value = TextToInteger(code);
                remember(tree->addNode(captionNode, name, firstLevelImage, value), value);
            } else {
                pending.push_back({code, name, TextToInteger(parent)});
            }
        }
        rs.close();

        // A child may come before its parent: go over the waiting rows again
        // as long as a pass places any of them. What is left then has no
        // parent among the rows, or only parents in a cycle.
        bool progress = true;
        // Rows 3 (parent 2), 2 (parent 1) and 1 (parent 0): row 1 is already placed, the first
        // pass places 2 but keeps 3, the second places 3. Each repeated pass has shortened the
        // list, so the loop ends.
        while (!pending.empty() && progress) {
            progress = false;
            std::vector<Pending> waiting;
            for (Pending& row : pending) {
                const auto parent = placed.constFind(row.parent);
                if (parent == placed.constEnd()) {
                    waiting.push_back(std::move(row));
                    continue;
                }
                const qint64 value = TextToInteger(row.code);
                // The parent pointer is taken from the iterator before remember inserts, since an
                // insertion can rehash the table and invalidate it.
                remember(tree->addNode(*parent, row.name, deeperImage, value), value);
                progress = true;
            }
            pending = std::move(waiting);
        }
        if (!pending.empty()) {
            // The leftovers go in flat, so a child of an unplaced row is not nested under it.
            QTreeWidgetItem* unknown = tree->addNode(top, QStringLiteral("未知") + caption, 12, extraValue);
            for (const Pending& row : pending)
                tree->addNode(unknown, row.name, 16, TextToInteger(row.code));
        }
    }
    tree->expandNode(0);
    return before;
}
