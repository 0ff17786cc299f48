#pragma once

#include <QString>

class Connection;

// Fills gCurrentUser from the employee, company and department tables; an
// employee without a department gets the company in its place.
void LoadCurrentUser(Connection& connection, const QString& employeeCode);
