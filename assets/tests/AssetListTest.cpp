/*
 * Runs the SQL behind the asset list, the asset cards and the user branch of the tree on the test
 * database and compares the asset numbers or texts that come back. A test adds rows through the
 * fixture, asks a builder for a statement, which is SQL text plus bound values, and executes the
 * two together. The employee number given to a builder decides the outcome: 1000001 sees the units
 * used here, 1000002 only the granted ones, 1000003 nothing. Results are sorted before comparison
 * unless their order is itself under test.
 */
#include "assets/Assets.h"

#include "assets/tests/AssetsFixture.h"
#include "platform/db/Recordset.h"

namespace {

class AssetListTest : public AssetsTest {
protected:
    // Assets over every view-right case of the user 张三 (department 30001
    // and company 20002 granted).
    void addVisibilityAssets()
    {
        addAsset({.no = "A1", .department = "30001", .company = "20001", .state = 0});  // department granted
        addAsset({.no = "A2", .department = "30004", .company = "20002", .state = 1, .source = "2"});  // company only
        addAsset({.no = "A3", .department = "30002", .company = "20001", .state = 0});  // neither
        addAsset({.no = "A4", .department = "30001", .company = "20001", .state = 2});  // deleted
        addAsset({.no = "A5", .department = "30001", .company = "20001", .state = 3});  // disposed
        addAsset({.no = "A6", .department = nullptr, .company = "20002", .state = 1, .source = "2"});  // company, no department
    }
};

TEST_P(AssetListTest, BaseListShowsAssetsInUseWithinTheViewRights)
{
    addVisibilityAssets();
    // Neither code, and a grant of no code: nothing to match.
    addAsset({.no = "A7", .department = nullptr, .company = nullptr, .state = 0});
    // In SQL, NULL = NULL is not true, so this grant must not pair with A7. A comparison that
    // first turned nulls into empty text on both sides would list A7 here.
    exec("INSERT INTO 资产查看权限 (部门编号, 员工编号) VALUES (NULL, '1000002')");
    const AssetStatement s = BaseAssetListStatement(QStringLiteral("1000002"));
    QStringList numbers = assetNumbers(s.sql, s.params);
    numbers.sort();
    // A4 and A5 lie in the granted department 30001 and drop out only through their states 2 and
    // 3. A2 and A6 come in through company 20002 alone, so a missing department must not hide a
    // row whose company is granted.
    EXPECT_EQ(numbers, (QStringList{"A1", "A2", "A6"}));

    // A user without any view right sees nothing.
    const AssetStatement none = BaseAssetListStatement(QStringLiteral("1000003"));
    // No grant has to mean an empty list, not an unrestricted one.
    EXPECT_TRUE(assetNumbers(none.sql, none.params).isEmpty());
}

TEST_P(AssetListTest, ListHasTheTwentyTwoColumnsWithNamesOfTheCodes)
{
    addAsset({.no = "A1", .goods = "13000011", .department = "30004", .company = "20002", .user = "1000002"});
    addAsset({.no = "A2", .goods = "13000012", .department = "20001", .company = "20001"});
    const AssetStatement s = BaseAssetListStatement(QStringLiteral("1000001"));
    Recordset rs(&gConnection);
    // The sort clause is appended to the builder's text, so the base statement has to end where an
    // ORDER BY can follow and has to keep the table name 固定资产 visible to it.
    ASSERT_TRUE(rs.open(s.sql + QStringLiteral(" ORDER BY 固定资产.资产编号"), s.params));
    QStringList names;
    for (int i = 0; i < rs.fieldCount(); ++i)
        names << rs.fieldName(i);
    // The order matters as well as the names: the main window's tests read the list grid by
    // position, with 资产编号 in column 1 and 状态, the 22nd name here, in column 22.
    EXPECT_EQ(names, (QStringList{"资产编号", "资产名称", "规格型号", "使用部门", "使用人", "资产类别", "生产厂家",
                                  "出厂日期", "计量单位", "资产数量", "资产单价", "资产总价", "使用情况", "存放地点",
                                  "资产来源", "入帐日期", "预计使用年限", "净残值", "登记日期", "登记人员", "备注",
                                  "状态"}));
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.text("资产名称"), QStringLiteral("笔记本"));
    EXPECT_EQ(rs.text("使用部门"), QStringLiteral("销售部"));
    EXPECT_EQ(rs.text("使用人"), QStringLiteral("张三"));
    EXPECT_EQ(rs.text("资产类别"), QStringLiteral("电脑"));
    EXPECT_EQ(rs.text("计量单位"), QStringLiteral("台"));
    EXPECT_EQ(rs.text("使用情况"), QStringLiteral("在用"));
    EXPECT_EQ(rs.text("存放地点"), QStringLiteral("一号库"));
    EXPECT_EQ(rs.text("资产来源"), QStringLiteral("购入"));
    EXPECT_EQ(rs.text("登记人员"), QStringLiteral("管理员"));
    EXPECT_EQ(rs.text("资产数量"), QStringLiteral("1"));
    // Until here the cursor stood on A1. The sort by number makes A2 the next record, and its
    // department code is the company code 20001.
    rs.moveNext();
    // A company chosen as the department shows the company's name.
    EXPECT_EQ(rs.text("使用部门"), QStringLiteral("总公司"));
}

// One call of FilteredAssetListStatement and the numbers it must list. The name appears only in
// failure traces.
struct FilterCase {
    const char* name;
    const char* user;
    AssetBranch branch;
    const char* code;
    // Codes of the nodes below the chosen one. The caller has to supply them, as the statement
    // does not look them up: in CodeListsAreBoundValuesNotSql company 20001 gets a meaningless
    // descendant, and the asset in its department 30001 stays out.
    QStringList descendants;
    QStringList expected;  // sorted
};

// Adds nothing to the base but a suite name of its own, under which the filter tests are
// registered and instantiated.
class AssetFilterTest : public AssetListTest {};

TEST_P(AssetFilterTest, EachBranchFiltersWithinTheCommonViewRule)
{
    addVisibilityAssets();
    // The category and company trees, for the administrator.
    addAsset({.no = "C1", .goods = "13000011", .department = "30003", .company = "20001"});  // 电脑
    addAsset({.no = "C2", .goods = "13000010", .department = "30002", .company = "20001"});  // 电子设备
    addAsset({.no = "C3", .goods = "13000011", .department = "20001", .company = "20001"});  // 电脑, company itself
    addAsset({.no = "C4", .goods = "13000012", .department = "30001", .company = "20001", .usage = "2",
              .place = "2", .user = "1000003"});  // 家具

    // Branch filter and view rule apply together. For 1000002, department 30002 holds A3 and C2,
    // yet the result is empty because neither the department nor company 20001 is granted. For
    // 1000001, company 20001 with its three departments gives C3, booked on the company itself,
    // plus A1, A3, C1, C2 and C4; A4 and A5 are in 30001 too but fall out by state.
    const std::vector<FilterCase> cases = {
        // The asset granted only through its company, with a department, is listed under 资产来源 too.
        {"source follows the common rule", "1000002", AssetBranch::Source, "2", {}, {"A2", "A6"}},
        {"department granted", "1000002", AssetBranch::OrgUnit, "30001", {}, {"A1", "C4"}},
        {"only company granted", "1000002", AssetBranch::OrgUnit, "30004", {}, {"A2"}},
        {"neither granted", "1000002", AssetBranch::OrgUnit, "30002", {}, {}},
        {"category alone", "1000001", AssetBranch::Category, "13000002", {}, {"C1", "C3"}},
        {"category with sub-categories", "1000001", AssetBranch::Category, "13000001",
         {"13000002"}, {"A1", "A2", "A3", "A6", "C1", "C2", "C3"}},
        {"company with departments", "1000001", AssetBranch::OrgUnit, "20001", {"30001", "30002", "30003"},
         {"A1", "A3", "C1", "C2", "C3", "C4"}},
        {"usage state", "1000001", AssetBranch::UsageState, "2", {}, {"C4"}},
        {"storage place", "1000001", AssetBranch::Place, "2", {}, {"C4"}},
        {"user", "1000001", AssetBranch::User, "1000003", {}, {"C4"}},
    };
    for (const FilterCase& c : cases) {
        // The checks in this loop do not stop the test, so later cases still run after a failure
        // and the trace tells which one failed.
        SCOPED_TRACE(c.name);
        const AssetStatement s = FilteredAssetListStatement(QString::fromUtf8(c.user), c.branch,
                                                            QString::fromUtf8(c.code), c.descendants);
        QStringList numbers = assetNumbers(s.sql, s.params);
        numbers.sort();
        EXPECT_EQ(numbers, c.expected);
    }
}

TEST_P(AssetFilterTest, NodesWithDescendantsListTheirOwnAssetsFirst)
{
    addAsset({.no = "D1", .department = "30001"});
    addAsset({.no = "D2", .department = "20001"});
    addAsset({.no = "D3", .department = "30003"});
    addAsset({.no = "D4", .department = "30002"});
    addAsset({.no = "D5", .department = "20001"});
    AssetStatement s = FilteredAssetListStatement(QStringLiteral("1000001"), AssetBranch::OrgUnit,
                                                  QStringLiteral("20001"), {"30001", "30002", "30003"});
    QStringList numbers = assetNumbers(s.sql, s.params);
    ASSERT_EQ(numbers.size(), 5);
    QStringList own = numbers.mid(0, 2);
    own.sort();
    EXPECT_EQ(own, (QStringList{"D2", "D5"}));
    // The sub-departments come in the opposite order of the list passed in: 30003, 30002, 30001. A
    // plain descending sort by code would put 20001 last, so the rule that a node's own assets
    // come first has to be a separate sort key.
    EXPECT_EQ(numbers.mid(2), (QStringList{"D3", "D4", "D1"}));

    addAsset({.no = "E1", .goods = "13000011"});  // 电脑
    addAsset({.no = "E2", .goods = "13000010"});  // 电子设备
    s = FilteredAssetListStatement(QStringLiteral("1000001"), AssetBranch::Category, QStringLiteral("13000001"),
                                   {"13000002"});
    numbers = assetNumbers(s.sql, s.params);
    // Every asset of 电子设备 itself comes before any of 电脑.
    const QStringList electronics = {"D1", "D2", "D3", "D4", "D5", "E2"};
    // Must stop the test on a wrong count, since the at() calls below need seven entries.
    ASSERT_EQ(numbers.size(), 7);
    // The order among the first six is left open. If E1 stood among them, the failure would print
    // the whole list.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(electronics.contains(numbers.at(i))) << numbers.join(u',').toStdString();
    EXPECT_EQ(numbers.at(6), QStringLiteral("E1"));
}

TEST_P(AssetFilterTest, CodeListsAreBoundValuesNotSql)
{
    addAsset({.no = "Q1", .department = "30001"});
    // A code that would close a quoted list and add a condition matches nothing.
    const AssetStatement s = FilteredAssetListStatement(QStringLiteral("1000001"), AssetBranch::OrgUnit,
                                                        QStringLiteral("20001"), {"1') OR ('1'='1"});
    // Pasted between quotes, the code would read '1') OR ('1'='1' and be true for any row, which
    // would list Q1. As a bound value it is one odd text that equals no department code, so the
    // SQL must not contain it and the result is empty.
    EXPECT_FALSE(s.sql.contains(QStringLiteral("'1'='1")));
    EXPECT_TRUE(assetNumbers(s.sql, s.params).isEmpty());
}

TEST_P(AssetListTest, CardsOfAllAssetsIgnoreTheStateButKeepTheViewRight)
{
    addVisibilityAssets();
    const AssetStatement all = AllAssetCardsStatement(QStringLiteral("1000002"));
    QStringList numbers = assetNumbers(all.sql, all.params);
    numbers.sort();
    // Compared with the base list for the same user, A4 (deleted) and A5 (disposed) are added,
    // while A3 stays out for want of a right.
    EXPECT_EQ(numbers, (QStringList{"A1", "A2", "A4", "A5", "A6"}));
    const AssetStatement none = AllAssetCardsStatement(QStringLiteral("1000003"));
    EXPECT_TRUE(assetNumbers(none.sql, none.params).isEmpty());

    // This builder takes numbers and no user, so neither the view right nor the state filters the
    // result: A3 and the disposed A5 both come back.
    const AssetStatement checked = CheckedAssetCardsStatement({"A3", "A5"});
    numbers = assetNumbers(checked.sql, checked.params);
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{"A3", "A5"}));
    Recordset rs(&gConnection);
    ASSERT_TRUE(rs.open(checked.sql, checked.params));
    // One column fewer than the 22 of the list.
    EXPECT_EQ(rs.fieldCount(), 21);
}

TEST_P(AssetListTest, UserBranchListsOnlyEmployeesOfGrantedUnits)
{
    const AssetStatement s = AssetTreeBranchStatement(AssetBranch::User, QStringLiteral("1000002"));
    // 张三 is in 30004 of the granted 20002; 管理员 in 30001 (granted); 李四 in 30002 of 20001 (neither).
    EXPECT_EQ(QueryColumn(gConnection, s.sql, s.params), (QStringList{"1000001", "1000002"}));
}

// Instantiation goes by suite name, so the derived filter suite needs a line of its own to run on
// the backends.
SK_INSTANTIATE_BACKENDS(AssetListTest);
SK_INSTANTIATE_BACKENDS(AssetFilterTest);

} // namespace
