#pragma once

#include <QString>
#include <QVariantList>

// State of the entry windows that outlives a window: one set per document
// type for the whole run of the program.

// Who the code in a receiver box names.
constexpr int RECEIVER_NONE = 0;
constexpr int RECEIVER_EMPLOYEE = 1;  // 员工信息: stored as 申请人
constexpr int RECEIVER_PARTNER = 2;   // 供应商信息: stored as 供应商编号

// The kind of the last receiver picked (or taken over) in a window of the
// type; RECEIVER_NONE before the first.
int ReceiverKind(int docType);
void SetReceiverKind(int docType, int kind);

// Lines handed to a new issue window: a statement with its values, giving the
// issue layout's columns (行号, 编号, 名称, 规格, 单位, 数量, 单价, 金额, 发票号,
// 摘要, 库存数量). The issue window of the type loads it when it is created and
// empties it when it goes away.
struct PendingLinesQuery {
    QString sql;
    QVariantList params;
    bool isEmpty() const { return sql.isEmpty(); }
};
// The slot of an issue type (2, 9, 10, 12); other types have an unused slot.
PendingLinesQuery& PendingLinesQueryOf(int docType);

// Back to the starting state (tests, between cases).
void ResetStockGlobals();
