#pragma once

#include <QString>

#include <optional>

#include "movements/StockStatement.h"

class Connection;
class Report;

// Handed from GoodsMovementQueryDialog to GoodsMovementWindow, which empties
// them when it is destroyed.
extern StockStatement gMovementSql;
extern QString gMovementPeriod;  // "yyyy-MM-dd ～ yyyy-MM-dd"

// The effective movements of one goods item in a period (start "yyyy-MM-dd",
// end "yyyy-MM-dd 23:59:59"), in the warehouses the user may see, oldest
// first: 名称, 商品编号, 数量 (without sign), 单价, 方式, 操作时间 (the document
// date), 仓库编号, 仓库名称.
StockStatement GoodsStockStatement(const QString& goodsNo, const QString& start, const QString& end,
                                         const QString& userCode);

// Reads the goods name of the statement's first row into `name` (no value
// when there is no row). False when the query cannot run (the error is the
// connection's).
bool FirstMovementGoodsName(Connection& connection, const StockStatement& statement,
                            std::optional<QString>& name);

// Opens the movement query for a goods item; does nothing for an empty code.
void OpenGoodsMovementQuery(const QString& goodsNo);

// Shares the room the window gives the report among its columns after the
// fifth when there is room to spare (a narrower window leaves the columns as
// they are); the paper width follows, never above 21 and never down to
// nothing.
void FitMovementColumns(Report& report, int clientWidth);

void ResetGoodsMovementGlobals();
