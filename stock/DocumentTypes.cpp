/*
 * Builds one in-memory table of stock document types and answers every question about a type from
 * it. Small helpers fill the parts shared by several blocks, the table function adds what is
 * particular to each type, and a closing loop copies the shared values into the nested entry and
 * review descriptors. The table is created on first use and then only read, so the lookups can
 * hand out pointers into it. Entry, save and review lookups answer only for types flagged as
 * receipt or issue, and give null for the movement documents. Batch choice and document numbering
 * start from the same lookup, so a type's flags and prefix are set in one place.
 */
#include "stock/DocumentTypes.h"

#include <QStringList>

#include "core/SerialNumbers.h"
#include "platform/db/Connection.h"

namespace {

using S = LineSign;

// Fills the part that each type has. An empty method is passed where the type has no fixed one, as
// for 1, 2 and 4. The arguments are mostly plain strings, so two swapped ones still compile.
DocumentType make(int type, const char* prefix, const char* sequence, const char* method, LineSign sign,
                  const char* entryWindow, const char* reviewWindow)
{
    DocumentType d;
    d.type = type;
    d.prefix = QString::fromUtf8(prefix);
    d.sequence = QString::fromUtf8(sequence);
    // Requisitions live in their own tables.
    d.numberTable = type == DOC_TYPE_REQUISITION ? QStringLiteral("申领单据") : QStringLiteral("库单信息");
    d.method = QString::fromUtf8(method);
    d.sign = sign;
    d.entryWindow = entryWindow;
    d.reviewWindow = reviewWindow;
    return d;
}

// A receipt or issue type: its entry window, save and review window.
DocumentType receiptOrIssue(DocumentType d, const char* right)
{
    // This flag opens the entry, save and review lookups below; a type that skips this helper
    // stays hidden from them even though the final loop fills its descriptors.
    d.receiptOrIssue = true;
    // Derived from the sign, so make must have set that first: type 8 is Positive and becomes a
    // receipt, type 9 is Negative and becomes an issue.
    d.issue = d.sign == LineSign::Negative;
    d.entryRight = QString::fromUtf8(right);
    return d;
}

// The texts are passed by position into the aggregate, so their order here must follow the field
// order of EntrySaveTexts; a mix-up compiles and only shows as the wrong message.
EntrySaveTexts saveTexts(const char* incomplete, const char* question, const char* header, const char* line,
                         const char* success)
{
    return {QString::fromUtf8(incomplete), QString::fromUtf8(question), QString::fromUtf8(header),
            QString::fromUtf8(line), QString::fromUtf8(success)};
}

// Fills the texts only. Type, window name and issue flag are left to the loop at the end of
// table(), which takes them from the enclosing document type.
ReviewKind reviewTexts(const char* heading, const char* warehouseLabel, const char* logText, const char* errorText)
{
    ReviewKind r;
    r.heading = QString::fromUtf8(heading);
    r.warehouseLabel = QString::fromUtf8(warehouseLabel);
    r.logText = QString::fromUtf8(logText);
    r.errorText = QString::fromUtf8(errorText);
    return r;
}

// The one table of document types: a new type is one more block here.
std::vector<DocumentType> table()
{
    std::vector<DocumentType> t;
    // Shared by the four issue types, which hide this column after a refresh; the sales return
    // hides a different one.
    const QString issueHides = QStringLiteral("库存数量");

    // The same variable serves all eight receipt and issue blocks. Each block first assigns a
    // wholly new value, so a setting such as invoiceField here does not leak into the next type,
    // and push_back stores a copy.
    DocumentType d = receiptOrIssue(make(7, "CGD", "采购单", "采购入库", S::Positive, "PurchaseReceiptWindow",
                                         "PurchaseReceiptReviewWindow"),
                                    "52");
    d.entry.label7 = QStringLiteral("采购单");
    d.entry.warehouseLabel = QStringLiteral("进货仓：");
    d.entry.partner = EntryPartner::SupplierPick;
    d.entry.partnerLabel = QStringLiteral("供应商：");
    d.entry.invoiceField = true;
    d.entry.print = EntryPrint::Template;
    d.entry.templateName = QStringLiteral("cg.grf");
    d.entry.templateTitle = QStringLiteral("收　货　单");
    d.save = saveTexts("请完整填写采购单据信息！", "请确认本次采购明细是否正确,继续请点击是。", "保存库单信息出错！",
                       "保存采购商品信息'", "采购单保存成功！");
    d.review = reviewTexts("采购单", "进货仓：", "审核采购单:", "采购单审核出错！请联系管理员");
    t.push_back(d);

    d = receiptOrIssue(make(8, "XTD", "销售退货单", "销售退货单", S::Positive, "SalesReturnWindow",
                            "SalesReturnReviewWindow"),
                       "53");
    // The receiver flag does not follow the sign: this type is a receipt and still has it, as do
    // the four issue types.
    d.receiver = true;
    d.entry.label7 = QStringLiteral("销售退货单");
    d.entry.warehouseLabel = QStringLiteral("退回仓：");
    d.entry.partner = EntryPartner::Receiver;
    d.entry.partnerLabel = QStringLiteral("客  户：");
    d.entry.receiverBoxName = QStringLiteral("Edit_退货方");
    d.entry.originalNoField = true;
    d.entry.hideAfterRefresh = QStringList{QStringLiteral("商品编号")};
    d.entry.print = EntryPrint::Template;
    d.entry.templateName = QStringLiteral("XT.grf");
    d.entry.templateTitle = QStringLiteral("销售退货单");
    d.save = saveTexts("请完整填写退货单据信息！", "请确认本次退货明细是否正确,继续请点击是。", "保存单据信息出错！",
                       "保存入库商品信息'", "销售退货单保存成功！");
    d.review = reviewTexts("销售退货单", "退回仓：", "审核销售退货单据:", "销售退货单审核出错！请联系管理员");
    t.push_back(d);

    d = receiptOrIssue(make(11, "SCD", "生产单", "生产入库单", S::Positive, "ProductionReceiptWindow",
                            "ProductionReceiptReviewWindow"),
                       "54");
    // Makes both PostingBatch and PostingBatchSql ignore the batch on the line. This is the only
    // type that sets it.
    d.postsToEmptyBatch = true;
    d.entry.label7 = QStringLiteral("生产入库单");
    d.entry.warehouseLabel = QStringLiteral("存货仓：");
    d.entry.productionDateField = true;
    d.entry.remarkFromPick = false;
    d.save = saveTexts("请完整填写入库单据信息！", "请确认本次入库明细是否正确,继续请点击是。", "保存库单信息出错！",
                       "保存入库商品信息'", "入库单保存成功！");
    d.review = reviewTexts("生产入库单", "存货仓：", "审核入库单据:", "生产单审核出错！请联系管理员");
    t.push_back(d);

    d = receiptOrIssue(make(1, "RKD", "入库单", "", S::Positive, "OtherReceiptWindow", "OtherReceiptReviewWindow"),
                       "55");
    // Goes with the empty method passed to make: the method comes from a choice, not from the
    // table. methodType below is 1 here and 0 for the other issue, type 2.
    d.chosenMethod = true;
    d.entry.label7 = QStringLiteral("入库单");
    d.entry.warehouseLabel = QStringLiteral("进货仓：");
    d.entry.partner = EntryPartner::SupplierList;
    d.entry.partnerLabel = QStringLiteral("供应商：");
    d.entry.methodType = 1;
    d.entry.invoiceField = true;
    d.entry.print = EntryPrint::GridTitledByMethod;
    d.save = saveTexts("请完整填写入库单据信息！", "请确认本次入库明细是否正确,继续请点击是。", "保存库单信息出错！",
                       "保存入库商品信息'", "入库单保存成功！");
    d.review = reviewTexts("入库单", "进货仓：", "审批了入库单据:", "入库单审核出错！请联系管理员");
    t.push_back(d);

    d = receiptOrIssue(make(9, "XSD", "销售单", "销售出库", S::Negative, "SalesIssueWindow", "SalesIssueReviewWindow"),
                       "56");
    d.receiver = true;
    d.entry.label7 = QStringLiteral("销售单");
    d.entry.warehouseLabel = QStringLiteral("出货仓：");
    d.entry.partner = EntryPartner::Receiver;
    d.entry.partnerLabel = QStringLiteral("客  户：");
    d.entry.receiverBoxName = QStringLiteral("Edit_收货方");
    d.entry.hideAfterRefresh = QStringList{issueHides};
    d.entry.noWarehouseText = QStringLiteral("请先选择出货仓库!");
    d.save = saveTexts("请完整填写出库单据信息！", "请确认本次销售明细是否正确,继续请点击是。", "保存库单信息出错！",
                       "保存出库商品信息'", "销售单据保存成功！");
    d.review = reviewTexts("销售单", "出货仓：", "审核销售单据:", "销售单审核出错！请联系管理员");
    d.prefill = {QStringLiteral("销售出库"), QStringLiteral("销售出库单")};
    t.push_back(d);

    d = receiptOrIssue(make(10, "CTD", "采购退货单", "采购退货", S::Negative, "PurchaseReturnWindow",
                            "PurchaseReturnReviewWindow"),
                       "57");
    d.receiver = true;
    d.entry.label7 = QStringLiteral("采购退货单");
    d.entry.warehouseLabel = QStringLiteral("退货仓：");
    d.entry.partner = EntryPartner::Receiver;
    d.entry.partnerLabel = QStringLiteral("供应商：");
    d.entry.receiverBoxName = QStringLiteral("Edit_供货方");
    d.entry.originalNoField = true;
    d.entry.hideAfterRefresh = QStringList{issueHides};
    d.entry.noWarehouseText = QStringLiteral("请先选择接货仓库!");
    d.save = saveTexts("请完整填写出库单据信息！", "请确认本次出库明细是否正确,继续请点击是。", "保存库单信息出错！",
                       "保存出库商品信息'", "出库单据保存成功！");
    d.review = reviewTexts("采购退货单", "退货仓：", "审核退货单:", "入库单审核出错！请联系管理员");
    d.prefill = {QStringLiteral("采购退货"), QStringLiteral("采购退货单")};
    t.push_back(d);

    d = receiptOrIssue(make(12, "LLD", "生产领料单", "生产领料", S::Negative, "MaterialIssueWindow",
                            "MaterialIssueReviewWindow"),
                       "58");
    d.receiver = true;
    d.entry.label7 = QStringLiteral("生产领料单");
    d.entry.warehouseLabel = QStringLiteral("发货仓：");
    d.entry.partner = EntryPartner::Receiver;
    d.entry.partnerLabel = QStringLiteral("领料方：");
    d.entry.receiverBoxName = QStringLiteral("Edit_收货方");
    d.entry.hideAfterRefresh = QStringList{issueHides};
    d.entry.noWarehouseText = QStringLiteral("请先选择发货仓库!");
    d.save = saveTexts("请完整填写出库单据信息！", "请确认本次领料明细是否正确,继续请点击是。", "保存库单信息出错！",
                       "保存出库商品信息'", "出库单据保存成功！");
    d.review = reviewTexts("生产领料单", "发货仓：", "审核生产领料单:", "领料单审核出错！请联系管理员");
    d.prefill = {QStringLiteral("生产资料"), QStringLiteral("生产领料单")};
    t.push_back(d);

    d = receiptOrIssue(make(2, "CKD", "出库单", "", S::Negative, "OtherIssueWindow", "OtherIssueReviewWindow"), "59");
    d.receiver = true;
    d.chosenMethod = true;
    d.entry.label7 = QStringLiteral("出库单");
    d.entry.warehouseLabel = QStringLiteral("出货仓：");
    d.entry.partner = EntryPartner::Receiver;
    d.entry.partnerLabel = QStringLiteral("收货方：");
    d.entry.receiverBoxName = QStringLiteral("Edit_收货方");
    d.entry.methodType = 0;
    d.entry.hideAfterRefresh = QStringList{issueHides};
    d.entry.noWarehouseText = QStringLiteral("请先选择出货仓库!");
    d.entry.print = EntryPrint::GridTitledByMethod;
    d.save = saveTexts("请完整填写出库单据信息！", "请确认本次出库明细是否正确,继续请点击是。", "保存库单信息出错！",
                       "保存出库商品信息'", "出库单据保存成功！");
    // The other issue's approval writes no log row.
    d.review = reviewTexts("出库单", "出货仓：", "", "入库单审核出错！请联系管理员");
    d.prefill = {QStringLiteral("其它出库"), QStringLiteral("其它出库单")};
    t.push_back(d);

    // The movement documents: their windows and saves live in the subsystem above.
    t.push_back(make(3, "ZCD", "装拆单据", "拆装单", S::Mixed, "AssemblyWindow", "AssemblyReviewWindow"));
    // The one type with sign None. Its number is also checked by make, which gives it a different
    // number table from the rest.
    t.push_back(make(4, "SLD", "申领单", "", S::None, "RequisitionWindow", ""));
    t.push_back(make(5, "DBD", "调拨单", "调拨单", S::Mixed, "TransferWindow", "TransferReviewWindow"));
    // Stocktaking draws from the issue sequence: its numbers share that counter.
    t.push_back(make(6, "PDD", "出库单", "盘点", S::Mixed, "StocktakingResultWindow", ""));
    t.push_back(make(13, "LHD", "领货单", "领货单", S::Mixed, "PickupWindow", "PickupReviewWindow"));
    // Negative like the issues, but built without receiptOrIssue, so IsIssueType(14) is false.
    t.push_back(make(14, "BSD", "报损单", "报损", S::Negative, "DamageWindow", "DamageViewWindow"));

    // Runs after all blocks so that the nested descriptors cannot disagree with their type:
    // callers receive only a pointer to entry or review and need the number and window name there.
    // The loop must go by reference, or the copies would be filled and lost.
    for (DocumentType& type : t) {
        type.entry.type = type.type;
        type.entry.className = type.entryWindow;
        type.review.type = type.type;
        type.review.windowName = type.reviewWindow;
        type.review.issue = type.issue;
    }
    return t;
}

} // namespace

// The local static is built once, on the first call, and its initialisation is thread-safe. Since
// the vector is const and never grows, pointers to its elements stay valid until program exit.
const std::vector<DocumentType>& DocumentTypes()
{
    static const std::vector<DocumentType> types = table();
    return types;
}

// Searches by number because the table is not in numeric order; position says nothing about the
// type. An unknown number gives null, which each caller here tests.
const DocumentType* FindDocumentType(int type)
{
    for (const DocumentType& d : DocumentTypes())
        if (d.type == type)
            return &d;
    return nullptr;
}

// Null means either an unknown number or a movement document such as 5; callers cannot tell the
// two apart from the result.
const EntryWindowKind* FindEntryWindowKind(int type)
{
    const DocumentType* d = FindDocumentType(type);
    return d && d->receiptOrIssue ? &d->entry : nullptr;
}

const EntrySaveTexts* EntrySaveTextsOf(int type)
{
    const DocumentType* d = FindDocumentType(type);
    return d && d->receiptOrIssue ? &d->save : nullptr;
}

const ReviewKind* FindReviewKind(int type)
{
    const DocumentType* d = FindDocumentType(type);
    return d && d->receiptOrIssue ? &d->review : nullptr;
}

// False for an unknown type as well, so a false result does not prove that the document is a
// receipt.
bool IsIssueType(int type)
{
    const DocumentType* d = FindDocumentType(type);
    return d && d->receiptOrIssue && d->issue;
}

// Gives the batch a line is posted to. For type 11 a line with batch "B1" yields an empty batch;
// for type 7 it yields "B1". An unknown type is treated like an ordinary one. PostingBatchSql
// states the same rule for queries, so the two must change together.
QString PostingBatch(int documentType, const QVariant& lineBatch)
{
    const DocumentType* descriptor = FindDocumentType(documentType);
    if (descriptor && descriptor->postsToEmptyBatch)
        return {};
    return lineBatch.isNull() ? QString() : lineBatch.toString();
}

// Both arguments are pasted in as SQL text, so they must be column expressions, not values. With
// columns T and B the present table gives CASE WHEN T IN (11) THEN '' ELSE COALESCE(B, '') END.
QString PostingBatchSql(const QString& typeColumn, const QString& batchColumn)
{
    QStringList emptyBatchTypes;
    for (const DocumentType& t : DocumentTypes())
        if (t.postsToEmptyBatch)
            emptyBatchTypes << QString::number(t.type);
    // A NULL batch becomes empty text, matching what PostingBatch returns for a null value;
    // otherwise comparisons with an empty batch would not match such lines.
    const QString batch = QStringLiteral("COALESCE(%1, '')").arg(batchColumn);
    // Without this exit a table with no such type would produce IN (), which many databases
    // reject.
    if (emptyBatchTypes.isEmpty())
        return batch;
    // All three parts go in with one arg call, so a percent sign followed by a digit inside a
    // column expression is not taken for a placeholder.
    return QStringLiteral("CASE WHEN %1 IN (%2) THEN '' ELSE %3 END").arg(typeColumn, emptyBatchTypes.join(u','), batch);
}

// An unknown type returns an empty string and leaves its message on the connection, so callers
// must test the result before using it as a number.
QString DrawDocumentNumber(Connection& connection, int type, const QDate& day)
{
    const DocumentType* descriptor = FindDocumentType(type);
    if (!descriptor) {
        connection.clearError();
        connection.setError(QStringLiteral("未知的单据类型: %1").arg(type));
        return {};
    }
    // For type 7 and a day of 7 May 2031 this gives "CGD310507". An invalid date formats as empty
    // text and would leave only the letters.
    const QString prefix = descriptor->prefix + day.toString(QStringLiteral("yyMMdd"));
    // The sequence, not the type, selects the counter, and the number table is the one make chose
    // for the type.
    return MakeSerialNumber(connection, descriptor->sequence, prefix, 3, descriptor->numberTable,
                            QStringLiteral("编号"));
}
