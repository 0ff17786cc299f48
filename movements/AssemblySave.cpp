/*
 * Checks an assembly for completeness and stores it as one stock document. Materials and products
 * are joined into a single list, materials first, and the number of materials marks the border
 * between them. That border decides the sign of each stored quantity and, when a step fails, which
 * kind of message the user gets. Each refusal comes back in the outcome's message, and nothing is
 * shown to the user from here.
 */
#include "movements/AssemblySave.h"

#include "platform/text/Width.h"
#include "stock/DocumentSave.h"
#include "stock/DocumentTypes.h"
#include "stock/StockPosting.h"

namespace {

QString materialLineFailed(const QString& name)
{
    return QStringLiteral("提取材料商品信息'") + name + QStringLiteral("'出错！");
}

QString productLineFailed(const QString& name)
{
    return QStringLiteral("保存产出商品信息'") + name + QStringLiteral("'出错！");
}

} // namespace

QString AssemblyIncompleteText(const MovementHeader& header, const std::vector<MovementLine>& materials,
                               const std::vector<MovementLine>& products)
{
    // The line sets are tested only for being non-empty here; names and numbers are examined later
    // by SaveAssemblyDocument.
    if (header.编号.trimmed().isEmpty() || header.经手人.isEmpty() || NoWarehouse(header.仓库编号) || materials.empty()
        || products.empty())
        return QStringLiteral("请完整填写单据信息！");
    return {};
}

MovementOutcome SaveAssemblyDocument(Connection& connection, const MovementHeader& h,
                                     const std::vector<MovementLine>& materialGrid,
                                     const std::vector<MovementLine>& productGrid)
{
    MovementOutcome outcome;
    // The helper writes its refusal text straight into outcome.message, so the early returns need
    // not set it.
    const std::optional<std::vector<MovementLine>> materials = LinesWithNames(materialGrid, outcome.message);
    if (!materials)
        return outcome;
    const std::optional<std::vector<MovementLine>> products = LinesWithNames(productGrid, outcome.message);
    if (!products)
        return outcome;
    // With 2 materials and 3 products, indexes 0 and 1 are materials and 2 to 4 are products.
    // Number reading, storing and error reporting all rely on this order.
    std::vector<MovementLine> walked = *materials;
    walked.insert(walked.end(), products->begin(), products->end());
    const int materialCount = static_cast<int>(materials->size());

    auto lineFailed = [&walked, materialCount](int i) {
        const QString name = TrimBlanks(walked[static_cast<size_t>(i)].名称);
        return i < materialCount ? materialLineFailed(name) : productLineFailed(name);
    };
    const std::optional<std::vector<LineNumbers>> numbers = ReadAllLineNumbers(walked, lineFailed, outcome.message);
    if (!numbers)
        return outcome;
    std::vector<StockDocumentLine> stored;
    stored.reserve(walked.size());
    for (int i = 0; i < static_cast<int>(walked.size()); ++i) {
        const LineNumbers& n = (*numbers)[static_cast<size_t>(i)];
        // With materialCount 2, a quantity of 5 is stored as -5 at index 1 and as 5 at index 2.
        const bool material = i < materialCount;
        // An empty price is stored as 0 here; products go to the empty batch.
        stored.push_back(StoredLine(h, walked[static_cast<size_t>(i)], material ? -n.quantity : n.quantity,
                                    n.price.value_or(Decimal4())));
        if (!material) {
            stored.back().发票号.clear();
            stored.back().keepsEmptyRemark = true;
        }
    }
    StockDocumentHeader header = StoredHeader(h, DOC_TYPE_ASSEMBLY);
    header.keepsEmptyTexts = true;

    const SaveResult r = SaveStockDocument(connection, header, stored, {DOC_TYPE_ASSEMBLY, true, h.initiator}, h.acting);
    if (r.ok()) {
        outcome.done = true;
        outcome.effective = r.effective;
        outcome.message = MessageWithStoredText(
            r.effective ? QStringLiteral("商品装拆成功！") : QStringLiteral("商品装拆信息保存成功,请等待审核！"), r);
        return outcome;
    }
    // A failure need not belong to a line, so the index is checked before it is used; outside the
    // range the name stays empty.
    const bool known = r.lineIndex >= 0 && r.lineIndex < static_cast<int>(walked.size());
    const QString name = known ? TrimBlanks(walked[static_cast<size_t>(r.lineIndex)].名称) : QString();
    const bool material = r.lineIndex < materialCount;
    switch (r.stage) {
    case SaveStage::Line:
        outcome.message = material ? materialLineFailed(name) : productLineFailed(name);
        break;
    case SaveStage::Posting:
        // Only materials take stock out, so only they get the separate message for a shortage.
        if (material)
            outcome.message = r.code == STOCK_SHORT ? name + QStringLiteral(":库存不足!")
                                                    : QStringLiteral("提取原料数据出错:'") + name;
        else
            outcome.message = QStringLiteral("更新商品库存信息出错:'") + name;
        break;
    default:
        outcome.message = QStringLiteral("保存库单信息出错！");
        break;
    }
    outcome.message = MessageWithStoredText(outcome.message, r);
    return outcome;
}
