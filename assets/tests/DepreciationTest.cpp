// The depreciation figures: the database function against the C++ rules on
// both backends, a few amounts worked out by hand, and the view built on it.
#include <QDate>

#include <algorithm>

#include <gtest/gtest.h>

#include "assets/Depreciation.h"
#include "assets/tests/AssetsFixture.h"
#include "platform/db/Recordset.h"
#include "platform/testing/TestDatabase.h"
#include "schema/Schema.h"

namespace {

class DepreciationTest : public AssetsTest {
protected:
    // f_Depreciation as the database computes it; nullopt when the call fails.
    std::optional<Decimal4> inDatabase(const QVariant& method, const QVariant& cost, const QVariant& residual,
                                       const QVariant& life, const QDate& entry, const QDate& today)
    {
        const QString sql = onPostgres()
            ? QStringLiteral("SELECT f_Depreciation(CAST(? AS INTEGER), CAST(? AS NUMERIC), CAST(? AS NUMERIC), "
                             "CAST(? AS NUMERIC), CAST(? AS DATE), CAST(? AS DATE))")
            : QStringLiteral("SELECT f_Depreciation(?, CAST(? AS NUMERIC), CAST(? AS NUMERIC), CAST(? AS NUMERIC), "
                             "?, ?)");
        Recordset rs(&gConnection);
        if (!rs.open(sql, {method, cost, residual, life, entry.toString(Qt::ISODate), today.toString(Qt::ISODate)})
            || rs.eof())
            return std::nullopt;
        return rs.decimal(0).value_or(Decimal4::fromUnits(-1));
    }
};
SK_INSTANTIATE_BACKENDS(DepreciationTest);

Decimal4 money(const char* text)
{
    return *Decimal4::parseStrict(QString::fromLatin1(text));
}

TEST_P(DepreciationTest, DatabaseAndProgramAgreeToTheCent)
{
    const QDate entry(2019, 3, 28);
    const Decimal4 cost = money("12345.67");
    const std::vector<std::optional<Decimal4>> residuals = {money("0"), money("1234.567"), cost, money("20000")};
    const std::vector<std::optional<Decimal4>> lives = {money("1"), money("5"), money("10"), money("2.5"),
                                                        money("0"), std::nullopt};
    int compared = 0;
    for (const int method : {-1, 0, 1, 2, 3})
        for (const auto& life : lives)
            for (const int months : {0, 1, 12, 59, 60, 61, 200})
                for (const auto& residual : residuals) {
                    const QDate today = entry.addMonths(months);
                    const Decimal4 expected = AccumulatedDepreciation(method, cost, residual, life, entry, today);
                    const auto got = inDatabase(method, cost.toDb(), residual->toDb(),
                                                life ? life->toDb() : QVariant(), entry, today);
                    const std::string where = "method " + std::to_string(method) + ", life "
                        + (life ? life->text().toStdString() : "NULL") + ", months " + std::to_string(months)
                        + ", residual " + residual->text().toStdString();
                    ASSERT_TRUE(got.has_value()) << where << ": " << gConnection.errorText().toStdString();
                    EXPECT_EQ(got->text(), expected.text()) << where;
                    EXPECT_LE(expected, cost - *residual < Decimal4() ? Decimal4() : cost - *residual) << where;
                    ++compared;
                }
    EXPECT_EQ(compared, 5 * 6 * 7 * 4);
}

TEST_P(DepreciationTest, AmountsAsWorkedOutByHand)
{
    const QDate entry(2020, 1, 10);
    struct Case {
        int method;
        const char* cost;
        const char* residual;
        const char* life;
        int months;
        const char* expected;
    };
    const Case cases[] = {
        {1, "120000", "0", "5", 12, "24000"},        // 2000 a month
        {1, "120000", "0", "5", 60, "120000"},
        {1, "120000", "0", "5", 61, "120000"},       // never beyond cost − residual
        {1, "1000", "100", "3", 1, "25"},            // 900 over 36 months
        {1, "100", "0", "3", 1, "2.78"},             // 2.777… rounds up
        {1, "1000", "0", "2.5", 15, "500"},          // a life in part years counts its months
        {2, "15000", "0", "5", 12, "5000"},          // 5/15 of the base in year one
        {2, "15000", "0", "5", 18, "7000"},          // then 4/15 spread over year two
        {2, "15000", "0", "5", 60, "15000"},
        {2, "15000", "0", "4.6", 12, "5000"},        // whole years: 4.6 counts as 5
        {3, "10000", "0", "5", 12, "4000"},          // 2/5 of the book value
        {3, "10000", "0", "5", 36, "7840"},          // 4000 + 2400 + 1440
        {3, "10000", "0", "5", 48, "8920"},          // the last two years straight: 2160 / 2
        {3, "10000", "0", "5", 60, "10000"},
        {3, "10000", "1000", "5", 60, "9000"},
        {3, "10000", "5000", "10", 200, "5000"},     // the declining years stop at the residual
        {3, "1000", "0", "1", 6, "500"},             // one year: straight line
        {1, "1000", "0", "5", 0, "0"},               // the entry month itself counts nothing
        {1, "1000", "1000", "5", 12, "0"},           // residual as high as the cost
        {0, "1000", "0", "5", 12, "0"},
    };
    for (const Case& c : cases) {
        const QDate today = entry.addMonths(c.months);
        const auto got = inDatabase(c.method, QString::fromLatin1(c.cost), QString::fromLatin1(c.residual),
                                    QString::fromLatin1(c.life), entry, today);
        ASSERT_TRUE(got.has_value()) << gConnection.errorText().toStdString();
        EXPECT_EQ(got->text(), QString::fromLatin1(c.expected))
            << "method " << c.method << ", cost " << c.cost << ", life " << c.life << ", months " << c.months;
    }
}

TEST_P(DepreciationTest, NullsGiveNoDepreciationAndNoError)
{
    const QDate entry(2020, 1, 10);
    const QDate today(2024, 1, 10);
    EXPECT_EQ(inDatabase(QVariant(), 1000, 0, 5, entry, today), Decimal4());
    EXPECT_EQ(inDatabase(1, QVariant(), 0, 5, entry, today), Decimal4());
    EXPECT_EQ(inDatabase(1, 1000, QVariant(), 5, entry, today), money("800"));
    EXPECT_EQ(inDatabase(1, 1000, 0, QVariant(), entry, today), Decimal4());
    EXPECT_EQ(inDatabase(1, 1000, 0, -2, entry, today), Decimal4());
}

TEST_P(DepreciationTest, ViewShowsEachAssetInUseWithItsFigures)
{
    const QDate today = QDate::currentDate();
    addAsset({.no = "ZC01"});
    addAsset({.no = "ZC02", .goods = "13000011", .department = "30003"});
    addAsset({.no = "ZC03", .state = 3});  // disposed: not listed
    exec("UPDATE 固定资产 SET 资产总价 = 12000, 净残值 = 0, 预计使用年限 = 5, 折旧方式 = 1, 入帐日期 = ? "
         "WHERE 资产编号 = 'ZC01'",
         {today.addMonths(-13).toString(Qt::ISODate)});
    exec("UPDATE 固定资产 SET 资产总价 = 500, 折旧方式 = 0 WHERE 资产编号 = 'ZC02'");
    EXPECT_EQ(rows(QStringLiteral("SELECT 资产编号, 资产名称, 类别编号, 资产类别, 部门编号, 使用部门, 资产原值, "
                                  "折旧方法, 已提月数, 月折旧额, 累计折旧, 资产净值 FROM 折旧查询 ORDER BY 资产编号")),
              Texts({"ZC01|打印机|13000001|电子设备|30001|财务部|12000|平均年限法|13|200|2600|9400",
                     "ZC02|笔记本|13000002|电脑|30003|研发组|500|不计提折旧|0|0|0|500"}));
}

// Each figure of the list against the rules for every method, with entries
// around the year ends and a part-year life: 累计折旧 for this month, 月折旧额
// as this month's amount less last month's, 资产净值 as cost less 累计折旧.
TEST_P(DepreciationTest, ViewFiguresFollowTheRulesForEveryMethod)
{
    const QDate today = QDate::currentDate();
    const Decimal4 cost = money("12345.67");
    const Decimal4 residual = money("1234.5");
    QStringList expected;
    int n = 0;
    for (const int method : {0, 1, 2, 3})
        for (const char* life : {"1", "5", "2.5"})
            for (const int monthsAgo : {0, 1, 2, 12, 13, 30, 59, 60, 61}) {
                const QString no = QStringLiteral("ZC%1").arg(++n, 3, 10, QLatin1Char('0'));
                const QByteArray noUtf8 = no.toUtf8();
                addAsset({.no = noUtf8.constData()});
                const QDate entry = today.addMonths(-monthsAgo);
                exec("UPDATE 固定资产 SET 资产总价 = ?, 净残值 = ?, 预计使用年限 = ?, 折旧方式 = ?, 入帐日期 = ? "
                     "WHERE 资产编号 = ?",
                     {cost.toDb(), residual.toDb(), QString::fromLatin1(life), method,
                      entry.toString(Qt::ISODate), no});
                const Decimal4 now = AccumulatedDepreciation(method, cost, residual, money(life), entry, today);
                const Decimal4 before =
                    AccumulatedDepreciation(method, cost, residual, money(life), entry, today.addMonths(-1));
                expected << QStringList{no, (now - before).text(), now.text(), (cost - now).text()}.join(u'|');
            }
    EXPECT_EQ(rows(QStringLiteral("SELECT 资产编号, 月折旧额, 累计折旧, 资产净值 FROM 折旧查询 ORDER BY 资产编号")),
              expected);
}

// The list's figures beside the rules across what the database may hold:
// amounts and lives past those it computes in whole numbers, declining lives
// around the years it follows inline, short lives of one or two whole years,
// residuals above the cost and ones the declining book value reaches before
// its last two years, missing values, and entries around the year ends of
// the declining years.
TEST_P(DepreciationTest, ViewFiguresFollowTheRulesForAnyAmountLifeAndMonth)
{
    const QDate today = QDate::currentDate();
    // SQLite subtracts the figures in floating point: large amounts only on PostgreSQL.
    const std::vector<const char*> costs = onPostgres()
        ? std::vector<const char*>{"12345.67", "9999999.9999", "123456789012.3456", nullptr}
        : std::vector<const char*>{"12345.67", "99999.99", nullptr};
    const std::vector<const char*> residuals = {nullptr, "1234.5", "6000", "20000"};
    const std::vector<const char*> lives = {"0.3", "1.2", "2", "2.5", "4.6", "12", "13", "100.0001", nullptr};
    const std::vector<int> monthsAgo = {0, 1, 12, 13, 24, 35, 36, 60, 96, 97, 108, 109, 119, 120, 121, 133, 145};
    const auto decimal = [](const char* text) { return text ? std::optional(money(text)) : std::nullopt; };
    const auto dbValue = [](const char* text) { return text ? QVariant(QString::fromLatin1(text)) : QVariant(); };
    QStringList expected;
    int n = 0;
    gConnection.beginTrans();
    for (const int method : {1, 2, 3})
        for (const char* cost : costs)
            for (const char* residual : residuals)
                for (const char* life : lives)
                    for (const int ago : monthsAgo) {
                        const QString no = QStringLiteral("ZC%1").arg(++n, 5, 10, QLatin1Char('0'));
                        const QDate entry = today.addMonths(-ago);
                        exec("INSERT INTO 固定资产 (资产编号, 资产总价, 净残值, 预计使用年限, 折旧方式, 入帐日期, 状态) "
                             "VALUES (?, ?, ?, ?, ?, ?, 0)",
                             {no, dbValue(cost), dbValue(residual), dbValue(life), method, entry.toString(Qt::ISODate)});
                        const Decimal4 now = AccumulatedDepreciation(method, decimal(cost), decimal(residual),
                                                                     decimal(life), entry, today);
                        const Decimal4 before = AccumulatedDepreciation(method, decimal(cost), decimal(residual),
                                                                        decimal(life), entry, today.addMonths(-1));
                        int taken = 0;
                        if (cost && life && money(life) > Decimal4() && decimal(residual).value_or(Decimal4()) < money(cost)
                            && ago > 0) {
                            const qint64 units = money(life).units();
                            const qint64 years = std::clamp<qint64>((units + 5000) / 10000, 1, 10000);
                            taken = static_cast<int>(std::min<qint64>(ago, method == 1 ? (units * 12 + 9999) / 10000
                                                                                        : years * 12));
                        }
                        expected << QStringList{no, QString::number(taken), (now - before).text(), now.text(),
                                                cost ? (money(cost) - now).text() : QStringLiteral("NULL")}
                                        .join(u'|');
                    }
    gConnection.commitTrans();
    // The month's amount to the cent: SQLite's difference of two figures may carry float noise.
    EXPECT_EQ(rows(QStringLiteral("SELECT 资产编号, 已提月数, ROUND(月折旧额, 2), 累计折旧, 资产净值 FROM 折旧查询 "
                                  "ORDER BY 资产编号")),
              expected);
}

// The list asks for the same figure several times over and this month's and
// last month's in turn, so the database may give an earlier answer again:
// each call here differs from the one before in one argument only, or asks
// again for an earlier one, and each answer must be its own.
TEST_P(DepreciationTest, RepeatedCallsAnswerTheirOwnArguments)
{
    struct Call {
        QVariant method, cost, residual, life;
        QDate entry, today;
    };
    const Call base{1, QStringLiteral("12000"), QStringLiteral("0"), QStringLiteral("5"), QDate(2020, 1, 10),
                    QDate(2021, 1, 10)};
    std::vector<Call> changed(7, base);
    changed[0].method = 2;
    changed[1].cost = QStringLiteral("24000");
    changed[2].residual = QStringLiteral("1200");
    changed[3].life = QStringLiteral("4");
    changed[4].entry = QDate(2020, 2, 10);
    changed[5].today = QDate(2021, 2, 10);
    changed[6].residual = QVariant();
    std::vector<Call> calls;
    for (const Call& other : changed)
        calls.insert(calls.end(), {base, other, other, base});
    for (size_t i = 0; i < calls.size(); ++i) {
        const Call& c = calls[i];
        const auto decimal = [](const QVariant& v) {
            return v.isNull() ? std::nullopt : Decimal4::parseStrict(v.toString());
        };
        const Decimal4 expected = AccumulatedDepreciation(c.method.toInt(), decimal(c.cost), decimal(c.residual),
                                                          decimal(c.life), c.entry, c.today);
        const auto got = inDatabase(c.method, c.cost, c.residual, c.life, c.entry, c.today);
        ASSERT_TRUE(got.has_value()) << gConnection.errorText().toStdString();
        EXPECT_EQ(got->text(), expected.text()) << "call " << i;
    }
    // The base figure, so that every change above is one the answer shows.
    EXPECT_EQ(inDatabase(1, 12000, 0, 5, base.entry, base.today), money("2400"));
}

// The list as each later step makes it gives what the list of step 4 gave,
// value for value, across what the register may hold: methods and lives
// outside the rules, lives around the whole years and months they are
// counted in, residuals at and above the cost, missing values, entries in
// the future and long ago; on SQLite also each value's type, and amounts,
// lives and dates stored as text, which its expressions read in their own way.
TEST_P(DepreciationTest, TheListGivesWhatTheListOfStepFourGave)
{
    const SchemaPart& assets = *std::find_if(SchemaParts().begin(), SchemaParts().end(),
                                             [](const SchemaPart& part) { return part.owner == QStringLiteral("assets"); });
    const SchemaStep& step4 = assets.steps[3];
    ASSERT_EQ(step4.version, 4);
    QString before = (onPostgres() ? step4.postgresOnly : step4.sqliteOnly).last();
    ASSERT_TRUE(before.startsWith(QStringLiteral("CREATE VIEW 折旧查询 ")));
    before.replace(QStringLiteral("CREATE VIEW 折旧查询 "), QStringLiteral("CREATE VIEW 旧折旧查询 "));
    ASSERT_TRUE(gConnection.execute(before)) << gConnection.errorText().toStdString();

    const QDate today = QDate::currentDate();
    std::vector<QVariant> methods = {QVariant(), -1, 0, 1, 2, 3, 4};
    std::vector<QVariant> lives = {QVariant(), QStringLiteral("-2"), QStringLiteral("0"), QStringLiteral("0.3"),
                                   QStringLiteral("0.5"), QStringLiteral("1"), QStringLiteral("1.04"),
                                   QStringLiteral("2.5"), QStringLiteral("4.6"), QStringLiteral("12"),
                                   QStringLiteral("9999.5"), QStringLiteral("10000.4"), QStringLiteral("10000.5"),
                                   QStringLiteral("123456")};
    std::vector<QVariant> entries = {QVariant(), today.addMonths(2).toString(Qt::ISODate), today.toString(Qt::ISODate),
                                     today.addMonths(-1).toString(Qt::ISODate),
                                     today.addMonths(-12).toString(Qt::ISODate),
                                     today.addMonths(-13).toString(QStringLiteral("yyyy-MM-dd 10:00:00")),
                                     today.addMonths(-30).toString(Qt::ISODate),
                                     today.addMonths(-60).toString(Qt::ISODate),
                                     today.addMonths(-61).toString(Qt::ISODate),
                                     today.addMonths(-250).toString(Qt::ISODate)};
    std::vector<QVariant> costs = {QStringLiteral("12345.67"), QStringLiteral("1000"), QVariant()};
    std::vector<QVariant> residuals = {QVariant(), QStringLiteral("0"), QStringLiteral("1000"),
                                       QStringLiteral("99999"), QStringLiteral("100.5")};
    if (!onPostgres()) {
        methods.insert(methods.end(), {1.5, QStringLiteral("二")});
        lives.insert(lives.end(), {QStringLiteral("五年"), QStringLiteral("-5年"), QStringLiteral("3年")});
        entries.push_back(QStringLiteral("去年"));
        costs.push_back(QStringLiteral("一千"));
        residuals.push_back(QStringLiteral("无"));
    }
    int n = 0;
    gConnection.beginTrans();
    for (const QVariant& method : methods)
        for (const QVariant& life : lives)
            for (const QVariant& entry : entries) {
                ++n;
                exec("INSERT INTO 固定资产 (资产编号, 资产总价, 净残值, 预计使用年限, 折旧方式, 入帐日期, 状态) "
                     "VALUES (?, ?, ?, ?, ?, ?, 0)",
                     {QStringLiteral("ZC%1").arg(n, 5, 10, QLatin1Char('0')), costs[size_t(n) % costs.size()],
                      residuals[size_t(n / 3) % residuals.size()], life, method, entry});
            }
    gConnection.commitTrans();

    const QString differs = onPostgres() ? QStringLiteral("IS DISTINCT FROM") : QStringLiteral("IS NOT");
    QString sql = QStringLiteral("SELECT n.资产编号, n.已提月数, o.已提月数, n.月折旧额, o.月折旧额, n.累计折旧, o.累计折旧, "
                                 "n.资产净值, o.资产净值 FROM 折旧查询 n JOIN 旧折旧查询 o ON o.资产编号 = n.资产编号 "
                                 "WHERE n.已提月数 %1 o.已提月数 OR n.月折旧额 %1 o.月折旧额 OR n.累计折旧 %1 o.累计折旧 "
                                 "OR n.资产净值 %1 o.资产净值")
                      .arg(differs);
    if (!onPostgres())
        sql += QStringLiteral(" OR typeof(n.已提月数) <> typeof(o.已提月数) OR typeof(n.月折旧额) <> typeof(o.月折旧额) "
                              "OR typeof(n.累计折旧) <> typeof(o.累计折旧) OR typeof(n.资产净值) <> typeof(o.资产净值)");
    EXPECT_EQ(rows(sql + QStringLiteral(" ORDER BY n.资产编号")), QStringList());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM 折旧查询")), QStringList{QString::number(n)});
    // Types that the comparison above has met: whole months, and months as a double where the expression ends on one.
    if (!onPostgres()) {
        EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT typeof(已提月数) FROM 折旧查询 ORDER BY 1")),
                  (QStringList{QStringLiteral("integer"), QStringLiteral("real")}));
    }
}

class DepreciationUpgradeTest : public BackendTest {};
SK_INSTANTIATE_BACKENDS(DepreciationUpgradeTest);

// A database made before the list counted its months once per asset gets the
// new list and its functions on upgrade, and shows the same figures.
TEST_P(DepreciationUpgradeTest, AnOlderDatabaseGetsTheNewListWithTheSameFigures)
{
    std::vector<SchemaPart> older = SchemaParts();
    for (SchemaPart& part : older)
        if (part.owner == QStringLiteral("assets"))
            part.steps.erase(part.steps.begin() + 3, part.steps.end());
    QString error;
    ASSERT_TRUE(EnsureSchema(conn, older, &error)) << error.toStdString();
    ASSERT_EQ(SchemaVersion(conn, QStringLiteral("assets")), 3);
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO 固定资产 (资产编号, 资产总价, 净残值, 预计使用年限, 折旧方式, "
                                            "入帐日期, 状态) VALUES ('ZC01', 12000, 0, 5, 1, ?, 0)"),
                             {QDate::currentDate().addMonths(-13).toString(Qt::ISODate)}));
    const auto list = [this] {
        Recordset rs(&conn);
        EXPECT_TRUE(rs.open(QStringLiteral("SELECT 资产编号, 已提月数, 月折旧额, 累计折旧, 资产净值 FROM 折旧查询")))
            << conn.errorText().toStdString();
        QStringList fields;
        for (int f = 0; !rs.eof() && f < rs.fieldCount(); ++f)
            fields << rs.text(f);
        return fields.join(u'|');
    };
    EXPECT_EQ(list(), QStringLiteral("ZC01|13|200|2600|9400"));

    ASSERT_TRUE(EnsureSchema(conn, &error)) << error.toStdString();
    const SchemaPart& assets = *std::find_if(SchemaParts().begin(), SchemaParts().end(),
                                             [](const SchemaPart& part) { return part.owner == QStringLiteral("assets"); });
    EXPECT_EQ(SchemaVersion(conn, QStringLiteral("assets")), assets.steps.back().version);
    const QString definition = QueryColumn(conn, onPostgres()
                                                     ? QStringLiteral("SELECT pg_get_viewdef('折旧查询')")
                                                     : QStringLiteral("SELECT sql FROM sqlite_master "
                                                                      "WHERE name = '折旧查询'"))
                                   .join(QString());
    EXPECT_TRUE(definition.contains(onPostgres() ? QStringLiteral("f_depreciationafter")
                                                 : QStringLiteral("f_MonthsTaken")))
        << definition.toStdString();
    EXPECT_EQ(list(), QStringLiteral("ZC01|13|200|2600|9400"));
}

} // namespace
