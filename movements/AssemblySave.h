#pragma once

#include <vector>

#include "movements/MovementLines.h"

class Connection;

// An assembly (type 3) turns materials into products in one warehouse: the
// material lines leave their batches (stored negative), the products enter
// the empty batch (stored positive).

// "请完整填写单据信息！" when number, user, warehouse or either line set is
// missing, else empty.
QString AssemblyIncompleteText(const MovementHeader& header, const std::vector<MovementLine>& materials,
                               const std::vector<MovementLine>& products);

// Writes the document in one transaction, effective and posted (materials
// out first, then products in) or waiting for its flow. Each line set is
// read up to its first empty name; numbers that are no numbers and negative
// quantities refuse the save before anything is written.
MovementOutcome SaveAssemblyDocument(Connection& connection, const MovementHeader& header,
                                     const std::vector<MovementLine>& materials,
                                     const std::vector<MovementLine>& products);
