#pragma once

#include <vector>

#include "movements/MovementLines.h"

class Connection;

// A requisition (type 4): an employee asks for goods. It lives in its own
// two tables, has no warehouse and no flow and never touches stock.

// "请完整填写申领单据信息！" when number, user or lines are missing.
QString RequisitionIncompleteText(const MovementHeader& header, const std::vector<MovementLine>& lines);

// The applicant as stored: the picked code read as a number ("0" when it
// is none).
QString RequisitionApplicant(const QString& tag);

// Writes header and lines (up to the first empty name) in one transaction,
// 状态 0. An empty quantity is stored NULL; a quantity or price that is no
// number refuses the save with its line's text before anything is written.
MovementOutcome SaveRequisitionDocument(Connection& connection, const MovementHeader& header,
                                        const QString& applicant, const std::vector<MovementLine>& lines);
