// Binding a 100,000-row recordset to a grid and reading every cell back,
// against reading the same recordset alone. Both open the query each time,
// so the difference is what the grid adds.
#include <QApplication>

#include <benchmark/benchmark.h>

#include "bench/BenchDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"

namespace {

// The insert loop and both items-processed counts use this constant, so items per second means
// rows per second.
constexpr int kRows = 100000;
// A narrow UTF-8 literal, hence the QString::fromUtf8 at both places that open it.
const char* const kQuery = "SELECT 编号, 名称, 规格, 单位, 单价, 数量, 备注 FROM 物品";

DatabaseTarget target()
{
    return BenchDatabaseTarget(QStringLiteral("grid.db"));
}

// Runs once from main, before the benchmarks open target() on connections of their own.
void fill()
{
    Connection c;
    c.open(target());
    c.execute(QStringLiteral("CREATE TABLE 物品 (编号 TEXT, 名称 TEXT, 规格 TEXT, 单位 TEXT, 单价 NUMERIC, 数量 NUMERIC, "
                             "备注 TEXT)"));
    {
        // One transaction around the whole loop; without it SQLite would commit each insert
        // separately.
        Transaction tx(c);
        // Row 6, for example, gets 编号 13000006, 单价 12.5 + 6 = 18.5, 数量 6 and a null 备注, because 6
        // % 3 is 0.
        for (int i = 0; i < kRows; ++i)
            c.execute(QStringLiteral("INSERT INTO 物品 VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      {QStringLiteral("13%1").arg(i, 6, 10, QChar(u'0')), QStringLiteral("办公用品%1").arg(i),
                       QStringLiteral("A4"), QStringLiteral("个"), 12.5 + i % 7, i % 100,
                       i % 3 ? QVariant(QStringLiteral("常用")) : QVariant()});
        if (!tx.commit())
            qFatal("fill: %s", qPrintable(c.errorText()));
    }
}

void RecordsetAlone(benchmark::State& state)
{
    Connection c;
    c.open(target());
    for (auto _ : state) {
        Recordset rs(&c);
        rs.open(QString::fromUtf8(kQuery));
        benchmark::DoNotOptimize(ReadEveryField(rs));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Connection and grid are set up outside the loop, so a pass times opening, binding, reading the
// cells and unbinding.
void RecordsetIntoGrid(benchmark::State& state)
{
    Connection c;
    c.open(target());
    FlexGrid grid;
    grid.resize(800, 600);
    grid.show();
    for (auto _ : state) {
        Recordset rs(&c);
        rs.open(QString::fromUtf8(kQuery));
        grid.setDataSource(&rs);
        qint64 total = 0;
        for (int r = 1; r < grid.Rows(); ++r)
            for (int col = 0; col < grid.Cols(); ++col)
                total += grid.TextMatrix(r, col).size();
        benchmark::DoNotOptimize(total);
        // The recordset dies at the end of the pass while the grid lives on, so the grid must let
        // go of it first.
        grid.setDataSource(nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

BENCHMARK(RecordsetAlone)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(RecordsetIntoGrid)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char** argv)
{
    // Must happen before QApplication is built, which picks the platform plugin then. A value
    // already set in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fill();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
