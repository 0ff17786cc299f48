// The loan records window's "查询全部" on 100,000 loans of 2,000 assets:
// opening the list statement and binding it into the grid, beside binding
// the same six columns from one plain table. SQLite.
#include <QApplication>

#include <benchmark/benchmark.h>

#include "assets/AssetOperations.h"
#include "bench/BenchDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "schema/Schema.h"

namespace {

// 100,000 loans over 2,000 assets make 50 loans per asset.
constexpr int kLoans = 100000;
constexpr int kAssets = 2000;
constexpr int kGoods = 100;

// One connection for filling and for both benchmarks. As a static it outlives the benchmark
// lambdas, which run late in main.
Connection& sqlite()
{
    static Connection c;
    return c;
}

// Used for the assets and for the loans, so their numbers agree: 7 gives GDZC000007 in both
// tables.
QString assetNo(int i)
{
    return QStringLiteral("GDZC%1").arg(i, 6, 10, QLatin1Char('0'));
}

// Each step runs only if the ones before it succeeded. After a failure nothing further is inserted
// and the commit is not reached.
bool fill(Connection& c)
{
    QString error;
    if (!EnsureSchema(c, &error))
        return false;
    Transaction tx(c);
    bool ok = !tx.failed();
    ok = ok && BenchInsertRows(c, QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 级别, 上级)"), 4, kGoods, [](int i) {
        return QVariantList{QString::number(14000000 + i), QStringLiteral("资产品名%1").arg(i), 1, QStringLiteral("0")};
    });
    // The number before the row count must match the columns named and the values returned, here
    // four. Asset 1234 refers to goods 14000000 + 1234 % 100 = 14000034.
    ok = ok && BenchInsertRows(c, QStringLiteral("INSERT INTO 固定资产 (资产编号, 物品编号, 资产数量, 状态)"), 4, kAssets,
                          [](int i) { return QVariantList{assetNo(i), QString::number(14000000 + i % kGoods), 100, 0}; });
    // Loan 2500 is for asset GDZC000500, lent on day 500 after 2020-01-01, that is 2021-05-15, to
    // 部门100 and 员工0, and not returned since 2500 % 3 is 1. Asset and date both repeat after 2,000
    // loans, so the 50 loans of one asset share a date.
    ok = ok && BenchInsertRows(c, QStringLiteral("INSERT INTO 资产借还信息 (编号, 资产编号, 借出日期, 借用部门, 借用数量, "
                                            "借用人, 拟还日期, 是否归还)"),
                          8, kLoans, [](int i) {
                              const QString day = QDate(2020, 1, 1).addDays(i % 2000).toString(QStringLiteral("yyyy-MM-dd"));
                              return QVariantList{QStringLiteral("ZCJY%1").arg(i, 11, 10, QLatin1Char('0')), assetNo(i % kAssets),
                                                  day + QStringLiteral(" 00:00:00"), QStringLiteral("部门%1").arg(i % 200),
                                                  1, QStringLiteral("员工%1").arg(i % 500),
                                                  day + QStringLiteral(" 00:00:00"), i % 3 == 0 ? 1 : 0};
                          });
    // The baseline: the list's rows as one table without joins.
    ok = ok && c.execute(QStringLiteral("CREATE TABLE 平表 AS ") + AllLoansStatement().sql);
    // The flat table copies what the list statement returns at that moment, so it has to come
    // after the inserts. It is committed together with them.
    return ok && tx.commit();
}

// Grid and recordset are kept across passes, so a pass times reopening the statement and binding
// it again, not creating the widget.
void bindList(benchmark::State& state, const AssetStatement& statement)
{
    FlexGrid grid;
    Recordset rs(&sqlite());
    int rows = 0;
    for (auto _ : state) {
        if (!rs.open(statement.sql, statement.params)) {
            // SkipWithError only marks the run as failed and does not leave the function, hence
            // the return.
            state.SkipWithError(qPrintable(sqlite().errorText()));
            return;
        }
        grid.setDataSource(&rs);
        rows = grid.Rows() - 1;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // fill() is reached only when the database opened; either failure is reported with the
    // connection's error text.
    if (!sqlite().open(BenchDatabaseTarget(QStringLiteral("loans.db"))) || !fill(sqlite())) {
        qCritical("set-up failed: %s", qPrintable(sqlite().errorText()));
        return 1;
    }
    // The statement is taken and captured by value, because the benchmark runs later, when the
    // argument passed here is gone.
    const auto add = [](const char* name, AssetStatement statement) {
        benchmark::RegisterBenchmark(name, [statement](benchmark::State& state) { bindList(state, statement); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    };
    // 平表 was created from the rows of AllLoansStatement(), so both benchmarks should show the same
    // "rows" counter.
    add("SQLite_PlainTableBaseline", {QStringLiteral("SELECT * FROM 平表"), {}});
    add("SQLite_AllLoans", AllLoansStatement());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
