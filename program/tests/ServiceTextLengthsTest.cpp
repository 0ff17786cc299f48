// The saves themselves, not only the boxes, keep texts to their columns'
// lengths: one character too many is refused by its field before anything
// is written, on both backends (PostgreSQL would refuse it in its own words,
// SQLite would keep it whole); one at the length is stored whole. A text
// holding a NUL is refused by its field the same way (the PostgreSQL client
// would cut it short there, SQLite keep it whole).
#include <functional>

#include "access/Employees.h"
#include "access/FlowDesign.h"
#include "assets/CustomDefinitions.h"
#include "masterdata/Categories.h"
#include "masterdata/Dictionaries.h"
#include "masterdata/GoodsItems.h"
#include "masterdata/OrgUnits.h"
#include "masterdata/PackageItems.h"
#include "masterdata/Partners.h"
#include "masterdata/Warehouses.h"
#include "testsupport/ProgramTest.h"

namespace {

// One save with one text under test. The other values passed by `save` are valid, so the refusal
// can come from that text alone. `stored` must select just the row this case writes, as the result
// is compared with a list of one text.
struct LengthCase {
    const char* name;
    int length;
    const char* refusal;
    std::function<WriteResult(Connection&, const QString& text)> save;
    const char* stored;  // the stored text after a save at the length
};

// A card valid but for the address handed in. The number A10 and the name are those of the
// employee that SetUp inserts, so an update leaves them as they were.
EmployeeCard Card(const QString& address)
{
    EmployeeCard card;
    card.工号 = QStringLiteral("A10");
    card.名称 = QStringLiteral("张三");
    card.部门编号 = QStringLiteral("20001");
    card.住址 = address;
    return card;
}

// The partner that SetUp inserts, with the phone as the one changed field.
PartnerRecord Partner(const QString& phone)
{
    PartnerRecord p;
    p.编号 = QStringLiteral("150001");
    p.名称 = QStringLiteral("供应商甲");
    p.电话 = phone;
    return p;
}

// An item in the category 13000001 that SetUp inserts. It has no number; a case that updates sets
// it.
GoodsItemRecord Goods(const QString& name)
{
    GoodsItemRecord item;
    item.名称 = name;
    item.上级 = {QStringLiteral("13000001"), QStringLiteral("五金")};
    return item;
}

// The cases run in this order on one database, and what a case stores stays there for the later
// ones. The queries leave out seeded rows and earlier results, so a case that is added or moved
// may need a condition in its neighbours: "new package" leaves out 工具包, which "package contents"
// has stored.
const LengthCase kCases[] = {
    {"employee card", 200, "住址超出长度(最多200个字符)",
     [](Connection& c, const QString& t) { return UpdateEmployee(c, QStringLiteral("1000010"), Card(t)); },
     "SELECT 住址 FROM 员工信息 WHERE 编号 = '1000010'"},
    {"new employee", 50, "姓名超出长度(最多50个字符)",
     [](Connection& c, const QString& t) {
         // The address stays empty, so the name is the text under test. A number of its own, A11,
         // lets the query find this employee beside the seeded A10.
         EmployeeCard card = Card(QString());
         card.工号 = QStringLiteral("A11");
         card.名称 = t;
         return AddEmployee(c, card, QStringLiteral("20001"));
     },
     "SELECT 名称 FROM 员工信息 WHERE 工号 = 'A11'"},
    {"new warehouse", 100, "仓库名称超出长度(最多100个字符)",
     [](Connection& c, const QString& t) { return AddWarehouse(c, t, QStringLiteral("20001")); },
     "SELECT 名称 FROM 仓库信息 WHERE 编号 <> '80001'"},
    {"warehouse", 100, "仓库名称超出长度(最多100个字符)",
     [](Connection& c, const QString& t) { return UpdateWarehouse(c, QStringLiteral("80001"), t, QStringLiteral("20001")); },
     "SELECT 名称 FROM 仓库信息 WHERE 编号 = '80001'"},
    {"company", 100, "名称超出长度(最多100个字符)",
     [](Connection& c, const QString& t) { return RenameCompany(c, QStringLiteral("20001"), t); },
     "SELECT 名称 FROM 公司信息 WHERE 编号 = '20001'"},
    {"department", 100, "名称超出长度(最多100个字符)",
     [](Connection& c, const QString& t) { return AddDepartment(c, t, QStringLiteral("20001")); },
     "SELECT 名称 FROM 部门信息"},
    {"unit of measure", 50, "名称超出长度(最多50个字符)",
     [](Connection& c, const QString& t) {
         return AddDictionaryEntry(c, QStringLiteral("单位信息"), QStringLiteral("1"), t, std::nullopt, QStringLiteral("添加:"));
     },
     "SELECT 名称 FROM 单位信息"},
    {"partner", 50, "电话超出长度(最多50个字符)",
     [](Connection& c, const QString& t) {
         // Loaded anew in each call, so that the update is given the record as it stands now and
         // not as it was before an earlier save.
         PartnerRecord loaded;
         LoadPartner(c, QStringLiteral("150001"), loaded);
         return UpdatePartner(c, Partner(t), loaded);
     },
     "SELECT 电话 FROM 供应商信息 WHERE 编号 = '150001'"},
    {"partner group", 100, "名称超出长度(最多100个字符)",
     [](Connection& c, const QString& t) { return AddPartnerGroup(c, t, QStringLiteral("0")); },
     "SELECT 名称 FROM 供应商信息 WHERE 级别 = 0"},
    {"goods category", 200, "分类名超出长度(最多200个字符)",
     [](Connection& c, const QString& t) {
         return AddGoodsCategory(c, t, QStringLiteral("0"), QString(), CategoryGrant::None, QStringLiteral("1000001"));
     },
     "SELECT 名称 FROM 商品信息 WHERE 级别 = 0 AND 编号 <> '13000001' AND 名称 <> '[系统大类]'"},
    {"new goods", 200, "添加商品失败:\r\n名称超出长度(最多200个字符)",
     [](Connection& c, const QString& t) {
         GoodsItemRecord item = Goods(t);
         return AddGoodsItem(c, item);
     },
     "SELECT 名称 FROM 商品信息 WHERE 级别 = 1 AND 编号 <> '13000002'"},
    {"goods", 200, "修改商品失败:\r\n产地超出长度(最多200个字符)",
     [](Connection& c, const QString& t) {
         // The name is the seeded one and the text goes into 产地, so the refusal must name that
         // field and not the name.
         GoodsItemRecord item = Goods(QStringLiteral("螺丝"));
         item.编号 = QStringLiteral("13000002");
         item.产地 = t;
         GoodsItemRecord loaded;
         // The stored item is read right before the update, which takes both the new and the
         // loaded state.
         LoadGoodsItem(c, item.编号, loaded);
         return UpdateGoodsItem(c, item, loaded);
     },
     "SELECT 产地 FROM 商品信息 WHERE 编号 = '13000002'"},
    {"package contents", 200, "添加材料失败:\r\n第1行摘要超出长度(最多200个字符)",
     [](Connection& c, const QString& t) {
         GoodsItemRecord package = Goods(QStringLiteral("工具包"));
         return AddPackage(c, package, {{QStringLiteral("13000002"), QStringLiteral("2"), t}});
     },
     "SELECT 摘要 FROM 包裹信息"},
    {"new package", 200, "添加包裹失败:\r\n名称超出长度(最多200个字符)",
     [](Connection& c, const QString& t) {
         // The reverse of the case before: the contents line has an empty remark, and the
         // package's name is under test.
         GoodsItemRecord package = Goods(t);
         return AddPackage(c, package, {{QStringLiteral("13000002"), QStringLiteral("2"), QString()}});
     },
     "SELECT 名称 FROM 商品信息 WHERE 级别 = 2 AND 名称 <> '工具包'"},
    {"approval flow", 100, "流程名称超出长度(最多100个字符)",
     [](Connection& c, const QString& t) {
         // A draft with one unit and one level, so that a name at the length can be saved. The
         // query's DISTINCT folds equal names, whatever number of rows the flow takes.
         FlowDraft draft;
         draft.name = t;
         draft.key = 1;
         draft.units = {QStringLiteral("20001")};
         draft.levels = {{QStringLiteral("[张三]"), QStringLiteral("{1000010$}")}};
         // If the save asks about a conflict with another flow, it is told to use the new one, so
         // no question can stop it.
         return SaveApprovalFlow(c, draft, [] { return FlowConflictAnswer::UseNew; });
     },
     "SELECT DISTINCT 名称 FROM 流程控制"},
    {"new custom item", 100, "名称超出长度(最多100个字符)",
     [](Connection& c, const QString& t) { return AddCustomDefinition(c, t); },
     "SELECT 名称 FROM 全局定义 WHERE 编号 <> 'ZDY0000001'"},
    {"custom item", 100, "名称超出长度(最多100个字符)",
     [](Connection& c, const QString& t) { return RenameCustomDefinition(c, QStringLiteral("ZDY0000001"), t); },
     "SELECT 名称 FROM 全局定义 WHERE 编号 = 'ZDY0000001'"},
};

// Seeds one record of each kind that the cases update, or hang new records under.
class ServiceTextLengths : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // Without this check the inserts would run on a backend whose setup was skipped or failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("INSERT INTO 公司信息 (编号, 名称) VALUES ('20001', '总公司')");
        exec("INSERT INTO 仓库信息 (编号, 名称, 上级) VALUES ('80001', '一号库', '20001')");
        exec("INSERT INTO 员工信息 (编号, 工号, 名称, 级别) VALUES ('1000010', 'A10', '张三', 1)");
        exec("INSERT INTO 供应商信息 (编号, 名称, 上级, 级别) VALUES ('150001', '供应商甲', '-1', 1)");
        exec("INSERT INTO 商品信息 (编号, 名称, 上级, 级别) VALUES ('13000001', '五金', '0', 0), "
             "('13000002', '螺丝', '13000001', 1)");
        // Rows already in the table would show up in the query for new items, which leaves out
        // ZDY0000001 alone.
        exec("DELETE FROM 全局定义");
        exec("INSERT INTO 全局定义 (编号, 名称) VALUES ('ZDY0000001', '维保单位')");
    }
};

} // namespace

TEST_P(ServiceTextLengths, ATextBeyondItsColumnIsRefusedByItsFieldAndOneAtItStoredWhole)
{
    // Goes up by one for each case, so that no two cases store the same text: the first uses
    // U+5B57, the second U+5B58.
    char16_t filler = u'字';
    for (const LengthCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Characters as the server counts them: the last is one of two UTF-16
        // units. Each case its own, as goods and categories share a table.
        const QString atLength = QString(c.length - 1, QChar(filler++)) + QStringLiteral("\U0001F600");
        // For length 50, atLength is 49 fillers and one emoji: 50 characters but 51 UTF-16 units.
        // A save that counted QString::size() would refuse it. One character more makes 51
        // characters, which must be refused.
        const QStringList before = column(QString::fromUtf8(c.stored));
        const WriteResult tooLong = c.save(conn, atLength + QStringLiteral("多"));
        EXPECT_FALSE(tooLong.ok());
        EXPECT_EQ(tooLong.message, QString::fromUtf8(c.refusal));
        EXPECT_EQ(column(QString::fromUtf8(c.stored)), before);
        // The refusal must also end the transaction it may have begun; one left open would take in
        // the next save.
        EXPECT_EQ(conn.transactionDepth(), 0);

        // Saved through the same connection right after the refusal, which shows that the refusal
        // left it usable.
        const WriteResult fits = c.save(conn, atLength);
        EXPECT_TRUE(fits.ok()) << fits.message.toStdString();
        // Compared with a list of one, so a second row fails as much as a shortened text.
        EXPECT_EQ(column(QString::fromUtf8(c.stored)), QStringList{atLength});
    }
}

TEST_P(ServiceTextLengths, ATextHoldingNulIsRefusedByItsField)
{
    // The NUL stands between two characters, so a text cut there would read 甲 and a text kept
    // whole would have three units. It is far below each length, so the length cannot be what
    // refuses it.
    const QString nul = QStringLiteral("甲") + QChar(0) + QStringLiteral("乙");
    for (const LengthCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString tooLong = QString::fromUtf8(c.refusal);
        // Made from the length refusal by keeping what stands before 超出长度. 电话超出长度(最多50个字符) gives
        // 电话中含有空字符(NUL),不能保存, and a heading such as 添加商品失败 with its line break is kept too.
        const QString refusal = tooLong.left(tooLong.indexOf(QStringLiteral("超出长度"))) + QStringLiteral("中含有空字符(NUL),不能保存");
        const QStringList before = column(QString::fromUtf8(c.stored));
        const WriteResult refused = c.save(conn, nul);
        EXPECT_FALSE(refused.ok());
        EXPECT_EQ(refused.message, refusal);
        // The seeded or still empty result must be the same after the refusal.
        EXPECT_EQ(column(QString::fromUtf8(c.stored)), before);
        EXPECT_EQ(conn.transactionDepth(), 0);
    }
}

// Texts bound for columns of no declared length (TEXT) take any length, but
// a NUL in one is refused by its field all the same, and nothing is written.
TEST_P(ServiceTextLengths, ATextColumnRefusesANulByItsField)
{
    const QString nul = QStringLiteral("甲") + QChar(0) + QStringLiteral("乙");
    // The saves take no text, as each puts the NUL into its own field. They hold `nul` by
    // reference, which is fine while they run inside this test.
    const struct {
        const char* name;
        std::function<WriteResult(Connection&)> save;
        const char* refusal;
        const char* stored;
    } cases[] = {
        {"employee experience",
         [&](Connection& c) {
             EmployeeCard card = Card(QString());
             // COALESCE in the query lets an unset column read as an empty text, so the lists
             // before and after can be compared.
             card.经验 = nul;
             return UpdateEmployee(c, QStringLiteral("1000010"), card);
         },
         "经验中含有空字符(NUL),不能保存", "SELECT COALESCE(经验, '') FROM 员工信息 WHERE 编号 = '1000010'"},
        {"employee profile",
         [&](Connection& c) {
             EmployeeCard card = Card(QString());
             card.简介 = nul;
             return UpdateEmployee(c, QStringLiteral("1000010"), card);
         },
         "简介中含有空字符(NUL),不能保存", "SELECT COALESCE(简介, '') FROM 员工信息 WHERE 编号 = '1000010'"},
        {"new partner's remark",
         [&](Connection& c) {
             PartnerRecord p = Partner(QString());
             // Partner() fills in the number of the seeded partner; a new one must not carry it.
             p.编号.clear();
             p.名称 = QStringLiteral("供应商乙");
             p.备注 = nul;
             return AddPartner(c, p);
         },
         "备注中含有空字符(NUL),不能保存", "SELECT 名称 FROM 供应商信息 WHERE 级别 = 1"},
        {"new goods' remark",
         [&](Connection& c) {
             // For a new record the query lists names, so a row written in spite of the refusal
             // would show as one name more.
             GoodsItemRecord item = Goods(QStringLiteral("垫片"));
             item.备注 = nul;
             return AddGoodsItem(c, item);
         },
         "添加商品失败:\r\n备注中含有空字符(NUL),不能保存", "SELECT 名称 FROM 商品信息 WHERE 级别 = 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = column(QString::fromUtf8(c.stored));
        const WriteResult refused = c.save(conn);
        EXPECT_FALSE(refused.ok());
        EXPECT_EQ(refused.message, QString::fromUtf8(c.refusal));
        EXPECT_EQ(column(QString::fromUtf8(c.stored)), before);
        // As with the length refusals, no transaction may be left open for the next case.
        EXPECT_EQ(conn.transactionDepth(), 0);
    }
}

// Runs the three tests above once for each backend.
SK_INSTANTIATE_BACKENDS(ServiceTextLengths);
