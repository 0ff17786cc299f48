#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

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

// Who stands beside the warehouse in an entry window's header.
enum class EntryPartner {
    None,          // production receipts
    SupplierList,  // other receipts: CB_供应商 lists partners and groups
    SupplierPick,  // purchase receipts: Edit_供应商 filled by the partner picker
    Receiver,      // issues and sales returns: an employee or a partner
};

enum class EntryPrint {
    GridTitledByMethod,  // the list of lines, titled with the chosen method
    GridTitledByLabel,   // the same, titled with 标签7
    Template,            // a designed document
};

// What makes one of the receipt and issue entry windows what it is.
struct EntryWindowKind {
    int type = 0;                // set from the document type
    const char* className = "";  // set from the document type's entry window
    QString label7;
    QString warehouseLabel;
    EntryPartner partner = EntryPartner::None;
    QString partnerLabel;
    QString receiverBoxName;  // Edit_收货方, Edit_退货方 or Edit_供货方
    int methodType = -1;      // 操作方式.类型 listed in CB_方式; -1: no method
    bool invoiceField = false;
    bool originalNoField = false;
    bool productionDateField = false;
    QStringList hideAfterRefresh;
    QString noWarehouseText;  // issues: 添加 without a warehouse
    bool remarkFromPick = true;
    EntryPrint print = EntryPrint::GridTitledByLabel;
    QString templateName;   // "cg.grf" / "XT.grf"
    QString templateTitle;  // its 参数1
};

// What the save of an entry window says.
struct EntrySaveTexts {
    QString incomplete;
    QString question;
    QString headerFailure;
    QString lineFailureHead;  // + name + "'出错！"
    QString success;
};

// What the review window of a receipt or issue type shows and says.
struct ReviewKind {
    int type = 0;                 // set from the document type
    const char* windowName = "";  // set from the document type's review window
    bool issue = false;           // set from the document type
    QString heading;              // 标签7, also the title of the printed list
    QString warehouseLabel;
    QString logText;    // followed by the number; empty: the approval writes no log row
    QString errorText;  // the approval failed
};

// A document list's "转出库单" item that starts the type's entry window with
// the chosen documents' lines.
struct IssuePrefill {
    QString caption;
    QString windowText;  // names the window being filled in when it is open already
};

// Everything the program knows of one document type. Registration, opening,
// the saves and the review windows read it from here.
struct DocumentType {
    int type = 0;
    QString prefix;       // of the document number, before "yyMMdd"
    QString sequence;     // serial sequence name of the number
    QString numberTable;  // where a drawn number must not exist yet
    QString method;       // fixed 方式; empty where the user picks the operation method (or none is stored)
    LineSign sign = LineSign::None;
    bool postsToEmptyBatch = false;  // lines keep another value in 发票号 (the production date)
    const char* entryWindow = "";
    const char* reviewWindow = "";  // empty: none
    // The receipt and issue types share one entry window, one save and one
    // review window; the parts below describe them and stay empty elsewhere.
    bool receiptOrIssue = false;
    bool issue = false;         // lines stored negative and posted out, with their batch
    bool receiver = false;      // the header names an employee or a partner as receiver
    bool chosenMethod = false;  // 方式 is picked from 操作方式 and its code keys the approval flow
    QString entryRight;         // asked before the entry window opens (main window, document lists)
    EntryWindowKind entry;
    EntrySaveTexts save;
    ReviewKind review;
    IssuePrefill prefill;  // caption empty: no "转出库单" item
};

// Every type, in the order the program lists them: the receipts, the issues,
// then the movement documents.
const std::vector<DocumentType>& DocumentTypes();

// The descriptor of a type 1 to 14, nullptr for any other value.
const DocumentType* FindDocumentType(int type);

// The receipt and issue parts; nullptr for any other type.
const EntryWindowKind* FindEntryWindowKind(int type);
const EntrySaveTexts* EntrySaveTextsOf(int type);
const ReviewKind* FindReviewKind(int type);
bool IsIssueType(int type);

// The batch a stored line posts to: the empty batch for the types that say
// so, else the line's 发票号 with NULL as the empty batch.
QString PostingBatch(int documentType, const QVariant& lineBatch);
// The same rule as SQL over a line's type and batch columns (fixed names).
QString PostingBatchSql(const QString& typeColumn, const QString& batchColumn);

// A free number for a new document of the type drawn on `day`: prefix,
// "yyMMdd" and a three-digit serial; empty when none could be drawn (the
// connection's error text says why).
QString DrawDocumentNumber(Connection& connection, int type, const QDate& day = QDate::currentDate());
