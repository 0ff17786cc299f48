#pragma once

#include <QString>

#include <optional>

#include "access/ApproverTokens.h"
#include "core/RightCheck.h"
#include "movements/MovementLines.h"

class Connection;

// The approve button of the transfer (5), pickup (13) and assembly (3)
// review windows: one approval step and, on the final step, the posting of
// the document's stored lines, each under its own company and warehouse,
// in one transaction. Anything but a recorded step or a complete posting
// rolls back everything. `done` tells the window to close.
// With `acting`, only while that user may still log in and holds the right.
MovementOutcome ApproveMovementDocument(Connection& connection, int type, const QString& docNo,
                                        const Approver& approver, const std::optional<ActingUser>& acting = {});
