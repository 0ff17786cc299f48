#include "stock/DocumentTypes.h"

#include <QStringList>

#include <array>

#include "platform/db/Connection.h"
#include "shell/core/SerialNumbers.h"

namespace {

using S = LineSign;

DocumentType make(int type, const char* prefix, const char* sequence, const char* method, LineSign sign,
                  const char* entry, const char* review, bool emptyBatch = false)
{
    // Requisitions live in their own tables.
    const char* numberTable = type == 4 ? "申领单据" : "库单信息";
    return {type,
            QString::fromUtf8(prefix),
            QString::fromUtf8(sequence),
            QString::fromUtf8(numberTable),
            QString::fromUtf8(method),
            sign,
            emptyBatch,
            QString::fromUtf8(entry),
            QString::fromUtf8(review)};
}

const std::array<DocumentType, 14>& types()
{
    // Stocktaking draws from the issue sequence: its numbers share that counter.
    static const std::array<DocumentType, 14> table = {
        make(1, "RKD", "入库单", "", S::Positive, "OtherReceiptWindow", "OtherReceiptReviewWindow"),
        make(2, "CKD", "出库单", "", S::Negative, "OtherIssueWindow", "OtherIssueReviewWindow"),
        make(3, "ZCD", "装拆单据", "拆装单", S::Mixed, "AssemblyWindow", "AssemblyReviewWindow"),
        make(4, "SLD", "申领单", "", S::None, "RequisitionWindow", ""),
        make(5, "DBD", "调拨单", "调拨单", S::Mixed, "TransferWindow", "TransferReviewWindow"),
        make(6, "PDD", "出库单", "盘点", S::Mixed, "StocktakingResultWindow", ""),
        make(7, "CGD", "采购单", "采购入库", S::Positive, "PurchaseReceiptWindow", "PurchaseReceiptReviewWindow"),
        make(8, "XTD", "销售退货单", "销售退货单", S::Positive, "SalesReturnWindow", "SalesReturnReviewWindow"),
        make(9, "XSD", "销售单", "销售出库", S::Negative, "SalesIssueWindow", "SalesIssueReviewWindow"),
        make(10, "CTD", "采购退货单", "采购退货", S::Negative, "PurchaseReturnWindow", "PurchaseReturnReviewWindow"),
        make(11, "SCD", "生产单", "生产入库单", S::Positive, "ProductionReceiptWindow",
             "ProductionReceiptReviewWindow", true),
        make(12, "LLD", "生产领料单", "生产领料", S::Negative, "MaterialIssueWindow", "MaterialIssueReviewWindow"),
        make(13, "LHD", "领货单", "领货单", S::Mixed, "PickupWindow", "PickupReviewWindow"),
        make(14, "BSD", "报损单", "报损", S::Negative, "DamageWindow", "DamageViewWindow"),
    };
    return table;
}

} // namespace

const DocumentType* FindDocumentType(int type)
{
    if (type < 1 || type > static_cast<int>(types().size()))
        return nullptr;
    return &types()[static_cast<size_t>(type - 1)];
}

QString PostingBatch(int documentType, const QVariant& lineBatch)
{
    const DocumentType* descriptor = FindDocumentType(documentType);
    if (descriptor && descriptor->postsToEmptyBatch)
        return {};
    return lineBatch.isNull() ? QString() : lineBatch.toString();
}

QString PostingBatchSql(const QString& typeColumn, const QString& batchColumn)
{
    QStringList emptyBatchTypes;
    for (const DocumentType& t : types())
        if (t.postsToEmptyBatch)
            emptyBatchTypes << QString::number(t.type);
    const QString batch = QStringLiteral("COALESCE(%1, '')").arg(batchColumn);
    if (emptyBatchTypes.isEmpty())
        return batch;
    return QStringLiteral("CASE WHEN %1 IN (%2) THEN '' ELSE %3 END").arg(typeColumn, emptyBatchTypes.join(u','), batch);
}

QString DrawDocumentNumber(Connection& connection, int type, const QDate& day)
{
    const DocumentType* descriptor = FindDocumentType(type);
    if (!descriptor) {
        connection.clearError();
        connection.setError(QStringLiteral("未知的单据类型: %1").arg(type));
        return {};
    }
    const QString prefix = descriptor->prefix + day.toString(QStringLiteral("yyMMdd"));
    return MakeSerialNumber(connection, descriptor->sequence, prefix, 3, descriptor->numberTable,
                            QStringLiteral("编号"));
}
