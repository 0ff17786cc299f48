#pragma once

#include <QString>

#include <initializer_list>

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

// A text a save is about to store in a column of a table; `field` names it
// for the user where the column's name would not (the column's name else).
struct ColumnText {
    QString column;
    QString text;
    QString field = {};
};
// The refusal of the first text its column cannot store as given, by its
// field: one longer than the column declares, "住址超出长度(最多200个字符)",
// or one holding a NUL character, "住址中含有空字符(NUL),不能保存"; none
// when each can be stored. Characters are counted as PostgreSQL counts them
// (code points): it refuses a longer text (or cuts trailing blanks), SQLite
// would keep it whole. A NUL the connection refuses anyway; here it is
// refused by the name of its box. Saves ask this before anything is
// written, so both backends refuse alike and the user learns which box to
// mend. Columns
// of no declared length (TEXT) are given for the NUL alone.
std::optional<QString> TooLongText(const QString& table, std::initializer_list<ColumnText> texts);

