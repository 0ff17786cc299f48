#pragma once

#include <QString>
#include <QVariantList>

// A statement built in one place and run in another, with its values.
struct StockStatement {
    QString sql;
    QVariantList params;
};
