#pragma once

#include <QString>

#include <optional>
#include <vector>

// The declared length of a text column as the schema leaves it after all its
// steps, read from the steps themselves: 商品信息.名称 is 200. Columns made
// TEXT by a later step (库房明细.摘要) and columns of no length have none.
// PostgreSQL enforces these lengths and SQLite does not, so boxes and cells
// that take a column's text are capped by this one answer on both backends.
std::optional<int> DeclaredLength(const QString& table, const QString& column);

struct DeclaredColumn {
    QString table;
    QString column;
    int length = 0;
};
// Every column of declared length, by table and column.
std::vector<DeclaredColumn> DeclaredColumns();
