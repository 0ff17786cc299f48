/*
 * Exercises the transfer, loan, return, repair, disposal and deletion services on real tables and
 * compares both the returned result and the rows left behind. A case starts from a request that
 * would succeed, spoils one thing in the request, the stored row or the user's rights, and then
 * checks that nothing was written. Services that write two tables are also made to fail halfway,
 * so a missing rollback shows. The race tests run the same call on two connections and count the
 * outcomes, because which client wins is not fixed. Loops that reuse one asset must restore its
 * state first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "assets/tests/AssetOperationsFixture.h"
#include "platform/db/Recordset.h"

namespace {

class AssetServicesTest : public AssetOperationsTest {
protected:
    // Builds a transfer of A001 that succeeds on the fixture's rows. The 原 numbers must equal what
    // the asset row holds now, since a save over a row that has moved on gives UpdateFailed. No
    // new user is set, which is why a successful save leaves 使用人编号 NULL.
    AssetTransfer transferToResearch() const
    {
        AssetTransfer t;
        t.资产编号 = QStringLiteral("A001");
        t.原使用人编号 = QStringLiteral("1000003");
        t.原使用部门编号 = QStringLiteral("30001");
        t.原存放地点编号 = QStringLiteral("1");
        // Department 30004 belongs to company 20002 while the asset starts in 20001, so a move
        // that went through shows in 公司编号 as well.
        t.转入部门编号 = QStringLiteral("30004");
        t.转入地点编号 = QStringLiteral("2");
        // The names from here on end up in the log row, and the numbers above in the asset row.
        t.原使用人 = QStringLiteral("李四");
        t.原存放地点 = QStringLiteral("一号库");
        t.现存放地点 = QStringLiteral("二号库");
        t.原使用部门 = QStringLiteral("财务部");
        t.现使用部门 = QStringLiteral("销售部");
        t.使用情况 = QStringLiteral("在用");
        t.操作人员 = QStringLiteral("管理员");
        return t;
    }

    // The quantity stays text, as typed in a window, so that a case can also pass an empty string
    // or letters. 拟还日期 is left unset and is stored as NULL.
    AssetLoan loanOf(const QString& quantity) const
    {
        AssetLoan loan;
        loan.资产编号 = QStringLiteral("A001");
        loan.借出日期 = QDate(2026, 12, 10);
        loan.借用数量 = quantity;
        loan.借用人 = QStringLiteral("李四");
        return loan;
    }

    // The values are given by position and must follow the member order of AssetReturn. Inspector
    // and operator are the same person here, so a mix-up of the two would go unnoticed;
    // ReturnProcedureCases uses different texts for that.
    AssetReturn returnOf(const QString& loanNo, const QString& quantity) const
    {
        return {loanNo, QStringLiteral("管理员"), QStringLiteral("管理员"), quantity, QStringLiteral("李四"),
                QDate(2026, 12, 15)};
    }

    // Runs `work` on `clients` connections of their own, released together.
    template <typename Result>
    std::vector<Result> atOnce(int clients, const std::function<Result(Connection&, int client)>& work)
    {
        // The vector gets its full size before any client starts, and each client writes only its
        // own element, so no lock is needed. Result must be default constructible and must not be
        // bool, because vector<bool> packs several elements into one memory location.
        std::vector<Result> results(static_cast<size_t>(clients));
        // This template hides the inherited function of the same name, hence the qualified call.
        // The results are read right after it, which relies on it returning only when the clients
        // are done.
        ProgramTest::atOnce(clients, [&](Connection& own, int i) { results[static_cast<size_t>(i)] = work(own, i); });
        return results;
    }
};

} // namespace

// The request names a department but no company, so the 20002 expected in the asset row must have
// been derived from 30004 by the save.
TEST_P(AssetServicesTest, TransferWritesLogAndAssetTogetherAndTheCompanyFollows)
{
    AssetTransfer t = transferToResearch();
    t.备注 = QStringLiteral("调往销售");
    ASSERT_EQ(SaveAssetTransfer(conn, t), TransferResult::Done);
    EXPECT_EQ(rows(QStringLiteral("SELECT 使用部门编号, 存放地点编号, 使用人编号, 公司编号 FROM 固定资产 WHERE 资产编号 = 'A001'")),
              Texts({"30004|2|NULL|20002"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 资产编号, 原使用人, 接收人员, 原存放地点, 现存放地点, 原使用部门, 现使用部门, "
                                  "使用情况, 操作人员, 备注 FROM 转移日志")),
              Texts({"A001|李四|NULL|一号库|二号库|财务部|销售部|在用|管理员|调往销售"}));
    // The time depends on the clock, so only its presence is checked.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 转移日志 WHERE 操作时间 IS NOT NULL")), Texts({"1"}));
}

// Each refusal must leave both halves untouched: no log row, and the asset still with its old
// company. The cases share A001 and run one after the other.
TEST_P(AssetServicesTest, TransferIsRefusedWithNothingWritten)
{
    struct Case {
        const char* name;
        // Null means that nothing happened in between. Otherwise the statement runs after the
        // reset and before the save, so the request still carries the old values.
        const char* before;  // a change made while the window was open
        // An empty function leaves the request as transferToResearch built it.
        std::function<void(AssetTransfer&)> arrange;
        // When set, inserts into 转移日志 fail, which shows whether the change to the asset is taken
        // back together with the log row.
        bool logRefused;
        TransferResult expected;
    };
    const Case cases[] = {
        {"no department", nullptr, [](AssetTransfer& t) { t.转入部门编号.clear(); }, false,
         TransferResult::NoDepartment},
        {"disposed while the window was open", "UPDATE 固定资产 SET 状态 = 3 WHERE 资产编号 = 'A001'", {}, false,
         TransferResult::UpdateFailed},
        {"moved by someone else meanwhile", "UPDATE 固定资产 SET 使用部门编号 = '30002' WHERE 资产编号 = 'A001'", {},
         false, TransferResult::UpdateFailed},
        {"no such asset", nullptr, [](AssetTransfer& t) { t.资产编号 = QStringLiteral("A999"); }, false,
         TransferResult::UpdateFailed},
        {"log row refused", nullptr, {}, true, TransferResult::LogFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the previous case did to the row. Without it the state 3 of the disposed
        // case would also refuse the next one, and that case would pass for the wrong reason. 公司编号
        // is not reset, because no case may change it.
        exec(QStringLiteral("UPDATE 固定资产 SET 状态 = 0, 使用部门编号 = '30001' WHERE 资产编号 = 'A001'"));
        if (c.before)
            exec(QString::fromUtf8(c.before));
        if (c.logRefused)
            failOn(QStringLiteral("转移日志"), QStringLiteral("INSERT"), QStringLiteral("日志已锁"));
        AssetTransfer t = transferToResearch();
        if (c.arrange)
            c.arrange(t);
        EXPECT_EQ(SaveAssetTransfer(conn, t), c.expected);
        // Lifted before the checks, so that a case added after this one does not inherit the
        // block.
        if (c.logRefused)
            allowAgain(QStringLiteral("转移日志"));
        EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 转移日志")), Texts({"0"}));
        // Would read 20002 if the asset half of a failed transfer had stayed.
        EXPECT_EQ(column(QStringLiteral("SELECT 公司编号 FROM 固定资产 WHERE 资产编号 = 'A001'")), Texts({"20001"}));
    }
    EXPECT_EQ(TransferResultText(TransferResult::NoDepartment), QStringLiteral("请设定管理部门！！"));
}

// Follows the 10 units of A001 through several loans: 6 go out, 4 are left, 3 come back. What may
// be lent is the asset's quantity less what is lent and not yet returned.
TEST_P(AssetServicesTest, LoanLendsOnlyWhatIsNotLentOut)
{
    const LoanOutcome first = SaveAssetLoan(conn, loanOf(QStringLiteral("6")));
    ASSERT_EQ(first.result, LoanResult::Done);
    EXPECT_TRUE(first.编号.startsWith(QStringLiteral("ZCJY") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    // Four letters, eight digits of the date and three more characters make 15.
    EXPECT_EQ(first.编号.size(), 15);
    EXPECT_EQ(rows(QStringLiteral("SELECT 资产编号, 借出日期, 拟还日期, 借用数量, 借用人, 是否归还 FROM 资产借还信息")),
              Texts({"A001|2026-12-10 00:00:00|NULL|6|李四|0"}));
    // The accepted quantity stands last, so that the refusals before it are judged with 4 units
    // still free: 4.0001 is too much by the smallest step the four decimals allow.
    const std::pair<const char*, LoanResult> cases[] = {
        {"4.0001", LoanResult::NotEnough},
        {"0", LoanResult::NoQuantity},
        {"", LoanResult::NoQuantity},
        {"abc", LoanResult::NoQuantity},
        // A digit past the fourth decimal is never rounded away, to nothing or else.
        {"0.00001", LoanResult::TooManyDecimals},
        {"1.00001", LoanResult::TooManyDecimals},
        {"4", LoanResult::Done},  // exactly what is left
    };
    for (const auto& [quantity, expected] : cases)
        EXPECT_EQ(SaveAssetLoan(conn, loanOf(QString::fromUtf8(quantity))).result, expected) << quantity;
    // The loans of 6 and 4; the six refusals added no row.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 资产借还信息")), Texts({"2"}));
    // A quantity that is no number is not called a shortage.
    EXPECT_EQ(LoanResultText(LoanResult::NoQuantity), QStringLiteral("借出数量必须是大于0的数字,请重新设定!"));
    EXPECT_EQ(LoanResultText(LoanResult::TooManyDecimals), QStringLiteral("借出数量最多4位小数,请重新设定!"));
    // What comes back may be lent again.
    exec(QStringLiteral("UPDATE 资产借还信息 SET 已还数量 = 3 WHERE 借用数量 = 6"));
    // The first loan now has 6 - 3 = 3 outstanding and the second 4, so 10 - 3 - 4 = 3 are free
    // and exactly 3 may go out.
    EXPECT_EQ(SaveAssetLoan(conn, loanOf(QStringLiteral("3"))).result, LoanResult::Done);
    // Disposed of or deleted since the window listed it: nothing is lent, and the user is told why.
    exec(QStringLiteral("UPDATE 固定资产 SET 状态 = 3 WHERE 资产编号 = 'A001'"));
    // By now nothing is free either, as 3 + 4 + 3 = 10 are out. The expected AssetGone therefore
    // also shows that the asset's state is reported ahead of a shortage.
    EXPECT_EQ(SaveAssetLoan(conn, loanOf(QStringLiteral("0.5"))).result, LoanResult::AssetGone);
    AssetLoan missing = loanOf(QStringLiteral("1"));
    missing.资产编号 = QStringLiteral("A999");
    EXPECT_EQ(SaveAssetLoan(conn, missing).result, LoanResult::AssetGone);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 资产借还信息")), Texts({"3"}));
    EXPECT_EQ(LoanResultText(LoanResult::AssetGone),
              QStringLiteral("保存借用信息出错！\n该资产已被清理或删除,不能再借出。"));
}

// Calls ExecReturnAsset directly, past the quantity checks of SaveAssetReturn, to pin its own
// result codes and what it writes to the loan and the log.
TEST_P(AssetServicesTest, ReturnProcedureCases)
{
    struct Case {
        const char* name;
        // An empty QVariant is bound as NULL, which stands for a loan stored without a quantity.
        QVariant lent;
        QVariant returnedBefore;
        int closedBefore;
        const char* quantity;
        // 0 means recorded, 1 that the quantity was refused or the loan does not exist, 2 that the
        // loan was closed before.
        int result;
        const char* loanAfter;  // 已还数量|是否归还
    };
    // The sum of old and new returns decides: 3 + 2 = 5 equals the loan and closes it, while 3 +
    // 2.0001 exceeds 5 and changes nothing. A loan without a quantity has no limit to compare
    // with, so a return of 7 is taken and closes it.
    const Case cases[] = {
        {"partial return", 5, {}, 0, "2", 0, "2|0"},
        {"completing return", 5, 3, 0, "2", 0, "5|1"},
        {"over-return", 5, 3, 0, "2.0001", 1, "3|0"},
        {"returned already", 5, 5, 1, "1", 2, "5|1"},
        {"old loan without a quantity", {}, {}, 0, "7", 0, "7|1"},
        {"nothing returned", 5, {}, 0, "0", 1, "NULL|0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A loan of its own for each case, L1, L2 and so on, keeps returned amounts from adding up
        // across cases.
        const QString loanNo = QStringLiteral("L%1").arg(++n);
        addLoan(loanNo, c.lent, c.returnedBefore, c.closedBefore);
        EXPECT_EQ(ExecReturnAsset(conn, QStringLiteral("R%1").arg(n), loanNo, QStringLiteral("验收"), QStringLiteral("操作"),
                                  QString::fromUtf8(c.quantity), QStringLiteral("归还"), QDate(2026, 12, 15)),
                  c.result);
        EXPECT_EQ(rows(QStringLiteral("SELECT 已还数量, 是否归还 FROM 资产借还信息 WHERE 编号 = ?"), {loanNo}),
                  Texts({c.loanAfter}));
        EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 归还日志 WHERE 借据编号 = ?"), {loanNo}),
                  QStringList{c.result == 0 ? QStringLiteral("1") : QStringLiteral("0")});
    }
    // No loan L99 was added; an unknown loan gives the same code as a quantity that is too large.
    EXPECT_EQ(ExecReturnAsset(conn, QStringLiteral("R99"), QStringLiteral("L99"), {}, {}, QStringLiteral("1"), {},
                              QDate(2026, 12, 15)),
              1);
    // Inspector, operator and returner were given three different texts, so arguments passed in
    // the wrong order would show up in this row.
    EXPECT_EQ(rows(QStringLiteral("SELECT 编号, 借据编号, 资产编号, 归还数量, 归还人, 验收人, 操作员, 归还日期 FROM 归还日志 "
                                  "WHERE 编号 = 'R1'")),
              Texts({"R1|L1|A001|2|归还|验收|操作|2026-12-15 00:00:00"}));
    // L1 was returned only in part, and yet the loan already carries the date and the returner of
    // that return.
    EXPECT_EQ(rows(QStringLiteral("SELECT 归还日期, 归还人 FROM 资产借还信息 WHERE 编号 = 'L1'")),
              Texts({"2026-12-15 00:00:00|归还"}));
}

// SaveAssetReturn sorts out unusable quantities itself. Negative numbers and texts that are no
// number share the result of zero, while too many decimals have a result of their own. As a double
// 1e-9999 would be 0, so expecting TooManyDecimals for it requires looking at the written digits.
TEST_P(AssetServicesTest, ReturnOfNothingIsRefusedBeforeTheCall)
{
    addLoan(QStringLiteral("L1"), 5);
    for (const char* quantity : {"0", "", "abc", "-1"})
        EXPECT_EQ(SaveAssetReturn(conn, returnOf(QStringLiteral("L1"), QString::fromUtf8(quantity))),
                  ReturnResult::ZeroQuantity)
            << quantity;
    // A digit past the fourth decimal is never rounded away: 1.00001 would
    // return 1, 0.00004999 nothing at all.
    for (const char* quantity : {"1.00001", "0.00004999", "1e-9999"})
        EXPECT_EQ(SaveAssetReturn(conn, returnOf(QStringLiteral("L1"), QString::fromUtf8(quantity))),
                  ReturnResult::TooManyDecimals)
            << quantity;
    // Not even a return number was drawn.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 归还日志")), Texts({"0"}));
    // The returned quantity is still NULL, not 0, so the loan row was not even updated with an
    // empty amount.
    EXPECT_EQ(rows(QStringLiteral("SELECT 已还数量, 是否归还 FROM 资产借还信息")), Texts({"NULL|0"}));
    EXPECT_EQ(ReturnResultText(ReturnResult::ZeroQuantity), QStringLiteral("归还数量为0,请重新设定!"));
    EXPECT_EQ(ReturnResultText(ReturnResult::TooManyDecimals), QStringLiteral("归还数量最多4位小数,请重新设定!"));
}

// A return changes the loan and adds a log row. With the log insert blocked, the change to the
// loan must be undone too, and the connection must stay usable for a retry.
TEST_P(AssetServicesTest, ReturnThatCannotRunIsAFailureWithNothingKept)
{
    addLoan(QStringLiteral("L1"), 5);
    failOn(QStringLiteral("归还日志"), QStringLiteral("INSERT"), QStringLiteral("日志已锁"));
    EXPECT_EQ(SaveAssetReturn(conn, returnOf(QStringLiteral("L1"), QStringLiteral("5"))), ReturnResult::Failed);
    // A transaction left open would swallow the following statements on this connection, including
    // the retry below.
    EXPECT_EQ(conn.transactionDepth(), 0);
    allowAgain(QStringLiteral("归还日志"));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 归还日志")), Texts({"0"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 已还数量, 是否归还 FROM 资产借还信息")), Texts({"NULL|0"}));
    // The same return goes through once the table takes rows again.
    EXPECT_EQ(SaveAssetReturn(conn, returnOf(QStringLiteral("L1"), QStringLiteral("5"))), ReturnResult::Done);
    EXPECT_EQ(rows(QStringLiteral("SELECT 已还数量, 是否归还 FROM 资产借还信息")), Texts({"5|1"}));
    // The first 12 characters are the four letters and the eight digits of the date; the part
    // after them is not checked.
    EXPECT_EQ(column(QStringLiteral("SELECT 编号 FROM 归还日志")).value(0).left(12),
              QStringLiteral("ZCGH") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
}

// Both clients return 5 of 5. If each judged the loan before the other had committed, two log rows
// would appear and 10 would count as returned. The loser must be told that the loan is closed, not
// that its quantity is too large.
TEST_P(AssetServicesTest, TwoClientsReturningTheWholeLoanRecordItOnce)
{
    addLoan(QStringLiteral("L1"), 5);
    const std::vector<ReturnResult> results = atOnce<ReturnResult>(2, [this](Connection& own, int) {
        return SaveAssetReturn(own, returnOf(QStringLiteral("L1"), QStringLiteral("5")));
    });
    EXPECT_EQ(std::count(results.begin(), results.end(), ReturnResult::Done), 1);
    EXPECT_EQ(std::count(results.begin(), results.end(), ReturnResult::AlreadyReturned), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT 已还数量, 是否归还 FROM 资产借还信息")), Texts({"5|1"}));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 归还日志")), Texts({"1"}));
}

// Either loan of 6 fits into 10 alone, but 6 + 6 = 12 does not. The second client must therefore
// count the first one's loan before it inserts its own.
TEST_P(AssetServicesTest, TwoClientsLendingSixOfTenMakeOneLoan)
{
    const std::vector<LoanResult> results = atOnce<LoanResult>(
        2, [this](Connection& own, int) { return SaveAssetLoan(own, loanOf(QStringLiteral("6"))).result; });
    EXPECT_EQ(std::count(results.begin(), results.end(), LoanResult::Done), 1);
    EXPECT_EQ(std::count(results.begin(), results.end(), LoanResult::NotEnough), 1);
    EXPECT_EQ(column(QStringLiteral("SELECT SUM(借用数量) FROM 资产借还信息")), Texts({"6"}));
}

// Disposal and deletion both end an asset that is in use, so of two simultaneous attempts exactly
// one may change the state and write its log row. The other has to fail on the state.
TEST_P(AssetServicesTest, DisposalAndDeletionEndAnAssetOnce)
{
    // Takes the connection as a parameter, because it runs on a client's own connection and not on
    // the fixture's.
    const auto dispose = [](Connection& own) {
        AssetDisposal d;
        d.asset = {QStringLiteral("A002"), QStringLiteral("打印机")};
        d.操作人员 = QStringLiteral("管理员");
        d.清理日期 = QDate(2026, 12, 16);
        d.清理方式 = QStringLiteral("报废");
        d.清理人员 = QStringLiteral("李四");
        d.日志名称 = QStringLiteral("打印机");
        return DisposeAsset(own, d);
    };
    const auto remove = [](Connection& own) {
        return DeleteAssetRow(own, {QStringLiteral("A002"), QStringLiteral("打印机")}, QStringLiteral("管理员"), {},
                              QStringLiteral("打印机"));
    };
    struct Case {
        const char* name;
        std::function<EndResult(Connection&)> first;
        std::function<EndResult(Connection&)> second;
    };
    const Case cases[] = {{"dispose twice", dispose, dispose}, {"dispose against delete", dispose, remove}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before left A002 ended and one log row behind. Without these resets both
        // clients of the next round would fail, and the row count would be wrong.
        exec(QStringLiteral("UPDATE 固定资产 SET 状态 = 0 WHERE 资产编号 = 'A002'"));
        exec(QStringLiteral("DELETE FROM 清理日志"));
        exec(QStringLiteral("DELETE FROM 删除日志"));
        const std::vector<EndResult> results = atOnce<EndResult>(2, [&](Connection& own, int client) {
            return (client == 0 ? c.first : c.second)(own);
        });
        EXPECT_EQ(std::count(results.begin(), results.end(), EndResult::Done), 1);
        EXPECT_EQ(std::count(results.begin(), results.end(), EndResult::StateFailed), 1);
        // In the mixed case either operation may win, so the single row can be in either log.
        const int logRows = column(QStringLiteral("SELECT COUNT(*) FROM 清理日志")).value(0).toInt()
                          + column(QStringLiteral("SELECT COUNT(*) FROM 删除日志")).value(0).toInt();
        EXPECT_EQ(logRows, 1);
        const QString state = stateOf(QStringLiteral("A002"));
        EXPECT_TRUE(state == QStringLiteral("3") || state == QStringLiteral("2")) << state.toStdString();
        // Ties the state to the log: 3 goes with a row in 清理日志, and 2 therefore with one in 删除日志.
        EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 清理日志")).value(0) == QStringLiteral("1"),
                  state == QStringLiteral("3"));
    }
}

// An operation whose window was opened before the administrator took the
// right or the log-in away stores nothing and names why.
TEST_P(AssetServicesTest, OperationsOfAUserWhoMayNoLongerActStoreNothing)
{
    struct Operation {
        const char* name;
        const char* right;
        std::function<bool(const std::optional<ActingUser>&)> run;  // true when stored
    };
    // The operations run in this order on the same two assets, and each of them finally succeeds.
    // Deleting A001 therefore comes last, after the transfer, loan and repair that need it, while
    // the disposal uses A002.
    const Operation operations[] = {
        {"transfer", "20",
         [&](const std::optional<ActingUser>& a) { return SaveAssetTransfer(conn, transferToResearch(), a) == TransferResult::Done; }},
        {"loan", "22", [&](const std::optional<ActingUser>& a) { return SaveAssetLoan(conn, loanOf(QStringLiteral("1")), a).result == LoanResult::Done; }},
        {"repair", "18",
         [&](const std::optional<ActingUser>& a) {
             AssetRepair r;
             r.资产编号 = QStringLiteral("A001");
             r.修理日期 = QDate(2026, 12, 3);
             return SaveAssetRepair(conn, r, a);
         }},
        {"disposal", "12",
         [&](const std::optional<ActingUser>& a) {
             AssetDisposal d;
             d.asset = {QStringLiteral("A002"), QStringLiteral("打印机")};
             d.清理日期 = QDate(2026, 12, 3);
             return DisposeAsset(conn, d, a) == EndResult::Done;
         }},
        {"deletion", "15",
         [&](const std::optional<ActingUser>& a) {
             return DeleteAssetRow(conn, {QStringLiteral("A001"), QStringLiteral("打印机")}, QStringLiteral("管理员"), {},
                                   QStringLiteral("打印机"), a)
                 == EndResult::Done;
         }},
    };
    const char* const tables[] = {"转移日志", "资产借还信息", "维修信息", "清理日志", "删除日志"};
    // Condenses the five row counts and the placement and state of the assets into one string, so
    // that a single comparison notices both an added row and a changed asset.
    auto written = [&] {
        QStringList counts;
        for (const char* table : tables)
            counts << column(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromUtf8(table)).value(0);
        return counts.join(u',') + u'/' + rows(QStringLiteral("SELECT 资产编号, 状态, 使用部门编号 FROM 固定资产 ORDER BY 资产编号")).join(u';');
    };
    for (const Operation& op : operations) {
        SCOPED_TRACE(op.name);
        // The acting user keeps the right the window was opened with; what counts in the runs
        // below is what the employee row says at the time of the save.
        const ActingUser acting{QStringLiteral("1000001"), QString::fromUtf8(op.right)};
        const QString before = written();
        // Logging in stays allowed, so the missing right is the only possible reason for this
        // refusal. The next step turns it round: right given back, log-in withdrawn.
        exec("UPDATE 员工信息 SET 权限 = '27', 允许登录 = 1 WHERE 编号 = '1000001'");
        EXPECT_FALSE(op.run(acting));
        EXPECT_EQ(conn.errorText(), kRightRefusedText);
        exec("UPDATE 员工信息 SET 权限 = ?, 允许登录 = 0 WHERE 编号 = '1000001'", {QString::fromUtf8(op.right)});
        EXPECT_FALSE(op.run(acting));
        EXPECT_EQ(conn.errorText(), kLoginWithdrawnText);
        EXPECT_EQ(written(), before);
        // With both in place the identical call succeeds, which proves that the two refusals did
        // not come from a faulty request.
        exec("UPDATE 员工信息 SET 允许登录 = 1 WHERE 编号 = '1000001'");
        EXPECT_TRUE(op.run(acting));
        EXPECT_NE(written(), before);
    }
}

// The cost is text until it is saved: letters are refused, an empty text is stored as NULL rather
// than 0, and a number is stored as such.
TEST_P(AssetServicesTest, RepairCostMustBeANumber)
{
    AssetRepair r;
    r.资产编号 = QStringLiteral("A001");
    r.修理日期 = QDate(2026, 12, 3);
    r.修理费用 = QStringLiteral("abc");
    EXPECT_FALSE(SaveAssetRepair(conn, r));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM 维修信息")), Texts({"0"}));
    r.修理费用.clear();
    EXPECT_TRUE(SaveAssetRepair(conn, r));
    r.修理费用 = QStringLiteral("120.5");
    EXPECT_TRUE(SaveAssetRepair(conn, r));
    EXPECT_EQ(rows(QStringLiteral("SELECT 资产编号, 修理日期, 修理费用 FROM 维修信息 ORDER BY ID")),
              Texts({"A001|2026-12-03 00:00:00|NULL", "A001|2026-12-03 00:00:00|120.5"}));
}

// A text an operation's row cannot store as given (one character too many,
// a NUL) is refused by its field, the same on both backends, and nothing is
// written: not the row, not the asset's new state.
TEST_P(AssetServicesTest, TextsTheRowsCannotStoreAreRefusedByName)
{
    // A QString may hold a NUL in its middle, so the text has three characters. It is built from
    // pieces to keep the NUL visible.
    const QString nul = QStringLiteral("甲") + QChar(0) + QStringLiteral("乙");
    // Starts from a repair that would be stored and applies one change, so the changed field is
    // the only reason for a refusal.
    const auto repair = [&](const std::function<void(AssetRepair&)>& change) {
        AssetRepair r;
        r.资产编号 = QStringLiteral("A001");
        r.修理日期 = QDate(2026, 12, 3);
        change(r);
        return SaveAssetRepair(conn, r);
    };
    const struct {
        const char* name;
        std::function<bool()> run;  // true when stored
        const char* refusal;
    } cases[] = {
        {"repair reason too long", [&] { return repair([](AssetRepair& r) { r.修理原因 = QString(201, QChar(u'修')); }); },
         "修理原因超出长度(最多200个字符)"},
        {"repair reason", [&] { return repair([&](AssetRepair& r) { r.修理原因 = nul; }); },
         "修理原因中含有空字符(NUL),不能保存"},
        {"repair description", [&] { return repair([&](AssetRepair& r) { r.修理描述 = nul; }); },
         "修理描述中含有空字符(NUL),不能保存"},
        {"repair remark", [&] { return repair([&](AssetRepair& r) { r.备注 = nul; }); }, "备注中含有空字符(NUL),不能保存"},
        {"transfer remark",
         [&] {
             AssetTransfer t = transferToResearch();
             t.备注 = nul;
             return SaveAssetTransfer(conn, t) == TransferResult::Done;
         },
         "备注中含有空字符(NUL),不能保存"},
        {"transfer receiver too long",
         [&] {
             AssetTransfer t = transferToResearch();
             // One more than the 50 characters allowed.
             t.接收人员 = QString(51, QChar(u'人'));
             return SaveAssetTransfer(conn, t) == TransferResult::Done;
         },
         "接收人员超出长度(最多50个字符)"},
        {"loan remark",
         [&] {
             AssetLoan loan = loanOf(QStringLiteral("1"));
             // The message calls this field 备注, not by the member's name 借出备注.
             loan.借出备注 = nul;
             return SaveAssetLoan(conn, loan).result == LoanResult::Done;
         },
         "备注中含有空字符(NUL),不能保存"},
        {"disposal reason",
         [&] {
             AssetDisposal d;
             d.asset = {QStringLiteral("A002"), QStringLiteral("打印机")};
             d.清理日期 = QDate(2026, 12, 3);
             d.清理原因 = nul;
             return DisposeAsset(conn, d) == EndResult::Done;
         },
         "清理原因中含有空字符(NUL),不能保存"},
        {"deletion reason",
         [&] {
             return DeleteAssetRow(conn, {QStringLiteral("A001"), QStringLiteral("打印机")}, QStringLiteral("管理员"), nul,
                                   QStringLiteral("打印机"))
                 == EndResult::Done;
         },
         "删除原因中含有空字符(NUL),不能保存"},
    };
    const auto written = [&] {
        QStringList counts;
        for (const char* table : {"转移日志", "资产借还信息", "维修信息", "清理日志", "删除日志"})
            counts << column(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromUtf8(table)).value(0);
        return counts.join(u',') + u'/' + rows(QStringLiteral("SELECT 资产编号, 状态, 使用部门编号 FROM 固定资产 ORDER BY 资产编号")).join(u';');
    };
    // Taken once for all cases: none may write, so the snapshot stays valid throughout the loop.
    const QString before = written();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.run());
        EXPECT_EQ(conn.errorText(), QString::fromUtf8(c.refusal));
        EXPECT_EQ(written(), before);
        EXPECT_EQ(conn.transactionDepth(), 0);
    }
}

// There is one loan a day from the 1st to the 25th, and the newest is closed. Of the 24 open ones
// the list shows 20, newest first: L24 down to L05.
TEST_P(AssetServicesTest, OpeningLoanListShowsTheNewestTwentyOpenLoans)
{
    // Padding to two digits gives L01 and 2026-11-01, so numbers and dates also sort correctly as
    // text.
    for (int i = 1; i <= 25; ++i)
        exec(QStringLiteral("INSERT INTO 资产借还信息 (编号, 资产编号, 借出日期, 借用数量, 是否归还) VALUES (?, 'A001', ?, 1, ?)"),
             {QStringLiteral("L%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("2026-11-%1 10:30:00").arg(i, 2, 10, QLatin1Char('0')),
              i == 25 ? 1 : 0});
    const AssetStatement open = OpenLoansStatement();
    QStringList expected;
    for (int i = 24; i >= 5; --i)
        expected << QStringLiteral("L%1").arg(i, 2, 10, QLatin1Char('0'));
    Recordset rs(&conn);
    ASSERT_TRUE(rs.open(open.sql, open.params));
    QStringList shown;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        shown << rs.text(QStringLiteral("借据编号"));
    EXPECT_EQ(shown, expected);
    // Both ends of a range count, whatever the time of day stored.
    const AssetStatement range = LoansBetweenStatement(QDate(2026, 11, 3), QDate(2026, 11, 4));
    ASSERT_TRUE(rs.open(range.sql, range.params));
    // L03 and L04 are both stored at 10:30. Comparing with the bare end date, taken as midnight,
    // would lose L04.
    EXPECT_EQ(rs.recordCount(), 2);
    const AssetStatement reversed = LoansBetweenStatement(QDate(2026, 11, 4), QDate(2026, 11, 3));
    ASSERT_TRUE(rs.open(reversed.sql, reversed.params));
    // A range whose start lies after its end is not swapped; it simply finds nothing.
    EXPECT_EQ(rs.recordCount(), 0);
}

// TEST_P only defines patterns; this line creates the actual tests for the database backends.
SK_INSTANTIATE_BACKENDS(AssetServicesTest);
