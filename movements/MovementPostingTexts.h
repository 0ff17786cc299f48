#pragma once

#include <QString>

// What an OUT or IN posting that failed with 更新库存's code tells the user:
// the short batch, or a posting that could not be made.
QString StockPostingFailureText(int code, const QString& name, const QString& batch);
