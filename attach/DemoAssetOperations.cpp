// The demo assets' life after registration: a transfer, loans, a repair
// and a disposal, each through the service its window calls.
#include "attach/DemoAssetBuilder.h"

#include "assets/AssetOperations.h"
#include "core/Globals.h"
#include "core/SystemLog.h"
#include "platform/db/Connection.h"

namespace demo_assets {

// The turn wraps around the number of people in the unit: with two people turn 1 gives the second,
// with one person it gives that same person. A turn must not be negative. A unit without people
// gives null, which callers have to handle.
const Person* DemoAssetBuilder::personOf(const QString& unit, int turn) const
{
    std::vector<const Person*> candidates;
    for (const Person& p : m_people)
        if (p.unit == unit)
            candidates.push_back(&p);
    return candidates.empty() ? nullptr : candidates[static_cast<std::size_t>(turn) % candidates.size()];
}

// Departments are searched before companies, so a code found in both gives the department's name.
// An unknown code gives an empty string.
QString DemoAssetBuilder::unitName(const QString& code) const
{
    for (const std::vector<Unit>* units : {&m_departments, &m_companies})
        for (const Unit& u : *units)
            if (u.code == code)
                return u.name;
    return {};
}

QString DemoAssetBuilder::placeName(const QString& code) const
{
    for (const Unit& u : m_places)
        if (u.code == code)
            return u.name;
    return {};
}

// The laptop goes to the next department (or company) with a person there.
bool DemoAssetBuilder::transfer()
{
    const QString name = utf8(kAssets[kTransferred].name);
    // Loaded from the database because the transfer records the present user, unit and place as
    // its old values.
    const std::optional<AssetDetail> asset = LoadAssetDetail(m_c, m_assetNos[kTransferred]);
    if (!asset)
        return fail(name, m_c.errorText());
    // A joined copy with departments in front, so that they win over companies on equal terms. The
    // pointer chosen below refers into this vector, which must not change afterwards.
    std::vector<Unit> targets = m_departments;
    targets.insert(targets.end(), m_companies.begin(), m_companies.end());
    const Unit* target = nullptr;
    // The first unit other than the present one is taken, and a later one replaces it only if it
    // has a person and the choice so far has none. If the asset is in A, B is empty and C and D
    // have people, the choice goes from B to C and stays there.
    for (const Unit& u : targets)
        if (u.code != asset->使用部门编号 && (!target || (personOf(u.code, 0) && !personOf(target->code, 0))))
            target = &u;
    if (!target)
        return true;  // one unit only: nowhere to transfer to
    // Turn 1 picks the unit's second person where there is one, otherwise the only one. A unit
    // without people leaves the receiver's code and name empty.
    const Person* receiver = personOf(target->code, 1);
    AssetTransfer t;
    t.资产编号 = asset->资产编号;
    t.原使用人编号 = asset->使用人编号;
    t.原使用部门编号 = asset->使用部门编号;
    t.原存放地点编号 = asset->存放地点编号;
    t.接收人员编号 = receiver ? receiver->code : QString();
    t.转入部门编号 = target->code;
    t.转入地点编号 = m_places.empty() ? QString() : m_places.back().code;
    t.原使用人 = asset->使用人名称;
    t.接收人员 = receiver ? receiver->name : QString();
    // The transfer stores names beside codes, so each code is also resolved to its text here.
    t.原存放地点 = placeName(asset->存放地点编号);
    t.现存放地点 = placeName(t.转入地点编号);
    t.原使用部门 = unitName(asset->使用部门编号);
    t.现使用部门 = target->name;
    t.使用情况 = utf8(kUsageStates[kAssets[kTransferred].usage]);
    t.操作人员 = gCurrentUser.用户.名称;
    t.备注 = QStringLiteral("岗位调整，随人转移");
    const TransferResult result = SaveAssetTransfer(m_c, t);
    if (result != TransferResult::Done)
        return fail(name, TransferResultText(result) + m_c.errorText());
    // Written only after the transfer has succeeded, so a failed one leaves no entry from here.
    WriteSystemLog(m_c, QStringLiteral("转移固定资产:") + name);
    return true;
}

// A projector lent out now, and one of the two tablets lent and brought
// back through 归还资产.
bool DemoAssetBuilder::lend()
{
    const QDate today = QDate::currentDate();
    struct LoanPlan {
        int asset;
        int daysAgo;
        int daysToKeep;
        const char* remark;
        bool returned;
    };
    // Counted from today, the first loan began 45 days ago, was due 15 days ago and came back the
    // day before that. The second began 6 days ago and is due in 24 days, so it is still open and
    // not overdue.
    const LoanPlan plans[] = {
        {kReturnedLoan, 45, 30, "外出培训使用", true},
        {kOpenLoan, 6, 30, "客户演示会使用", false},
    };
    for (const LoanPlan& plan : plans) {
        const QString name = utf8(kAssets[plan.asset].name);
        const std::optional<AssetDetail> asset = LoadAssetDetail(m_c, m_assetNos[plan.asset]);
        if (!asset)
            return fail(name, m_c.errorText());
        // The borrower comes from another unit when there is one.
        const Person* borrower = &m_people.front();
        // The search starts from the first person and moves on while the choice is the
        // administrator, or belongs to the asset's own unit and the candidate does not. With the
        // administrator first, X in the asset's unit and Y elsewhere, the choice goes to X, then
        // to Y, and stays. The administrator remains only when there is nobody else.
        for (const Person& p : m_people) {
            const bool better = borrower->code == m_administrator
                                || (borrower->unit == asset->使用部门编号 && p.unit != asset->使用部门编号);
            if (p.code != m_administrator && better)
                borrower = &p;
        }
        AssetLoan loan;
        loan.资产编号 = asset->资产编号;
        loan.借出日期 = today.addDays(-plan.daysAgo);
        // An asset without a stored unit name falls back to a lookup by code, and one without a
        // user is lent out by the current user.
        loan.借出部门 = asset->使用部门名称.isEmpty() ? unitName(asset->使用部门编号) : asset->使用部门名称;
        loan.借出人 = asset->使用人名称.isEmpty() ? gCurrentUser.用户.名称 : asset->使用人名称;
        loan.拟还日期 = loan.借出日期.addDays(plan.daysToKeep);
        loan.借用部门 = unitName(borrower->unit);
        loan.借用数量 = QStringLiteral("1");
        loan.借用人 = borrower->name;
        loan.借出备注 = utf8(plan.remark);
        const LoanOutcome outcome = SaveAssetLoan(m_c, loan);
        if (outcome.result != LoanResult::Done)
            return fail(name, LoanResultText(outcome.result) + m_c.errorText());
        WriteSystemLog(m_c, QStringLiteral("借出固定资产:") + name);
        // An open loan ends here. What follows needs the number that SaveAssetLoan gave the loan.
        if (!plan.returned)
            continue;
        AssetReturn back;
        // Ties the return to the loan saved just above.
        back.借据编号 = outcome.编号;
        back.验收人 = gCurrentUser.用户.名称;
        back.操作员 = gCurrentUser.用户.名称;
        back.归还数量 = QStringLiteral("1");
        back.归还人 = borrower->name;
        // The due date is optional in the record but was set a few lines earlier, so it can be
        // dereferenced. The return falls one day before it.
        back.归还日期 = loan.拟还日期->addDays(-1);
        const ReturnResult returned = SaveAssetReturn(m_c, back);
        if (returned != ReturnResult::Done)
            return fail(name, ReturnResultText(returned) + m_c.errorText());
        WriteSystemLog(m_c, QStringLiteral("归还固定资产:") + name);
    }
    return true;
}

bool DemoAssetBuilder::repair()
{
    const QString name = utf8(kAssets[kRepaired].name);
    const std::optional<AssetDetail> asset = LoadAssetDetail(m_c, m_assetNos[kRepaired]);
    if (!asset)
        return fail(name, m_c.errorText());
    AssetRepair r;
    r.资产编号 = asset->资产编号;
    r.修理日期 = QDate::currentDate().addDays(-20);
    r.修理原因 = QStringLiteral("液压系统漏油");
    r.修理费用 = QStringLiteral("1850");
    r.修理描述 = QStringLiteral("更换举升油缸密封件及液压油，试车正常");
    // This field takes a person's code, not a name, and the administrator's code stands in when
    // the asset has no user.
    r.申请人 = asset->使用人编号.isEmpty() ? m_administrator : asset->使用人编号;
    r.备注 = QStringLiteral("厂家上门维修");
    r.部门编号 = asset->使用部门编号;
    if (!SaveAssetRepair(m_c, r))
        return fail(name, m_c.errorText());
    WriteSystemLog(m_c, QStringLiteral("维修固定资产:") + name);
    return true;
}

// Needs only the asset's number and name, so nothing is loaded first. No log entry is written
// here; the name for it is handed over in 日志名称.
bool DemoAssetBuilder::dispose()
{
    const QString name = utf8(kAssets[kDisposed].name);
    AssetDisposal d;
    d.asset = {m_assetNos[kDisposed], name};
    d.操作人员 = gCurrentUser.用户.名称;
    d.清理日期 = QDate::currentDate().addDays(-3);
    d.清理方式 = QStringLiteral("报废");
    d.清理原因 = QStringLiteral("镜头损坏，维修费用高于残值");
    d.清理人员 = gCurrentUser.用户.名称;
    d.日志名称 = name;
    const EndResult result = DisposeAsset(m_c, d);
    // fail() runs only when the result is not Done, and its false then becomes the return value.
    return result == EndResult::Done || fail(name, DisposalResultText(result) + m_c.errorText());
}

} // namespace demo_assets
