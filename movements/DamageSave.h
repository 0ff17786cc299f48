#pragma once

#include <vector>

#include "movements/MovementLines.h"

class Connection;

// A damage report (type 14) takes goods batches of one warehouse out of
// stock; it is always effective and never waits for approval.

// "请完整填写报损单据信息！" when number, user, warehouse or lines are missing.
QString DamageIncompleteText(const MovementHeader& header, const std::vector<MovementLine>& lines);

// Writes and posts the report in one transaction. `cash` and `account` are
// the texts of the hidden amount boxes (read as their leading number).
MovementOutcome SaveDamageDocument(Connection& connection, const MovementHeader& header,
                                   const std::vector<MovementLine>& lines, const QString& cash,
                                   const QString& account);
