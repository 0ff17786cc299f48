/*
 * Sets up the organisation behind the demo: units, the administrator's place, dictionaries,
 * employees, warehouses and partners. Each step saves its table row by row and stores the returned
 * codes in the maps of DemoCompany, where the next steps and the later documents look them up by
 * name. It starts with the administrator as actor, first without a unit and then, once the head
 * office exists, with his full record. The first failed save ends the run.
 */
#include "attach/DemoCompany.h"

#include "access/Employees.h"
#include "masterdata/DictionaryDialogs.h"
#include "masterdata/OrgUnits.h"
#include "masterdata/Partners.h"
#include "masterdata/Warehouses.h"
#include "platform/db/Connection.h"

namespace {

const QString kAdministrator = QStringLiteral("管理员");
// Must be the code of the administrator already in the database: he is updated under it, never
// added, and the warehouses are granted to it.
const QString kAdministratorCode = QStringLiteral("1000001");
const QString kHeadOffice = QStringLiteral("总公司");

struct Unit {
    const char* name;
    const char* parent;  // nullptr: a company
};
// Companies come before their departments, because a department needs the code of its parent. The
// tree has just these two levels, and companyOf relies on that.
const Unit kUnits[] = {
    {"总公司", nullptr}, {"华东分公司", nullptr}, {"仓储部", "总公司"},
    {"采购部", "总公司"}, {"财务部", "总公司"},   {"销售部", "华东分公司"},
};

// One dictionary of the basic-data window and its entries.
struct Dictionary {
    const char* table;
    std::vector<const char*> names;
};
const Dictionary kDictionaries[] = {
    {"单位信息", {"个", "支", "盒", "包", "本", "套", "台", "箱", "双", "顶", "副", "把", "卷", "条", "瓶", "桶", "张"}},
    {"职务信息", {"总经理", "仓库主管", "仓库管理员", "采购员", "采购经理", "财务经理", "销售经理", "销售员"}},
    {"籍贯信息", {"北京", "上海", "江苏", "浙江", "广东", "四川"}},
    {"学历信息", {"高中", "大专", "本科", "硕士"}},
};

struct Method {
    const char* name;
    int type;  // 1 inbound, 0 outbound
};
// The documents pick these by name: 赠品入库 and 退库入库 for other receipts, 领用出库 for an other issue.
const Method kMethods[] = {{"赠品入库", 1}, {"退库入库", 1}, {"领用出库", 0}, {"赠送出库", 0}};

// The title and unit are plain names. The unit must appear in kUnits, where its code and company
// are found; it may also be a company itself, as for 王建国.
struct Person {
    const char* name;
    const char* number;
    const char* title;
    const char* unit;
    const char* sex;
    const char* birthday;  // nullptr: today's month and day
    const char* nativePlace;
    const char* phone;
};
const Person kPeople[] = {
    {"王建国", "2001", "总经理", "总公司", "男", "1975-03-12", "北京", "13901000001"},
    {"张三", "2002", "仓库主管", "仓储部", "男", "1982-06-20", "江苏", "13901000002"},
    {"孙磊", "2003", "仓库管理员", "仓储部", "男", "1993-09-05", "四川", "13901000003"},
    {"李四", "2004", "采购员", "采购部", "男", "1990-11-30", "浙江", "13901000004"},
    {"赵敏", "2005", "采购经理", "采购部", "女", "1985-01-18", "上海", "13901000005"},
    {"钱芳", "2006", "财务经理", "财务部", "女", "1987-04-25", "广东", "13901000006"},
    {"周婷", "2007", "销售经理", "销售部", "女", nullptr, "浙江", "13901000007"},
    {"吴刚", "2008", "销售员", "销售部", "男", "1996-07-08", "江苏", "13901000008"},
};

struct Store {
    const char* name;
    const char* company;
};
const Store kWarehouses[] = {{"原料仓", "总公司"}, {"成品仓", "总公司"}, {"华东仓", "华东分公司"}};

struct Partner {
    const char* group;
    const char* name;
    const char* shortName;
    const char* contact;
    const char* phone;
    const char* address;
};
// Partners refer to these groups by name, so a group name used in kPartners has to appear here
// too.
const char* const kPartnerGroups[] = {"供应商", "客户"};
const Partner kPartners[] = {
    {"供应商", "上海文华办公用品有限公司", "文华办公", "陈经理", "021-55550101", "上海市闵行区虹梅路88号"},
    {"供应商", "深圳科达电子有限公司", "科达电子", "林先生", "0755-55550102", "深圳市南山区科技园南路12号"},
    {"供应商", "南京安康劳保用品厂", "安康劳保", "黄女士", "025-55550103", "南京市江宁区东山街道6号"},
    {"供应商", "杭州鲜食贸易有限公司", "鲜食贸易", "许先生", "0571-55550104", "杭州市余杭区文一西路99号"},
    {"客户", "北京远景科技有限公司", "远景科技", "刘女士", "010-55550201", "北京市海淀区中关村大街27号"},
    {"客户", "苏州恒信商贸有限公司", "恒信商贸", "马先生", "0512-55550202", "苏州市工业园区星湖街218号"},
    {"客户", "广州华南物流有限公司", "华南物流", "郑经理", "020-55550203", "广州市白云区机场路300号"},
    {"客户", "成都天府酒店管理有限公司", "天府酒店", "何女士", "028-55550204", "成都市锦江区红星路三段1号"},
};

// Stores each code straight after the save, so that a department further down the table finds its
// company.
bool addUnits(DemoCompany& demo)
{
    for (const Unit& u : kUnits) {
        const QString name = utf8(u.name);
        const WriteResult r = u.parent ? AddDepartment(demo.connection, name, demo.code(demo.units, utf8(u.parent)))
                                       : AddCompany(demo.connection, name);
        if (!demo.check(r, QStringLiteral("添加公司部门 ") + name))
            return false;
        demo.units.insert(name, r.code);
    }
    return true;
}

// Fills the plain lists first and the stock methods after them. Only the codes of the methods are
// kept, since the documents look those up; employees take their title as text.
bool addDictionaries(DemoCompany& demo)
{
    for (const Dictionary& d : kDictionaries)
        for (const char* name : d.names)
            if (!demo.check(AddDictionaryEntryOf(demo.connection, utf8(d.table), utf8(name)),
                            utf8(d.table) + QStringLiteral(" ") + utf8(name)))
                return false;
    for (const Method& m : kMethods) {
        const WriteResult r = AddDictionaryEntryOf(demo.connection, QStringLiteral("操作方式"), utf8(m.name), m.type);
        if (!demo.check(r, QStringLiteral("操作方式 ") + utf8(m.name)))
            return false;
        demo.methods.insert(utf8(m.name), r.code);
    }
    return true;
}

// The company a unit belongs to: itself, or the parent of a department.
QString companyOf(const QString& unit)
{
    // 销售部 gives 华东分公司, and 总公司 gives itself. One step up is enough, as departments hang directly
    // under a company. A name not in the table comes back unchanged.
    for (const Unit& u : kUnits)
        if (utf8(u.name) == unit)
            return u.parent ? utf8(u.parent) : unit;
    return unit;
}

// Builds the record a login would yield, with department and company as pairs of code and name.
// The documents later act under it and take the handler and company codes from it. The units must
// already be in demo.units.
UserRecord loggedIn(DemoCompany& demo, const QString& code, const QString& name, const QString& title,
                    const QString& unit)
{
    UserRecord user;
    user.用户 = {code, name};
    user.职位 = title;
    user.部门 = {demo.code(demo.units, unit), unit};
    const QString company = companyOf(unit);
    user.公司 = {demo.code(demo.units, company), company};
    return user;
}

// The administrator the schema made belongs to no unit yet: he joins the
// head office as the employee window would place him. No window moves an
// employee into another company, so his company is set as the first
// set-up always has.
bool placeAdministrator(DemoCompany& demo)
{
    EmployeeCard card;
    card.工号 = kAdministratorCode;
    card.名称 = kAdministrator;
    card.职位 = kAdministrator;
    card.部门编号 = demo.code(demo.units, kHeadOffice);
    card.允许登录 = true;
    // The update replaces the card under his existing code, so he keeps that code and his login.
    if (!demo.check(UpdateEmployee(demo.connection, kAdministratorCode, card), QStringLiteral("安排管理员")))
        return false;
    // The head office is itself a company, so the code used for his department also serves as his
    // company code.
    if (!demo.connection.execute(QStringLiteral("UPDATE 员工信息 SET 店面编号 = ? WHERE 编号 = ?"),
                                 {card.部门编号, kAdministratorCode}))
        return demo.fail(QStringLiteral("安排管理员"), demo.connection.errorText());
    // Takes the place of the actor set at the start, which had no unit, so the steps after this
    // one run with his company known.
    UserRecord admin = loggedIn(demo, kAdministratorCode, kAdministrator, kAdministrator, kHeadOffice);
    demo.users.insert(kAdministrator, admin);
    DemoActor::actAs(admin);
    return true;
}

// Adds the employees and keeps a login record for each by name, which is how the documents find
// who enters or approves them.
bool addPeople(DemoCompany& demo)
{
    // Gives one employee a birthday on the day the demo is made. The year 1988 is a leap year, so
    // 29 February stays a valid date.
    const QString birthdayToday = QDate(1988, demo.today.month(), demo.today.day()).toString(Qt::ISODate);
    for (const Person& p : kPeople) {
        EmployeeCard card;
        card.工号 = utf8(p.number);
        card.名称 = utf8(p.name);
        card.职位 = utf8(p.title);
        card.部门编号 = demo.code(demo.units, utf8(p.unit));
        card.性别 = utf8(p.sex);
        card.生日 = p.birthday ? utf8(p.birthday) : birthdayToday;
        card.籍贯 = utf8(p.nativePlace);
        card.电话 = utf8(p.phone);
        card.允许登录 = true;
        const QString company = companyOf(utf8(p.unit));
        // The company goes in as a separate argument beside the department on the card: 吴刚 is in
        // 销售部 and therefore gets the code of 华东分公司.
        const WriteResult r = AddEmployee(demo.connection, card, demo.code(demo.units, company));
        if (!demo.check(r, QStringLiteral("添加员工 ") + card.名称))
            return false;
        // The login record carries the code returned by the save, not the staff number from the
        // table.
        demo.users.insert(card.名称, loggedIn(demo, r.code, card.名称, card.职位, utf8(p.unit)));
    }
    return true;
}

bool addWarehouses(DemoCompany& demo)
{
    // Granted to nobody but the administrator here; each person's view
    // rights follow with the rest of his rights.
    for (const Store& w : kWarehouses) {
        const WriteResult r = AddWarehouse(demo.connection, utf8(w.name), demo.code(demo.units, utf8(w.company)));
        // The grant is tried only after the warehouse was added, since it needs the new code. Both
        // report under the same text because they form one step for the user.
        if (!demo.check(r, QStringLiteral("添加仓库 ") + utf8(w.name))
            || !demo.check(GrantNewWarehouse(demo.connection, r.code, WarehouseGrant::OnlyUser, kAdministratorCode),
                           QStringLiteral("添加仓库 ") + utf8(w.name)))
            return false;
        demo.warehouses.insert(utf8(w.name), r.code);
    }
    return true;
}

// Adds the two groups at the top level, then the partners below them.
bool addPartners(DemoCompany& demo)
{
    for (const char* group : kPartnerGroups) {
        const WriteResult r = AddPartnerGroup(demo.connection, utf8(group), QStringLiteral("0"));
        if (!demo.check(r, QStringLiteral("添加合作伙伴分类 ") + utf8(group)))
            return false;
        // Groups and partners share one map, so a partner must not bear the name of a group, or it
        // would replace the group's code and later partners would land under it.
        demo.partners.insert(utf8(group), r.code);
    }
    for (const Partner& p : kPartners) {
        PartnerRecord record;
        record.名称 = utf8(p.name);
        record.简称 = utf8(p.shortName);
        record.联系人 = utf8(p.contact);
        record.电话 = utf8(p.phone);
        record.地址 = utf8(p.address);
        record.上级 = demo.code(demo.partners, utf8(p.group));
        const WriteResult r = AddPartner(demo.connection, record);
        if (!demo.check(r, QStringLiteral("添加合作伙伴 ") + record.名称))
            return false;
        demo.partners.insert(record.名称, r.code);
    }
    return true;
}

} // namespace

bool CreateDemoMasterData(DemoCompany& demo)
{
    // The administrator the schema made sets the company up, as after his
    // first login: the log names him from the first row on.
    UserRecord administrator;
    // Only code, name and title can be given yet, because no company or department exists at this
    // point.
    administrator.用户 = {kAdministratorCode, kAdministrator};
    administrator.职位 = kAdministrator;
    DemoActor::actAs(administrator);
    // Units come first, since the administrator, the employees and the warehouses all need unit
    // codes. The administrator follows directly, so that the remaining steps run under his
    // complete record.
    return addUnits(demo) && placeAdministrator(demo) && addDictionaries(demo) && addPeople(demo)
        && addWarehouses(demo) && addPartners(demo);
}
