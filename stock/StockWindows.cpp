#include "stock/StockWindows.h"

void RegisterStockWindows()
{
}
