/*
 * Checks a damage report for missing entries, turns its grid lines into stock lines and hands them
 * to SaveStockDocument for writing and posting. The save goes through names, line numbers and
 * typed amounts before it touches the stock tables; the first step that fails returns at once with
 * its message in the outcome.
 */
#include "movements/DamageSave.h"

#include "movements/MovementPostingTexts.h"
#include "platform/text/TypedNumber.h"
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
    const std::optional<std::vector<MovementLine>> named = LinesWithNames(grid, outcome.message);
    if (!named)
        return outcome;
    const std::vector<MovementLine>& walked = *named;
    // The callback's index counts in walked, so a fault names the right goods. Later, numbers[i]
    // must still belong to walked[i].
    const std::optional<std::vector<LineNumbers>> numbers = ReadAllLineNumbers(
        walked, [&walked](int i) { return lineFailed(TrimBlanks(walked[static_cast<size_t>(i)].名称)); },
        outcome.message);
    if (!numbers)
        return outcome;
    std::vector<StockDocumentLine> stored;
    stored.reserve(walked.size());
    // The sign is turned here because the goods leave the warehouse: a typed quantity of 5 is
    // stored as -5.
    for (size_t i = 0; i < walked.size(); ++i)
        stored.push_back(StoredLine(h, walked[i], -(*numbers)[i].quantity, (*numbers)[i].price));
    const TypedAmount paid = ReadTypedAmount(QStringLiteral("现金付款"), cash);
    const TypedAmount onAccount = ReadTypedAmount(QStringLiteral("记账"), account);
    if (!paid.ok() || !onAccount.ok()) {
        // When both amounts are faulty, the cash fault is the one shown.
        outcome.message = paid.ok() ? onAccount.fault : paid.fault;
        return outcome;
    }
    StockDocumentHeader header = StoredHeader(h, DOC_TYPE_DAMAGE);
    header.现付金额 = paid.value;
    header.记账 = onAccount.value;

    const SaveResult r = SaveStockDocument(connection, header, stored, {DOC_TYPE_DAMAGE, false, h.initiator}, h.acting);
    if (r.ok()) {
        outcome.done = true;
        outcome.effective = true;
        outcome.message = MessageWithStoredText(QStringLiteral("出库单据保存成功！"), r);
        return outcome;
    }
    // A failure need not belong to a line. An index outside the list, such as -1, gives an empty
    // line, so the messages below never index out of range.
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
    // Text that came back with the result is joined to whichever message was chosen above.
    outcome.message = MessageWithStoredText(outcome.message, r);
    return outcome;
}
