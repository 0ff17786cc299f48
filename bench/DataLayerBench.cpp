// Reading a large result through the data layer against a raw sqlite3 loop
// over the same query, and serial-number draws per second.
#include <QApplication>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include "bench/BenchDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/db/Recordset.h"
#include "procedures/AllProcedures.h"
#include "schema/Schema.h"
#include "core/SerialNumbers.h"

namespace {

// main fills one SQLite file before any case runs, and each case then opens a connection of its
// own to it, outside the timed loop. The three read cases run the same query over the same rows,
// so their items per second compare directly: stepping with sqlite3, opening a Recordset, and
// opening it and reading the fields too. The fourth case counts serial-number draws on that file.
constexpr int kRows = 100000;
const char* const kQuery = "SELECT 编号, 名称, 规格, 单位, 单价, 数量 FROM 物品";

DatabaseTarget target()
{
    return BenchDatabaseTarget(QStringLiteral("bench.db"));
}

void fill()
{
    Connection c;
    c.open(target());
    c.execute(QStringLiteral("CREATE TABLE 物品 (编号 TEXT, 名称 TEXT, 规格 TEXT, 单位 TEXT, 单价 NUMERIC, 数量 NUMERIC)"));
    {
        // One transaction around the inserts; without it SQLite would commit each of the 100,000
        // rows by itself.
        Transaction tx(c);
        // Row 45 gets number 13000045, price 12.5 + 45 % 7 = 15.5 and quantity 45.
        for (int i = 0; i < kRows; ++i)
            c.execute(QStringLiteral("INSERT INTO 物品 VALUES (?, ?, ?, ?, ?, ?)"),
                      {QStringLiteral("13%1").arg(i, 6, 10, QChar(u'0')), QStringLiteral("办公用品%1").arg(i),
                       QStringLiteral("A4"), QStringLiteral("个"), 12.5 + i % 7, i % 100});
        if (!tx.commit())
            qFatal("fill: %s", qPrintable(c.errorText()));
    }
    QString error;
    EnsureSchema(c, &error);
}

void RecordsetReadAll(benchmark::State& state)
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

void RecordsetOpenOnly(benchmark::State& state)
{
    Connection c;
    c.open(target());
    for (auto _ : state) {
        Recordset rs(&c);
        rs.open(QString::fromUtf8(kQuery));
        benchmark::DoNotOptimize(rs.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void RawSqliteStep(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(target().sqliteFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        // Prepared and finalized inside the loop, so the raw figure includes compiling the
        // statement, as opening a Recordset by its SQL text does.
        sqlite3_prepare_v2(db, kQuery, -1, &stmt, nullptr);
        qint64 total = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int f = 0; f < sqlite3_column_count(stmt); ++f)
                total += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, f))).size();
        // Finalized before the close below: sqlite3_close refuses a connection that still has
        // statements.
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(total);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void SerialNumberDraws(benchmark::State& state)
{
    Connection c;
    c.open(target());
    // Registered ahead of the loop, so that the draws alone are timed.
    RegisterAllProcedures();
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeSerialNumber(c, QStringLiteral("入库单"), QStringLiteral("RKD261217"), 6));
    state.SetItemsProcessed(state.iterations());
}

// On a shared machine one run of a read swings with the other work; the
// fastest of several runs is what the read itself costs, and only that makes
// the ratio to the raw loop comparable from run to run.
double Fastest(const std::vector<double>& times)
{
    // An empty list has no smallest element to dereference, hence the 0.
    return times.empty() ? 0.0 : *std::min_element(times.begin(), times.end());
}

void Steady(benchmark::internal::Benchmark* b)
{
    // Nine repetitions give Fastest nine times to choose from; only the aggregates are shown,
    // "min" among them.
    b->Unit(benchmark::kMillisecond)->Repetitions(9)->ComputeStatistics("min", Fastest)->DisplayAggregatesOnly(true);
}

} // namespace

BENCHMARK(RawSqliteStep)->Apply(Steady);
BENCHMARK(RecordsetOpenOnly)->Apply(Steady);
BENCHMARK(RecordsetReadAll)->Apply(Steady);
BENCHMARK(SerialNumberDraws)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The cases open the filled file, so this comes before they run.
    fill();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
