/*
 * Runs master-data saves for a user whose account has just lost its log-in or right 28 and expects
 * a refusal that stores nothing. Each case wraps one save in a lambda; the loop changes the
 * account row, runs the save and compares the snapshots written() takes before and after. With the
 * account restored, the same save must succeed. Those successful saves stay in the database, so
 * later cases start from what earlier ones left.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/RightCheck.h"
#include "masterdata/Categories.h"
#include "masterdata/GoodsItems.h"
#include "masterdata/PackageItems.h"
#include "masterdata/Partners.h"
#include "masterdata/tests/GoodsFixture.h"

namespace {

// 张三 (1000002) saves; an administrator changes his account meanwhile.
class MasterDataActingUserTest : public GoodsTest {
protected:
    void SetUp() override
    {
        GoodsTest::SetUp();
        // A skip or fatal failure in the base SetUp() returns only from that function, so it has
        // to be asked for here before conn is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        PartnerRecord partner;
        partner.名称 = QStringLiteral("老供应商");
        partner.上级 = QStringLiteral("-1");
        const WriteResult added = AddPartner(conn, partner);
        ASSERT_TRUE(added.ok()) << added.message.toStdString();
        partnerCode = added.code;
    }

    // Everything a master-data save may write.
    QStringList written()
    {
        // The queries are ordered, so row order cannot make equal data look different. 编号尾号 is
        // read as well because a refused add must not use up a number.
        return rows(QStringLiteral("SELECT 编号, 名称, 上级, 规格 FROM 商品信息 ORDER BY 编号"))
            + rows(QStringLiteral("SELECT 包裹编号, 物品编号, 数量 FROM 包裹信息 ORDER BY ID"))
            + rows(QStringLiteral("SELECT 编号, 名称 FROM 供应商信息 ORDER BY 编号"))
            + rows(QStringLiteral("SELECT 编号, 商品权限 FROM 员工信息 ORDER BY 编号"))
            + rows(QStringLiteral("SELECT 编号类型, 编号序列, 当前值 FROM 编号尾号 ORDER BY 编号类型, 编号序列"))
            + logEvents();
    }

    QString partnerCode;
};

// Adds pass an empty code, modifies the code of the row they change.
GoodsItemRecord goods(const QString& code, const QString& name)
{
    GoodsItemRecord r;
    r.编号 = code;
    r.名称 = name;
    r.上级 = {QStringLiteral("13000001"), QStringLiteral("五金")};
    return r;
}

} // namespace

// A window open since before an administrator switched the log-in off (or
// took right 28 away from a save that needs it) stores nothing more: the
// save asks inside its transaction, as documents and assets do.
TEST_P(MasterDataActingUserTest, ASaveAfterTheLogInOrTheRightWasTakenAwayStoresNothing)
{
    const std::vector<PackageContent> contents{{QStringLiteral("13000011"), QStringLiteral("2"), {}}};
    using Save = std::function<WriteResult(Connection&, const ActingUser&)>;
    struct Case {
        const char* name;
        const char* right;  // the right the save is made under; "" none
        Save save;
    };
    const std::vector<Case> cases{
        {"goods add", "28",
         [](Connection& c, const ActingUser& u) {
             GoodsItemRecord item = goods({}, QStringLiteral("新扳手"));
             return AddGoodsItem(c, item, nullptr, u);
         }},
        {"goods modify", "28",
         [](Connection& c, const ActingUser& u) {
             GoodsItemRecord loaded;
             // EXPECT_TRUE, because ASSERT_TRUE cannot be used in a lambda that returns a value.
             // Loading inside the save gives every run a freshly read version.
             EXPECT_TRUE(LoadGoodsItem(c, QStringLiteral("13000010"), loaded));
             return UpdateGoodsItem(c, goods(QStringLiteral("13000010"), QStringLiteral("大扳手")), loaded, u);
         }},
        {"package add", "28",
         [&](Connection& c, const ActingUser& u) {
             GoodsItemRecord package = goods({}, QStringLiteral("新包"));
             return AddPackage(c, package, contents, nullptr, u);
         }},
        {"package modify", "28",
         [&](Connection& c, const ActingUser& u) {
             PackageVersion loaded;
             EXPECT_TRUE(LoadGoodsItem(c, QStringLiteral("13000015"), loaded.row));
             EXPECT_TRUE(LoadPackageContentsVersion(c, QStringLiteral("13000015"), loaded.contents));
             return UpdatePackage(c, goods(QStringLiteral("13000015"), QStringLiteral("大工具包")), contents, loaded, u);
         }},
        {"partner add", "",
         [](Connection& c, const ActingUser& u) {
             PartnerRecord partner;
             partner.名称 = QStringLiteral("新供应商");
             partner.上级 = QStringLiteral("-1");
             return AddPartner(c, partner, nullptr, u);
         }},
        {"partner modify", "",
         [&](Connection& c, const ActingUser& u) {
             PartnerRecord loaded;
             EXPECT_TRUE(LoadPartner(c, partnerCode, loaded));
             PartnerRecord changed = loaded;
             changed.名称 = QStringLiteral("改名供应商");
             return UpdatePartner(c, changed, loaded, u);
         }},
        {"category add", "",
         [](Connection& c, const ActingUser& u) {
             return AddGoodsCategory(c, QStringLiteral("工具"), QStringLiteral("0"), {}, CategoryGrant::Everybody,
                                     u.employee, u);
         }},
        {"category modify", "28",
         [](Connection& c, const ActingUser& u) {
             // If nothing was loaded, value_or below passes an empty version, so the test reports
             // the failed expectation and goes on.
             const std::optional<CategoryVersion> loaded = LoadCategoryVersion(c, QStringLiteral("13000003"));
             EXPECT_TRUE(loaded);
             return UpdateGoodsCategory(c, QStringLiteral("13000003"), QStringLiteral("家电"), QStringLiteral("0"), {},
                                        loaded.value_or(CategoryVersion{}), u);
         }},
    };
    struct Withdrawal {
        const char* what;
        const char* change;
        QString refusal;
        bool onlyUnderARight;
    };
    // 权限 is a list of right numbers joined by $: '27$92' is the restored '27$28$92' without 28.
    const Withdrawal withdrawals[] = {
        {"log-in switched off", "UPDATE 员工信息 SET 允许登录 = 0 WHERE 编号 = '1000002'", kLoginWithdrawnText, false},
        {"right 28 taken away", "UPDATE 员工信息 SET 权限 = '27$92' WHERE 编号 = '1000002'", kRightRefusedText, true},
    };
    for (const Case& c : cases) {
        // Built once, before the account changes, like the user a window that is already open
        // still holds.
        const ActingUser user{QStringLiteral("1000002"), QString::fromUtf8(c.right)};
        for (const Withdrawal& w : withdrawals) {
            // The partner saves and the category add name no right, so they are tried only with
            // the log-in switched off.
            if (w.onlyUnderARight && user.right.isEmpty())
                continue;
            exec(QString::fromUtf8(w.change));
            const QStringList before = written();
            const WriteResult r = c.save(conn, user);
            EXPECT_EQ(r.status, WriteResult::Refused) << c.name << ", " << w.what;
            // Only the end is compared, which leaves room for a save's own text in front of the
            // refusal.
            EXPECT_TRUE(r.message.endsWith(w.refusal)) << c.name << ", " << w.what << ": " << r.message.toStdString();
            EXPECT_EQ(written(), before) << c.name << ", " << w.what;
            // A transaction left open by the refusal would take in the statements that follow.
            EXPECT_EQ(conn.transactionDepth(), 0) << c.name << ", " << w.what;
            // Both columns are restored whichever was changed, so the next withdrawal is tested
            // alone.
            exec("UPDATE 员工信息 SET 允许登录 = 1, 权限 = '27$28$92' WHERE 编号 = '1000002'");
        }
        // Shows that the account was the only obstacle, since the arguments are the same.
        const WriteResult allowed = c.save(conn, user);
        EXPECT_TRUE(allowed.ok()) << c.name << ": " << allowed.message.toStdString();
    }
}

SK_INSTANTIATE_BACKENDS(MasterDataActingUserTest);
