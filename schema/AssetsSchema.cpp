// Fixed assets: the register with its accessories and edit backups,
// pictures, documents and custom values, and the logs of transfers, loans,
// returns, repairs, disposals and deletions.
#include "schema/Schema.h"

namespace {

// f_Depreciation(method, cost, residual, life, entry, today): the accumulated
// depreciation in whole cents. SQLite gets the C++ function on every
// connection (assets/Depreciation.cpp); this one takes the same integer steps
// on ten-thousandths, so the two agree to the cent.
const char* const kDepreciationFunction =
    "CREATE OR REPLACE FUNCTION f_Depreciation(method integer, cost numeric, residual numeric, life numeric, "
    "entry date, today date) RETURNS numeric LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $body$\n"
    "DECLARE\n"
    "  c numeric; rest numeric; base numeric; l numeric; m integer; n integer; f integer; r integer;\n"
    "  dy integer; book numeric; amount numeric; y integer; num numeric; den numeric;\n"
    "BEGIN\n"
    "  IF method IS NULL OR method < 1 OR method > 3 OR cost IS NULL OR life IS NULL OR entry IS NULL\n"
    "     OR today IS NULL THEN RETURN 0; END IF;\n"
    "  l := round(life * 10000);\n"
    "  IF l <= 0 THEN RETURN 0; END IF;\n"
    "  c := round(cost * 10000);\n"
    "  rest := round(coalesce(residual, 0) * 10000);\n"
    "  IF rest >= c THEN RETURN 0; END IF;\n"
    "  base := c - rest;\n"
    "  m := (extract(year FROM today)::integer * 12 + extract(month FROM today)::integer)\n"
    "     - (extract(year FROM entry)::integer * 12 + extract(month FROM entry)::integer);\n"
    "  IF m <= 0 THEN RETURN 0; END IF;\n"
    "  IF method = 1 THEN\n"
    "    IF m * 10000::numeric >= l * 12 THEN num := base; den := 1;\n"
    "    ELSE num := base * m * 10000; den := l * 12; END IF;\n"
    "  ELSE\n"
    "    n := least(greatest(div(l + 5000, 10000), 1), 10000);\n"
    "    m := least(m, n * 12);\n"
    "    f := m / 12;\n"
    "    r := m % 12;\n"
    "    IF method = 2 THEN\n"
    "      num := base * (12::numeric * f * (n + 1) - 6::numeric * f * (f + 1) + r::numeric * (n - f));\n"
    "      den := 6::numeric * n * (n + 1);\n"
    "    ELSE\n"
    "      dy := greatest(n - 2, 0);\n"
    "      book := c;\n"
    "      y := 1;\n"
    "      WHILE y <= least(dy, f + 1) LOOP\n"
    "        amount := least(div(4 * book + n, 2 * n), book - rest);\n"
    "        IF y > f THEN num := (c - book) * 12 + amount * r; den := 12; EXIT; END IF;\n"
    "        book := book - amount;\n"
    "        y := y + 1;\n"
    "      END LOOP;\n"
    "      IF num IS NULL THEN\n"
    "        num := (c - book) * 12 * (n - dy) + (book - rest) * (m - dy * 12);\n"
    "        den := 12 * (n - dy);\n"
    "      END IF;\n"
    "    END IF;\n"
    "  END IF;\n"
    "  RETURN div(2 * num + den * 100, 2 * den * 100) * 0.01;\n"
    "END\n"
    "$body$";

// The depreciation list: one row per asset in use. The inner select computes
// each figure once; {ELAPSED} is the months from the entry month to this
// month, {TODAY} and {LAST_MONTH} the dates the function is asked for.
const char* const kDepreciationView =
    "CREATE VIEW 折旧查询 AS SELECT 资产编号, 资产名称, 规格型号, 类别编号, 资产类别, 部门编号, 使用部门, 登记日期, "
    "入账日期, 资产原值, 净残值, 预计使用年限, 折旧方法, "
    "CASE WHEN 折旧方式 IN (1, 2, 3) AND 预计使用年限 > 0 AND 资产原值 IS NOT NULL "
    "AND COALESCE(净残值, 0) < 资产原值 AND 经过月数 > 0 "
    "THEN {LEAST}(经过月数, CASE WHEN 折旧方式 = 1 THEN {CEIL_LIFE_MONTHS} "
    "ELSE {LEAST}({GREATEST}(ROUND(预计使用年限), 1), 10000) * 12 END) ELSE 0 END AS 已提月数, "
    "累计折旧 - 上月累计 AS 月折旧额, 累计折旧, 资产原值 - 累计折旧 AS 资产净值 FROM ("
    "SELECT 固定资产.资产编号 AS 资产编号, 商品信息.名称 AS 资产名称, 固定资产.资产规格 AS 规格型号, "
    "商品信息.上级 AS 类别编号, 类别信息.名称 AS 资产类别, 固定资产.使用部门编号 AS 部门编号, "
    "COALESCE(部门信息.名称, 公司信息.名称) AS 使用部门, 固定资产.登记日期 AS 登记日期, "
    "固定资产.入帐日期 AS 入账日期, 固定资产.资产总价 AS 资产原值, 固定资产.净残值 AS 净残值, "
    "固定资产.预计使用年限 AS 预计使用年限, 固定资产.折旧方式 AS 折旧方式, "
    "CASE 固定资产.折旧方式 WHEN 0 THEN '不计提折旧' WHEN 1 THEN '平均年限法' WHEN 2 THEN '年数总和法' "
    "WHEN 3 THEN '双倍余额递减法' END AS 折旧方法, {ELAPSED} AS 经过月数, "
    "f_Depreciation(固定资产.折旧方式, 固定资产.资产总价, 固定资产.净残值, 固定资产.预计使用年限, "
    "固定资产.入帐日期, {TODAY}) AS 累计折旧, "
    "f_Depreciation(固定资产.折旧方式, 固定资产.资产总价, 固定资产.净残值, 固定资产.预计使用年限, "
    "固定资产.入帐日期, {LAST_MONTH}) AS 上月累计 "
    "FROM 固定资产"
    " LEFT JOIN 商品信息 ON 商品信息.编号 = 固定资产.物品编号"
    " LEFT JOIN 商品信息 类别信息 ON 类别信息.编号 = 商品信息.上级"
    " LEFT JOIN 部门信息 ON 部门信息.编号 = 固定资产.使用部门编号"
    " LEFT JOIN 公司信息 ON 公司信息.编号 = 固定资产.使用部门编号"
    " WHERE 固定资产.状态 <= 1) 折旧";

// The same function with fewer statements on each call: the list calls it
// twice for every asset. It stays on the same integer steps.
const char* const kDepreciationFunctionLean =
    "CREATE OR REPLACE FUNCTION f_Depreciation(method integer, cost numeric, residual numeric, life numeric, "
    "entry date, today date) RETURNS numeric LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $body$\n"
    "DECLARE\n"
    "  c numeric; rest numeric; l numeric; m integer; n integer; f integer; r integer;\n"
    "  dy integer; book numeric; amount numeric; num numeric; den numeric;\n"
    "BEGIN\n"
    "  IF method IS NULL OR method < 1 OR method > 3 OR cost IS NULL OR life IS NULL OR entry IS NULL\n"
    "     OR today IS NULL THEN RETURN 0; END IF;\n"
    "  l := round(life * 10000);\n"
    "  c := round(cost * 10000);\n"
    "  rest := round(coalesce(residual, 0) * 10000);\n"
    "  m := (date_part('year', today) - date_part('year', entry)) * 12\n"
    "     + date_part('month', today) - date_part('month', entry);\n"
    "  IF l <= 0 OR rest >= c OR m <= 0 THEN RETURN 0; END IF;\n"
    "  IF method = 1 THEN\n"
    "    IF m * 10000::numeric >= l * 12 THEN RETURN div(2 * (c - rest) + 100, 200) * 0.01; END IF;\n"
    "    num := (c - rest) * m * 10000; den := l * 12;\n"
    "  ELSE\n"
    "    n := least(greatest(div(l + 5000, 10000), 1), 10000);\n"
    "    m := least(m, n * 12);\n"
    "    f := m / 12;\n"
    "    r := m % 12;\n"
    "    IF method = 2 THEN\n"
    "      num := (c - rest) * (12::numeric * f * (n + 1) - 6::numeric * f * (f + 1) + r::numeric * (n - f));\n"
    "      den := 6::numeric * n * (n + 1);\n"
    "    ELSE\n"
    "      dy := greatest(n - 2, 0);\n"
    "      book := c;\n"
    "      FOR y IN 1 .. least(dy, f + 1) LOOP\n"
    "        amount := least(div(4 * book + n, 2 * n), book - rest);\n"
    "        IF y > f THEN RETURN div(2 * ((c - book) * 12 + amount * r) + 1200, 2400) * 0.01; END IF;\n"
    "        book := book - amount;\n"
    "      END LOOP;\n"
    "      num := (c - book) * 12 * (n - dy) + (book - rest) * (m - dy * 12);\n"
    "      den := 12 * (n - dy);\n"
    "    END IF;\n"
    "  END IF;\n"
    "  RETURN div(2 * num + den * 100, 2 * den * 100) * 0.01;\n"
    "END\n"
    "$body$";

// The list as before, with each figure computed once per asset. Both
// databases would copy the inner select's function calls into every outer
// column that names them (累计折旧 is named three times); {FENCE} stops that
// on PostgreSQL, where a volatile column keeps the inner select whole while
// conditions on the plain columns still reach the table. SQLite has no such
// fence, but its function is cheap. {IN_USE} makes SQLite read the table
// straight through: nearly every asset is in use, and going through the
// state index costs one more lookup per asset.
QString depreciationViewOnce()
{
    return QString::fromUtf8(kDepreciationView)
        .replace(QStringLiteral(" AS 上月累计 FROM"), QStringLiteral(" AS 上月累计{FENCE} FROM"))
        .replace(QStringLiteral(" WHERE 固定资产.状态 <= 1"), QStringLiteral(" WHERE {IN_USE} <= 1"));
}

// The figure after a number of months since the entry month, the one rule
// on PostgreSQL: f_Depreciation counts the months between two dates and asks
// it, and the list asks it with the months it has already counted, so no
// call reads a date. The same integer steps as the program's own rule.
const char* const kDepreciationAfterFunction =
    "CREATE OR REPLACE FUNCTION f_DepreciationAfter(method integer, cost numeric, residual numeric, life numeric, "
    "months integer) RETURNS numeric LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $body$\n"
    "DECLARE\n"
    "  c numeric; rest numeric; l numeric; m integer; n integer; f integer; r integer;\n"
    "  dy integer; book numeric; amount numeric; num numeric; den numeric;\n"
    "BEGIN\n"
    "  IF method IS NULL OR method < 1 OR method > 3 OR cost IS NULL OR life IS NULL OR months IS NULL\n"
    "     OR months <= 0 THEN RETURN 0; END IF;\n"
    "  l := round(life * 10000);\n"
    "  c := round(cost * 10000);\n"
    "  rest := round(coalesce(residual, 0) * 10000);\n"
    "  IF l <= 0 OR rest >= c THEN RETURN 0; END IF;\n"
    "  IF method = 1 THEN\n"
    "    IF months * 10000::numeric >= l * 12 THEN RETURN div(2 * (c - rest) + 100, 200) * 0.01; END IF;\n"
    "    num := (c - rest) * months * 10000; den := l * 12;\n"
    "  ELSE\n"
    "    n := least(greatest(div(l + 5000, 10000), 1), 10000);\n"
    "    m := least(months, n * 12);\n"
    "    f := m / 12;\n"
    "    r := m % 12;\n"
    "    IF method = 2 THEN\n"
    "      num := (c - rest) * (12::numeric * f * (n + 1) - 6::numeric * f * (f + 1) + r::numeric * (n - f));\n"
    "      den := 6::numeric * n * (n + 1);\n"
    "    ELSE\n"
    "      dy := greatest(n - 2, 0);\n"
    "      book := c;\n"
    "      FOR y IN 1 .. least(dy, f + 1) LOOP\n"
    "        amount := least(div(4 * book + n, 2 * n), book - rest);\n"
    "        IF y > f THEN RETURN div(2 * ((c - book) * 12 + amount * r) + 1200, 2400) * 0.01; END IF;\n"
    "        book := book - amount;\n"
    "      END LOOP;\n"
    "      num := (c - book) * 12 * (n - dy) + (book - rest) * (m - dy * 12);\n"
    "      den := 12 * (n - dy);\n"
    "    END IF;\n"
    "  END IF;\n"
    "  RETURN div(2 * num + den * 100, 2 * den * 100) * 0.01;\n"
    "END\n"
    "$body$";

// f_Depreciation(method, cost, residual, life, entry, today): the figure
// after the months from the entry month to the month of `today`; a plain SQL
// function, which the planner folds into the calling query.
const char* const kDepreciationByDatesFunction =
    "CREATE OR REPLACE FUNCTION f_Depreciation(method integer, cost numeric, residual numeric, life numeric, "
    "entry date, today date) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $body$\n"
    "SELECT f_DepreciationAfter(method, cost, residual, life, ((date_part('year', today) - date_part('year', entry)) "
    "* 12 + date_part('month', today) - date_part('month', entry))::integer)\n"
    "$body$";

// The list with each value computed once per asset. The inner select counts
// the months, the middle one asks for this month's and last month's figures,
// the outer one shows them; 经过月数 and 累计折旧 are named once per column
// that needs them. SQLite merges the three into one select, which repeats a
// figure for every column naming it: the program's function keeps its last
// answers for that (assets/Depreciation.cpp). {FENCE} keeps the selects apart
// on PostgreSQL, where a volatile column stops the merge while conditions on
// the plain columns still reach the table. {IN_USE} makes SQLite read the
// table straight through: nearly every asset is in use, and going through
// the state index costs one more lookup per asset.
const char* const kDepreciationViewByMonths =
    "CREATE VIEW 折旧查询 AS SELECT 资产编号, 资产名称, 规格型号, 类别编号, 资产类别, 部门编号, 使用部门, 登记日期, "
    "入账日期, 资产原值, 净残值, 预计使用年限, 折旧方法, "
    "CASE WHEN 折旧方式 IN (1, 2, 3) AND 预计使用年限 > 0 AND 资产原值 IS NOT NULL "
    "AND COALESCE(净残值, 0) < 资产原值 "
    "THEN {GREATEST}({LEAST}(COALESCE(经过月数, 0), CASE WHEN 折旧方式 = 1 THEN {CEIL_LIFE_MONTHS} "
    "ELSE {LEAST}({GREATEST}(ROUND(预计使用年限), 1), 10000) * 12 END), 0) ELSE 0 END AS 已提月数, "
    "累计折旧 - 上月累计 AS 月折旧额, 累计折旧, 资产原值 - 累计折旧 AS 资产净值 FROM ("
    "SELECT 资产编号, 资产名称, 规格型号, 类别编号, 资产类别, 部门编号, 使用部门, 登记日期, 入账日期, 资产原值, "
    "净残值, 预计使用年限, 折旧方式, 折旧方法, 经过月数, {THIS_MONTH} AS 累计折旧, {PREVIOUS_MONTH} AS 上月累计"
    "{FENCE} FROM ("
    "SELECT 固定资产.资产编号 AS 资产编号, 商品信息.名称 AS 资产名称, 固定资产.资产规格 AS 规格型号, "
    "商品信息.上级 AS 类别编号, 类别信息.名称 AS 资产类别, 固定资产.使用部门编号 AS 部门编号, "
    "COALESCE(部门信息.名称, 公司信息.名称) AS 使用部门, 固定资产.登记日期 AS 登记日期, "
    "固定资产.入帐日期 AS 入账日期, 固定资产.资产总价 AS 资产原值, 固定资产.净残值 AS 净残值, "
    "固定资产.预计使用年限 AS 预计使用年限, 固定资产.折旧方式 AS 折旧方式, "
    "CASE 固定资产.折旧方式 WHEN 0 THEN '不计提折旧' WHEN 1 THEN '平均年限法' WHEN 2 THEN '年数总和法' "
    "WHEN 3 THEN '双倍余额递减法' END AS 折旧方法, {ELAPSED} AS 经过月数{FENCE} "
    "FROM 固定资产"
    " LEFT JOIN 商品信息 ON 商品信息.编号 = 固定资产.物品编号"
    " LEFT JOIN 商品信息 类别信息 ON 类别信息.编号 = 商品信息.上级"
    " LEFT JOIN 部门信息 ON 部门信息.编号 = 固定资产.使用部门编号"
    " LEFT JOIN 公司信息 ON 公司信息.编号 = 固定资产.使用部门编号"
    " WHERE {IN_USE} <= 1) 行) 折旧";

QString depreciationView(QString sql, bool postgres)
{
    if (postgres) {
        sql.replace(QStringLiteral("{LEAST}"), QStringLiteral("LEAST"))
            .replace(QStringLiteral("{GREATEST}"), QStringLiteral("GREATEST"))
            .replace(QStringLiteral("{CEIL_LIFE_MONTHS}"), QStringLiteral("CEIL(预计使用年限 * 12)"))
            .replace(QStringLiteral("{ELAPSED}"),
                     QStringLiteral("(EXTRACT(YEAR FROM CURRENT_DATE)::integer * 12 + "
                                    "EXTRACT(MONTH FROM CURRENT_DATE)::integer) - (EXTRACT(YEAR FROM "
                                    "固定资产.入帐日期)::integer * 12 + EXTRACT(MONTH FROM 固定资产.入帐日期)::integer)"))
            .replace(QStringLiteral("{TODAY}"), QStringLiteral("CURRENT_DATE"))
            .replace(QStringLiteral("{THIS_MONTH}"),
                     QStringLiteral("f_DepreciationAfter(折旧方式, 资产原值, 净残值, 预计使用年限, 经过月数)"))
            .replace(QStringLiteral("{PREVIOUS_MONTH}"),
                     QStringLiteral("f_DepreciationAfter(折旧方式, 资产原值, 净残值, 预计使用年限, 经过月数 - 1)"))
            .replace(QStringLiteral("{FENCE}"), QStringLiteral(", random() AS 不展开"))
            .replace(QStringLiteral("{IN_USE}"), QStringLiteral("固定资产.状态"))
            .replace(QStringLiteral("{LAST_MONTH}"),
                     QStringLiteral("CAST(date_trunc('month', CURRENT_DATE) - INTERVAL '1 month' AS date)"));
    } else {
        sql.replace(QStringLiteral("{LEAST}"), QStringLiteral("MIN"))
            .replace(QStringLiteral("{GREATEST}"), QStringLiteral("MAX"))
            .replace(QStringLiteral("{CEIL_LIFE_MONTHS}"),
                     QStringLiteral("(CAST(预计使用年限 * 12 AS INTEGER) + "
                                    "(预计使用年限 * 12 > CAST(预计使用年限 * 12 AS INTEGER)))"))
            .replace(QStringLiteral("{ELAPSED}"),
                     QStringLiteral("(CAST(strftime('%Y', 'now', 'localtime') AS INTEGER) * 12 + "
                                    "CAST(strftime('%m', 'now', 'localtime') AS INTEGER)) - "
                                    "(CAST(strftime('%Y', 固定资产.入帐日期) AS INTEGER) * 12 + "
                                    "CAST(strftime('%m', 固定资产.入帐日期) AS INTEGER))"))
            .replace(QStringLiteral("{TODAY}"), QStringLiteral("date('now', 'localtime')"))
            .replace(QStringLiteral("{THIS_MONTH}"),
                     QStringLiteral("f_Depreciation(折旧方式, 资产原值, 净残值, 预计使用年限, 入账日期, "
                                    "date('now', 'localtime'))"))
            .replace(QStringLiteral("{PREVIOUS_MONTH}"),
                     QStringLiteral("f_Depreciation(折旧方式, 资产原值, 净残值, 预计使用年限, 入账日期, "
                                    "date('now', 'localtime', 'start of month', '-1 month'))"))
            .replace(QStringLiteral("{FENCE}"), QString())
            .replace(QStringLiteral("{IN_USE}"), QStringLiteral("+固定资产.状态"))
            .replace(QStringLiteral("{LAST_MONTH}"),
                     QStringLiteral("date('now', 'localtime', 'start of month', '-1 month')"));
    }
    return sql;
}

// The list of kDepreciationViewByMonths. SQLite counts the months with the
// program's function, which reads the dates as the figures do, at a fraction
// of the cost of taking them apart with strftime.
QString depreciationViewByMonths(bool postgres)
{
    QString sql = QString::fromUtf8(kDepreciationViewByMonths);
    if (!postgres)
        sql.replace(QStringLiteral("{ELAPSED}"),
                    QStringLiteral("f_MonthsSince(固定资产.入帐日期, date('now', 'localtime'))"));
    return depreciationView(sql, postgres);
}

// The declining years the PostgreSQL list follows in whole numbers: lives up
// to this many years and two more. Each year lengthens the statement by the
// years before it; longer lives ask f_DepreciationAfter.
constexpr int kWholeNumberDecliningYears = 10;

// One declining year on the book value b ≥ 0 of n ≥ 2 whole years:
// b − round(2b / n), written ((2n − 4)b + 3n − 1) / 2n − 1 so that it names b
// once and the years can nest. The residual is left to the caller: the book
// value after some years is the greater of the residual and the years taken
// without it, as a year never raises a book value nor takes more from a
// lower one.
QString decliningYear(const QString& book, const QString& n)
{
    return QStringLiteral("((2 * %1 - 4) * (%2) + 3 * %1 - 1) / (2 * %1) - 1").arg(n, book);
}

// Whole cents, rounded as f_DepreciationAfter rounds, of the straight-line
// method after `months` (≥ 1), on c, rest and l in ten-thousandths.
QString straightLineCents(const QString& months)
{
    return QStringLiteral("CASE WHEN %1 * 10000 >= 12 * l THEN (2 * (c - rest) + 100) / 200 "
                          "ELSE (2 * (c - rest) * %1 * 10000 + 1200 * l) / (2400 * l) END")
        .arg(months);
}

// The sum-of-years method after the months `m`, capped at the n whole years.
QString sumOfYearsCents(const QString& m)
{
    return QStringLiteral("(2 * (c - rest) * (12 * (%1 / 12) * (n + 1) - 6 * (%1 / 12) * (%1 / 12 + 1) "
                          "+ %1 % 12 * (n - %1 / 12)) + 600 * n * (n + 1)) / (1200 * n * (n + 1))")
        .arg(m);
}

// The declining method after the capped months `m`, once the declining years
// (n − 2) are over: the last two years write the book value `book` at their
// start down to the residual evenly.
QString lastYearsCents(const QString& m, const QString& book)
{
    return QStringLiteral(
               "(2 * (24 * c - %2 * (24 - (%1 - 12 * (n - 2))) - rest * (%1 - 12 * (n - 2))) + 2400) / 4800")
        .arg(m, book);
}

// The list on PostgreSQL with the figures in whole numbers in the view
// itself: two calls of f_DepreciationAfter per asset cost several times
// reading the asset's columns. The same integer steps and rounding as the
// function, which still answers for what does not fit them (amounts beyond
// ten million, negative residuals, lives beyond a hundred years, accelerated
// lives under half a year, declining lives of one whole year or beyond the
// years followed here). Each select is kept whole by a volatile column, so
// that a value is computed once while conditions on the plain columns still
// reach the asset table:
// 行: the asset's columns, the months since entry, cost and residual in
//     ten-thousandths (c, rest), and where they fit the straight-line life
//     in ten-thousandths (l) or the accelerated methods' whole years (n);
// 法: how the figures are found (0: none, 1 to 3: here by that method, −1:
//     by the function), this and last month's months capped at the whole
//     years (m1, m0), and for the declining method the book value after last
//     month's whole declining years, without the residual (账);
// 分: this and last month's figure in cents (NULL: none), or the function's.
QString depreciationViewWholeNumbers()
{
    QStringList ladder;
    QString book = QStringLiteral("c");
    for (int t = 0; t <= kWholeNumberDecliningYears; ++t) {
        ladder << QStringLiteral("WHEN %1 THEN %2").arg(t).arg(book);
        book = decliningYear(book, QStringLiteral("n"));
    }
    // The book values at the start of last month's year and a year on.
    const QString held = QStringLiteral("GREATEST(rest, 账)");
    const QString next =
        QStringLiteral("GREATEST(rest, %1)").arg(decliningYear(QStringLiteral("账"), QStringLiteral("n")));
    // Within the declining years the running year takes its amount by months:
    // 12c − book × (12 − r) − next × r. This month starts a new year only when
    // last month ended one, and then r is 0.
    const QString lastMonth =
        QStringLiteral("CASE WHEN m0 / 12 < n - 2 THEN (2 * (12 * c - %1 * (12 - m0 % 12) - %2 * (m0 % 12)) + 1200) "
                       "/ 2400 ELSE %3 END")
            .arg(held, next, lastYearsCents(QStringLiteral("m0"), held));
    const QString thisMonth =
        QStringLiteral("CASE WHEN m1 / 12 < n - 2 THEN (2 * (12 * c - CASE WHEN m1 / 12 > m0 / 12 THEN 12 * %2 "
                       "ELSE %1 * (12 - m1 % 12) + %2 * (m1 % 12) END) + 1200) / 2400 ELSE %3 END")
            .arg(held, next,
                 lastYearsCents(QStringLiteral("m1"),
                                QStringLiteral("CASE WHEN m0 / 12 < n - 2 THEN %1 ELSE %2 END").arg(next, held)));
    const QString longestDeclining = QString::number(kWholeNumberDecliningYears + 2);
    // The asset's columns and names as the list has always read them, with
    // the months counted in whole numbers (today's once, by a sub-select)
    // and the amounts in ten-thousandths.
    QString assetRows = QString::fromUtf8(kDepreciationViewByMonths);
    assetRows.remove(0, assetRows.indexOf(QStringLiteral("SELECT 固定资产.资产编号")))
        .replace(QStringLiteral("{ELAPSED} AS 经过月数{FENCE}"),
                 QStringLiteral(
                     "(SELECT (date_part('year', CURRENT_DATE) * 12 + date_part('month', CURRENT_DATE))::integer) "
                     "- (date_part('year', 固定资产.入帐日期) * 12 + date_part('month', 固定资产.入帐日期))::integer "
                     "AS 经过月数, "
                     "CASE WHEN 固定资产.折旧方式 BETWEEN 1 AND 3 AND 固定资产.资产总价 BETWEEN 0 AND 10000000 "
                     "THEN (固定资产.资产总价 * 10000)::bigint END AS c, "
                     "CASE WHEN 固定资产.净残值 IS NULL THEN 0 WHEN 固定资产.折旧方式 BETWEEN 1 AND 3 "
                     "AND 固定资产.净残值 BETWEEN 0 AND 10000000 THEN (固定资产.净残值 * 10000)::bigint END AS rest, "
                     "CASE WHEN 固定资产.折旧方式 = 1 AND 固定资产.预计使用年限 BETWEEN 0 AND 100 "
                     "THEN (固定资产.预计使用年限 * 10000)::bigint END AS l, "
                     "CASE WHEN 固定资产.折旧方式 BETWEEN 2 AND 3 AND 固定资产.预计使用年限 BETWEEN 0.5 AND 100 "
                     "THEN ROUND(固定资产.预计使用年限)::bigint END AS n, random() AS 不展开"))
        .replace(QStringLiteral("{IN_USE}"), QStringLiteral("固定资产.状态"))
        .replace(QStringLiteral(") 行) 折旧"), QStringLiteral(") 行) 法) 分"));
    return QStringLiteral(
               "CREATE VIEW 折旧查询 AS SELECT 资产编号, 资产名称, 规格型号, 类别编号, 资产类别, 部门编号, 使用部门, "
               "登记日期, 入账日期, 资产原值, 净残值, 预计使用年限, 折旧方法, "
               "CASE WHEN 法 > 0 THEN (CASE WHEN 法 = 1 THEN LEAST(经过月数, (l * 12 + 9999) / 10000) ELSE m1 END)"
               "::numeric WHEN 法 = 0 OR 预计使用年限 <= 0 OR COALESCE(净残值, 0) >= 资产原值 THEN 0 "
               "ELSE GREATEST(LEAST(COALESCE(经过月数, 0), CASE WHEN 折旧方式 = 1 THEN CEIL(预计使用年限 * 12) "
               "ELSE LEAST(GREATEST(ROUND(预计使用年限), 1), 10000) * 12 END), 0) END AS 已提月数, "
               "CASE WHEN 法 > 0 THEN (本月分 - COALESCE(上月分, 0)) * 0.01 WHEN 法 = 0 THEN 0 ELSE 本月数 - 上月数 END "
               "AS 月折旧额, "
               "CASE WHEN 法 > 0 THEN 本月分 * 0.01 WHEN 法 = 0 THEN 0 ELSE 本月数 END AS 累计折旧, "
               "CASE WHEN 法 > 0 THEN (c - 本月分 * 100) * 0.0001 WHEN 法 = 0 THEN 资产原值 ELSE 资产原值 - 本月数 END "
               "AS 资产净值 FROM ("
               "SELECT *, CASE 法 WHEN 1 THEN %1 WHEN 2 THEN %2 WHEN 3 THEN %3 END AS 本月分, "
               "CASE WHEN 经过月数 = 1 THEN NULL WHEN 法 = 1 THEN %4 WHEN 法 = 2 THEN %5 WHEN 法 = 3 THEN %6 END "
               "AS 上月分, "
               "CASE WHEN 法 < 0 THEN f_DepreciationAfter(折旧方式, 资产原值, 净残值, 预计使用年限, 经过月数) END "
               "AS 本月数, "
               "CASE WHEN 法 < 0 THEN f_DepreciationAfter(折旧方式, 资产原值, 净残值, 预计使用年限, 经过月数 - 1) END "
               "AS 上月数, random() AS 不展开1 FROM (")
               .arg(straightLineCents(QStringLiteral("经过月数")), sumOfYearsCents(QStringLiteral("m1")), thisMonth,
                    straightLineCents(QStringLiteral("(经过月数 - 1)")), sumOfYearsCents(QStringLiteral("m0")),
                    lastMonth)
        + QStringLiteral(
              "SELECT *, CASE WHEN 折旧方式 BETWEEN 1 AND 3 AND 资产原值 IS NOT NULL AND 预计使用年限 IS NOT NULL "
              "AND 经过月数 > 0 THEN CASE WHEN c IS NULL OR rest IS NULL OR COALESCE(l, n) IS NULL "
              "OR (折旧方式 = 3 AND (n < 2 OR n > %1)) THEN -1 "
              "WHEN l = 0 OR rest >= c THEN 0 ELSE 折旧方式 END ELSE 0 END AS 法, "
              "LEAST(经过月数, 12 * n) AS m1, LEAST(经过月数 - 1, 12 * n) AS m0, "
              "CASE WHEN 折旧方式 = 3 THEN CASE LEAST((经过月数 - 1) / 12, n - 2) %2 END END AS 账, "
              "random() AS 不展开0 FROM (")
              .arg(longestDeclining, ladder.join(u' '))
        + assetRows;
}

// The list of depreciationViewByMonths on SQLite with fewer calls per
// asset. SQLite merges the selects, so each column naming a figure asked for
// it again: now each column that shows a figure makes one call, and the
// program's functions keep what they worked out for the asset in between
// (assets/Depreciation.cpp). f_MonthlyDepreciation gives 累计折旧 - 上月累计
// at once; f_MonthsTaken gives 已提月数 as its expression, which still decides
// where the function leaves it (amounts or lives stored as text).
QString depreciationViewByMonthsTaken()
{
    const QString arguments = QStringLiteral("(折旧方式, 资产原值, 净残值, 预计使用年限, 入账日期, date('now', 'localtime'))");
    return depreciationViewByMonths(false)
        .replace(QStringLiteral("CASE WHEN 折旧方式 IN (1, 2, 3)"),
                 QStringLiteral("COALESCE(f_MonthsTaken%1, CASE WHEN 折旧方式 IN (1, 2, 3)").arg(arguments))
        .replace(QStringLiteral(" AS 已提月数"), QStringLiteral(") AS 已提月数"))
        .replace(QStringLiteral("累计折旧 - 上月累计 AS 月折旧额"), QStringLiteral("月折旧额"))
        .replace(QStringLiteral(" AS 累计折旧, f_Depreciation(折旧方式, 资产原值, 净残值, 预计使用年限, 入账日期, "
                                "date('now', 'localtime', 'start of month', '-1 month')) AS 上月累计"),
                 QStringLiteral(" AS 累计折旧, f_MonthlyDepreciation%1 AS 月折旧额").arg(arguments));
}

} // namespace

SchemaPart AssetsSchema()
{
    return {QStringLiteral("assets"),
            {
                {1,
                 {
                     // 状态: 0 and 1 in use, 2 deleted, 3 disposed; a new asset is in use by default.
                     // 折旧方式: position in the method list, -1 when none was chosen.
                     QStringLiteral("CREATE TABLE 固定资产 (资产编号 VARCHAR(50) NOT NULL PRIMARY KEY, "
                                    "公司编号 VARCHAR(20), 登记日期 {DATETIME}, 登记人员编号 VARCHAR(20), "
                                    "物品编号 VARCHAR(50), 资产规格 VARCHAR(200), 生产厂家 VARCHAR(200), "
                                    "供应商 VARCHAR(100), 出厂日期 DATE, 资产数量 {MONEY}, 资产单价 {MONEY}, "
                                    "资产总价 {MONEY}, 使用部门编号 VARCHAR(20), 存放地点编号 VARCHAR(20), "
                                    "使用人编号 VARCHAR(20), 使用情况编号 VARCHAR(20), 资产来源 VARCHAR(20), "
                                    "入帐日期 DATE, 预计使用年限 {MONEY}, 净残值 {MONEY}, 备注 TEXT, 过保日期 DATE, "
                                    "操作时间 {DATETIME}, 最后修改时间 {DATETIME}, 折旧方式 SMALLINT, "
                                    "状态 SMALLINT NOT NULL DEFAULT 0)"),
                     // Every list restricts 状态 first, then the department or the branch's column.
                     QStringLiteral("CREATE INDEX 固定资产_状态部门 ON 固定资产 (状态, 使用部门编号)"),
                     QStringLiteral("CREATE INDEX 固定资产_公司 ON 固定资产 (公司编号)"),
                     QStringLiteral("CREATE INDEX 固定资产_物品 ON 固定资产 (物品编号)"),
                     QStringLiteral("CREATE INDEX 固定资产_使用人 ON 固定资产 (使用人编号)"),
                     QStringLiteral("CREATE INDEX 固定资产_存放地点 ON 固定资产 (存放地点编号)"),
                     QStringLiteral("CREATE INDEX 固定资产_使用情况 ON 固定资产 (使用情况编号)"),
                     QStringLiteral("CREATE INDEX 固定资产_来源 ON 固定资产 (资产来源)"),
                     QStringLiteral("CREATE TABLE 附属设备 (ID {IDENTITY}, 编号 VARCHAR(50) NOT NULL UNIQUE, "
                                    "主资产编号 VARCHAR(50) NOT NULL, 物品编号 VARCHAR(50), 入帐日期 DATE, "
                                    "数量 {MONEY}, 单价 {MONEY}, 备注 TEXT, 过保日期 DATE)"),
                     QStringLiteral("CREATE INDEX 附属设备_主资产 ON 附属设备 (主资产编号)"),
                     // A copy of the asset row before each modification; the modify log lists
                     // 最后修改时间 as the time of the change, which no statement writes.
                     QStringLiteral("CREATE TABLE 资产修改备份 (ID {IDENTITY}, 登记日期 {DATETIME}, "
                                    "登记人员编号 VARCHAR(20), 资产编号 VARCHAR(50) NOT NULL, 物品编号 VARCHAR(50), "
                                    "资产规格 VARCHAR(200), 生产厂家 VARCHAR(200), 供应商 VARCHAR(100), 出厂日期 DATE, "
                                    "资产数量 {MONEY}, 资产单价 {MONEY}, 资产总价 {MONEY}, 使用部门编号 VARCHAR(20), "
                                    "存放地点编号 VARCHAR(20), 使用人编号 VARCHAR(20), 使用情况编号 VARCHAR(20), "
                                    "资产来源 VARCHAR(20), 入帐日期 DATE, 过保日期 DATE, 操作时间 {DATETIME}, "
                                    "预计使用年限 {MONEY}, 折旧方式 SMALLINT, 净残值 {MONEY}, 备注 TEXT, "
                                    "备案号 VARCHAR(50), 最后修改时间 {DATETIME} DEFAULT ({NOW}))"),
                     QStringLiteral("CREATE INDEX 资产修改备份_资产 ON 资产修改备份 (资产编号)"),
                     QStringLiteral("CREATE INDEX 资产修改备份_时间 ON 资产修改备份 (最后修改时间)"),
                     QStringLiteral("CREATE TABLE 附属修改备份 (ID {IDENTITY}, 编号 VARCHAR(50), 主资产编号 VARCHAR(50), "
                                    "物品编号 VARCHAR(50), 入帐日期 DATE, 数量 {MONEY}, 单价 {MONEY}, 备注 TEXT, "
                                    "过保日期 DATE, 备案号 VARCHAR(50))"),
                     QStringLiteral("CREATE INDEX 附属修改备份_备案号 ON 附属修改备份 (备案号)"),
                     QStringLiteral("CREATE TABLE 图片信息 (图片编号 VARCHAR(20) NOT NULL PRIMARY KEY, "
                                    "资产编号 VARCHAR(50), 图片说明 VARCHAR(200), 图片数据 {BLOB})"),
                     QStringLiteral("CREATE INDEX 图片信息_资产 ON 图片信息 (资产编号)"),
                     QStringLiteral("CREATE TABLE 文档信息 (编号 VARCHAR(20) NOT NULL PRIMARY KEY, 资产编号 VARCHAR(50), "
                                    "名称 VARCHAR(260), 文档 {BLOB})"),
                     QStringLiteral("CREATE INDEX 文档信息_资产 ON 文档信息 (资产编号)"),
                     QStringLiteral("CREATE TABLE 全局定义 (ID {IDENTITY}, 编号 VARCHAR(20) NOT NULL UNIQUE, "
                                    "名称 VARCHAR(100))"),
                     // One value per asset and item, so two saves cannot both insert it.
                     QStringLiteral("CREATE TABLE 自定数据 (ID {IDENTITY}, 资产编号 VARCHAR(50) NOT NULL, "
                                    "自定编号 VARCHAR(20) NOT NULL, 自定名称 VARCHAR(100), 自定数据 TEXT, "
                                    "UNIQUE (资产编号, 自定编号))"),
                     // The logs keep names as shown, not codes.
                     QStringLiteral("CREATE TABLE 转移日志 (ID {IDENTITY}, 资产编号 VARCHAR(50), 原使用人 VARCHAR(50), "
                                    "接收人员 VARCHAR(50), 原存放地点 VARCHAR(100), 现存放地点 VARCHAR(100), "
                                    "原使用部门 VARCHAR(100), 现使用部门 VARCHAR(100), 使用情况 VARCHAR(100), "
                                    "操作人员 VARCHAR(50), 操作时间 {DATETIME}, 备注 TEXT)"),
                     QStringLiteral("CREATE INDEX 转移日志_资产 ON 转移日志 (资产编号)"),
                     QStringLiteral("CREATE INDEX 转移日志_时间 ON 转移日志 (操作时间)"),
                     QStringLiteral("CREATE TABLE 资产借还信息 (编号 VARCHAR(30) NOT NULL PRIMARY KEY, "
                                    "资产编号 VARCHAR(50), 借出日期 {DATETIME}, 借出部门 VARCHAR(100), "
                                    "借出人 VARCHAR(50), 批准人 VARCHAR(50), 拟还日期 {DATETIME}, "
                                    "借用部门 VARCHAR(100), 借用数量 {MONEY}, 借用人 VARCHAR(50), 借出备注 TEXT, "
                                    "已还数量 {MONEY}, 是否归还 SMALLINT NOT NULL DEFAULT 0, 归还日期 {DATETIME}, "
                                    "归还人 VARCHAR(50), 归还备注 TEXT)"),
                     QStringLiteral("CREATE INDEX 资产借还信息_资产 ON 资产借还信息 (资产编号)"),
                     QStringLiteral("CREATE INDEX 资产借还信息_归还 ON 资产借还信息 (是否归还)"),
                     QStringLiteral("CREATE TABLE 归还日志 (编号 VARCHAR(30) NOT NULL PRIMARY KEY, 借据编号 VARCHAR(30), "
                                    "资产编号 VARCHAR(50), 归还数量 {MONEY}, 归还人 VARCHAR(50), 验收人 VARCHAR(50), "
                                    "操作员 VARCHAR(50), 归还日期 {DATETIME}, 操作时间 {DATETIME})"),
                     QStringLiteral("CREATE TABLE 维修信息 (ID {IDENTITY}, 资产编号 VARCHAR(50), 修理日期 {DATETIME}, "
                                    "修理原因 VARCHAR(200), 修理费用 {MONEY}, 修理描述 TEXT, 申请人 VARCHAR(20), "
                                    "备注 TEXT, 登记时间 {DATETIME}, 部门编号 VARCHAR(20))"),
                     QStringLiteral("CREATE INDEX 维修信息_资产 ON 维修信息 (资产编号)"),
                     QStringLiteral("CREATE INDEX 维修信息_日期 ON 维修信息 (修理日期)"),
                     QStringLiteral("CREATE TABLE 清理日志 (ID {IDENTITY}, 资产编号 VARCHAR(50), 资产名称 VARCHAR(200), "
                                    "操作人员 VARCHAR(50), 操作日期 {DATETIME}, 清理日期 {DATETIME}, "
                                    "清理方式 VARCHAR(50), 清理原因 TEXT, 清理人员 VARCHAR(50))"),
                     QStringLiteral("CREATE TABLE 删除日志 (ID {IDENTITY}, 资产编号 VARCHAR(50), 资产名称 VARCHAR(200), "
                                    "操作人员 VARCHAR(50), 删除日期 {DATETIME}, 删除原因 TEXT)"),
                 }},
                {2,
                 {},
                 {QString::fromUtf8(kDepreciationFunction),
                  depreciationView(QString::fromUtf8(kDepreciationView), true)},
                 {depreciationView(QString::fromUtf8(kDepreciationView), false)}},
                {3,
                 {QStringLiteral("DROP VIEW 折旧查询")},
                 {QString::fromUtf8(kDepreciationFunctionLean), depreciationView(depreciationViewOnce(), true)},
                 {depreciationView(depreciationViewOnce(), false)}},
                {4,
                 {QStringLiteral("DROP VIEW 折旧查询")},
                 {QString::fromUtf8(kDepreciationAfterFunction), QString::fromUtf8(kDepreciationByDatesFunction),
                  depreciationViewByMonths(true)},
                 {depreciationViewByMonths(false)}},
                {5,
                 {},
                 {QStringLiteral("DROP VIEW 折旧查询"), depreciationViewWholeNumbers()},
                 {QStringLiteral("DROP VIEW 折旧查询"), depreciationViewByMonthsTaken()}},
            }};
}
