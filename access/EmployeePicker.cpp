#include "access/EmployeePicker.h"

#include "shell/core/WindowRegistry.h"

EmployeePickCallback gEmployeePickCallback;
OrgUnitPickCallback gEmployeePickCallbackAlt;

void PickEmployee()
{
    OpenWindow(QStringLiteral("EmployeeManagerWindow"));
}
