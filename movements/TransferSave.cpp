/*
 * Turns a transfer or pickup from the entry grid into a stock document and saves it.
 * TransferIncompleteText supplies the notice for missing entries; SaveTransferDocument reads names
 * and numbers, builds an out line and an in line per row and hands them to SaveStockDocument in
 * one call. The pair stays adjacent in the list, and the error path relies on that to find the
 * grid row and side that failed.
 */
#include "movements/TransferSave.h"

#include "movements/MovementPostingTexts.h"
#include "platform/text/Width.h"
#include "stock/DocumentSave.h"
#include "stock/DocumentTypes.h"

namespace {

bool isPickup(int type)
{
    return type == DOC_TYPE_PICKUP;
}

QString outLineFailed(const QString& name)
{
    return QStringLiteral("保存出库商品信息'") + name + QStringLiteral("'出错！");
}

} // namespace

QString TransferIncompleteText(int /*type*/, const MovementHeader& header, const std::vector<MovementLine>& lines)
{
    // A document number made of blanks counts as missing.
    if (header.编号.trimmed().isEmpty() || header.经手人.isEmpty() || NoWarehouse(header.仓库编号)
        || NoWarehouse(header.收货仓编号) || lines.empty())
        return QStringLiteral("请完整填写调拨单据信息！");  // the pickup's too
    return {};
}

MovementOutcome SaveTransferDocument(Connection& connection, int type, const MovementHeader& h,
                                     const std::vector<MovementLine>& grid)
{
    MovementOutcome outcome;
    const QString headerFailed =
        isPickup(type) ? QStringLiteral("保存领货单据信息出错！") : QStringLiteral("保存调拨单据信息出错！");
    // On refusal outcome.message is already filled and done stays unset, so returning here leaves
    // nothing written.
    const std::optional<std::vector<MovementLine>> named = LinesWithNames(grid, outcome.message);
    if (!named)
        return outcome;
    const std::vector<MovementLine>& walked = *named;

    const std::optional<std::vector<LineNumbers>> numbers = ReadAllLineNumbers(
        walked, [&walked](int i) { return outLineFailed(TrimBlanks(walked[static_cast<size_t>(i)].名称)); },
        outcome.message);
    if (!numbers)
        return outcome;
    std::vector<StockDocumentLine> stored;
    stored.reserve(walked.size() * 2);
    // A row of 5 from warehouse 1 to warehouse 2 becomes -5 in 1, then +5 in 2. The second line is
    // a copy of the first, so price and batch cannot differ between the sides.
    for (size_t i = 0; i < walked.size(); ++i) {
        const LineNumbers& n = (*numbers)[i];
        stored.push_back(StoredLine(h, walked[i], -n.quantity, n.price));
        StockDocumentLine in = stored.back();
        in.仓库编号 = h.收货仓编号;
        in.数量 = n.quantity;
        stored.push_back(in);
    }
    StockDocumentHeader header = StoredHeader(h, type);
    header.收货仓编号 = h.收货仓编号;

    const SaveResult r = SaveStockDocument(connection, header, stored, {type, true, h.initiator}, h.acting);
    if (r.ok()) {
        outcome.done = true;
        outcome.effective = r.effective;
        outcome.message = MessageWithStoredText(
            isPickup(type) ? QStringLiteral("领货单据保存成功！") : QStringLiteral("调拨单据保存成功！"), r);
        return outcome;
    }
    // Undoes the pairing: index 5 is row 2, in side; index 4 is row 2, out side. A negative index
    // names no line, so known must be tested before walked[row] is read.
    const int row = r.lineIndex / 2;
    const bool outRow = r.lineIndex % 2 == 0;
    const bool known = r.lineIndex >= 0 && row < static_cast<int>(walked.size());
    const QString name = known ? TrimBlanks(walked[row].名称) : QString();
    switch (r.stage) {
    case SaveStage::Line:
        outcome.message = outRow ? outLineFailed(name) : QStringLiteral("保存入库商品信息'") + name + QStringLiteral("'出错！");
        break;
    case SaveStage::Posting:
        outcome.message = StockPostingFailureText(r.code, name, known ? walked[row].发票号 : QString());
        break;
    default:
        outcome.message = headerFailed;
        break;
    }
    outcome.message = MessageWithStoredText(outcome.message, r);
    return outcome;
}
