#pragma once

#include <QString>
#include <QVariantList>

class Dialect;
struct UserRecord;

// Stands for an empty department or job title in tokens and in the
// approval procedures' inputs; being braced itself, it never matches an element.
inline const QString kNoDepartment = QStringLiteral("{$未分配}");
inline const QString kNoJobTitle = QStringLiteral("{$无职位}");
// What the approver lookup gives for a document that needs no approval;
// never stored as a token.
inline const QString kNoApprovalNeeded = QStringLiteral("admin");
// Edit flags a step may carry: its approver may modify a purchase receipt,
// a sales issue.
inline const QString kTokenMayEditPurchase = QStringLiteral("{1*}");
inline const QString kTokenMayEditSales = QStringLiteral("{9*}");

// An approver as tokens name him: employee code, department code and job
// title, the last two replaced by their literals when empty.
struct Approver {
    QString code;
    QString department;
    QString jobTitle;
};

Approver MakeApprover(const QString& code, const QString& department, const QString& jobTitle);
Approver ApproverOf(const UserRecord& user);

// True when the token names the approver: it holds "{U$}", "{D$}" or "{J$}",
// or "{J#}" when the approver belongs to the document's department.
// Case-sensitive and whole characters only, so code 12 never matches 123.
bool TokenNamesUser(const QString& token, const QString& userCode, const QString& department,
                    const QString& jobTitle, bool inDocumentDepartment);
bool TokenNamesUser(const QString& token, const Approver& approver, bool inDocumentDepartment);

// A WHERE fragment with its values: the rows whose token column names the
// approver, "#" elements counting where the department column is his.
struct SqlCondition {
    QString sql;
    QVariantList params;
};
// Both columns are fixed names chosen by the caller.
SqlCondition TokenNamesUserCondition(const Dialect& dialect, const Approver& approver,
                                     const QString& tokenColumn = QStringLiteral("流程"),
                                     const QString& departmentColumn = QStringLiteral("部门编号"));
