/*
 * Runs one table of approver tokens through two matchers that have to agree: TokenNamesUser, which
 * works on strings in memory, and the SQL condition from TokenNamesUserCondition, which a database
 * evaluates. The in-memory test passes the case's department flag straight in, while the database
 * test turns it into a stored department number and looks at whether the row is found. A further
 * test checks what ApproverOf supplies when a user record has no department or title.
 */
#include "access/ApproverTokens.h"

#include <gtest/gtest.h>

#include "core/Records.h"
#include "platform/testing/TestDatabase.h"

namespace {

struct TokenCase {
    const char* token;
    // Compared whole: {123$} does not name code 12, and {12$} does not name code 123.
    const char* code;
    const char* department;
    const char* jobTitle;
    // Decides the elements ending in #. In the table {部门经理#} names a 部门经理 when this is true and
    // not when it is false, while {部门经理$} names him even when it is false.
    bool inDocumentDepartment;
    bool names;
};

// clang-format off
const TokenCase kTokenCases[] = {
    {"{1000001$}",                      "1000001", "30001", "会计",     false, true},
    {"{123$}",                          "12",      "30001", "会计",     false, false},  // 12 is not 123
    {"{12$}",                           "123",     "30001", "会计",     false, false},
    {"{30001$}",                        "1000009", "30001", "会计",     false, true},   // department node
    {"{300011$}",                       "1000009", "30001", "会计",     false, false},
    {"{会计$}",                         "1000009", "30002", "会计",     false, true},   // title in any department
    {"{部门经理#}",                     "1000009", "30001", "部门经理", true,  true},   // title in the document's department
    {"{部门经理#}",                     "1000009", "30002", "部门经理", false, false},
    {"{部门经理$}",                     "1000009", "30002", "部门经理", false, true},
    {"{会计#}",                         "1000009", "30001", "部门经理", true,  false},
    {"{1*}{9*}",                        "1000009", "30001", "会计",     true,  false},  // flags name nobody
    {"{$}",                             "1000009", "",      "",         true,  false},  // empty department and title
    {"{}",                              "1000009", "",      "",         true,  false},
    {"{$未分配}{$无职位}",              "1000009", "",      "",         true,  false},
    {"{1000009$}",                      "1000009", "",      "",         true,  true},   // only his code names him
    {"{出纳#}",                         "1000009", "",      "出纳",     true,  true},   // neither he nor the initiator has a department
    {"{1000001$}{1000002$}{部门经理#}{1*}", "1000002", "30009", "出纳", false, true},
    {"{ABC$}",                          "abc",     "30001", "会计",     false, false},  // case-sensitive
    {"{库管$}",                         "1000009", "30001", "库管员",   false, false},
};
// clang-format on

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(ApproverTokens, TokenNamesUserByEveryElementKind)
{
    for (const TokenCase& c : kTokenCases) {
        EXPECT_EQ(TokenNamesUser(utf8(c.token), utf8(c.code), utf8(c.department), utf8(c.jobTitle),
                                 c.inDocumentDepartment),
                  c.names)
            << c.token << " / " << c.code << " " << c.department << " " << c.jobTitle;
    }
}

TEST(ApproverTokens, EmptyDepartmentAndTitleBecomeTheirLiterals)
{
    UserRecord user;
    user.用户 = {QStringLiteral("1000009"), QStringLiteral("李四")};
    const Approver a = ApproverOf(user);
    EXPECT_EQ(a.code, QStringLiteral("1000009"));
    EXPECT_EQ(a.department, QStringLiteral("{$未分配}"));
    EXPECT_EQ(a.jobTitle, QStringLiteral("{$无职位}"));
    user.部门 = {QStringLiteral("30001"), QStringLiteral("财务部")};
    user.职位 = QStringLiteral("会计");
    EXPECT_EQ(ApproverOf(user).department, QStringLiteral("30001"));
    EXPECT_EQ(ApproverOf(user).jobTitle, QStringLiteral("会计"));
}

class ApproverTokenConditionTest : public BackendTest {};

// The desk finds exactly the tokens the program's own matching finds.
TEST_P(ApproverTokenConditionTest, DatabaseConditionAgreesWithTokenNamesUser)
{
    // The condition text is appended to a plain SELECT over this one table, so the columns it
    // refers to have to exist here.
    ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE 令牌 (ID INTEGER, 流程 TEXT, 部门编号 VARCHAR(50))")));
    int id = 0;
    // A false flag stores 99999, which is no case's department, so an element ending in # must not
    // match there.
    for (const TokenCase& c : kTokenCases) {
        // The document's department is the approver's own exactly when the case says so.
        const QString documentDepartment = c.inDocumentDepartment ? utf8(c.department) : QStringLiteral("99999");
        const Approver approver = MakeApprover(utf8(c.code), utf8(c.department), utf8(c.jobTitle));
        // With the table emptied before each case, any ID found can only be the current row, so a
        // non-empty result means the token matched.
        ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM 令牌")));
        // For {出纳#} with an empty department the flag is true, so the document's department is
        // stored empty as well, and the condition still has to match.
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 令牌 VALUES (?, ?, ?)"),
                                 {++id, utf8(c.token), documentDepartment}));  // empty: stored as NULL
        const SqlCondition where = TokenNamesUserCondition(conn.dialect(), approver);
        const QStringList found = QueryColumn(conn, QStringLiteral("SELECT ID FROM 令牌 WHERE ") + where.sql, where.params);
        EXPECT_EQ(!found.isEmpty(), c.names) << c.token << " / " << c.code;
    }
}

SK_INSTANTIATE_BACKENDS(ApproverTokenConditionTest);
