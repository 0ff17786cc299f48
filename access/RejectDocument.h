#pragma once

#include <QString>

class Connection;
struct UserRecord;

// The reject button of every review window: asks, calls 单据拒批 for the
// user and tells the outcome. No transaction is open around it. Returns the
// procedure's code, or 0 when the user declines.
int RejectDocument(const QString& docNo);
int RejectDocument(Connection& connection, const UserRecord& user, const QString& docNo);
