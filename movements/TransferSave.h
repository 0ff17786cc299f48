#pragma once

#include <vector>

#include "movements/MovementLines.h"

class Connection;

// Transfers (type 5) and pickups (type 13) store every line twice: out of
// the 出货仓 (negative) and into the 收货仓 (positive), with the same batch.

// The completeness notice of the document, empty when number, user, both
// warehouses and at least one line are there.
QString TransferIncompleteText(int type, const MovementHeader& header, const std::vector<MovementLine>& lines);

// Writes the document in one transaction: effective and posted when no
// approval is needed, else waiting for the first step of its flow. Lines
// are read up to the first empty name; a quantity or price that is no
// number, or a negative quantity, refuses the save before anything is
// written. The message is the one to show once the call returns.
MovementOutcome SaveTransferDocument(Connection& connection, int type, const MovementHeader& header,
                                     const std::vector<MovementLine>& lines);
