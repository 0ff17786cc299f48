#include "access/EmployeePicker.h"

#include "access/EmployeeManagerWindow.h"
#include "shell/core/WindowRegistry.h"

EmployeePickCallback gEmployeePickCallback;
OrgUnitPickCallback gEmployeePickCallbackAlt;

void PickEmployee()
{
    OpenWindow(EmployeeManagerWindow::kWindowName);
}
