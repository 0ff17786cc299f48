#include "access/EmployeePicker.h"

#include "core/WindowRegistry.h"

EmployeePickCallback gEmployeePickCallback;
OrgUnitPickCallback gEmployeePickCallbackAlt;

void PickEmployee()
{
    // By name: the manager window picks employees through this file.
    OpenWindow(QStringLiteral("EmployeeManagerWindow"));
}
