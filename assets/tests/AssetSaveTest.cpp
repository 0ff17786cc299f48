/*
 * Checks that saving an asset is all or nothing: the asset row, its accessories, the backups of an
 * edit and further parts such as pictures, documents and custom values go in together or not at
 * all. Tests fill an AssetSaveRequest from valid sample fields, spoil one thing, call
 * SaveAssetRecord and compare message and tables. For an edit, the version read by AssetVersionOf
 * has to be fetched before the save and passed along, so that a change by another client in
 * between is noticed. Accessory rows collect in the fixture, and loops must clear them.
 */
#include "assets/AssetSave.h"

#include <QThread>

#include <functional>
#include <latch>
#include <memory>

#include "assets/AssetEditorParts.h"
#include "assets/AssetOperations.h"
#include "platform/ui/MessageBoxService.h"
#include "testsupport/ProgramTest.h"

namespace {

// Departments 30001 财务部 under 20001 总公司, 30002 技术部 under it and
// 30003 研发组 under 30002; goods 13000010 打印机 and 13000011 鼠标.
class AssetSaveTest : public ProgramTest {
protected:
    // Adds the company, the chain of departments and the goods that the sample asset refers to,
    // then logs in a user holding the right 24, the one the save asks for when an acting user is
    // given.
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A skip or fatal failure in the base only leaves the base's SetUp, so it has to be
        // checked here; otherwise the inserts would run without a prepared database.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("INSERT INTO 公司信息 (编号, 名称) VALUES ('20001', '总公司')"));
        exec(QStringLiteral("INSERT INTO 部门信息 (编号, 名称, 上级) VALUES ('30001', '财务部', '20001'), "
                            "('30002', '技术部', '30001'), ('30003', '研发组', '30002')"));
        exec(QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 级别, 上级) VALUES ('13000001', '设备', 0, '0'), "
                            "('13000010', '打印机', 1, '13000001'), ('13000011', '鼠标', 1, '13000001')"));
        logIn(QStringLiteral("1000001"), QStringLiteral("管理员"), QStringLiteral("24"));
    }

    // A new asset that saves as it stands. The amounts are text, as the editor's boxes hold them,
    // and agree with each other: 2 × 1500.5 = 3001. The department is the lowest of three levels,
    // so the stored company also proves the climb to the top.
    static AssetFields newAsset(const char* no = "GDZC2026000001")
    {
        AssetFields f;
        f.资产编号 = QString::fromUtf8(no);
        f.物品编号 = QStringLiteral("13000010");
        f.物品名称 = QStringLiteral("打印机");
        f.资产数量 = QStringLiteral("2");
        f.资产单价 = QStringLiteral("1500.5");
        f.资产总价 = QStringLiteral("3001");
        f.使用部门编号 = QStringLiteral("30003");
        f.入帐日期 = QStringLiteral("2026-12-01");
        return f;
    }

    // Appends to the rows that save() passes on. Price comes before quantity here, as in
    // AccessoryRow.
    void addAccessoryRow(const QString& no, const QString& price, const QString& quantity, int state)
    {
        accessories.push_back({state, no, QStringLiteral("13000011"), QStringLiteral("鼠标"), price, quantity, {}, {},
                               QStringLiteral("备用")});
    }

    // Saves with the accessories collected so far. An empty asset number means a new asset; an
    // edit gives the number and the version it loaded. No acting user is set, so a test about
    // rights has to build its own request.
    AssetSaveResult save(const AssetFields& fields, const QString& edited = {}, const AssetVersion& loaded = {},
                         Connection& on = gConnection)
    {
        AssetSaveRequest request;
        request.fields = fields;
        request.editedAssetNo = edited;
        request.loaded = loaded;
        request.accessories = accessories;
        return SaveAssetRecord(on, request, gCurrentUser.用户);
    }

    // The text is pasted straight behind FROM, so a caller may append a WHERE clause, as the test
    // of modifications does.
    int count(const char* table)
    {
        return column(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromUtf8(table)).value(0).toInt();
    }

    // Kept between saves of one test, so that a corrected list can be saved again. Each test gets
    // a fresh fixture object and starts with an empty list.
    std::vector<AccessoryRow> accessories;
};

// The search follows 上级 upwards until it meets a number that is no department: 30003, 30002,
// 30001, then 20001. A number that is no department to begin with, known or not, comes back
// unchanged.
TEST_P(AssetSaveTest, CompanyOfDepartmentClimbsToTheCompanyAndStopsOnALoop)
{
    EXPECT_EQ(CompanyOfDepartment(conn, QStringLiteral("30003")), QStringLiteral("20001"));  // three levels
    EXPECT_EQ(CompanyOfDepartment(conn, QStringLiteral("20001")), QStringLiteral("20001"));
    EXPECT_EQ(CompanyOfDepartment(conn, QStringLiteral("99999")), QStringLiteral("99999"));
    // These three point at each other in a circle, so the climb never reaches a company and has to
    // notice the loop itself.
    exec(QStringLiteral("INSERT INTO 部门信息 (编号, 名称, 上级) VALUES ('40001', '甲', '40002'), ('40002', '乙', '40003'), "
                        "('40003', '丙', '40001')"));
    const QString found = CompanyOfDepartment(conn, QStringLiteral("40001"));  // returns instead of hanging
    // Which member of the circle is returned is left open; only returning at all is required.
    EXPECT_TRUE(QStringList({"40001", "40002", "40003"}).contains(found)) << found.toStdString();
}

TEST_P(AssetSaveTest, NewAssetWithAccessoriesIsOneCommit)
{
    addAccessoryRow(QStringLiteral("FSZC0000000001"), QStringLiteral("20"), QStringLiteral("2"), ASSET_ROW_NEW);
    addAccessoryRow(QStringLiteral("FSZC0000000002"), QStringLiteral("30"), QStringLiteral("1"), ASSET_ROW_NEW);
    // A line added and deleted again before the first save has no stored row. For a new asset it
    // is skipped, whereas in an edit a deleted line without its row fails the save.
    addAccessoryRow(QStringLiteral("FSZC0000000003"), QStringLiteral("30"), QStringLiteral("1"), ASSET_ROW_DELETED);
    const AssetSaveResult result = save(newAsset());
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.message, QStringLiteral("固定资产保存成功。"));
    EXPECT_EQ(result.logEvent, QStringLiteral("添加新的固定资产打印机"));
    // Company and registering person are not part of the request fields: the first comes from the
    // department, the second from the user passed to the save. -1 is stored although newAsset sets
    // no depreciation method.
    EXPECT_EQ(rows(QStringLiteral("SELECT 资产编号, 公司编号, 登记人员编号, 资产数量, 资产单价, 状态, 折旧方式, "
                                  "存放地点编号 FROM 固定资产")),
              Texts({"GDZC2026000001|20001|1000001|2|1500.5|0|-1|NULL"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 编号, 主资产编号, 数量, 单价, 备注 FROM 附属设备 ORDER BY 编号")),
              Texts({"FSZC0000000001|GDZC2026000001|2|20|备用", "FSZC0000000002|GDZC2026000001|1|30|备用"}));
    // A new asset has no modification time yet; only an edit sets one.
    EXPECT_TRUE(column(QStringLiteral("SELECT 最后修改时间 FROM 固定资产")).value(0).isEmpty());
}

// The request claims the right 24, but the employee row decides at the time of the save. Right and
// log-in are withdrawn separately, so that each refusal has a single cause and its own text.
TEST_P(AssetSaveTest, AnEditorWhoseRightOrLogInWasWithdrawnStoresNothing)
{
    struct Case {
        const char* rights;
        int mayLogIn;
        QString reason;  // empty: saved
    };
    // The accepted case comes last, because the refused ones expect an empty asset table. Its
    // 12$24 also shows that the right is found when it is not the first in the list.
    const Case cases[] = {
        {"12", 1, kRightRefusedText},
        {"24", 0, kLoginWithdrawnText},
        {"12$24", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rights);
        exec(QStringLiteral("UPDATE 员工信息 SET 权限 = ?, 允许登录 = ? WHERE 编号 = '1000001'"),
             {QString::fromUtf8(c.rights), c.mayLogIn});
        AssetSaveRequest request;
        request.fields = newAsset();
        // Set by hand, as the save() helper leaves the acting user empty.
        request.acting = ActingUser{QStringLiteral("1000001"), QStringLiteral("24")};
        const AssetSaveResult result = SaveAssetRecord(conn, request, gCurrentUser.用户);
        EXPECT_EQ(result.ok, c.reason.isEmpty()) << result.message.toStdString();
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(result.message, QStringLiteral("固定资产保存失败！错误信息:\r\n") + c.reason);
        }
        EXPECT_EQ(count("固定资产"), c.reason.isEmpty() ? 1 : 0);
    }
}

// Trailing zeros past the fourth decimal change nothing and are taken.
TEST_P(AssetSaveTest, AmountsAreStoredToFourDecimalsAlikeOnBothBackends)
{
    // The comma is read as a thousands separator, so 1,000 is stored as 1000, and 2.000100 has
    // only four decimals that matter.
    addAccessoryRow(QStringLiteral("FSZC0000000001"), QStringLiteral("2.000100"), QStringLiteral("1,000"), ASSET_ROW_NEW);
    AssetFields f = newAsset();
    // Five decimals are written, but the last is a zero, so the value is exactly 0.0001 and
    // nothing would be rounded.
    f.资产数量 = QStringLiteral("0.00010");
    f.资产单价 = QStringLiteral("1.234600");
    f.资产总价 = QStringLiteral("0.00000");
    ASSERT_TRUE(save(f).ok);
    EXPECT_EQ(rows(QStringLiteral("SELECT 资产数量, 资产单价, 资产总价 FROM 固定资产")), Texts({"0.0001|1.2346|0"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价 FROM 附属设备")), Texts({"1000|2.0001"}));
}

// A digit past the fourth decimal would be rounded away: the asset and its
// accessory lines refuse it by the field's name, and nothing is written.
TEST_P(AssetSaveTest, AmountsWithMoreThanFourDecimalsAreRefusedByName)
{
    // One amount is bad in each case and the other four are fine, so the name in the message has
    // to be that of the offending field. The total 1e-9999 is too small for a double and would be
    // read as 0 there; it is still refused for its decimals.
    const struct {
        const char* name;
        std::function<void(AssetFields&)> change;
        const char* accessoryQuantity;
        const char* accessoryPrice;
        const char* message;
    } cases[] = {
        {"quantity", [](AssetFields& f) { f.资产数量 = QStringLiteral("0.00004999"); }, "1", "1",
         "固定资产保存失败！错误信息:\r\n数量\"0.00004999\"最多4位小数"},
        {"price", [](AssetFields& f) { f.资产单价 = QStringLiteral("1.23456"); }, "1", "1",
         "固定资产保存失败！错误信息:\r\n单价\"1.23456\"最多4位小数"},
        {"total", [](AssetFields& f) { f.资产总价 = QStringLiteral("1e-9999"); }, "1", "1",
         "固定资产保存失败！错误信息:\r\n总值\"1e-9999\"最多4位小数"},
        {"accessory quantity", [](AssetFields&) {}, "2.00005", "1", "数量最多4位小数"},
        {"accessory price", [](AssetFields&) {}, "1", "0.00001", "单价最多4位小数"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the line of this case may be saved; one left from the round before would be refused
        // in its place.
        accessories.clear();
        addAccessoryRow(QStringLiteral("FSZC0000000001"), QString::fromUtf8(c.accessoryPrice),
                        QString::fromUtf8(c.accessoryQuantity), ASSET_ROW_NEW);
        AssetFields f = newAsset();
        c.change(f);
        const AssetSaveResult result = save(f);
        EXPECT_FALSE(result.ok);
        // The accessory messages start with text that the table does not repeat, so only the end
        // is compared.
        EXPECT_TRUE(result.message.endsWith(QString::fromUtf8(c.message))) << result.message.toStdString();
        EXPECT_EQ(count("固定资产"), 0);
        // The accessory cases have a perfectly good asset, so an empty table here means that its
        // row was not kept either.
        EXPECT_EQ(count("附属设备"), 0);
    }
}

// Spoils one field of a valid asset at a time and expects the exact message. An amount that is
// zero or negative, one with too many decimals, one out of range and one that is no number are
// told apart, and impossible dates are refused instead of being moved to a real day.
TEST_P(AssetSaveTest, RefusalsWriteNothing)
{
    // Occupies the number that the "number taken" case tries to use. It also makes 1 the row count
    // that the refusals must leave.
    ASSERT_TRUE(save(newAsset("GDZC2026000009")).ok);
    struct Case {
        const char* name;
        std::function<void(AssetFields&)> change;
        const char* message;  // empty: accepted
    };
    // The accepted case stands last, since the refusals expect a single stored asset. 0.0000
    // counts as no quantity at all, while 0.0000002 is a quantity with too many decimals.
    const std::vector<Case> cases = {
        {"quantity 0", [](AssetFields& f) { f.资产数量 = QStringLiteral("0.0000"); }, "请设定固定资产的数量！！"},
        {"negative quantity", [](AssetFields& f) { f.资产数量 = QStringLiteral("-1"); }, "请设定固定资产的数量！！"},
        {"no goods", [](AssetFields& f) { f.物品编号.clear(); }, "请先选择固定资产！！"},
        {"no department", [](AssetFields& f) { f.使用部门编号.clear(); }, "请设定管理部门！！"},
        {"number taken", [](AssetFields& f) { f.资产编号 = QStringLiteral("GDZC2026000009"); },
         "已经存使用该编号的固定资产,请重新设定!"},
        {"price no number", [](AssetFields& f) { f.资产单价 = QStringLiteral("abc"); },
         "固定资产保存失败！错误信息:\r\n单价\"abc\"不是数字"},
        {"total out of range", [](AssetFields& f) { f.资产总价 = QStringLiteral("1e20"); },
         "固定资产保存失败！错误信息:\r\n总值\"1e20\"超出范围"},
        // Never rounded to 0 (or anything else): refused by name.
        {"quantity below the fourth decimal", [](AssetFields& f) { f.资产数量 = QStringLiteral("0.0000002"); },
         "固定资产保存失败！错误信息:\r\n数量\"0.0000002\"最多4位小数"},
        {"no real date", [](AssetFields& f) { f.过保日期 = QStringLiteral("2026-02-30"); },
         "固定资产保存失败！错误信息:\r\n过保日期不是有效日期"},
        {"month 13", [](AssetFields& f) { f.出厂日期 = QStringLiteral("2026-13-45"); },
         "固定资产保存失败！错误信息:\r\n生产日期不是有效日期"},
        {"quantity with trailing zeros", [](AssetFields& f) { f.资产数量 = QStringLiteral("0.000100"); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same number can be reused in each round, because a refused save stores nothing.
        AssetFields f = newAsset("GDZC2026000010");
        c.change(f);
        const AssetSaveResult result = save(f);
        const QString expected = QString::fromUtf8(c.message);
        EXPECT_EQ(result.ok, expected.isEmpty());
        if (!expected.isEmpty()) {
            EXPECT_EQ(result.message, expected);
            EXPECT_EQ(count("固定资产"), 1);
        }
    }
    EXPECT_EQ(count("固定资产"), 2);
}

TEST_P(AssetSaveTest, FailingAccessoryOrPartRollsEverythingBack)
{
    addAccessoryRow(QStringLiteral("FSZC0000000001"), QStringLiteral("20"), QStringLiteral("2"), ASSET_ROW_NEW);
    // The price ends in the letter O, not a zero, so it is no number. The line before it is valid
    // and must not remain stored either.
    addAccessoryRow(QStringLiteral("FSZC0000000002"), QStringLiteral("2O"), QStringLiteral("1"), ASSET_ROW_NEW);
    AssetSaveResult result = save(newAsset());
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("资产配件保存失败！错误信息:\r\n"))) << result.message.toStdString();
    EXPECT_EQ(count("固定资产"), 0);
    EXPECT_EQ(count("附属设备"), 0);

    // A later part that fails undoes the asset and its accessories too.
    accessories[1].单价 = QStringLiteral("20");
    AssetSaveRequest request;
    request.fields = newAsset();
    request.accessories = accessories;
    // A part is a prefix for the message and a function that gets the save's connection and the
    // asset number. When it returns false, the user sees the prefix followed by the connection's
    // error text, and the whole save is undone.
    request.parts.push_back({QStringLiteral("自定义信息保存失败！错误信息:\r\n"), [](Connection& c, const QString&) {
                                 c.setError(QStringLiteral("重复的自定义项目"));
                                 return false;
                             }});
    result = SaveAssetRecord(conn, request, gCurrentUser.用户);
    EXPECT_EQ(result.message, QStringLiteral("自定义信息保存失败！错误信息:\r\n重复的自定义项目"));
    // Asset and accessories are valid this time, so only the rollback can have kept these tables
    // empty.
    EXPECT_EQ(count("固定资产"), 0);
    EXPECT_EQ(count("附属设备"), 0);

    // Fixed, the same save writes everything once.
    ASSERT_TRUE(save(newAsset()).ok);
    EXPECT_EQ(count("固定资产"), 1);
    EXPECT_EQ(count("附属设备"), 2);
}

// What counts as a number in an accessory's price cell: what the stock lines
// read as one; anything else is refused before a row is written. The value
// read is what is stored, so a full-width digit or a thousands separator is
// the same number on both backends.
TEST_P(AssetSaveTest, AccessoryCellsTakeOnlyNumbers)
{
    struct Case {
        const char* price;
        bool accepted;
    };
    // Signs, a missing digit before or after the point, surrounding spaces, exponents and
    // full-width digits are accepted, and so is an empty cell. A comma must separate groups of
    // three, so 1,000 passes and 1,00 does not. 1e20 is a number, but too large.
    const std::vector<Case> cases = {
        {"12", true},  {"-3.5", true}, {"+.5", true},   {"7.", true},     {" 8 ", true},
        {"１２", true}, {"", true},     {".", false},    {"+", false},     {"1.2.3", false},
        {"1e3", true}, {"- 1", false}, {"1,000", true}, {"0x10", false},  {"1e20", false},
        {"1,00", false},
    };
    // Counts the accepted cases and also numbers the next asset and accessory, so that no accepted
    // case meets a number already taken.
    int saved = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        accessories.clear();
        addAccessoryRow(QStringLiteral("FSZC%1").arg(saved + 1, 10, 10, QLatin1Char('0')), QString::fromUtf8(c.price),
                        QStringLiteral("1"), ASSET_ROW_NEW);
        // newAsset takes a plain pointer, so the bytes need a named variable that lives until the
        // call has copied them.
        const QByteArray assetNo = QStringLiteral("GDZC2026%1").arg(saved, 6, 10, QLatin1Char('0')).toUtf8();
        const AssetSaveResult result = save(newAsset(assetNo.constData()));
        EXPECT_EQ(result.ok, c.accepted) << result.message.toStdString();
        if (result.ok)
            ++saved;
        else
            EXPECT_TRUE(result.message.endsWith(QStringLiteral("单价不是数字"))
                        || result.message.endsWith(QStringLiteral("单价超出范围")))
                << result.message.toStdString();
        // Grows by one for an accepted price and stays put for a refused one.
        EXPECT_EQ(count("附属设备"), saved);
    }
}

// A row the database refuses (an accessory number taken) fails the save
// with the database's own words and leaves nothing written.
TEST_P(AssetSaveTest, AccessoryRefusedByDatabaseRollsBack)
{
    // Both lines are fine by themselves and pass the checks of the cells; only storing the second
    // one reveals the repeated number.
    addAccessoryRow(QStringLiteral("FSZC0000000001"), QStringLiteral("20"), QStringLiteral("2"), ASSET_ROW_NEW);
    addAccessoryRow(QStringLiteral("FSZC0000000001"), QStringLiteral("30"), QStringLiteral("1"), ASSET_ROW_NEW);
    const AssetSaveResult result = save(newAsset());
    EXPECT_FALSE(result.ok);
    const QString prefix = QStringLiteral("资产配件保存失败！错误信息:\r\n");
    EXPECT_TRUE(result.message.startsWith(prefix)) << result.message.toStdString();
    // The wording after the prefix is the database's and differs between backends, so it is enough
    // that there is some.
    EXPECT_GT(result.message.size(), prefix.size());
    EXPECT_EQ(count("固定资产"), 0);
    EXPECT_EQ(count("附属设备"), 0);

    // Once the second number is changed, the same rows save both.
    accessories[1].编号 = QStringLiteral("FSZC0000000002");
    ASSERT_TRUE(save(newAsset()).ok);
    EXPECT_EQ(count("附属设备"), 2);
}

// An edit first copies the stored asset and its accessories to the backup tables and then writes
// the new values. One filing number joins the copies of a single save.
TEST_P(AssetSaveTest, ModificationKeepsBackupsUnderOneFilingNumber)
{
    exec(QStringLiteral("INSERT INTO 固定资产 (资产编号, 物品编号, 使用部门编号, 资产数量, 操作时间, 登记日期) "
                        "VALUES ('GDZC2026000001', '13000010', '30001', 1, '2026-01-01 08:00:00', '2026-01-01 08:00:00')"));
    exec(QStringLiteral("INSERT INTO 附属设备 (编号, 主资产编号, 物品编号, 数量, 单价) VALUES "
                        "('FSZC0000000001', 'GDZC2026000001', '13000011', 1, 5), "
                        "('FSZC0000000002', 'GDZC2026000001', '13000011', 2, 6)"));
    // Read before the save, as an editor does when it opens the asset; the save compares it with
    // the row.
    const std::optional<AssetVersion> stamp = AssetVersionOf(conn, QStringLiteral("GDZC2026000001"));
    ASSERT_TRUE(stamp);
    // Only the first accessory is sent, yet both stored ones are expected in the backup. The price
    // is emptied to see what an edit makes of it.
    addAccessoryRow(QStringLiteral("FSZC0000000001"), QStringLiteral(""), QStringLiteral("3"), ASSET_ROW_MODIFIED);
    AssetFields f = newAsset();
    f.资产数量 = QStringLiteral("5");
    const AssetSaveResult result = save(f, QStringLiteral("GDZC2026000001"), *stamp);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.logEvent, QStringLiteral("修改固定资产13000010->打印机"));

    const QStringList filing = column(QStringLiteral("SELECT 备案号 FROM 资产修改备份"));
    // Stops the test when there is no backup, because at(0) below needs an element.
    ASSERT_EQ(filing.size(), 1);
    EXPECT_TRUE(filing.at(0).startsWith(QStringLiteral("BAH")));
    // The backup holds the old quantity 1, while the asset itself now has 5.
    EXPECT_EQ(column(QStringLiteral("SELECT 资产数量 FROM 资产修改备份")), Texts({"1"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 编号, 数量, 备案号 FROM 附属修改备份 ORDER BY 编号")),
              QStringList({"FSZC0000000001|1|" + filing.at(0), "FSZC0000000002|2|" + filing.at(0)}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 资产数量, 公司编号 FROM 固定资产")), Texts({"5|20001"}));
    // An emptied price of a stored accessory counts 0.
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 单价 FROM 附属设备 WHERE 编号 = 'FSZC0000000001'")), Texts({"3|0"}));
    // The row counts only if both hold: a modification time was set, and 登记日期 no longer has its
    // old value, so an edit renews that too.
    EXPECT_EQ(count("固定资产 WHERE 最后修改时间 IS NOT NULL AND 登记日期 <> '2026-01-01 08:00:00'"), 1);
}

// Two editors open the asset in the same version. The first save changes the version, so the
// second one no longer matches and is refused instead of overwriting a quantity its user never
// saw.
TEST_P(AssetSaveTest, SecondEditorOfTheSameAssetIsRefused)
{
    exec(QStringLiteral("INSERT INTO 固定资产 (资产编号, 物品编号, 使用部门编号, 资产数量, 操作时间) "
                        "VALUES ('GDZC2026000001', '13000010', '30001', 1, '2026-01-01 08:00:00')"));
    Connection other;
    ASSERT_TRUE(openAnother(other));
    // Both versions have to be read before the first save; read afterwards, the second would be
    // current and the save would go through.
    const std::optional<AssetVersion> first = AssetVersionOf(conn, QStringLiteral("GDZC2026000001"));
    const std::optional<AssetVersion> second = AssetVersionOf(other, QStringLiteral("GDZC2026000001"));
    ASSERT_TRUE(first && second);

    AssetFields mine = newAsset();
    mine.资产数量 = QStringLiteral("7");
    ASSERT_TRUE(save(mine, QStringLiteral("GDZC2026000001"), *first).ok);

    AssetFields theirs = newAsset();
    theirs.资产数量 = QStringLiteral("9");
    const AssetSaveResult result = save(theirs, QStringLiteral("GDZC2026000001"), *second, other);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, QStringLiteral("固定资产保存失败！错误信息:\r\n资产已被修改或已清理/删除，请重新打开"));
    EXPECT_EQ(column(QStringLiteral("SELECT 资产数量 FROM 固定资产")), Texts({"7"}));
    // The one backup is from the first save; the refused one left no copy behind.
    EXPECT_EQ(count("资产修改备份"), 1);

    // A disposed asset is no longer saved either.
    exec(QStringLiteral("UPDATE 固定资产 SET 状态 = 3"));
    // An asset in state 3 yields no version at all, so an editor cannot obtain one to save with.
    EXPECT_FALSE(AssetVersionOf(conn, QStringLiteral("GDZC2026000001")));
    EXPECT_FALSE(save(mine, QStringLiteral("GDZC2026000001"), *first).ok);
}

// A transfer must count as a change for open editors too. Otherwise the editor, which writes the
// placement along with the rest, would quietly move the asset back.
TEST_P(AssetSaveTest, EditorSaveAfterATransferIsRefusedAndTheTransferStays)
{
    exec(QStringLiteral("INSERT INTO 固定资产 (资产编号, 物品编号, 使用部门编号, 存放地点编号, 使用人编号, 资产数量, 操作时间) "
                        "VALUES ('GDZC2026000001', '13000010', '30001', '1', '1000003', 1, '2026-01-01 08:00:00')"));
    // The editor loads the asset; another client transfers it meanwhile.
    const std::optional<AssetVersion> loaded = AssetVersionOf(conn, QStringLiteral("GDZC2026000001"));
    ASSERT_TRUE(loaded);
    Connection other;
    ASSERT_TRUE(openAnother(other));
    // The 原 numbers match the row inserted above, as the transfer would be refused without that.
    // No new user is given, so the asset has none afterwards.
    AssetTransfer t;
    t.资产编号 = QStringLiteral("GDZC2026000001");
    t.原使用人编号 = QStringLiteral("1000003");
    t.原使用部门编号 = QStringLiteral("30001");
    t.原存放地点编号 = QStringLiteral("1");
    t.转入部门编号 = QStringLiteral("30002");
    t.转入地点编号 = QStringLiteral("2");
    ASSERT_EQ(SaveAssetTransfer(other, t), TransferResult::Done);

    // What the editor still shows: the old placement and one new remark, the only thing its user
    // changed.
    AssetFields f = newAsset();
    f.使用部门编号 = QStringLiteral("30001");
    f.存放地点编号 = QStringLiteral("1");
    f.使用人编号 = QStringLiteral("1000003");
    f.备注 = QStringLiteral("换了硒鼓");
    const AssetSaveResult result = save(f, QStringLiteral("GDZC2026000001"), *loaded);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, QStringLiteral("固定资产保存失败！错误信息:\r\n资产已被修改或已清理/删除，请重新打开"));
    // Department 30002, location 2 and no user are the transfer's values, and the empty remark
    // shows that nothing of the editor's save was stored.
    EXPECT_EQ(rows(QStringLiteral("SELECT 使用部门编号, 存放地点编号, COALESCE(使用人编号, 'NULL'), COALESCE(备注, '') FROM 固定资产")),
              Texts({"30002|2|NULL|"}));
    EXPECT_EQ(count("资产修改备份"), 0);

    // Reopened, the editor saves over the transferred placement.
    const std::optional<AssetVersion> reloaded = AssetVersionOf(conn, QStringLiteral("GDZC2026000001"));
    ASSERT_TRUE(reloaded);
    f.使用部门编号 = QStringLiteral("30002");
    f.存放地点编号 = QStringLiteral("2");
    // The transfer left the asset without a user, and the reopened editor sends that state back.
    f.使用人编号.clear();
    EXPECT_TRUE(save(f, QStringLiteral("GDZC2026000001"), *reloaded).ok);
    EXPECT_EQ(column(QStringLiteral("SELECT 备注 FROM 固定资产")), Texts({"换了硒鼓"}));
}

// The detail tab deleted an accessory (or a custom value) that an open
// editor still holds: the editor's save must not report success over it.
TEST_P(AssetSaveTest, AWriteToARowDeletedMeanwhileFailsTheWholeSave)
{
    exec(QStringLiteral("INSERT INTO 固定资产 (资产编号, 物品编号, 使用部门编号, 资产数量, 操作时间) "
                        "VALUES ('GDZC2026000001', '13000010', '30001', 1, '2026-01-01 08:00:00')"));
    exec(QStringLiteral("INSERT INTO 自定数据 (资产编号, 自定编号, 自定名称, 自定数据) "
                        "VALUES ('GDZC2026000001', 'ZDY0000001', '产地', '上海')"));
    struct Case {
        const char* what;
        int accessoryState;
        int customState;
    };
    // In each case one line refers to a row that is not stored and the other is unchanged.
    // Unchanged lines are not written, so their missing rows do no harm.
    const Case cases[] = {
        {"changed accessory", ASSET_ROW_MODIFIED, ASSET_ROW_UNCHANGED},
        {"deleted accessory", ASSET_ROW_DELETED, ASSET_ROW_UNCHANGED},
        {"deleted custom value", ASSET_ROW_UNCHANGED, ASSET_ROW_DELETED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Leaves the accessory existing only in the editor's list, as if another client had
        // deleted it.
        exec(QStringLiteral("DELETE FROM 附属设备"));
        accessories.clear();
        addAccessoryRow(QStringLiteral("FSZC0000000001"), QStringLiteral("5"), QStringLiteral("3"), c.accessoryState);
        const std::vector<CustomValueRow> custom = {
            {c.customState, QStringLiteral("ZDY0000009"), QStringLiteral("颜色"), QStringLiteral("黑")}};
        // Read anew and therefore current, so the refusal cannot come from the asset's own version
        // but only from the missing row.
        const std::optional<AssetVersion> loaded = AssetVersionOf(conn, QStringLiteral("GDZC2026000001"));
        ASSERT_TRUE(loaded);

        AssetSaveRequest request;
        request.fields = newAsset();
        // Differs from the stored 1, so that an asset row written before the failure would be
        // noticed below.
        request.fields.资产数量 = QStringLiteral("5");
        request.editedAssetNo = QStringLiteral("GDZC2026000001");
        request.loaded = *loaded;
        request.accessories = accessories;
        // The list is captured by reference, which works because it outlives the call of
        // SaveAssetRecord in this round.
        request.parts.push_back({QStringLiteral("自定义信息保存失败！错误信息:\r\n"), [&custom](Connection& on, const QString& no) {
                                     return SaveAssetCustomData(on, no, custom);
                                 }});
        const AssetSaveResult result = SaveAssetRecord(conn, request, gCurrentUser.用户);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.message.endsWith(kAssetChangedMeanwhileText)) << result.message.toStdString();
        EXPECT_EQ(column(QStringLiteral("SELECT 资产数量 FROM 固定资产")), Texts({"1"}));
        EXPECT_EQ(count("资产修改备份"), 0);
    }
}

// Deleting a global item's line that had no value when it was loaded removes
// nothing; a value another client has stored for it since is no one's to
// delete, and the save is refused as a change made meanwhile.
TEST_P(AssetSaveTest, DeletedLineLoadedWithoutAValueKeepsAValueStoredMeanwhile)
{
    exec(QStringLiteral("INSERT INTO 全局定义 (编号, 名称) VALUES ('ZDY0000001', '维保单位')"));
    // The value is a null text: the line was loaded without one.
    const std::vector<CustomValueRow> custom = {
        {ASSET_ROW_DELETED, QStringLiteral("ZDY0000001"), QStringLiteral("维保单位"), QString(), 1}};
    // There is no row to remove, and this counts as success because the line never had a value.
    ASSERT_TRUE(SaveAssetCustomData(conn, QStringLiteral("GDZC2026000001"), custom)) << conn.errorText().toStdString();

    Connection other;
    ASSERT_TRUE(openAnother(other));
    ASSERT_TRUE(other.execute(QStringLiteral("INSERT INTO 自定数据 (资产编号, 自定编号, 自定名称, 自定数据) "
                                             "VALUES ('GDZC2026000001', 'ZDY0000001', '维保单位', '某公司')")));
    // The same list is now refused: a row exists that the editor did not know of when it loaded
    // the line.
    EXPECT_FALSE(SaveAssetCustomData(conn, QStringLiteral("GDZC2026000001"), custom));
    EXPECT_EQ(conn.errorText(), kAssetChangedMeanwhileText);
    EXPECT_EQ(rows(QStringLiteral("SELECT 自定编号, 自定数据 FROM 自定数据")), Texts({"ZDY0000001|某公司"}));
}

// A custom line edited on an asset that has no stored value for it yet is
// stored, an empty value as empty text.
TEST_P(AssetSaveTest, EditedCustomLineWithoutAStoredRowIsInsertedWithEmptyText)
{
    // Unlike a deleted line, a changed one does not need its row. The COALESCE in the check tells
    // an empty text, shown as nothing, from a NULL.
    const std::vector<CustomValueRow> custom = {
        {ASSET_ROW_MODIFIED, QStringLiteral("ZDY0000001"), QStringLiteral("产地"), QString()}};
    ASSERT_TRUE(SaveAssetCustomData(conn, QStringLiteral("GDZC2026000001"), custom)) << conn.errorText().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 自定编号, COALESCE(自定数据, 'NULL') FROM 自定数据")), Texts({"ZDY0000001|"}));
}

// Texts left empty are stored as NULL on both backends; only a custom line
// of a global item the asset had no value for keeps an emptied value as
// empty text.
TEST_P(AssetSaveTest, EmptyTextsAreStoredAsNullSaveOneCustomLine)
{
    // Gives the second custom line below a stored row; the third one has none. This is the
    // difference the test is about.
    exec(QStringLiteral("INSERT INTO 自定数据 (资产编号, 自定编号, 自定名称, 自定数据) "
                        "VALUES ('GDZC2026000001', 'ZDY0000002', '颜色', '黑')"));
    // On a new accessory an empty quantity becomes NULL, whereas an emptied price of a stored one
    // is saved as 0.
    addAccessoryRow(QStringLiteral("FSZC0000000001"), QStringLiteral("20"), QString(), ASSET_ROW_NEW);
    accessories[0].备注.clear();
    AssetSaveRequest request;
    request.fields = newAsset();
    // A null QString here and an empty one for the remark below: both have to end up as NULL.
    request.fields.资产规格 = QString();
    request.fields.备注 = QStringLiteral("");
    request.accessories = accessories;
    // Three lines without a value: a new one and a changed one with a stored row become NULL, a
    // changed one without a row becomes empty text.
    AddAssetSaveParts(request, {}, {},
                      {{ASSET_ROW_NEW, QStringLiteral("ZDY0000001"), QStringLiteral("产地"), QString()},
                       {ASSET_ROW_MODIFIED, QStringLiteral("ZDY0000002"), QStringLiteral("颜色"), QString()},
                       {ASSET_ROW_MODIFIED, QStringLiteral("ZDY0000003"), QStringLiteral("重量"), QString()}});
    const AssetSaveResult result = SaveAssetRecord(conn, request, gCurrentUser.用户);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT 资产规格, 供应商, 备注, 出厂日期 FROM 固定资产")), Texts({"NULL|NULL|NULL|NULL"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 数量, 备注, 入帐日期 FROM 附属设备")), Texts({"NULL|NULL|NULL"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT 自定编号, COALESCE(自定数据, 'NULL') FROM 自定数据 ORDER BY 自定编号")),
              Texts({"ZDY0000001|NULL", "ZDY0000002|NULL", "ZDY0000003|"}));
}

// Both threads add the same asset number at the same moment, each on its own connection. One must
// succeed, the other must get a readable refusal, and a single row may remain.
TEST_P(AssetSaveTest, TwoClientsAddingTheSameNumberMakeOneAsset)
{
    std::vector<AssetSaveResult> results(2);
    std::vector<QString> errors(2);
    // Holds both threads until each has finished opening its connection, so that the saves really
    // overlap.
    std::latch start(2);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value, since the loop variable moves on while the thread runs.
        // The result vectors have their final size, and each thread writes only its own element.
        threads.emplace_back(QThread::create([&, i] {
            Connection own;  // a connection belongs to the thread that opened it
            const bool opened = openAnother(own);
            // Comes before the check of the connection on purpose: a thread that left without
            // arriving would keep the other one waiting forever.
            start.arrive_and_wait();
            if (!opened) {
                errors[i] = own.errorText();
                return;
            }
            AssetSaveRequest request;
            request.fields = newAsset();
            // The user is spelled out here, so the threads do not read the global current user.
            results[i] = SaveAssetRecord(own, request, {QStringLiteral("1000001"), QStringLiteral("管理员")});
        }));
        threads.back()->start();
    }
    // The threads use the latch and the vectors of this function by reference, so they have to be
    // finished before it returns.
    for (auto& t : threads)
        EXPECT_TRUE(t->wait(QDeadlineTimer(60000)));
    for (const QString& e : errors)
        EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    EXPECT_EQ(static_cast<int>(results[0].ok) + static_cast<int>(results[1].ok), 1);
    for (const AssetSaveResult& r : results) {
        if (!r.ok) {
            // The loser either finds the number taken when it checks, or passes the check and
            // collides when it writes. Timing decides which, so both messages are accepted.
            EXPECT_TRUE(r.message == QStringLiteral("已经存使用该编号的固定资产,请重新设定!")
                        || r.message.startsWith(QStringLiteral("固定资产保存失败！错误信息:\r\n")))
                << r.message.toStdString();
        }
    }
    EXPECT_EQ(count("固定资产"), 1);
}

// Each text of an asset save that its column cannot store as given (one
// character too many, a NUL) is refused by the box's name on both backends
// (PostgreSQL would refuse a longer one in its own words, SQLite keep it
// whole), and nothing is written; one at the column's length is stored whole.
TEST_P(AssetSaveTest, TextsItsColumnsCannotStoreAreRefusedByName)
{
    const QString nul = QStringLiteral("甲") + QChar(0) + QStringLiteral("乙");
    const QString kSaveFailedText = QStringLiteral("固定资产保存失败！错误信息:\r\n");
    const QString picturePrefix = QStringLiteral("固定资产图片添加失败！错误信息:\r\n");
    const QString documentPrefix = QStringLiteral("固定资产文档保存失败！错误信息:\r\n");
    const QString customPrefix = QStringLiteral("自定义信息保存失败！错误信息:\r\n");
    // The change gets the fields and the three lists of pictures, documents and custom values,
    // because a text to be refused may sit in any of them.
    struct Case {
        const char* name;
        std::function<void(AssetFields&, QList<PictureChange>&, QList<DocumentChange>&, std::vector<CustomValueRow>&)>
            change;
        QString message;
    };
    // Makes a text of Chinese characters, which take three bytes each in UTF-8. Limits counted in
    // bytes would therefore already refuse the 200 characters stored at the end.
    const auto text = [](int length) { return QString(length, QChar(u'规')); };
    const Case cases[] = {
        {"资产规格", [&](AssetFields& f, auto&, auto&, auto&) { f.资产规格 = text(201); },
         kSaveFailedText + QStringLiteral("规格超出长度(最多200个字符)")},
        {"供应商", [&](AssetFields& f, auto&, auto&, auto&) { f.供应商 = text(101); },
         kSaveFailedText + QStringLiteral("供应商超出长度(最多100个字符)")},
        {"资产编号", [&](AssetFields& f, auto&, auto&, auto&) { f.资产编号 = text(51); },
         kSaveFailedText + QStringLiteral("资产编号超出长度(最多50个字符)")},
        {"NUL in 资产规格", [&](AssetFields& f, auto&, auto&, auto&) { f.资产规格 = nul; },
         kSaveFailedText + QStringLiteral("规格中含有空字符(NUL),不能保存")},
        {"NUL in 备注", [&](AssetFields& f, auto&, auto&, auto&) { f.备注 = nul; },
         kSaveFailedText + QStringLiteral("备注中含有空字符(NUL),不能保存")},
        {"custom item's own name",
         [&](AssetFields&, auto&, auto&, auto& custom) {
             custom.push_back({ASSET_ROW_NEW, QStringLiteral("ZDY0000009"), text(101), QStringLiteral("值")});
         },
         customPrefix + QStringLiteral("项目名称超出长度(最多100个字符)")},
        {"NUL in a custom value",
         [&](AssetFields&, auto&, auto&, auto& custom) {
             custom.push_back({ASSET_ROW_NEW, QStringLiteral("ZDY0000009"), QStringLiteral("颜色"), nul});
         },
         customPrefix + QStringLiteral("项目内容中含有空字符(NUL),不能保存")},
        {"picture caption",
         [&](AssetFields&, auto& pictures, auto&, auto&) {
             pictures.push_back({QByteArray("jpeg"), text(201), QString(), ASSET_CHANGE_ADDED});
         },
         picturePrefix + QStringLiteral("图片说明超出长度(最多200个字符)")},
        {"document name",
         [&](AssetFields&, auto&, auto& documents, auto&) {
             documents.push_back({QString(), nul, QString(), ASSET_CHANGE_ADDED});
         },
         documentPrefix + QStringLiteral("文档名称中含有空字符(NUL),不能保存")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssetSaveRequest request;
        request.fields = newAsset();
        QList<PictureChange> pictures;
        QList<DocumentChange> documents;
        std::vector<CustomValueRow> custom;
        // Has to run before AddAssetSaveParts, which turns the filled lists into parts of the
        // request.
        c.change(request.fields, pictures, documents, custom);
        AddAssetSaveParts(request, pictures, documents, custom);
        const AssetSaveResult result = SaveAssetRecord(conn, request, gCurrentUser.用户);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, c.message);
        // Holds for the picture, document and custom cases as well, although the asset's own
        // fields are valid there.
        EXPECT_EQ(count("固定资产"), 0);
        EXPECT_EQ(conn.transactionDepth(), 0);
    }

    AssetSaveRequest request;
    request.fields = newAsset();
    // Exactly at the limits of 200 and 100 characters; the refused cases above were one longer.
    request.fields.资产规格 = text(200);
    request.fields.供应商 = text(100);
    AddAssetSaveParts(request, {}, {}, {{ASSET_ROW_NEW, QStringLiteral("ZDY0000009"), text(100), QStringLiteral("值")}});
    const AssetSaveResult stored = SaveAssetRecord(conn, request, gCurrentUser.用户);
    ASSERT_TRUE(stored.ok) << stored.message.toStdString();
    // Compares the complete texts, so one cut short would fail.
    EXPECT_EQ(rows(QStringLiteral("SELECT 资产规格, 供应商 FROM 固定资产")), QStringList{text(200) + u'|' + text(100)});
    EXPECT_EQ(column(QStringLiteral("SELECT 自定名称 FROM 自定数据")), QStringList{text(100)});
}

// The custom page lists its lines in one order on both backends: by item
// number, whether a global item, one with a value or the asset's own.
TEST_P(AssetSaveTest, CustomPageListsItsLinesInOneOrderOnBothBackends)
{
    // Removes definitions the database may already hold, so that the expected list is complete.
    exec(QStringLiteral("DELETE FROM 全局定义"));
    QStringList expected;
    // Inserts from 30 down to 1, opposite to the expected order, so a page listed in order of
    // insertion would fail.
    for (int i = 30; i >= 1; --i) {
        const QString no = QStringLiteral("ZDY%1").arg(i, 7, 10, QChar(u'0'));
        exec(QStringLiteral("INSERT INTO 全局定义 (编号, 名称) VALUES (?, ?)"), {no, QStringLiteral("项目%1").arg(i)});
        // Every third item gets a value as well, ten in all. Such an item has a row in both tables
        // and still has to be listed once.
        if (i % 3 == 0)
            exec(QStringLiteral("INSERT INTO 自定数据 (资产编号, 自定编号, 自定名称, 自定数据) VALUES ('GDZC2026000001', ?, ?, ?)"),
                 {no, QStringLiteral("项目%1").arg(i), QStringLiteral("值%1").arg(i)});
    }
    // Two items of the asset's own without a global definition, one sorting before all others and
    // one after. They show that the kinds are merged and not listed one behind the other.
    exec(QStringLiteral("INSERT INTO 自定数据 (资产编号, 自定编号, 自定名称, 自定数据) "
                        "VALUES ('GDZC2026000001', 'ZDY0000000', '自有', '甲'), ('GDZC2026000001', 'ZDY9999999', '末项', '乙')"));
    // Numbers 0 to 30 and then the last one make 32 lines.
    for (int i = 0; i <= 30; ++i)
        expected << QStringLiteral("ZDY%1").arg(i, 7, 10, QChar(u'0'));
    expected << QStringLiteral("ZDY9999999");
    const AssetStatement page = CustomPageStatement(QStringLiteral("GDZC2026000001"));
    EXPECT_EQ(column(page.sql, page.params), expected);
}

// Creates the tests for the database backends from the patterns above; the expectations are
// therefore the same for all of them.
SK_INSTANTIATE_BACKENDS(AssetSaveTest);

} // namespace
