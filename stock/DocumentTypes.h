#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

class Connection;

// The fourteen kinds of stock document.
constexpr int DOC_TYPE_OTHER_RECEIPT = 1;
constexpr int DOC_TYPE_OTHER_ISSUE = 2;
constexpr int DOC_TYPE_ASSEMBLY = 3;
constexpr int DOC_TYPE_REQUISITION = 4;
constexpr int DOC_TYPE_TRANSFER = 5;
constexpr int DOC_TYPE_STOCKTAKING = 6;
constexpr int DOC_TYPE_PURCHASE_RECEIPT = 7;
constexpr int DOC_TYPE_SALES_RETURN = 8;
constexpr int DOC_TYPE_SALES_ISSUE = 9;
constexpr int DOC_TYPE_PURCHASE_RETURN = 10;
constexpr int DOC_TYPE_PRODUCTION_RECEIPT = 11;
constexpr int DOC_TYPE_MATERIAL_ISSUE = 12;
constexpr int DOC_TYPE_PICKUP = 13;
constexpr int DOC_TYPE_DAMAGE = 14;

// 库单信息.状态. Only the reversal procedure writes REVERSED.
constexpr int DOC_STATUS_PENDING = 0;
constexpr int DOC_STATUS_EFFECTIVE = 1;
constexpr int DOC_STATUS_REJECTED = 2;
constexpr int DOC_STATUS_REVERSED = 3;

// Sign of a document's stored line quantities.
enum class LineSign { Positive, Negative, Mixed, None };

struct DocumentType {
    int type = 0;
    QString prefix;        // of the document number, before "yyMMdd"
    QString sequence;      // serial sequence name of the number
    QString numberTable;   // where a drawn number must not exist yet
    QString method;        // fixed 方式; empty where the user picks the operation method (or none is stored)
    LineSign sign = LineSign::None;
    bool postsToEmptyBatch = false;  // lines keep another value in 发票号 (the production date)
    QString entryWindow;
    QString reviewWindow;  // empty: none
};

// The descriptor of a type 1 to 14, nullptr for any other value.
const DocumentType* FindDocumentType(int type);

// The batch a stored line posts to: the empty batch for the types that say
// so, else the line's 发票号 with NULL as the empty batch.
QString PostingBatch(int documentType, const QVariant& lineBatch);
// The same rule as SQL over a line's type and batch columns (fixed names).
QString PostingBatchSql(const QString& typeColumn, const QString& batchColumn);

// A free number for a new document of the type drawn on `day`: prefix,
// "yyMMdd" and a three-digit serial; empty when none could be drawn (the
// connection's error text says why).
QString DrawDocumentNumber(Connection& connection, int type, const QDate& day = QDate::currentDate());
