#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "platform/text/Decimal4.h"

class StatementBatch;
class Connection;

// One stored line of 库房明细; 数量 carries the document's sign.
struct StockDocumentLine {
    QString 店面编号;
    QString 仓库编号;
    QString 商品编号;
    Decimal4 数量;
    std::optional<Decimal4> 单价;
    QString 摘要;
    QString 发票号;
    bool keepsEmptyRemark = false;  // an empty 摘要 is stored as empty text, not NULL
};

// The document the lines belong to, and the 操作日期 they get: a time
// "yyyy-MM-dd HH:mm:ss", or empty for the server's clock, which stands
// still within the transaction.
struct DocumentLinesTarget {
    QString number;
    int type = 0;
    QString time;
};

// Where the lines went: the batch's statements, each with the lines it holds.
struct QueuedLines {
    struct Part {
        int position;
        size_t from;
        size_t count;
    };
    std::vector<Part> parts;
    // The line refused when a statement of the lines failed: its index when
    // that statement held one line, -1 when it held several; none when no
    // statement of the lines failed.
    std::optional<int> refusedLine(const StatementBatch& batch) const;
};

// Why a line's texts cannot be stored as given (a NUL character, a text
// longer than its column keeps); empty when they can. Asked before anything
// is written, so every save refuses alike on both backends.
QString LineTextsFault(const StockDocumentLine& line);

// Writes the document's lines into 库房明细 with 状态 0, the one way every
// save writes them. On a server the lines travel as rows of one value, at
// most `perStatement` to a statement; elsewhere each line is one statement
// prepared once, which costs less than parsing a statement of many rows,
// and names the line refused.
QueuedLines QueueDocumentLines(Connection& connection, StatementBatch& batch, const DocumentLinesTarget& target,
                               const std::vector<StockDocumentLine>& lines, size_t perStatement);
