/*
 * Builds the SQL that lists stock for counting, reads a filled-in count grid back by caption, and
 * stores it as a temporary count that can be listed and loaded again. The functions returning a
 * StockStatement run nothing themselves; they hand over the text with its parameters.
 * ReadCountRows gives its cells in the order of StocktakingCountCaptions, and SaveTemporaryCount
 * relies on that order for its INSERT. The globals at the end carry the grid, warehouse, company
 * and document number between the counting window and its result window.
 */
#include "movements/Stocktaking.h"

#include <QDate>
#include <QTreeWidgetItem>

#include "core/SerialNumbers.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/TypedNumber.h"
#include "platform/ui/TreeBox.h"

namespace {

// Per stock record and merged, from the stock view.
const char* const kViewRecords =
    "SELECT 物品编号, 物品名称, 规格, 单位, 数量, 平均单价, %1 AS 成本, 发票号, '' AS 盘点数量, '' AS 摘要 "
    "FROM 库存状况";
// The markers take the average price and the cost. A merged row can cover stock with different
// 发票号, so that column is left out.
const char* const kViewMerged =
    "SELECT 物品编号, 物品名称, 规格, 单位, SUM(数量) AS 数量, %1 AS 平均单价, %2 AS 成本, '' AS 盘点数量, "
    "'' AS 摘要 FROM 库存状况";
const char* const kViewGroup = " GROUP BY 物品编号, 物品名称, 规格, 单位";

// Every goods item with the stock it has (in the warehouse); stock of an
// item that is no goods item any more is listed under its own code.
const char* const kFullRecords =
    "SELECT COALESCE(商品.编号, 库存信息.商品编号) AS 物品编号, 商品.名称 AS 物品名称, 商品.规格 AS 规格, "
    "商品.单位 AS 单位, 库存信息.数量 AS 数量, 库存信息.单价 AS 平均单价, %1 AS 成本, 库存信息.发票号 AS 发票号, "
    "'' AS 盘点数量";
const char* const kFullMerged =
    "SELECT COALESCE(商品.编号, 库存信息.商品编号) AS 物品编号, 商品.名称 AS 物品名称, 商品.规格 AS 规格, "
    "商品.单位 AS 单位, SUM(库存信息.数量) AS 数量, %1 AS 平均单价, %2 AS 成本, '' AS 盘点数量";
// %1 takes further conditions for the inner join of warehouse and stock. They thin out the stock
// before the full outer join, so a goods item left without stock still gives a row.
const char* const kFullFrom =
    " FROM (SELECT 编号, 名称, 规格, 单位, 上级 FROM 商品信息 WHERE 级别 = 1) 商品 FULL OUTER JOIN "
    "(仓库信息 INNER JOIN 库存信息 ON 仓库信息.编号 = 库存信息.仓库编号%1 "
    "LEFT OUTER JOIN 公司信息 ON 库存信息.公司编号 = 公司信息.编号) ON 商品.编号 = 库存信息.商品编号";
// %1 names the table or view whose 仓库编号 is tested, so both kinds of load can use it; the ? is the
// employee.
const char* const kMayView =
    "EXISTS (SELECT 1 FROM 仓库查看权限 WHERE 仓库查看权限.仓库编号 = %1.仓库编号 AND 仓库查看权限.员工编号 = ?)";
const char* const kFullGroup = " GROUP BY COALESCE(商品.编号, 库存信息.商品编号), 商品.名称, 商品.规格, 商品.单位";

const char* const kInsertTemporaryHeader = "INSERT INTO 临时盘点单据 (编号, 公司编号, 仓库编号) VALUES (?, ?, ?)";
// These eleven columns are matched by position with lineValues: the count's number, then the ten
// captions in order.
const char* const kInsertTemporaryLines =
    "INSERT INTO 临时盘点明细 (编号, 物品编号, 物品名称, 规格, 单位, 数量, 平均单价, 成本, 发票号, 盘点数量, 摘要) VALUES ";
const char* const kSelectTemporaryNumbers = "SELECT 编号 FROM 临时盘点单据 ORDER BY ID DESC";
const char* const kSelectTemporaryLines =
    "SELECT 物品编号, 物品名称, 规格, 单位, 数量, 平均单价, 成本, 发票号, 盘点数量, 摘要 FROM 临时盘点明细 "
    "WHERE 编号 = ? ORDER BY ID";
const char* const kSelectHistory =
    "SELECT 编号, 操作时间 FROM 库单信息 WHERE 单据类型 = 6 ORDER BY 操作时间 DESC, 编号 DESC";

constexpr int kListedCounts = 13;
// A full insert binds 100 × 11 = 1100 parameters; raising this raises what the database must
// accept in one statement.
constexpr int kLinesPerInsert = 100;

// Columns of the count layout that hold numbers.
bool isNumberColumn(int column)
{
    // Positions in StocktakingCountCaptions: 数量, 平均单价, 成本 and 盘点数量.
    return column == 4 || column == 5 || column == 6 || column == 8;
}

QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// The values of one stored line; no value when a number cell is no number.
std::optional<QVariantList> lineValues(const QString& number, const CountRow& row)
{
    QVariantList values{number};
    for (int column = 0; column < static_cast<int>(row.size()); ++column) {
        const QString text = row[static_cast<size_t>(column)].trimmed();
        // A blank number cell is passed on as its text instead of failing the row, so a count with
        // goods not yet counted can be saved.
        if (!isNumberColumn(column) || text.isEmpty()) {
            values << row[static_cast<size_t>(column)];
            continue;
        }
        const std::optional<Decimal4> value = ReadTypedNumber(text).value;
        if (!value)
            return std::nullopt;
        values << value->toDb();
    }
    return values;
}

// Writes the lines with one INSERT, one bracketed group per line, their values flattened in the
// same order. `lines` must not be empty, or VALUES would have nothing after it.
bool insertLines(Connection& connection, const std::vector<QVariantList>& lines)
{
    QStringList rows;
    QVariantList params;
    for (const QVariantList& line : lines) {
        rows << QStringLiteral("(%1)").arg(placeholders(static_cast<int>(line.size())));
        params += line;
    }
    return connection.execute(QString::fromUtf8(kInsertTemporaryLines) + rows.join(QStringLiteral(", ")), params);
}

// Adds depth first, each child directly followed by its own descendants; the item itself is left
// to the caller.
void addDescendants(QTreeWidgetItem* item, QList<QTreeWidgetItem*>& taken)
{
    for (int i = 0; i < item->childCount(); ++i) {
        taken << item->child(i);
        addDescendants(item->child(i), taken);
    }
}

} // namespace

// Parameters are matched by position, so each value must be added in the order its ? appears in
// the finished text. In a full load the stock conditions sit inside the join and therefore come
// before the categories in WHERE.
StockStatement StocktakingLoadStatement(const StocktakingLoad& load, const Connection& connection)
{
    const Dialect& dialect = connection.dialect();
    StockStatement statement;
    QStringList where;
    const QString categoryList = placeholders(static_cast<int>(load.categories.size()));
    if (!load.full) {
        // The average is weighted by quantity: 10 at 2.00 and 30 at 4.00 give 140 / 40 = 3.5.
        // NULLIF turns a total of 0 into null, so the result is null instead of a division by
        // zero.
        statement.sql = load.merged
                            ? QString::fromUtf8(kViewMerged)
                                  .arg(QStringLiteral("ROUND(SUM(平均单价 * 数量) * 1.0 / NULLIF(SUM(数量), 0), 4)"),
                                       dialect.money(QStringLiteral("SUM(数量 * 平均单价)")))
                            : QString::fromUtf8(kViewRecords).arg(dialect.money(QStringLiteral("数量 * 平均单价")));
        if (!load.warehouse.isEmpty()) {
            where << QStringLiteral("仓库编号 = ?");
            statement.params << load.warehouse;
        }
        // COALESCE on both sides lets a null company match an empty one, which a plain = would
        // not. A company given as empty thus selects stock without a company, while none given
        // adds no condition.
        if (load.company) {
            where << QStringLiteral("COALESCE(公司编号, '') = COALESCE(?, '')");
            statement.params << *load.company;
        }
        if (!load.viewer.isEmpty()) {
            where << QString::fromUtf8(kMayView).arg(QStringLiteral("库存状况"));
            statement.params << load.viewer;
        }
        if (!load.categories.isEmpty()) {
            where << QStringLiteral("上级 IN (%1)").arg(categoryList);
            for (const QString& code : load.categories)
                statement.params << code;
        }
    } else {
        statement.sql =
            load.merged
                ? QString::fromUtf8(kFullMerged)
                      .arg(QStringLiteral("ROUND(SUM(库存信息.数量 * 库存信息.单价) * 1.0 / NULLIF(SUM(库存信息.数量), 0), 4)"),
                           dialect.money(QStringLiteral("SUM(库存信息.数量 * 库存信息.单价)")))
                : QString::fromUtf8(kFullRecords).arg(dialect.money(QStringLiteral("库存信息.数量 * 库存信息.单价")));
        // Warehouse, company and view right narrow the stock joined, not
        // the goods listed.
        QString stockJoined;
        // With warehouse 01 chosen, an item stocked only in 02 is still listed, without a
        // quantity; the same condition in WHERE would drop it.
        if (!load.warehouse.isEmpty()) {
            stockJoined += QStringLiteral(" AND 库存信息.仓库编号 = ?");
            statement.params << load.warehouse;
        }
        if (load.company) {
            stockJoined += QStringLiteral(" AND COALESCE(库存信息.公司编号, '') = COALESCE(?, '')");
            statement.params << *load.company;
        }
        if (!load.viewer.isEmpty()) {
            stockJoined += QStringLiteral(" AND ") + QString::fromUtf8(kMayView).arg(QStringLiteral("库存信息"));
            statement.params << load.viewer;
        }
        statement.sql += QString::fromUtf8(kFullFrom).arg(stockJoined);
        // 商品.上级 is null for stock whose goods item is gone, so choosing categories leaves that
        // stock out.
        if (!load.categories.isEmpty()) {
            where << QStringLiteral("商品.上级 IN (%1)").arg(categoryList);
            for (const QString& code : load.categories)
                statement.params << code;
        }
    }
    if (!where.isEmpty())
        statement.sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // Grouping must follow WHERE and precede the order. The order goes by column position: 1 is
    // 物品编号, and 8, which is used per record only, is 发票号.
    if (load.merged)
        statement.sql += QString::fromUtf8(load.full ? kFullGroup : kViewGroup);
    // Counting goes down the list, so it comes in a steady order.
    statement.sql += load.merged ? QStringLiteral(" ORDER BY 1") : QStringLiteral(" ORDER BY 1, 8");
    return statement;
}

// The order is relied on by position in the INSERT and SELECT of the temporary lines and in
// isNumberColumn; moving a caption means changing them too.
const QStringList& StocktakingCountCaptions()
{
    static const QStringList captions = {
        QStringLiteral("物品编号"), QStringLiteral("物品名称"), QStringLiteral("规格"),     QStringLiteral("单位"),
        QStringLiteral("数量"),     QStringLiteral("平均单价"), QStringLiteral("成本"),     QStringLiteral("发票号"),
        QStringLiteral("盘点数量"), QStringLiteral("摘要")};
    return captions;
}

// Looks each caption up in heading row 0 and takes the first match, so the grid may arrange its
// columns differently or lack some. Index 0 of the result is grid row 1.
std::vector<CountRow> ReadCountRows(const FlexGrid& grid)
{
    const QStringList& captions = StocktakingCountCaptions();
    std::vector<int> columns;
    for (const QString& caption : captions) {
        int found = -1;
        for (int col = 0; col < grid.Cols() && found < 0; ++col)
            if (grid.TextMatrix(0, col) == caption)
                found = col;
        columns.push_back(found);
    }
    std::vector<CountRow> rows;
    for (int row = 1; row < grid.Rows(); ++row) {
        CountRow texts;
        for (int col : columns)
            texts.push_back(col < 0 ? QString() : grid.ExactText(row, col));
        rows.push_back(std::move(texts));
    }
    return rows;
}

// Header and lines share one outer transaction, and every early return leaves it uncommitted. The
// failing row is counted from 0 within `rows`. Without rows, the header alone is stored.
TemporaryCountResult SaveTemporaryCount(Connection& connection, const QString& company, const QString& warehouse,
                                        const std::vector<CountRow>& rows)
{
    TemporaryCountResult result;
    const QString prefix = QStringLiteral("PDD") + QDate::currentDate().toString(QStringLiteral("yyMMdd"));
    const QString number = MakeSerialNumber(connection, QStringLiteral("临时盘点单"), prefix, 3,
                                            QStringLiteral("临时盘点单据"), QStringLiteral("编号"));
    Transaction transaction(connection);
    // An empty number is reported as a header failure, before anything is inserted.
    if (number.isEmpty() || !connection.execute(QString::fromUtf8(kInsertTemporaryHeader), {number, company, warehouse})) {
        result.stage = TemporaryCountResult::Header;
        return result;
    }
    // Lines go in by the hundred; when a hundred fails, its rows go in one
    // by one to find the row that fails.
    for (size_t first = 0; first < rows.size(); first += kLinesPerInsert) {
        // 250 rows give the ranges 0–99, 100–199 and 200–249; the minimum cuts the last one short.
        const size_t end = std::min(rows.size(), first + kLinesPerInsert);
        std::vector<QVariantList> lines;
        for (size_t i = first; i < end; ++i) {
            // Number texts are checked before their hundred is sent, so a bad one is reported with
            // its row without trying the insert.
            std::optional<QVariantList> values = lineValues(number, rows[i]);
            if (!values) {
                result.stage = TemporaryCountResult::Line;
                result.row = static_cast<int>(i);
                return result;
            }
            lines.push_back(std::move(*values));
        }
        Transaction chunk(connection);
        if (insertLines(connection, lines) && chunk.commit())
            continue;
        // The hundred's own transaction ends before its rows are sent again. If they all go in
        // singly, the loop carries on with the next hundred.
        chunk.rollback();
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!insertLines(connection, {lines[i]})) {
                result.stage = TemporaryCountResult::Line;
                // The eighth line of the second hundred has i = 7, which gives row 100 + 7 = 107.
                result.row = static_cast<int>(first + i);
                return result;
            }
        }
    }
    if (!transaction.commit()) {
        result.stage = TemporaryCountResult::Commit;
        return result;
    }
    // Set only after the commit, so a failed save returns no number.
    result.number = number;
    return result;
}

// A query that cannot be opened gives an empty list, the same as having no counts.
QStringList TemporaryCountNumbers(Connection& connection)
{
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(kSelectTemporaryNumbers) + connection.dialect().limit(kListedCounts)))
        return {};
    QStringList numbers;
    for (; !rs.eof(); rs.moveNext())
        numbers << rs.text(0);
    return numbers;
}

StockStatement TemporaryCountLines(const QString& number)
{
    return {QString::fromUtf8(kSelectTemporaryLines), {number}};
}

QStringList StocktakingHistoryEntries(Connection& connection)
{
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(kSelectHistory) + connection.dialect().limit(kListedCounts)))
        return {};
    QStringList entries;
    // The first ten characters of a yyyy-MM-dd time text are its date; the time of day is cut off.
    for (; !rs.eof(); rs.moveNext())
        entries << rs.text(1).left(10) + u'(' + rs.text(0) + u')';
    return entries;
}

CategoryChoice TickedCategories(const TreeBox& tree, bool withSubcategories)
{
    CategoryChoice choice;
    const int count = tree.nodeCount();
    for (int position = 1; position < count; ++position) {
        QTreeWidgetItem* item = tree.node(position);
        if (!item || item->checkState(0) != Qt::Checked)
            continue;
        QList<QTreeWidgetItem*> taken{item};
        if (withSubcategories && item->childCount() > 0) {
            // Descendants are taken whether or not they are ticked themselves.
            addDescendants(item, taken);
            // Steps past the descendants just taken so that none is added twice, which needs
            // positions to run depth first, parent before children. A ticked item at position 3
            // with 4 descendants makes `taken` 5 long: position becomes 7 and the loop goes on at
            // 8.
            position += static_cast<int>(taken.size()) - 1;
        }
        for (QTreeWidgetItem* node : taken) {
            choice.codes << QString::number(TreeBox::value(node));
            choice.names << node->text(0);
        }
    }
    return choice;
}

// A QPointer turns null when the grid is destroyed, so the result window can test it before
// reading.
QPointer<FlexGrid> gStocktakingGrid;
CodeName gStocktakingWarehouse;
bool gStocktakingFullCount = false;
QString gStocktakingCompany;
QList<int> gStocktakingColumnWidths;
QString gStocktakingDocNo;

// Emptying gStocktakingDocNo also gives up a number kept from a failed save, so the next save
// draws a new one.
void ResetStocktakingGlobals()
{
    gStocktakingGrid = nullptr;
    gStocktakingWarehouse = {};
    gStocktakingFullCount = false;
    gStocktakingCompany.clear();
    gStocktakingColumnWidths.clear();
    gStocktakingDocNo.clear();
}
