#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class QDate;

#include <optional>

#include "core/RightCheck.h"
#include "core/WriteResult.h"

class Connection;

// The employee card as the user filled it in. Texts stay as typed; empty
// ones are stored as NULL.
struct EmployeeCard {
    QString 工号;
    QString 名称;
    QString 英文名;
    QString 职位;
    QString 卡号;
    QString 电话;
    QString 住址;
    QString 籍贯;
    QString 经验;
    QString 简介;
    QString 身份证;
    QString 基本工资;
    QString 福利;
    QString 补助;
    QString 部门编号;  // the department, or the company the employee hangs under directly
    QString 性别;      // "男", "女" or anything else for not given
    QString 生日;      // "yyyy-MM-dd" or empty
    bool 允许登录 = false;
    bool 离职 = false;
};

inline const QString kEmployeeTakenText = QStringLiteral("员工或工号已经存在，请不要重复添加。");

// Adds the employee under the card's department; `company` is the company
// above it, kept as the employee's 店面编号. The new account gets the
// default password. Done with the new 编号 in `code`; refusals carry the
// window's text; the log row goes with the insert.
// Every write first checks, within its transaction, that the acting user
// may still act (InTransactionAs).
WriteResult AddEmployee(Connection& connection, const EmployeeCard& card, const QString& company,
                        const std::optional<ActingUser>& acting = {});
// Rewrites the card of an existing employee (password, rights, company and
// level stay). A name or staff number another employee holds is refused, and
// so is taking the log-in from the last who may set rights. Done with, as
// its message, WaitingForNobodyText for the documents the change left
// waiting for nobody (empty when none).
WriteResult UpdateEmployee(Connection& connection, const QString& code, const EmployeeCard& card,
                           const std::optional<ActingUser>& acting = {});
inline const QString kDeleteLoggedInText = QStringLiteral("不能删除当前登录的员工账号！");
inline const QString kDeleteLastRightsSetterText =
    QStringLiteral("该员工是最后一个拥有\"权限设置\"权限的员工,删除后将无人能够分配权限,不能删除！");
inline const QString kBarLastRightsSetterText =
    QStringLiteral("该员工是最后一个拥有\"权限设置\"权限且允许登录的员工,禁止其登录后将无人能够分配权限,不能保存！");

// Removes the employee with his asset and warehouse view rights, all or
// nothing. Refused: the employee logged in (`loggedIn`), the last
// employee who may log in and holds the right to set rights, and one that a
// step of a designed flow names (EmployeeInFlowsText), or the current step
// of a waiting document names (EmployeeAwaitedText).
WriteResult DeleteEmployee(Connection& connection, const QString& code, const QString& loggedIn,
                           const std::optional<ActingUser>& acting = {});

// Done when the unit may be deleted, else the refusal (or the failure).
WriteResult CheckOrgDepartmentDeletable(Connection& connection, const QString& code);
// Deletes a department that no employee (also none who has left) belongs to.
// Codes 0 (the root) and 10000 (the group of unplaced units) are refused,
// and so is a code that names no department (a company).
WriteResult DeleteOrgDepartment(Connection& connection, const QString& code,
                                const std::optional<ActingUser>& acting = {});

// The employee lists of the employee window, all with the columns 编号,
// 工号, 名称, 性别, 年龄, 身份证, 电话, 职位, 部门编号, 部门名称.
struct EmployeeListQuery {
    QString sql;
    QVariantList params;
};
EmployeeListQuery CurrentEmployeesQuery(const Connection& connection);
// Direct members of one company or department.
EmployeeListQuery EmployeesOfUnitQuery(const Connection& connection, const QString& unitCode);
EmployeeListQuery EmployeesWhoLeftQuery(const Connection& connection);
// Current employees of level 1 whose name's initials contain those of the text.
EmployeeListQuery EmployeeSearchQuery(const Connection& connection, const QString& text);

// The age the lists show: the years from the birthday's to this year, less
// one when the birthday's month is still to come; empty without a birthday.
QString EmployeeAgeText(const QString& birthday, const QDate& today);
