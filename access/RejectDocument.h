#pragma once

#include <QString>

#include <optional>

#include "core/RightCheck.h"

class Connection;
struct UserRecord;

// The reject button of every review window: asks, calls 单据拒批 for the
// user and tells the outcome. No transaction is open around it. Returns the
// procedure's code, or 0 when the user declines. With `acting` (the windows:
// the logged-in user) the reject goes ahead only while he may still log in,
// checked within the procedure's transaction.
int RejectDocument(const QString& docNo);
int RejectDocument(Connection& connection, const UserRecord& user, const QString& docNo,
                   const std::optional<ActingUser>& acting = {});
