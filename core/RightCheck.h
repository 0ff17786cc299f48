#pragma once

#include <QString>

#include "core/Records.h"

class Connection;

// The one refusal text of the whole program.
inline const QString kRightRefusedText = QStringLiteral("权限不足,如工作需要,请联系管理员进行分配！");

// Does the user hold the right code? The rights are read afresh on every
// call, so a change made by an administrator counts at the user's next click.
// A missing row, empty rights or a failed query hold no right.
bool CheckRight(const CodeName& user, const QString& rightCode);
bool CheckRight(Connection& connection, const CodeName& user, const QString& rightCode);

// Whether a "$"-joined rights text holds the code as one whole piece.
bool RightsTextHolds(const QString& rights, const QString& rightCode);

// CheckRight for the logged-in user; on refusal shows the refusal text.
bool RequireRight(const QString& rightCode);
