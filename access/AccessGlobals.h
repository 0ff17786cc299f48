#pragma once

#include <QString>

#include <functional>

#include "core/Records.h"

// Opener parameters and picker slots of the administration windows. An
// opener sets them just before it loads the window; the window reads them
// when it is created and resets its own when it is destroyed.

// The employee whose rights UserRightsWindow edits.
extern CodeName gRightsEmployee;

// What ApproverChooserWindow hands back on confirmation: the step's display
// text, its approver token text and the level (1 to 5) it was opened for.
using ApproverPickCallback = std::function<void(const QString& display, const QString& tokens, int level)>;
extern ApproverPickCallback gApproverPickCallback;
extern int gApproverPickLevel;

// The designed flow FlowDesignerWindow edits (新流程类型); empty for a new one.
extern QString gEditedFlowId;

// Every global of the subsystem back in its starting state, the employee
// pick slots included; tests call it between cases.
void ResetAccessGlobals();
