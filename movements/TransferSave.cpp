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

QString TransferIncompleteText(int type, const MovementHeader& header, const std::vector<MovementLine>& lines)
{
    if (header.编号.trimmed().isEmpty() || header.经手人.isEmpty() || NoWarehouse(header.仓库编号)
        || NoWarehouse(header.收货仓编号) || lines.empty())
        return isPickup(type) ? QStringLiteral("请完整填写领货单据信息！") : QStringLiteral("请完整填写调拨单据信息！");
    return {};
}

MovementOutcome SaveTransferDocument(Connection& connection, int type, const MovementHeader& h,
                                     const std::vector<MovementLine>& grid)
{
    MovementOutcome outcome;
    const QString headerFailed =
        isPickup(type) ? QStringLiteral("保存领货单据信息出错！") : QStringLiteral("保存调拨单据信息出错！");
    const std::vector<MovementLine> walked = LinesUpToEmptyName(grid);

    std::vector<StockDocumentLine> stored;
    stored.reserve(walked.size() * 2);
    for (const MovementLine& line : walked) {
        LineNumbers numbers;
        switch (ReadLineNumbers(line, true, numbers)) {
        case LineNumbersError::NotANumber:
            outcome.message = outLineFailed(TrimBlanks(line.名称));
            return outcome;
        case LineNumbersError::Negative:
            outcome.message = NegativeQuantityText(line.名称);
            return outcome;
        case LineNumbersError::None:
            break;
        }
        StockDocumentLine out;
        out.店面编号 = h.店面编号;
        out.仓库编号 = h.仓库编号;
        out.商品编号 = line.编号.trimmed();
        out.数量 = -numbers.quantity;
        out.单价 = numbers.price;
        out.摘要 = line.摘要;
        out.发票号 = line.发票号;
        StockDocumentLine in = out;
        in.仓库编号 = h.收货仓编号;
        in.数量 = numbers.quantity;
        stored.push_back(out);
        stored.push_back(in);
    }

    StockDocumentHeader header;
    header.编号 = h.编号.trimmed();
    header.经手人 = h.经手人;
    header.仓库编号 = h.仓库编号;
    header.收货仓编号 = h.收货仓编号;
    header.备注 = h.备注;
    header.用户时间 = h.日期.toString(QStringLiteral("yyyy-MM-dd"));
    header.单据类型 = type;
    header.方式 = FindDocumentType(type)->method;

    const SaveResult r = SaveStockDocument(connection, header, stored, {type, true, h.initiator});
    if (r.ok()) {
        outcome.done = true;
        outcome.effective = r.effective;
        outcome.message = isPickup(type) ? QStringLiteral("领货单据保存成功！") : QStringLiteral("调拨单据保存成功！");
        return outcome;
    }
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
    return outcome;
}
