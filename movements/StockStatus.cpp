#include "movements/StockStatus.h"

#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/text/PinyinInitials.h"

namespace {

const char* const kSelectVisibleStock =
    "SELECT * FROM 库存状况 WHERE EXISTS (SELECT 1 FROM 仓库查看权限 WHERE 仓库查看权限.仓库编号 = 库存状况.仓库编号 "
    "AND 仓库查看权限.员工编号 = ?)";

bool beyondAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 0x7F)
            return true;
    return false;
}

} // namespace

StockStatement StockStatusStatement(const QString& userCode)
{
    return {QString::fromUtf8(kSelectVisibleStock), {userCode}};
}

StockStatement StockStatusInCategory(const QString& userCode, const QString& categoryCode)
{
    return {QString::fromUtf8(kSelectVisibleStock) + QStringLiteral(" AND 库存状况.上级 = ?"), {userCode, categoryCode}};
}

StockStatement StockStatusSearch(const Connection& connection, const QString& userCode, const QString& text)
{
    if (text.isEmpty())
        return StockStatusStatement(userCode);
    const bool byName = beyondAscii(text);
    const QString pattern =
        QStringLiteral("%") + Dialect::escapeLike(byName ? text : TextInitials(text)) + QStringLiteral("%");
    // The goods are matched first and their stock found by the goods index:
    // matching each of a million stock rows took SQLite most of a second.
    // The join is by the unique goods code, so the rows are the same.
    return {QString::fromUtf8(kSelectVisibleStock)
                + QStringLiteral(" AND 库存状况.物品编号 IN (SELECT 编号 FROM 商品信息 WHERE %1 %2 ?%3)")
                      .arg(byName ? QStringLiteral("名称") : QStringLiteral("简称"),
                           connection.dialect().likeOperator(), Dialect::likeEscape()),
            {userCode, pattern}};
}
