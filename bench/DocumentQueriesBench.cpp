// The document lists, the document summary, "全部汇总" and a reversal on a
// database of 100,000 documents with 1,000,000 lines, on SQLite and (with
// SK_PG_HOST / SK_PG_PORT / SK_PG_USER set, as scripts/test sets them) on
// PostgreSQL. Each figure is printed beside a baseline measured in the same
// run, and the query plans of the summary and the list are printed.
#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "bench/BenchDatabase.h"
#include "movements/DocumentQueries.h"
#include "movements/DocumentReversal.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "procedures/AllProcedures.h"
#include "schema/Schema.h"
#include "stock/StockPosting.h"

namespace {

constexpr int kDocuments = 100000;
constexpr int kLinesPerDocument = 10;
constexpr int kGoods = 1000;
constexpr int kReversedLines = 1000;
const QString kUser = QStringLiteral("1000002");

// 100,000 documents over the twelve months of 2026 in two warehouses, by
// four handlers: receipts, issues, transfers and damage reports, 97 % of
// them effective; ten lines each over 1,000 goods in 20 categories, and the
// stock their effective lines add up to.
bool fill(Connection& c)
{
    if (!BenchEnsureSchema(c))
        return false;
    const QString date = BenchDayOf2026(c, QStringLiteral("i"));
    const QStringList steps = {
        QStringLiteral("INSERT INTO 部门信息 (编号, 名称, 上级) VALUES ('30001', '采购部', '20001'), ('30002', '销售部', '20001')"),
        QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 上级) VALUES ('1000001', '管理员', '30001'), ('1000002', '张三', '30001'), "
                       "('1000003', '李四', '30002'), ('1000004', '王五', '30002')"),
        QStringLiteral("INSERT INTO 仓库信息 (编号, 名称) VALUES ('1', '一号库'), ('2', '二号库')"),
        QStringLiteral("INSERT INTO 仓库查看权限 (仓库编号, 员工编号) VALUES ('1', '1000002'), ('2', '1000002')"),
        QStringLiteral("INSERT INTO 供应商信息 (编号, 名称) VALUES ('150001', '甲公司'), ('150002', '乙公司')"),
        QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 级别, 上级) SELECT CAST(12000000 + i AS VARCHAR(20)), "
                       "'类别' || CAST(i AS VARCHAR(20)), 0, '0' FROM %1")
            .arg(BenchNumbers(c, 20)),
        QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 级别, 上级, 规格, 单位) SELECT CAST(13000000 + i AS VARCHAR(20)), "
                       "'商品' || CAST(i AS VARCHAR(20)), 1, CAST(12000000 + i %% 20 AS VARCHAR(20)), 'M', '个' FROM %1")
            .arg(BenchNumbers(c, kGoods)),
        // Types by i % 10: 7 (0-3), 9 (4-7), 5 (8), 14 (9); every 33rd waiting, rejected or reversed.
        QStringLiteral("INSERT INTO 库单信息 (编号, 经手人, 仓库编号, 收货仓编号, 供应商编号, 用户时间, 单据类型, 状态, 方式, 记账, "
                       "现付金额) SELECT 'D' || CAST(100000 + i AS VARCHAR(20)), CAST(1000001 + i %% 4 AS VARCHAR(20)), "
                       "CAST(1 + i %% 2 AS VARCHAR(20)), CASE WHEN i %% 10 = 8 THEN CAST(2 - i %% 2 AS VARCHAR(20)) END, "
                       "CAST(150001 + i %% 2 AS VARCHAR(20)), %2, "
                       "CASE WHEN i %% 10 < 4 THEN 7 WHEN i %% 10 < 8 THEN 9 WHEN i %% 10 = 8 THEN 5 ELSE 14 END, "
                       "CASE WHEN i %% 33 = 0 THEN i %% 4 ELSE 1 END, '方式', 100, 0 FROM %1")
            .arg(BenchNumbers(c, kDocuments), date),
        QStringLiteral("INSERT INTO 库房明细 (店面编号, 仓库编号, 单据编号, 商品编号, 数量, 单价, 状态, 单据类型, 发票号) "
                       "SELECT '20001', 库单信息.仓库编号, 库单信息.编号, "
                       "CAST(13000000 + (n.i * 7 + CAST(SUBSTR(库单信息.编号, 2) AS INTEGER) * 13) %% %2 AS VARCHAR(20)), "
                       "CASE WHEN 库单信息.单据类型 = 7 THEN 1 + n.i ELSE -1 END, 1.5 + n.i, 0, 库单信息.单据类型, 'P1' "
                       "FROM 库单信息 CROSS JOIN %1")
            .arg(BenchNumbers(c, kLinesPerDocument))
            .arg(kGoods),
        QStringLiteral("INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) SELECT 库房明细.店面编号, "
                       "库房明细.仓库编号, 库房明细.商品编号, 库房明细.发票号, SUM(库房明细.数量), 1.5 FROM 库房明细 "
                       "JOIN 库单信息 ON 库单信息.编号 = 库房明细.单据编号 AND 库单信息.状态 = 1 "
                       "GROUP BY 库房明细.店面编号, 库房明细.仓库编号, 库房明细.商品编号, 库房明细.发票号"),
    };
    Transaction tx(c);
    for (const QString& step : steps)
        if (!BenchExecute(c, QString(step).replace(QStringLiteral("%%"), QStringLiteral("%"))))
            return false;
    if (!tx.commit())
        return false;
    return BenchExecute(c, c.backend() == Backend::PostgreSQL ? QStringLiteral("ANALYZE") : QStringLiteral("ANALYZE"));
}

// Opens the statement and reads every field of every row, as a list does.
qint64 readAll(Connection& c, const DocumentStatement& s)
{
    Recordset rs(&c);
    if (!rs.open(s.sql, s.params)) {
        std::fprintf(stderr, "%s\n", c.errorText().toUtf8().constData());
        return -1;
    }
    return ReadEveryField(rs);
}

// CPU time of this thread so far, in seconds: what a step cost apart from
// waiting for the disk or for a core.
double threadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The best of three runs, in seconds.
double best(const std::function<void()>& work)
{
    return BenchBest(work).wall;
}

void printPlan(Connection& c, const char* what, const DocumentStatement& s)
{
    BenchPrintPlan(c, what, s.sql, s.params);
}

struct Figures {
    const char* backend = nullptr;
    BenchTime summaryAll, summaryMonth, summaryBaseline;
    double list = 0, listBaseline = 0;
    double allSummary = 0, allSummaryBaseline = 0;
    int monthDocuments = 0;
    int reversalRounds = 0;
    double reversal = 0, reversalBaseline = 0, reversalMedian = 0, reversalBaselineMedian = 0;
    double reversalCpu = 0, reversalBaselineCpu = 0;  // medians of the thread's CPU time
};
std::vector<Figures> gFigures;

// A posted 1,000-line issue of goods the database holds plenty of.
bool storeLargeIssue(Connection& c, const QString& number)
{
    Transaction tx(c);
    BenchExecute(c, QStringLiteral("INSERT INTO 库单信息 (编号, 经手人, 仓库编号, 用户时间, 单据类型, 状态) VALUES ('%1', '1000002', '1', "
                          "'2026-12-31', 9, 1)")
               .arg(number));
    BenchExecute(c, QStringLiteral("INSERT INTO 库房明细 (店面编号, 仓库编号, 单据编号, 商品编号, 数量, 单价, 状态, 单据类型, 发票号) "
                          "SELECT '20001', '1', '%1', CAST(13000000 + i AS VARCHAR(20)), -1, 2, 0, 9, 'B' FROM %2")
               .arg(number, BenchNumbers(c, kReversedLines)));
    BenchExecute(c, QStringLiteral("INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) "
                          "SELECT '20001', '1', CAST(13000000 + i AS VARCHAR(20)), 'B', 1000, 2 FROM %1 WHERE 1 = 1 "
                          "ON CONFLICT (公司编号, 仓库编号, 商品编号, 发票号) DO NOTHING")
               .arg(BenchNumbers(c, kReversedLines)));
    return tx.commit() && PostDocument(c, number).ok();
}

void measure(benchmark::State& state, Connection& c, const char* backend)
{
    Figures f;
    f.backend = backend;
    for (auto _ : state) {
        // Document summary: everything, and one month.
        DocumentSummaryFilter all;
        DocumentSummaryFilter month;
        month.byDate = true;
        month.start = QDate(2026, 6, 1);
        month.end = QDate(2026, 6, 30);
        f.summaryAll = BenchBest([&] { readAll(c, DocumentSummaryStatement(all, kUser)); });
        f.summaryMonth = BenchBest([&] { readAll(c, DocumentSummaryStatement(month, kUser)); });
        f.summaryBaseline = BenchBest([&] {
            readAll(c, {QStringLiteral("SELECT 商品编号, SUM(ABS(数量)), SUM(ABS(数量) * 单价) FROM 库房明细 GROUP BY 商品编号"),
                        {}});
        });
        printPlan(c, "the document summary", DocumentSummaryStatement(all, kUser));
        printPlan(c, "the document summary of June", DocumentSummaryStatement(month, kUser));

        // The list of one group and month.
        DocumentQueryConditions june;
        june.start = QStringLiteral("2026-06-01");
        june.end = QStringLiteral("2026-06-30 00:00:00");
        june.group = DOC_GROUP_RECEIPTS;
        const DocumentStatement list = BuildDocumentQuerySql(june, kUser, true);
        f.list = best([&] { readAll(c, list); });
        f.listBaseline = best([&] {
            readAll(c, {QStringLiteral("SELECT * FROM 库单信息 WHERE 用户时间 BETWEEN '2026-06-01' AND '2026-06-30 23:59:59' "
                                       "AND 单据类型 IN (1, 7, 8, 11)"),
                        {}});
        });
        printPlan(c, "the receipts of June", list);

        // "全部汇总" over that list: the numbers into the statement, then the summary.
        QStringList listed;
        {
            Recordset rs(&c);
            rs.open(list.sql, list.params);
            for (; !rs.eof(); rs.moveNext())
                listed << rs.text(1);
        }
        f.monthDocuments = static_cast<int>(listed.size());
        f.allSummary = best([&] {
            const std::optional<DocumentStatement> s = SummarizeDocumentGoods(c, listed);
            if (s)
                readAll(c, *s);
        });
        f.allSummaryBaseline = best([&] {
            readAll(c, {QStringLiteral("SELECT 库房明细.商品编号, SUM(ABS(库房明细.数量)), SUM(ABS(库房明细.数量) * 库房明细.单价) "
                                       "FROM 库房明细 JOIN 库单信息 ON 库单信息.编号 = 库房明细.单据编号 "
                                       "WHERE 库单信息.用户时间 BETWEEN '2026-06-01' AND '2026-06-30 23:59:59' "
                                       "AND 库单信息.单据类型 IN (1, 7, 8, 11) AND 库单信息.状态 IN (1, 3) "
                                       "GROUP BY 库房明细.商品编号"),
                        {}});
        });

        // Reversing a 1,000-line issue against 1,000 prepared stock updates,
        // round by round in the same transaction settings; the best and the
        // median of the rounds, since a single commit may meet a checkpoint.
        std::vector<double> reversals;
        std::vector<double> raws;
        std::vector<double> reversalCpu;
        std::vector<double> rawCpu;
        // BENCH_REVERSAL_ROUNDS sets the rounds, more of them to profile the reversal.
        const int rounds = std::max(3, qEnvironmentVariableIsSet("BENCH_REVERSAL_ROUNDS")
                                           ? qEnvironmentVariableIntValue("BENCH_REVERSAL_ROUNDS")
                                           : 21);
        // Each timed with the thread's CPU time beside the wall time.
        const auto timed = [](std::vector<double>& wall, std::vector<double>& cpu, const std::function<void()>& work) {
            QElapsedTimer t;
            t.start();
            const double started = threadCpu();
            work();
            cpu.push_back(threadCpu() - started);
            wall.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9);
        };
        for (int i = 0; i < rounds; ++i) {
            const QString number = QStringLiteral("XSDBIG%1").arg(i);
            if (!storeLargeIssue(c, number)) {
                state.SkipWithError("large issue");
                return;
            }
            const auto reverse = [&] {
                if (CallReverseProcedure(c, number) != DOCUMENT_UNDONE)
                    state.SkipWithError("reversal");
            };
            // The updates change every batch (one up, the next round one
            // down), so their commit writes and syncs as much as the
            // reversal's: SQLite writes nothing for a row updated to what it
            // holds, and a commit with nothing written skips the sync.
            const auto raw = [&] {
                Transaction tx(c);
                for (int g = 0; g < kReversedLines; ++g)
                    c.execute(QStringLiteral("UPDATE 库存信息 SET 数量 = 数量 + ? WHERE 公司编号 = '20001' AND 仓库编号 = '1' "
                                             "AND 商品编号 = ? AND 发票号 = 'B'"),
                              {i % 2 == 0 ? 1 : -1, QString::number(13000000 + g)});
                tx.commit();
            };
            // Taking turns at coming first after the large store, which leaves
            // the most behind for the disk.
            if (i % 2 == 0) {
                timed(reversals, reversalCpu, reverse);
                timed(raws, rawCpu, raw);
            } else {
                timed(raws, rawCpu, raw);
                timed(reversals, reversalCpu, reverse);
            }
        }
        std::sort(reversals.begin(), reversals.end());
        std::sort(raws.begin(), raws.end());
        f.reversalRounds = rounds;
        f.reversal = reversals.front();
        f.reversalBaseline = raws.front();
        f.reversalMedian = reversals[reversals.size() / 2];
        f.reversalBaselineMedian = raws[raws.size() / 2];
        std::sort(reversalCpu.begin(), reversalCpu.end());
        std::sort(rawCpu.begin(), rawCpu.end());
        f.reversalCpu = reversalCpu[reversalCpu.size() / 2];
        f.reversalBaselineCpu = rawCpu[rawCpu.size() / 2];
    }
    gFigures.push_back(f);
}

void QueriesOnMillionLines_SQLite(benchmark::State& state)
{
    Connection c;
    if (!c.open(BenchDatabaseTarget(QStringLiteral("queries.db"))) || !fill(c)) {
        state.SkipWithError("database");
        return;
    }
    measure(state, c, "SQLite");
}

void QueriesOnMillionLines_PostgreSQL(benchmark::State& state)
{
    if (!BenchPostgresConfigured()) {
        state.SkipWithError("SK_PG_PORT not set");
        return;
    }
    Connection c;
    if (!RecreateBenchPostgres(QStringLiteral("bench_queries")) || !c.open(BenchPostgresTarget(QStringLiteral("bench_queries")))
        || !fill(c)) {
        state.SkipWithError("database");
        return;
    }
    measure(state, c, "PostgreSQL");
}

void printFigures()
{
    std::printf("\n== Figures beside their baselines (best of three; the reversal as it says)\n");
    for (const Figures& f : gFigures) {
        std::printf("%s document summary, 1,000,000 lines: all %.3f s (CPU %.3f s), one month %.3f s (CPU %.3f s) "
                    "(target < 1 s); baseline plain GROUP BY of the lines %.3f s (CPU %.3f s)\n",
                    f.backend, f.summaryAll.wall, f.summaryAll.cpu, f.summaryMonth.wall, f.summaryMonth.cpu,
                    f.summaryBaseline.wall, f.summaryBaseline.cpu);
        std::printf("%s receipts of one month: %.3f s (target < 1 s); baseline plain header select %.3f s\n", f.backend,
                    f.list, f.listBaseline);
        std::printf("%s 全部汇总 of that list (%d documents): %.3f s (target < 1 s); baseline join by period %.3f s\n",
                    f.backend, f.monthDocuments, f.allSummary, f.allSummaryBaseline);
        const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("%s reversal of a 1,000-line document, %d rounds: best %.4f s, median %.4f s; 1,000 prepared "
                    "updates best %.4f s, median %.4f s -> %.2fx best, %.2fx median (target <= 2x)\n",
                    f.backend, f.reversalRounds, f.reversal, f.reversalMedian, f.reversalBaseline,
                    f.reversalBaselineMedian, ratio(f.reversal, f.reversalBaseline),
                    ratio(f.reversalMedian, f.reversalBaselineMedian));
        std::printf("%s reversal CPU time, median: %.4f s; 1,000 prepared updates %.4f s -> %.2fx\n", f.backend,
                    f.reversalCpu, f.reversalBaselineCpu, ratio(f.reversalCpu, f.reversalBaselineCpu));
    }
}

} // namespace

BENCHMARK(QueriesOnMillionLines_SQLite)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(QueriesOnMillionLines_PostgreSQL)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    RegisterAllProcedures();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printFigures();
    return 0;
}
