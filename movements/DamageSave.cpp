#include "movements/DamageSave.h"

#include "movements/MovementPostingTexts.h"
#include "platform/text/Width.h"
#include "stock/DocumentSave.h"
#include "stock/DocumentTypes.h"

namespace {

QString lineFailed(const QString& name)
{
    return QStringLiteral("保存出库商品信息'") + name + QStringLiteral("'出错！");
}

} // namespace

QString DamageIncompleteText(const MovementHeader& header, const std::vector<MovementLine>& lines)
{
    if (header.编号.trimmed().isEmpty() || header.经手人.isEmpty() || NoWarehouse(header.仓库编号) || lines.empty())
        return QStringLiteral("请完整填写报损单据信息！");
    return {};
}

MovementOutcome SaveDamageDocument(Connection& connection, const MovementHeader& h,
                                   const std::vector<MovementLine>& grid, const QString& cash,
                                   const QString& account)
{
    MovementOutcome outcome;
    const std::vector<MovementLine> walked = LinesUpToEmptyName(grid);
    std::vector<StockDocumentLine> stored;
    stored.reserve(walked.size());
    for (const MovementLine& line : walked) {
        LineNumbers numbers;
        switch (ReadLineNumbers(line, true, numbers)) {
        case LineNumbersError::NotANumber:
            outcome.message = lineFailed(TrimBlanks(line.名称));
            return outcome;
        case LineNumbersError::Negative:
            outcome.message = NegativeQuantityText(line.名称);
            return outcome;
        case LineNumbersError::None:
            break;
        }
        StockDocumentLine s;
        s.店面编号 = h.店面编号;
        s.仓库编号 = h.仓库编号;
        s.商品编号 = line.编号.trimmed();
        s.数量 = -numbers.quantity;
        s.单价 = numbers.price;
        s.摘要 = line.摘要;
        s.发票号 = line.发票号;
        stored.push_back(s);
    }

    StockDocumentHeader header;
    header.编号 = h.编号.trimmed();
    header.经手人 = h.经手人;
    header.仓库编号 = h.仓库编号;
    header.备注 = h.备注;
    header.用户时间 = h.日期.toString(QStringLiteral("yyyy-MM-dd"));
    header.现付金额 = Decimal4::parseLeading(cash);
    header.记账 = Decimal4::parseLeading(account);
    header.单据类型 = DOC_TYPE_DAMAGE;
    header.方式 = FindDocumentType(DOC_TYPE_DAMAGE)->method;

    const SaveResult r = SaveStockDocument(connection, header, stored, {DOC_TYPE_DAMAGE, false, h.initiator});
    if (r.ok()) {
        outcome.done = true;
        outcome.effective = true;
        outcome.message = QStringLiteral("出库单据保存成功！");
        return outcome;
    }
    const bool known = r.lineIndex >= 0 && r.lineIndex < static_cast<int>(walked.size());
    const MovementLine line = known ? walked[static_cast<size_t>(r.lineIndex)] : MovementLine();
    switch (r.stage) {
    case SaveStage::Line:
        outcome.message = lineFailed(TrimBlanks(line.名称));
        break;
    case SaveStage::Posting:
        outcome.message = StockPostingFailureText(r.code, TrimBlanks(line.名称), line.发票号);
        break;
    default:
        outcome.message = QStringLiteral("保存库单信息出错！");
        break;
    }
    return outcome;
}
