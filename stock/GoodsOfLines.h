#pragma once

#include <QString>

#include <optional>
#include <set>
#include <vector>

#include "stock/DocumentLines.h"

class Connection;

// The reason of a line whose goods were deleted before the save could hold them.
inline const QString kGoodsDeletedText = QStringLiteral("该商品已被删除");

// The goods codes the lines name, the empty code left out.
std::set<QString> GoodsOfLines(const std::vector<StockDocumentLine>& lines);

// Within a writing transaction, before the lines are written: holds their
// goods against a delete until the transaction ends (on a server the goods
// locks are shared, as a posting shares them; the embedded database's
// writer holds everything already) and finds the first line whose goods
// are gone: its index, -1 when none is, nullopt when the database failed.
// A delete that comes later waits and then finds the goods in use.
std::optional<int> HoldGoodsOfLines(Connection& connection, const std::vector<StockDocumentLine>& lines);

// Outside a transaction (after a rollback): the first line whose goods are
// gone, -1 when none is or the question could not be asked.
int LineWithoutGoods(Connection& connection, const std::vector<StockDocumentLine>& lines);
