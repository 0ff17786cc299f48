#pragma once

#include <QString>

#include "core/WriteResult.h"

class Connection;

// The right to set rights ("权限设置"): without an employee who holds it and
// may log in, nobody can grant any right again.
inline const QString kSetRightsRight = QStringLiteral("42");

// Guards a change of one employee that may end his being a rights setter
// (one who may log in and holds the right to set rights): a delete, his log-in
// unticked, his rights rewritten. Locks every current setter until the
// transaction ends, so two such changes at once see each other; refused
// with `refusal` when he is a setter, `staysSetter` is false and no other
// setter is left. A change that leaves him one needs no look. Runs inside
// the caller's transaction, before its write.
WriteResult KeepARightsSetter(Connection& connection, const QString& employee, bool staysSetter,
                              const QString& refusal);
