#pragma once

#include <QString>

#include <functional>

class QWidget;

// What the employee picker hands to its opener: the employee's code and
// name and the department (or the company, for an employee directly under
// one) that the employee belongs to.
struct EmployeePick {
    QString 编号;
    QString 名称;
    QString 部门编号;
    QString 部门名称;
};

// A company or department node chosen in the picker's tree.
struct OrgUnitPick {
    QString 编号;
    QString 名称;
};

using EmployeePickCallback = std::function<void(const EmployeePick&)>;
using OrgUnitPickCallback = std::function<void(const OrgUnitPick&)>;

// The picker's two slots: the opener stores one routine before opening the
// employee window; the window calls it when the user chooses, and clears
// both when it goes away. Openers guard their routine against their own
// window having closed meanwhile.
extern EmployeePickCallback gEmployeePickCallback;
extern OrgUnitPickCallback gEmployeePickCallbackAlt;

// Opens the employee window modeless as the picker, after the opener has
// stored its routine in one of the slots.
void PickEmployee();
