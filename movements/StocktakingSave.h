#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "core/RightCheck.h"
#include "movements/Stocktaking.h"
#include "platform/text/Decimal4.h"

class Connection;

// One gain or loss of a count: the counted quantity minus the book quantity
// of one stock batch.
struct StocktakingDifference {
    QString goods;
    QString name;
    QString model;
    QString unit;
    QString price;  // 平均单价 with every digit; may be empty
    Decimal4 amount;
    QString batch;
    Decimal4 difference;
    QString remark;
    Decimal4 book;  // the book quantity the count started from
};

struct StocktakingDifferences {
    std::vector<StocktakingDifference> rows;
    QString refusal;  // why the count cannot be saved; empty when it can
};

inline const QString kMergedCountRefused = QStringLiteral("合并查询的盘点不能保存，请按批次查询后盘点");
inline const QString kStockMovedRefused = QStringLiteral("库存已发生变动，请重新查询后盘点！");
// The failure of a line, %1 the goods name.
inline const QString kStocktakingLineFailure = QStringLiteral("保存出库商品信息'%1'出错！");

// The differences of the counted rows (read by caption). A count loaded
// merged has no batch to post to and is refused; so is a count that is no
// number or below 0, and a price below 0 or an amount beyond the stored
// range. Rows without a count, without a goods code, or whose
// count reads exactly as the book quantity give nothing.
StocktakingDifferences ComputeStocktakingDifferences(const std::vector<CountRow>& rows, bool hasBatchColumn);

struct StocktakingSaveInput {
    QString number;
    QString user;          // 经手人 and 审核人
    QString userCompany;   // the lines' 店面编号, where stock is posted
    QString warehouse;
    QString company;       // the company chosen in the stocktaking window
    std::vector<StocktakingDifference> rows;
    // The window's user and right: nothing is stored once he may no longer
    // log in or lost the right (checked within the transaction).
    std::optional<ActingUser> acting = std::nullopt;
};

struct StocktakingSaveResult {
    enum Stage { Done, Header, Line, StockMoved, Posting, Commit };
    Stage stage = Done;
    int row = -1;    // the row that failed (Line, Posting)
    int code = 0;    // the posting's result (Posting)
    QString reason;  // why, for the user, where the save knows
    bool ok() const { return stage == Done; }
};

// Writes the stocktaking document (type 6, effective at once) with its
// lines and posts them, all or nothing. The batches are locked and read
// again first: when any holds other than the count started from, nothing
// is written (StockMoved).
StocktakingSaveResult SaveStocktaking(Connection& connection, const StocktakingSaveInput& input);
