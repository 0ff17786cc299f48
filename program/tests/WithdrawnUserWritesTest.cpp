// Every write checks, within its own transaction, that the user who acts
// may still log in and still holds the right his window or question was
// opened with: an administrator's change elsewhere stops the next write,
// not only the next click.
#include <functional>
#include <vector>

#include "access/Employees.h"
#include "access/FlowDesign.h"
#include "access/Passwords.h"
#include "access/UserRights.h"
#include "core/RightCheck.h"
#include "core/SettingsFile.h"
#include "masterdata/Dictionaries.h"
#include "masterdata/GoodsItems.h"
#include "masterdata/OrgUnits.h"
#include "masterdata/Partners.h"
#include "masterdata/Warehouses.h"
#include "platform/ui/MessageBoxService.h"
#include "shell/DatabaseBackup.h"
#include "testsupport/ProgramTest.h"

namespace {

// 张三 (1000010) logged in with the right of each write; what he may change:
// company 20001 with department 30001, warehouse 80001, unit 40001, goods
// categories 100 (with goods 13000001) and 101, employees 李四 (1000011, named
// by flow F1) and 王五, a backup record.
class WithdrawnUserWrites : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function alone, so it
        // has to be checked again here before any insert is tried.
        if (IsSkipped() || HasFatalFailure())
            return;
        // 20002 has no department or warehouse under it, so it can be renamed and then deleted
        // while 20001 goes on carrying the rest of the data.
        exec("INSERT INTO 公司信息 (编号, 名称) VALUES ('20001', '总公司'), ('20002', '分公司')");
        exec("INSERT INTO 部门信息 (编号, 名称, 上级) VALUES ('30001', '销售部', '20001'), ('30002', '空部门', '20001'), "
             "('30003', '空组', '20001')");
        exec("INSERT INTO 仓库信息 (编号, 名称, 上级) VALUES ('80001', '一号库', '20001')");
        exec("INSERT INTO 单位信息 (编号, 名称) VALUES ('40001', '个')");
        // Goods 13000001 sits under category 100. Category 101 stays empty, as it is the one a
        // later write deletes.
        exec("INSERT INTO 商品信息 (编号, 名称, 级别, 上级) VALUES ('100', '五金', 0, '0'), ('101', '空分类', 0, '0'), "
             "('13000001', '螺丝', 1, '100')");
        // 王五 is the row to delete: 李四 is still needed by later writes and is the approver in flow
        // F1, and 管理员 becomes the approver in the flows saved later.
        exec("INSERT INTO 员工信息 (编号, 名称, 工号, 上级, 部门, 允许登录, 权限) VALUES "
             "('1000011', '李四', 'A11', '30001', '30001', 1, '7'), ('1000001', '管理员', 'A1', '30001', '30001', 1, '42'), "
             "('1000012', '王五', 'A12', '30001', '30001', 0, NULL)");
        exec("INSERT INTO 流程控制 (名称, 审批员编号, 新流程类型) VALUES ('采购审批', '{1000011$}', 'F1')");
        exec("INSERT INTO 流程绑定 (流程类型, 部门编号, 单据类型) VALUES ('F1', '30001', 1)");
        exec("INSERT INTO 备份信息 (备份记录) VALUES ('20000101')");
        exec("INSERT INTO 供应商信息 (编号, 名称, 级别, 上级) VALUES ('60001', '供应商组', 0, '0'), "
             "('60002', '空组', 0, '0'), ('60003', '甲厂', 1, '60001')");
        // The inserts above leave out 1000010, and allow() merely updates. That employee row must
        // therefore exist once this call is done, or withdrawing a right would change nothing.
        logIn("1000010", "张三", "every right");
    }

    // Changes the employee row directly in the table, as an administrator elsewhere would. The
    // text replaces the whole rights list, with numbers parted by $, so a right that is not named
    // is gone.
    void allow(const QString& rights, bool mayLogIn)
    {
        exec("UPDATE 员工信息 SET 权限 = ?, 允许登录 = ? WHERE 编号 = '1000010'", {rights, mayLogIn ? 1 : 0});
    }

    // What the writes may change, as one text.
    QStringList state()
    {
        // Each query is ordered, so two snapshots differ only when the data does. Log events are
        // included: a refused write that still leaves a log entry counts as a change. The acting
        // user's own 权限 and 允许登录 are in here too, so a snapshot must be taken after allow(), not
        // before it.
        return rows("SELECT 编号, 名称 FROM 公司信息 ORDER BY 编号")
            + rows("SELECT 编号, 名称, 上级 FROM 部门信息 ORDER BY 编号")
            + rows("SELECT 编号, 名称, 上级 FROM 仓库信息 ORDER BY 编号") + rows("SELECT 编号, 名称 FROM 单位信息 ORDER BY 编号")
            + rows("SELECT 编号, 名称, 隐藏 FROM 商品信息 ORDER BY 编号")
            + rows("SELECT 编号, 名称, 工号, 允许登录, 权限, 密码 FROM 员工信息 ORDER BY 编号")
            + rows("SELECT 仓库编号, 员工编号 FROM 仓库查看权限 ORDER BY 仓库编号, 员工编号")
            + rows("SELECT 名称, 审批员编号, 新流程类型, 流程类型 FROM 流程控制 ORDER BY ID")
            + rows("SELECT 流程类型, 部门编号, 单据类型 FROM 流程绑定 ORDER BY ID")
            + rows("SELECT 备份记录 FROM 备份信息 ORDER BY ID") + rows("SELECT 编号, 名称 FROM 供应商信息 ORDER BY 编号")
            + logEvents();
    }
};

using Write = std::function<bool(Connection&, const std::optional<ActingUser>&)>;

struct WritePath {
    const char* name;
    // Serves both as the right claimed in ActingUser and as the text put into the employee row.
    // Empty means the write asks for no right of its own, just the log-in.
    const char* right;
    Write write;  // true when stored
};

bool done(const WriteResult& r)
{
    return r.ok();
}

EmployeeCard card(const char* name, const char* number)
{
    EmployeeCard c;
    c.名称 = QString::fromUtf8(name);
    c.工号 = QString::fromUtf8(number);
    c.部门编号 = QStringLiteral("30001");
    c.允许登录 = true;
    return c;
}

// The order matters, because the test runs the whole list on one database and what one write
// stored is still there for the next. Company 20002 is renamed before it is deleted, and flow F1
// is saved before it is deleted. A new entry must leave alone the rows that later ones need.
std::vector<WritePath> writePaths()
{
    // Builds a text from the new name and ignores the first argument: 只 gives 改名:只. The rename
    // entry captures it by value, since this local is gone when the returned list is run.
    const auto named = [](const QString&, const QString& name) { return QStringLiteral("改名:") + name; };
    return {
        {"add warehouse", "5",
         [](Connection& c, const auto& a) { return done(AddWarehouse(c, QStringLiteral("二号库"), QStringLiteral("20001"), a)); }},
        {"edit warehouse", "5",
         [](Connection& c, const auto& a) {
             return done(UpdateWarehouse(c, QStringLiteral("80001"), QStringLiteral("总库"), QStringLiteral("20001"), a));
         }},
        {"grant warehouse", "5",
         [](Connection& c, const auto& a) {
             return done(GrantNewWarehouse(c, QStringLiteral("80001"), WarehouseGrant::OnlyUser, QStringLiteral("1000010"), a));
         }},
        {"add dictionary entry", "7",
         [](Connection& c, const auto& a) {
             return done(AddDictionaryEntry(c, QStringLiteral("单位信息"), QStringLiteral("4"), QStringLiteral("箱"),
                                            std::nullopt, QStringLiteral("添加单位:"), a));
         }},
        {"rename dictionary entry", "7",
         [named](Connection& c, const auto& a) {
             return done(RenameDictionaryEntry(c, QStringLiteral("单位信息"), QStringLiteral("40001"), QStringLiteral("只"),
                                               std::nullopt, named, a));
         }},
        {"delete dictionary entries", "7",
         [](Connection& c, const auto& a) {
             return DeleteLookupRows(c, QStringLiteral("单位信息"), {{QStringLiteral("40001"), QStringLiteral("个")}}, a)
                 .result.ok();
         }},
        {"add company", "43", [](Connection& c, const auto& a) { return done(AddCompany(c, QStringLiteral("新公司"), a)); }},
        {"rename company", "43",
         [](Connection& c, const auto& a) { return done(RenameCompany(c, QStringLiteral("20002"), QStringLiteral("北方"), a)); }},
        {"delete company", "43", [](Connection& c, const auto& a) { return done(DeleteCompany(c, QStringLiteral("20002"), a)); }},
        {"add department", "44",
         [](Connection& c, const auto& a) {
             return done(AddDepartment(c, QStringLiteral("新部门"), QStringLiteral("20001"), a));
         }},
        {"rename department", "44",
         [](Connection& c, const auto& a) {
             return done(RenameDepartment(c, QStringLiteral("30001"), QStringLiteral("市场部"), a));
         }},
        {"delete department", "44",
         [](Connection& c, const auto& a) { return done(DeleteDepartment(c, QStringLiteral("30002"), a)); }},
        {"delete org department", "44",
         [](Connection& c, const auto& a) { return done(DeleteOrgDepartment(c, QStringLiteral("30003"), a)); }},
        {"delete goods", "92",
         [](Connection& c, const auto& a) {
             return DeleteGoodsRows(c, {{QStringLiteral("13000001"), QStringLiteral("螺丝"), QStringLiteral("1")}}, a);
         }},
        {"delete goods category", "28",
         [](Connection& c, const auto& a) {
             // The call needs somewhere to put this answer, but the test judges by the returned
             // bool alone.
             bool stillUsed = false;
             return DeleteGoodsCategory(c, QStringLiteral("101"), &stillUsed, a);
         }},
        {"add employee", "40",
         [](Connection& c, const auto& a) { return done(AddEmployee(c, card("赵六", "B12"), QStringLiteral("20001"), a)); }},
        {"edit employee", "41",
         [](Connection& c, const auto& a) { return done(UpdateEmployee(c, QStringLiteral("1000011"), card("李四", "B11"), a)); }},
        {"delete employee", "41",
         [](Connection& c, const auto& a) {
             return done(DeleteEmployee(c, QStringLiteral("1000012"), QStringLiteral("1000010"), a));
         }},
        {"set user rights", "42",
         [](Connection& c, const auto& a) {
             UserRightsChoice choice;
             // 李四 was inserted with '7', so '7$8' is a visible change in the 权限 column.
             choice.menuRights = QStringLiteral("7$8");
             return done(SaveUserRights(c, QStringLiteral("1000011"), QStringLiteral("李四"), choice, a));
         }},
        {"change password", "",
         [](Connection& c, const auto& a) {
             // The user changes his own row here. The snapshot reads 密码, so a stored password
             // shows up as a difference.
             return SetUserPassword(c, QStringLiteral("1000010"), QStringLiteral("新密码"), nullptr, a);
         }},
        {"save designed flow", "45",
         [](Connection& c, const auto& a) {
             FlowDraft draft;
             draft.flowId = QStringLiteral("F1");
             draft.name = QStringLiteral("采购审批");
             draft.key = 1;
             draft.units = {QStringLiteral("30001")};
             // Replaces the approver: the row was inserted with {1000011$} and now gets
             // {1000001$}, so a successful save shows in the snapshot.
             draft.levels = {{QStringLiteral("[管理员]"), QStringLiteral("{1000001$}")}};
             // The callback answers a conflict at once with UseNew, so no question to a user can
             // hold up the save.
             return done(SaveApprovalFlow(c, draft, [] { return FlowConflictAnswer::UseNew; }, a));
         }},
        {"save document type flow", "45",
         [](Connection& c, const auto& a) {
             // Uses document type 2, because the binding inserted in SetUp already takes type 1
             // for flow F1.
             return done(SaveDocTypeFlow(c, 2, {{QStringLiteral("[管理员]"), QStringLiteral("{1000001$}")}}, a));
         }},
        {"delete flows", "45",
         [](Connection& c, const auto& a) {
             return done(DeleteFlows(c, {QStringLiteral("F1")}, {QStringLiteral("采购审批")}, a));
         }},
        {"delete partner", "",
         [](Connection& c, const auto& a) { return done(DeletePartner(c, QStringLiteral("60003"), a)); }},
        {"add partner group", "",
         [](Connection& c, const auto& a) { return done(AddPartnerGroup(c, QStringLiteral("新组"), QStringLiteral("0"), a)); }},
        {"rename partner group", "",
         [](Connection& c, const auto& a) {
             return done(RenamePartnerGroup(c, QStringLiteral("60001"), QStringLiteral("厂家"), a));
         }},
        {"delete partner group", "",
         [](Connection& c, const auto& a) { return done(DeletePartnerGroup(c, QStringLiteral("60002"), a)); }},
        {"delete backup record", "51",
         [](Connection& c, const auto& a) { return DeleteBackupRecord(c, QStringLiteral("20000101"), a); }},
    };
}

} // namespace

// With the right withdrawn, or the log-in, a write stores nothing and says
// why; with both it stores (so each case would show a write that slipped
// through).
TEST_P(WithdrawnUserWrites, EveryWriteChecksTheRightAndTheLogIn)
{
    // Each path runs refused first and allowed last. "add warehouse" with right 5 is tried with
    // rights "1$2", then with "5" but no log-in, and then with "5" and the log-in, when it must
    // store.
    for (const WritePath& path : writePaths()) {
        const QString right = QString::fromUtf8(path.right);
        // Stays the same through all attempts, like a window opened earlier. Only the database row
        // changes, so a refusal has to come from reading that row again.
        const ActingUser acting{QStringLiteral("1000010"), right};
        struct Withdrawal {
            const char* what;
            QString rights;
            bool mayLogIn;
        };
        // Each case takes away one thing and leaves the other, so a refusal can be put down to
        // that one check. The list "1$2" is not empty but holds none of the rights named in
        // writePaths().
        const Withdrawal withdrawals[] = {
            {"the right withdrawn", QStringLiteral("1$2"), true},
            {"the log-in withdrawn", right, false},
        };
        for (const Withdrawal& w : withdrawals) {
            // With no right to withdraw, the first case would leave the user fully allowed; the
            // write would rightly succeed and the expectation below would fail.
            if (right.isEmpty() && w.mayLogIn)
                continue;  // a write without a right of its own
            allow(w.rights, w.mayLogIn);
            const QStringList before = state();
            EXPECT_FALSE(path.write(conn, acting)) << path.name << ", " << w.what;
            EXPECT_EQ(state(), before) << path.name << ", " << w.what;
            // A refused write must also end its transaction. One left open would take in the
            // writes of the following paths on the same connection.
            EXPECT_EQ(conn.transactionDepth(), 0) << path.name;
        }
        // The last withdrawal left the log-in off, so both are given back before the attempt that
        // must succeed.
        allow(right, true);
        const QStringList before = state();
        path.write(conn, acting);
        EXPECT_NE(state(), before) << path.name << " stores nothing even when it may";
    }
}

// Backup and restore ask before they write: a log-in taken away while the
// question is open stops them.
TEST_P(WithdrawnUserWrites, BackupAndRestoreStopWhenTheLogInGoesWhileTheyAsk)
{
    allow(QStringLiteral("50$51"), true);
    const QString backups = folder.file(QStringLiteral("备份"));
    // An ASSERT leaves the test at once, so it stands before the message handler is replaced; no
    // return in between can leave the test's handler installed.
    ASSERT_TRUE(WriteConfigValue(ConfigFilePath(), QStringLiteral("Config"), QStringLiteral("Bakpath"), backups));
    // setHandler hands back the handler it replaces. The empty one is set just to get hold of the
    // scripted handler, which the new one must forward to.
    const MessageBoxService::Handler scripted = MessageBoxService::setHandler({});
    MessageBoxService::setHandler([&](const QString& text, int flags, const QString& title) {
        // Withdraws the log-in before the scripted answer is returned, so by the time the command
        // sees Yes the user may no longer log in. Other boxes, such as the refusal itself, pass
        // through without touching the row.
        if (flags == MessageBoxService::Question || flags == (MessageBoxService::Question | MessageBoxService::DefaultSecond))
            allow(QStringLiteral("50$51"), false);
        return scripted(text, flags, title);
    });
    const QStringList before = state();
    boxes.answer(MessageBoxService::Yes);
    BackupMenuCommand();
    // The backup's question switched the log-in off. It is switched on again so that the restore,
    // too, starts allowed and loses the log-in during its own question.
    allow(QStringLiteral("50$51"), true);
    boxes.answer(MessageBoxService::Yes);
    EXPECT_EQ(RestoreDatabase(conn, backups, QStringLiteral("20000101")),
              RestoreResult::NotStarted);
    // The installed handler refers to locals of this test, so it must be replaced before they go
    // out of scope.
    MessageBoxService::setHandler(scripted);
    // The snapshot holds 允许登录, so the row must be back as it was when "before" was taken.
    allow(QStringLiteral("50$51"), true);
    // The order of the four texts shows that each command asked first and refused after the Yes,
    // not before the question.
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("将备份数据库，请确定要这么做吗？"), kLoginWithdrawnText,
                                          QStringLiteral("将要进行数据还原操作，还原后数据不可恢复，请确定要这么做吗？"),
                                          kLoginWithdrawnText}));
    // The attempt is logged, as any restore's; nothing else changed.
    QStringList after = state();
    // Removes entries equal to this whole text, so a log event worded otherwise would still make
    // the comparison fail.
    after.removeAll(QStringLiteral("尝试还原数据库"));
    EXPECT_EQ(after, before);
}

// TEST_P cases run only for the parameters they are instantiated with; without this line neither
// test above would run.
SK_INSTANTIATE_BACKENDS(WithdrawnUserWrites);
