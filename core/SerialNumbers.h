#pragma once

#include <QString>

#include <optional>

class Connection;

// Body of the stored procedure 生成尾号: the next tail of the sequence
// (kind, prefix), counting from 1. Each call hands out a number once, also
// to several clients drawing at the same moment.
std::optional<int> NextTailProcedure(Connection& connection, const QString& kind, const QString& prefix);

// How many times MakeSerialNumber draws a new tail before it gives up on a
// sequence whose codes are all taken.
constexpr int kMaxSerialDraws = 200;

// A new code: prefix + the drawn tail, zero-padded and cut to `width`
// digits. With a table and a column, codes already present there are
// skipped. Empty when no free code could be drawn (the procedure failed or
// the sequence is exhausted); the reason is the connection's error text.
QString MakeSerialNumber(const QString& kind, const QString& prefix, int width = 4, const QString& table = {},
                         const QString& column = {});
QString MakeSerialNumber(Connection& connection, const QString& kind, const QString& prefix, int width = 4,
                         const QString& table = {}, const QString& column = {});

// The next tail of the sequence (kind, prefix) as decimal text; empty when
// the procedure call failed.
QString NextSerialSuffix(Connection& connection, const QString& kind, const QString& prefix);

// True when `table` has a row whose `column` equals the value and is not
// blank. Table and column are names fixed by the caller.
bool SelectTopValue(Connection& connection, const QString& table, const QString& column, const QString& value);
