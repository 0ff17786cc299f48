#include "attach/DemoCompany.h"

#include <QStringList>

#include <vector>

#include "access/FlowDesign.h"
#include "access/UserRights.h"
#include "stock/DocumentTypes.h"

namespace {

// What each person may do, as the rights window would save it: the menu
// rights, the warehouses he sees, and the units whose assets he sees
// (empty: his own unit only).
struct Role {
    const char* name;
    const char* rights;  // nullptr: keep what he has (the administrator's full set)
    std::vector<const char*> warehouses;
    bool allAssetUnits;
};
const Role kRoles[] = {
    {"管理员", nullptr, {"原料仓", "成品仓", "华东仓"}, true},
    {"王建国", "27$34$35$37$38$11$24$25", {"原料仓", "成品仓", "华东仓"}, true},
    {"张三", "27$28$31$32$33$34$35$36$48$49$52$53$54$55$56$57$58$59$29$30$94$37$38", {"原料仓", "成品仓", "华东仓"},
     false},
    {"孙磊", "27$31$32$33$34$36$48$49$55$59$37", {"原料仓", "成品仓"}, false},
    {"李四", "27$28$34$52$57$37", {"原料仓", "成品仓"}, false},
    {"赵敏", "27$34$52$57$37$38", {"原料仓", "成品仓"}, false},
    {"钱芳", "27$34$35$37$38$25", {"原料仓", "成品仓", "华东仓"}, true},
    {"周婷", "27$34$52$53$56$37$38", {"成品仓", "华东仓"}, false},
    {"吴刚", "27$34$53$56$37", {"华东仓"}, false},
};

// The approval flows: a name, the document type they bind, the department
// they are bound to and the approver of each step.
struct Flow {
    const char* name;
    int docType;
    const char* department;
    std::vector<const char*> approvers;
};
const Flow kFlows[] = {
    {"采购入库两级审批", DOC_TYPE_PURCHASE_RECEIPT, "采购部", {"赵敏", "钱芳"}},
    {"调拨审批", DOC_TYPE_TRANSFER, "仓储部", {"张三"}},
};

bool grantRights(DemoCompany& demo)
{
    QStringList allUnits = demo.units.values();
    allUnits.sort();
    QStringList categories;
    // Only the top level is granted; its subcategories follow it.
    for (const char* top : {"办公用品", "电子产品", "劳保用品", "食品饮料"})
        categories << demo.code(demo.categories, utf8(top));
    for (const Role& role : kRoles) {
        const UserRecord& user = demo.user(utf8(role.name));
        UserRightsChoice choice;
        if (role.rights)
            choice.menuRights = utf8(role.rights);
        for (const char* w : role.warehouses)
            choice.warehouses << demo.code(demo.warehouses, utf8(w));
        choice.assetUnits = role.allAssetUnits ? allUnits : QStringList{user.部门.编号};
        choice.categories = categories.join(u',');
        if (!demo.check(SaveUserRights(demo.connection, user.用户.编号, user.用户.名称, choice),
                        QStringLiteral("设置权限 ") + user.用户.名称))
            return false;
        if (role.rights)
            demo.users[utf8(role.name)].权限 = utf8(role.rights);
    }
    return true;
}

bool addFlows(DemoCompany& demo)
{
    for (const Flow& f : kFlows) {
        FlowDraft draft;
        draft.name = utf8(f.name);
        draft.key = f.docType;
        draft.units = {demo.code(demo.units, utf8(f.department))};
        for (const char* approver : f.approvers) {
            const UserRecord& user = demo.user(utf8(approver));
            ApproverChoice choice;
            choice.employees.push_back({user.用户.编号, user.用户.名称});
            draft.levels.push_back(BuildApproverTokens(choice));
        }
        const WriteResult r = SaveApprovalFlow(demo.connection, draft, [] { return FlowConflictAnswer::UseNew; });
        if (!demo.check(r, QStringLiteral("保存审批流程 ") + draft.name))
            return false;
    }
    return true;
}

} // namespace

bool CreateDemoAccess(DemoCompany& demo)
{
    return grantRights(demo) && addFlows(demo);
}
