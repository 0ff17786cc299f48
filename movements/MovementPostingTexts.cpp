/*
 * Words a failed posting for the user: a shortage names goods and batch, any other code only the
 * goods.
 */
#include "movements/MovementPostingTexts.h"

#include "stock/StockPosting.h"

QString StockPostingFailureText(int code, const QString& name, const QString& batch)
{
    if (code == STOCK_SHORT)
        return name + QStringLiteral(":") + batch + QStringLiteral("库存不足!");
    return QStringLiteral("更新物品库存信息出错:'") + name;
}
