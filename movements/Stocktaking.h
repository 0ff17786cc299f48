#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "core/Records.h"
#include "movements/StockStatement.h"
#include "platform/text/Decimal4.h"

class Connection;
class FlexGrid;

// What the stock load of the stocktaking window lists.
struct StocktakingLoad {
    bool merged = false;      // one row per goods item instead of per stock record
    bool full = false;        // every goods item, also those without stock
    QString warehouse;        // empty: every warehouse
    QStringList categories;   // goods categories (上级); empty: all
    std::optional<QString> company;  // the company whose stock is listed; none: every company
    QString viewer;           // only warehouses this employee may see (仓库查看权限); empty: all
};

// The statement of a stock load. Per record it gives 物品编号, 物品名称, 规格,
// 单位, 数量, 平均单价, 成本, 发票号, 盘点数量 and (from the view) 摘要; merged
// loads have no 发票号. A merged item whose stock adds up to 0 has no average
// price. In a full load stock of a goods item that is gone keeps its code.
StockStatement StocktakingLoadStatement(const StocktakingLoad& load, const Connection& connection);

// The captions of the count layout, in the order a temporary count stores them.
const QStringList& StocktakingCountCaptions();

// One grid row read by caption: the texts of the count layout, empty for a
// column the grid does not have; a number the grid shows rounded is read
// whole, as it was loaded.
using CountRow = std::vector<QString>;  // indexed as StocktakingCountCaptions()
std::vector<CountRow> ReadCountRows(const FlexGrid& grid);

// How a temporary save ended.
struct TemporaryCountResult {
    enum Stage { Done, Header, Line, Commit };
    Stage stage = Done;
    int row = -1;      // the row that failed (Line)
    QString number;    // the temporary count's number when done
    bool ok() const { return stage == Done; }
};

// Stores every row as a temporary count of the company's warehouse, all or
// nothing. A number text that is no number fails its row.
TemporaryCountResult SaveTemporaryCount(Connection& connection, const QString& company, const QString& warehouse,
                                        const std::vector<CountRow>& rows);

// The newest 13 temporary counts, newest first.
QStringList TemporaryCountNumbers(Connection& connection);
// The lines of a temporary count, in the count layout.
StockStatement TemporaryCountLines(const QString& number);

// The newest 13 stocktaking documents as "yyyy-MM-dd(number)".
QStringList StocktakingHistoryEntries(Connection& connection);

// The category codes the tree's ticked items give, with their names; with
// `withSubcategories` a ticked item takes all its descendants, each once.
struct CategoryChoice {
    QStringList codes;
    QStringList names;
};
class TreeBox;
CategoryChoice TickedCategories(const TreeBox& tree, bool withSubcategories);

// --- state shared by the stocktaking window and its result window ---------

// The stock grid of StocktakingWindow, read by the result window.
extern QPointer<FlexGrid> gStocktakingGrid;
// The warehouse of the last load: 编号 "-1" when none was chosen.
extern CodeName gStocktakingWarehouse;
// Whether 全盘 was ticked at the last load.
extern bool gStocktakingFullCount;
// Handed to the result window: the chosen company and the stock grid's
// column widths without the one captioned "数量".
extern QString gStocktakingCompany;
extern QList<int> gStocktakingColumnWidths;
// The number reserved for the stocktaking being saved: kept over failed
// attempts, emptied by a successful save.
extern QString gStocktakingDocNo;

void ResetStocktakingGlobals();

// Prints a saved stocktaking document in a print preview.
void PrintStocktakingHistory(const QString& number);
