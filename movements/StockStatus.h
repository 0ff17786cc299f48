#pragma once

#include <QString>

#include "movements/StockStatement.h"

class Connection;

// The rows of 库存状况 the stock status window shows, always only those of
// the warehouses the user may see.
// Every row.
StockStatement StockStatusStatement(const QString& userCode);
// The goods directly in a category (not those of its subcategories).
StockStatement StockStatusInCategory(const QString& userCode, const QString& categoryCode);
// A typed search: a text with any character beyond ASCII is looked for in
// the goods names, any other text as pinyin initials in the short names;
// both literally (a typed "%" is a percent sign). An empty text lists every row.
StockStatement StockStatusSearch(const Connection& connection, const QString& userCode, const QString& text);
