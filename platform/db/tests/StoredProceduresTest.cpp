/*
 * Covers procedures written in C++ and called by name through CallProcedure, with inputs matched
 * to declared parameter names. A body gets the connection and typed values and returns an int, or
 * nullopt for failure. The call converts the inputs first, runs the body in its own transaction,
 * or in a savepoint if the caller has one open, and undoes its work on failure. The test bodies
 * write rows or echo their inputs, so the tests can see whether a body ran and what was kept.
 */
#include "platform/db/StoredProcedures.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/testing/TestDatabase.h"

namespace {

// Writes its name as a row, then fails on request: 1 with its own reason,
// 2 through a failing statement. 3 returns 0, a result like any other.
std::optional<int> writeRow(Connection& c, const QString& name, int mode)
{
    // The row is written before the failures below, so there is something to undo and the tests
    // can check that it is gone.
    if (!c.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES (?)"), {name}))
        return std::nullopt;
    if (mode == 1)
        return ProcedureFailed(c, QStringLiteral("第二行失败"));
    // The second statement runs only for mode 2. The table it names does not exist, so the
    // database itself supplies the error text.
    if (mode == 2 && !c.execute(QStringLiteral("INSERT INTO 没有这张表 (名称) VALUES (?)"), {name}))
        return std::nullopt;
    return mode == 3 ? 0 : 7;
}

// Echoes its typed inputs so a test can see what the conversion made of them.
QString gSeen;
std::optional<int> typed(Connection&, int code, double amount, qint64 big, const QString& text)
{
    // Written only when the body runs, so an empty gSeen after a call shows that the inputs were
    // refused beforehand.
    gSeen = QStringLiteral("%1|%2|%3|%4").arg(code).arg(amount).arg(big).arg(text);
    return code;
}

std::optional<int> throwing(Connection&, const QString&)
{
    // The exception has to be turned into an ordinary failure by the call; if it got through, the
    // test would end there.
    throw std::runtime_error("坏了");
}

// The concept asks whether a call with N names and this body would compile. It can answer no only
// because the mismatch is part of the function's signature; an error inside its body would stop
// the build instead.
template <std::size_t N, typename Body>
concept Registrable = requires(const char* const (&names)[N], Body body) { RegisterProcedure(QString(), names, body); };

// The parameter list and the body must agree in length, or it does not build.
static_assert(Registrable<2, decltype(&writeRow)>);
// writeRow takes two inputs after the connection, so a list of one name or of three has to be
// rejected.
static_assert(!Registrable<1, decltype(&writeRow)>);
static_assert(!Registrable<3, decltype(&writeRow)>);

ProcedureArgs rowArgs(const QString& name, int mode)
{
    return {{QStringLiteral("@名称"), name}, {QStringLiteral("@方式"), mode}};
}

} // namespace

class StoredProcedures : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // SetUp runs for each test, so registering a name that is already known has to be
        // accepted.
        RegisterProcedure("写一行", {"@名称", "@方式"}, &writeRow);
        RegisterProcedure("类型", {"@代码", "@金额", "@大数", "@文本"}, &typed);
        RegisterProcedure("抛出", {"@名称"}, &throwing);
        ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE 记录 (名称 VARCHAR(50))")));
    }

    QStringList rows() { return QueryColumn(conn, QStringLiteral("SELECT 名称 FROM 记录 ORDER BY 名称")); }
};

TEST_P(StoredProcedures, InputsGoByNameNotByPosition)
{
    // The inputs are given in the reverse of the declared order. Matched by position, the number
    // would land in the name.
    const std::optional<int> result = CallProcedure(
        conn, QStringLiteral("写一行"), {{QStringLiteral("@方式"), 0}, {QStringLiteral("@名称"), QStringLiteral("甲")}});
    ASSERT_TRUE(result.has_value()) << conn.errorText().toStdString();
    EXPECT_EQ(*result, 7);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("甲")});
    // The call opened its own transaction and must have ended it, leaving the connection as it
    // was.
    EXPECT_EQ(conn.transactionDepth(), 0);
    // The names come back in the order they were declared, not the order of the call above.
    EXPECT_EQ(ProcedureParameterNames(QStringLiteral("写一行")),
              (QStringList{QStringLiteral("@名称"), QStringLiteral("@方式")}));
}

TEST_P(StoredProcedures, ZeroIsAResultNotAFailure)
{
    // Mode 3 makes the body return 0, so success has to be judged by has_value() and not by the
    // number. The row is kept.
    const std::optional<int> result = CallProcedure(conn, QStringLiteral("写一行"), rowArgs(QStringLiteral("甲"), 3));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, 0);
    EXPECT_EQ(rows().size(), 1);
}

TEST_P(StoredProcedures, ACallThatCannotRunGivesNoResultAndLeavesNoRow)
{
    struct Case {
        const char* what;
        QString procedure;
        ProcedureArgs args;
        QString errorPart;
    };
    // The cases fall into two groups. Modes 1 and 2 fail after the body has inserted its row, so
    // they test the undo. An unknown procedure and inputs that are absent, misspelt, repeated or
    // not numeric have to be refused with a text that names the culprit.
    const Case cases[] = {
        {"unregistered", QStringLiteral("没有这个过程"), {}, QStringLiteral("找不到存储过程: 没有这个过程")},
        {"body fails with its reason", QStringLiteral("写一行"), rowArgs(QStringLiteral("甲"), 1),
         QStringLiteral("第二行失败")},
        {"a statement of the body fails", QStringLiteral("写一行"), rowArgs(QStringLiteral("甲"), 2),
         QStringLiteral("没有这张表")},
        {"body throws", QStringLiteral("抛出"), {{QStringLiteral("@名称"), QStringLiteral("甲")}},
         QStringLiteral("坏了")},
        {"input missing", QStringLiteral("写一行"), {{QStringLiteral("@名称"), QStringLiteral("甲")}},
         QStringLiteral("缺少参数 @方式")},
        {"input misspelt", QStringLiteral("写一行"),
         {{QStringLiteral("@名称"), QStringLiteral("甲")}, {QStringLiteral("@方法"), 0}},
         QStringLiteral("没有参数 @方法")},
        {"input given twice", QStringLiteral("写一行"),
         {{QStringLiteral("@名称"), QStringLiteral("甲")}, {QStringLiteral("@方式"), 0}, {QStringLiteral("@方式"), 1}},
         QStringLiteral("@方式")},
        {"number that is no number", QStringLiteral("写一行"),
         {{QStringLiteral("@名称"), QStringLiteral("甲")}, {QStringLiteral("@方式"), QStringLiteral("abc")}},
         QStringLiteral("参数 @方式 不是整数")},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so an error left by the one before cannot satisfy the check of
        // the text.
        conn.clearError();
        const std::optional<int> result = CallProcedure(conn, c.procedure, c.args);
        EXPECT_FALSE(result.has_value()) << c.what;
        EXPECT_TRUE(conn.errorText().contains(c.errorPart))
            << c.what << ": " << conn.errorText().toStdString();
        // Checked after each case, because a transaction left open would swallow the work of the
        // next one.
        EXPECT_EQ(conn.transactionDepth(), 0) << c.what;
    }
    EXPECT_TRUE(rows().isEmpty());
}

TEST_P(StoredProcedures, ClosedConnectionGivesNoResult)
{
    // This connection was never opened, while conn below was open and is then closed. Neither may
    // give a result.
    Connection closed;
    EXPECT_FALSE(CallProcedure(closed, QStringLiteral("写一行"), rowArgs(QStringLiteral("甲"), 0)).has_value());
    EXPECT_EQ(closed.errorText(), QStringLiteral("数据库连接未打开"));

    conn.close();
    EXPECT_FALSE(CallProcedure(conn, QStringLiteral("写一行"), rowArgs(QStringLiteral("甲"), 0)).has_value());
}

TEST_P(StoredProcedures, InputsAreConvertedToTheDeclaredTypesOrRefused)
{
    struct Case {
        QVariant code, amount, big;
        QString seen;  // empty: refused
    };
    // Text is converted when it holds a whole number, with spaces around it allowed: " 12 " gives
    // 12. The double 2.0 passes as an integer, but 1.5 is refused and not rounded. The text
    // 9000000000 fits the 64-bit parameter yet is refused for the int one, and "1e3" does not
    // count as an integer.
    const Case cases[] = {
        {3, 2.5, 7, QStringLiteral("3|2.5|7|文")},
        {QStringLiteral(" 12 "), QStringLiteral("0.1"), QStringLiteral("9000000000"), QStringLiteral("12|0.1|9000000000|文")},
        {2.0, 1, 1, QStringLiteral("2|1|1|文")},
        {1.5, 1, 1, {}},
        {QStringLiteral("abc"), 1, 1, {}},
        {QString(), 1, 1, {}},                     // an empty code is no code, not 0
        {1, QStringLiteral("abc"), 1, {}},
        {1, 1, QStringLiteral("1e3"), {}},
        {QStringLiteral("9000000000"), 1, 1, {}},  // beyond int
    };
    for (const Case& c : cases) {
        // Emptied before each call, or a refused case would still show what the previous body saw.
        gSeen.clear();
        const std::optional<int> result =
            CallProcedure(conn, QStringLiteral("类型"),
                          {{QStringLiteral("@代码"), c.code}, {QStringLiteral("@金额"), c.amount},
                           {QStringLiteral("@大数"), c.big}, {QStringLiteral("@文本"), QStringLiteral("文")}});
        EXPECT_EQ(result.has_value(), !c.seen.isEmpty()) << c.code.toString().toStdString();
        EXPECT_EQ(gSeen, c.seen) << c.code.toString().toStdString();
    }
}

TEST_P(StoredProcedures, InsideACallersTransactionAFailureUndoesTheProcedureAndFailsTheCaller)
{
    ASSERT_TRUE(conn.beginTrans());
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES ('外层')")));
    // The body inserts its row and then fails, inside a transaction that already holds a row of
    // the caller.
    EXPECT_FALSE(CallProcedure(conn, QStringLiteral("写一行"), rowArgs(QStringLiteral("甲"), 1)).has_value());
    EXPECT_EQ(conn.transactionDepth(), 1) << "only the procedure's savepoint is gone";
    // A later call can succeed within the marked transaction, but its success does not lift the
    // mark.
    ASSERT_TRUE(CallProcedure(conn, QStringLiteral("写一行"), rowArgs(QStringLiteral("乙"), 0)).has_value());
    // A caller that goes on after a failed call cannot store a half of its work.
    EXPECT_FALSE(conn.commitTrans());
    // The reason of the first failure is reported by the refused commit, even though a successful
    // call came in between.
    EXPECT_EQ(conn.errorText(), QStringLiteral("第二行失败"));
    // The refused commit also rolled back: the caller's own row and the later 乙 are both gone.
    EXPECT_TRUE(rows().isEmpty());

    // A new transaction starts without the mark, so the same steps without a failing call can be
    // committed.
    ASSERT_TRUE(conn.beginTrans());
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 记录 (名称) VALUES ('外层')")));
    ASSERT_TRUE(CallProcedure(conn, QStringLiteral("写一行"), rowArgs(QStringLiteral("乙"), 0)).has_value());
    ASSERT_TRUE(conn.commitTrans());
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("乙"), QStringLiteral("外层")}));

    // The caller's rollback takes the procedure's rows with it.
    ASSERT_TRUE(conn.beginTrans());
    ASSERT_TRUE(CallProcedure(conn, QStringLiteral("写一行"), rowArgs(QStringLiteral("丙"), 0)).has_value());
    ASSERT_TRUE(conn.rollbackTrans());
    // The two rows committed above remain. 丙 was written by a call that succeeded, but success
    // inside a caller's transaction is only final once the caller commits.
    EXPECT_EQ(rows().size(), 2);
}

SK_INSTANTIATE_BACKENDS(StoredProcedures);
