/*
 * Gives the windows' shared parameters their storage and puts them, with both employee pick
 * callbacks, back to empty or zero.
 */
#include "access/AccessGlobals.h"

#include "access/EmployeePicker.h"

CodeName gRightsEmployee;
ApproverPickCallback gApproverPickCallback;
int gApproverPickLevel = 0;
QString gEditedFlowId;

void ResetAccessGlobals()
{
    gRightsEmployee = {};
    gApproverPickCallback = nullptr;
    gApproverPickLevel = 0;
    gEditedFlowId.clear();
    gEmployeePickCallback = nullptr;
    gEmployeePickCallbackAlt = nullptr;
}
