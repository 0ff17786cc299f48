/*
 * Builds the SELECT text and bound values for the goods lists, leaving it to the caller to run
 * them. GoodsListStatement starts from the shown goods and appends one condition after another,
 * while the other functions wrap fixed texts. Placeholders are positional, so each value must join
 * params in the order its question mark enters the text. Column order matters as well, because
 * callers read results by index.
 */
#include "masterdata/GoodsLists.h"

#include "platform/db/Dialect.h"

namespace {

const char* const kGoodsColumns =
    "SELECT 商品信息.编号, 商品信息.名称, 商品信息.规格, 商品信息.单位, 商品信息.单价, 商品信息.产地, 商品信息.备注, "
    "商品信息.级别 FROM 商品信息 ";
// A NULL 隐藏 counts as shown. A NULL 级别 fails the <> test, so such a row appears in neither this
// list nor the hidden one.
const char* const kShown = "WHERE COALESCE(商品信息.隐藏, 0) <> 1 AND 商品信息.级别 <> 0";
const char* const kHidden = "WHERE COALESCE(商品信息.隐藏, 0) = 1 AND 商品信息.级别 <> 0";
// EXISTS keeps an item with three stock rows to one line, where a join would give three. 数量 is not
// tested, so a row with quantity 0 still qualifies.
const char* const kInWarehouse =
    " AND EXISTS (SELECT 1 FROM 库存信息 WHERE 库存信息.商品编号 = 商品信息.编号 AND 库存信息.仓库编号 = ?)";
const char* const kUnfiledOnly = " AND 商品信息.上级 IS NULL";
const char* const kNothing = " AND 1 = 0";
const char* const kInCategory = " AND 商品信息.上级 = ?";
const char* const kOrder = " ORDER BY 商品信息.ID";

const char* const kSelectBatches =
    "SELECT 商品信息.编号, 商品信息.名称, 商品信息.规格, 商品信息.单位, 库存信息.单价, 商品信息.产地, 商品信息.备注, "
    "商品信息.级别, 库存信息.发票号, 库存信息.数量 FROM 库存信息 "
    "JOIN 商品信息 ON 库存信息.商品编号 = 商品信息.编号 "
    "WHERE 库存信息.商品编号 = ? AND 库存信息.仓库编号 = ? AND COALESCE(库存信息.公司编号, '') = COALESCE(?, '') ORDER BY 库存信息.ID";

const char* const kSelectPackagePick =
    "SELECT 商品信息.编号, 商品信息.名称, 商品信息.规格, 商品信息.单位, 商品信息.单价, 商品信息.产地, 包裹信息.数量, "
    "商品信息.备注 FROM 包裹信息 JOIN 商品信息 ON 包裹信息.物品编号 = 商品信息.编号 "
    "WHERE 包裹信息.包裹编号 = ? ORDER BY 包裹信息.ID";

// "上级 IN (?, ?, ...)" with one bound value per visible category. The
// column is wrapped so that the list is tested row by row during the scan
// the list needs anyway: looking up thousands of categories through the
// index and sorting the result again takes several times longer.
QString memberOf(const QStringList& codes, QVariantList& params)
{
    QString list;
    list.reserve(codes.size() * 2);
    for (const QString& code : codes) {
        list += list.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
        params << code;
    }
    return QStringLiteral("COALESCE(商品信息.上级, '') IN (") + list + u')';
}

} // namespace

GoodsStatement GoodsListStatement(const Dialect& dialect, const GoodsListRequest& request)
{
    GoodsStatement s;
    s.sql = QString::fromUtf8(kGoodsColumns) + QString::fromUtf8(kShown);
    if (!request.warehouse.isEmpty()) {
        s.sql += QString::fromUtf8(kInWarehouse);
        s.params << request.warehouse;
    }
    const GoodsCategoryFilter& filter = request.filter;
    if (!filter.unrestricted) {
        // With no codes memberOf would give "IN ()", which standard SQL rejects, so this case gets
        // its own condition.
        if (filter.codes.isEmpty()) {
            s.sql += QString::fromUtf8(request.withUnfiled ? kUnfiledOnly : kNothing);
        } else {
            const QString member = memberOf(filter.codes, s.params);
            // AND binds tighter than OR: without the parentheses unfiled goods would get past the
            // shown and warehouse conditions.
            s.sql += request.withUnfiled ? QStringLiteral(" AND (") + member + QStringLiteral(" OR 商品信息.上级 IS NULL)")
                                         : QStringLiteral(" AND ") + member;
        }
    }
    if (request.searchInitials) {
        // The typed text is a value, never a pattern: its own % and _ match themselves.
        s.sql += QStringLiteral(" AND 商品信息.简称 ") + dialect.likeOperator() + QStringLiteral(" ?")
            + Dialect::likeEscape();
        s.params << u'%' + Dialect::escapeLike(*request.searchInitials) + u'%';
    }
    // This narrows the filter above rather than replacing it, so a category outside a restricted
    // filter lists nothing.
    if (request.category) {
        s.sql += QString::fromUtf8(kInCategory);
        s.params << *request.category;
    }
    s.sql += QString::fromUtf8(kOrder);
    return s;
}

GoodsStatement HiddenGoodsStatement()
{
    return {QString::fromUtf8(kGoodsColumns) + QString::fromUtf8(kHidden) + QString::fromUtf8(kOrder), {}};
}

GoodsStatement GoodsBatchesStatement(const QString& goodsNo, const QString& warehouse, const QString& company)
{
    return {QString::fromUtf8(kSelectBatches), {goodsNo, warehouse, company}};
}

GoodsStatement PackagePickStatement(const QString& packageNo)
{
    return {QString::fromUtf8(kSelectPackagePick), {packageNo}};
}
