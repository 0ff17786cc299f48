// The depreciation list and the asset logs on a large register: 100,000
// assets in use with the three methods, filled into the report viewer from
// the view 折旧查询, beside the same asset columns selected without the
// depreciation function and beside the view read raw (sqlite3_step, or
// libpq straight); and the transfer log of 100,000 rows bound into a
// grid, beside the plain table. On SQLite always; on PostgreSQL too when
// SK_PG_HOST/SK_PG_PORT/SK_PG_USER name a server.
#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

#include "assets/AssetLogWindows.h"
#include "assets/Depreciation.h"
#include "bench/BenchDatabase.h"
#include "bench/BenchRawRead.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/report/Report.h"
#include "platform/report/ReportViewer.h"
#include "schema/Schema.h"

namespace {

// fill builds the register, and registerFor registers the same six cases for a backend; main hands
// both to RunOnBothBackends. A case sends its statement through the report viewer, the raw reader
// or the grid. The viewer and raw cases that carry a name also pass each run to keep, which holds
// the fastest in gFastest. After the runs main looks the two named cases up there and prints their
// ratio for each backend that has both.
constexpr int kAssets = 100000;
constexpr int kDepartments = 100;
constexpr int kCategories = 20;
constexpr int kGoods = 200;

// 商品信息 is joined twice, once for the asset's goods and once for the category above them. 使用部门编号
// may name a department or a company, so both are joined and COALESCE takes the department's name
// first: 30001 gives 部门0, 20001 would give 总公司. The plus before 状态 keeps SQLite from using an
// index on that column.
const char* const kBaseline =
    "SELECT 固定资产.资产编号 AS 资产编号, 商品信息.名称 AS 资产名称, 固定资产.资产规格 AS 规格型号, "
    "商品信息.上级 AS 类别编号, 类别信息.名称 AS 资产类别, 固定资产.使用部门编号 AS 部门编号, "
    "COALESCE(部门信息.名称, 公司信息.名称) AS 使用部门, 固定资产.登记日期 AS 登记日期, "
    "固定资产.入帐日期 AS 入账日期, 固定资产.资产总价 AS 资产原值, 固定资产.净残值 AS 净残值, "
    "固定资产.预计使用年限 AS 预计使用年限, 固定资产.折旧方式 AS 折旧方式 FROM 固定资产"
    " LEFT JOIN 商品信息 ON 商品信息.编号 = 固定资产.物品编号"
    " LEFT JOIN 商品信息 类别信息 ON 类别信息.编号 = 商品信息.上级"
    " LEFT JOIN 部门信息 ON 部门信息.编号 = 固定资产.使用部门编号"
    " LEFT JOIN 公司信息 ON 公司信息.编号 = 固定资产.使用部门编号"
    " WHERE +固定资产.状态 <= 1";  // read straight through, as the view does

QString assetNo(int i)
{
    // 42 gives GDZC2026000042. The register and the transfer log both take their numbers from
    // here, so log row i belongs to asset i.
    return QStringLiteral("GDZC2026%1").arg(i, 6, 10, QLatin1Char('0'));
}

bool fill(Connection& c)
{
    QString error;
    if (!EnsureSchema(c, &error)) {
        qCritical("%s", qPrintable(error));
        return false;
    }
    // From here each step runs only if the ones before it succeeded, and a failure rolls all of
    // them back together.
    bool ok = c.beginTrans();
    ok = ok && c.execute(QStringLiteral("INSERT INTO 公司信息 (编号, 名称) VALUES ('20001', '总公司')"));
    // The number after the statement is its count of columns, and the lambda returns that many
    // values in the same order; a column added to one must be added to the others.
    ok = ok && BenchInsertRows(c, QStringLiteral("INSERT INTO 部门信息 (编号, 名称, 上级)"), 3, kDepartments, [](int i) {
        return QVariantList{QString::number(30001 + i), QStringLiteral("部门%1").arg(i), QStringLiteral("20001")};
    });
    ok = ok && BenchInsertRows(c, QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 级别, 上级)"), 4, kCategories + kGoods,
                          [](int i) {
                              // The first 20 rows are the categories, the other 200 the goods
                              // spread over them. Row 45 is goods 25: number 14000026, under
                              // category 13000001 + 25 % 20 = 13000006.
                              if (i < kCategories)
                                  return QVariantList{QString::number(13000001 + i), QStringLiteral("类别%1").arg(i), 0,
                                                      QStringLiteral("0")};
                              const int g = i - kCategories;
                              return QVariantList{QString::number(14000001 + g), QStringLiteral("资产%1").arg(g), 1,
                                                  QString::number(13000001 + g % kCategories)};
                          });
    ok = ok && BenchInsertRows(c,
                          QStringLiteral("INSERT INTO 固定资产 (资产编号, 公司编号, 物品编号, 使用部门编号, 资产数量, "
                                         "资产单价, 资产总价, 净残值, 预计使用年限, 折旧方式, 登记日期, 入帐日期, 状态)"),
                          13, kAssets, [](int i) {
                              // The remainders spread the assets evenly over goods, departments,
                              // dates and methods. Asset 12345 is entered 1,395 days after the
                              // start, on 2018-10-27, costs 4345.25, keeps a residual of 45 and
                              // lasts 8 years. The quantity is 1, so unit price and total agree.
                              // 状态 is 0 or 1, which lets every asset through the baseline's
                              // condition.
                              const QDate entry = QDate(2015, 1, 1).addDays(i % 3650);
                              return QVariantList{assetNo(i), QStringLiteral("20001"), QString::number(14000001 + i % kGoods),
                                                  QString::number(30001 + i % kDepartments), QStringLiteral("1"),
                                                  QStringLiteral("%1.25").arg(1000 + i % 9000),
                                                  QStringLiteral("%1.25").arg(1000 + i % 9000),
                                                  QStringLiteral("%1").arg(i % 50), QString::number(3 + i % 10),
                                                  i % 4, entry.toString(QStringLiteral("yyyy-MM-dd 10:00:00")),
                                                  entry.toString(Qt::ISODate), i % 2};
                          });
    ok = ok && BenchInsertRows(c,
                          QStringLiteral("INSERT INTO 转移日志 (资产编号, 原使用人, 接收人员, 原存放地点, 现存放地点, "
                                         "原使用部门, 现使用部门, 使用情况, 操作人员, 操作时间, 备注)"),
                          11, kAssets, [](int i) {
                              // One transfer for each asset, a minute apart. The last is 99,999
                              // minutes after the first, in March 2026, so the whole log lies
                              // within the period that the TransferLog case asks for.
                              return QVariantList{assetNo(i), QStringLiteral("张三"), QStringLiteral("李四"),
                                                  QStringLiteral("一号库"), QStringLiteral("二号库"),
                                                  QStringLiteral("财务部"), QStringLiteral("技术部"),
                                                  QStringLiteral("在用"), QStringLiteral("管理员"),
                                                  QDateTime(QDate(2026, 1, 1), QTime(8, 0))
                                                      .addSecs(i * 60)
                                                      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                                  QStringLiteral("调拨")};
                          });
    // Holds the same rows as the log but none of its indexes or constraints, since CREATE TABLE AS
    // copies only columns and data.
    ok = ok && c.execute(QStringLiteral("CREATE TABLE 平转移日志 AS SELECT * FROM 转移日志"));
    if (!ok) {
        // The error text is read before the rollback, which is another call on the same
        // connection.
        qCritical("fill: %s", qPrintable(c.errorText()));
        c.rollbackTrans();
        return false;
    }
    if (!c.commitTrans())
        return false;
    // Gives the planner statistics on the rows just committed, so that it chooses its plans for
    // the large tables rather than for empty ones.
    c.execute(QStringLiteral("ANALYZE"));
    return true;
}

Connection& sqlite()
{
    // The registered cases keep a reference to this connection, so it has to outlive them. As a
    // function's static it is made at the first call, which main makes after the QApplication
    // exists.
    static Connection c;
    return c;
}
Connection& postgres()
{
    static Connection c;
    return c;
}

const QString kViewQuery = QStringLiteral("SELECT * FROM  折旧查询");

// The fastest run of each case, by its name, and its rows.
struct Fastest {
    // Larger than a real run, so the first time kept replaces it.
    double seconds = 1e9;
    int rows = 0;
};
std::map<QString, Fastest> gFastest;

// The timer is read in here, so whatever a caller does between its work and this call counts as
// part of the run.
void keep(const QString& name, const QElapsedTimer& timer, int rows)
{
    if (name.isEmpty())
        return;
    Fastest& f = gFastest[name];
    f.seconds = std::min(f.seconds, static_cast<double>(timer.nsecsElapsed()) / 1e9);
    f.rows = rows;
}

// The query run by the report and shown in the viewer, as the window does;
// with a name, its fastest run is kept under it.
void viewerFill(benchmark::State& state, Connection& c, const QString& sql, const QString& name = {})
{
    // Declared before the viewer that is given its address, and so destroyed after it.
    Report report;
    report.setConnection(&c);
    report.setQuery(sql);
    ReportViewer viewer;
    viewer.setReport(&report);
    int rows = 0;
    for (auto _ : state) {
        // A timer of its own for each run, because the benchmark reports the iterations together
        // while keep needs the single fastest.
        QElapsedTimer timer;
        timer.start();
        viewer.start();
        // A failed fill shows only in the viewer's error text. Leaving here keeps its time out of
        // gFastest.
        if (!viewer.errorText().isEmpty()) {
            state.SkipWithError(qPrintable(viewer.errorText()));
            return;
        }
        rows = report.records().recordCount();
        benchmark::DoNotOptimize(rows);
        keep(name, timer, rows);
    }
    state.counters["rows"] = rows;
}

void rawRead(benchmark::State& state, Connection& c, const QString& sql, const QString& name)
{
    // Made before the loop: on PostgreSQL this connects a second session, which is not part of the
    // read.
    BenchRawReader raw(c);
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        rows = raw.read(sql, {});
        // The reader has already printed the engine's message when it returns -1.
        if (rows < 0) {
            state.SkipWithError("raw read");
            return;
        }
        keep(name, timer, rows);
    }
    // Uses the sum of what was read, so that the compiler cannot drop the reading.
    benchmark::DoNotOptimize(raw.total());
    state.counters["rows"] = rows;
}

void gridFill(benchmark::State& state, Connection& c, const AssetStatement& statement)
{
    FlexGrid grid;
    Recordset rs(&c);
    int rows = 0;
    for (auto _ : state) {
        if (!rs.open(statement.sql, statement.params)) {
            state.SkipWithError(qPrintable(c.errorText()));
            return;
        }
        grid.setDataSource(&rs);
        // One grid row is the heading and not a record.
        rows = grid.Rows() - 1;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

void registerFor(const char* backend, Connection& c)
{
    // The prefix keeps the two backends' cases apart, both in the report and as keys of gFastest.
    // The lambdas below copy it, since they run after this function has returned; the connection
    // they may hold by reference.
    const QString prefix = QString::fromUtf8(backend) + u'_';
    // Real time is used because the CPU time of this process would leave out the work of a
    // PostgreSQL server. The three iterations are what the closing heading calls the fastest of
    // three.
    const auto add = [&](const char* name, std::function<void(benchmark::State&)> run) {
        benchmark::RegisterBenchmark((prefix + QString::fromUtf8(name)).toUtf8().constData(), run)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    };
    // Without a name its runs are not kept; it appears only in the benchmark's own report.
    add("AssetColumnsBaseline", [&c](benchmark::State& s) { viewerFill(s, c, QString::fromUtf8(kBaseline)); });
    add("DepreciationList", [&c, prefix](benchmark::State& s) {
        viewerFill(s, c, kViewQuery, prefix + QStringLiteral("DepreciationList"));
    });
    add("DepreciationViewReadRaw", [&c, prefix](benchmark::State& s) {
        rawRead(s, c, kViewQuery, prefix + QStringLiteral("DepreciationViewReadRaw"));
    });
    // A few departments over three years of entries, as the window filters:
    // the conditions must still reach the table.
    add("FilteredDepreciationList", [&c](benchmark::State& s) {
        // The upper date is excluded, so the period is exactly the years 2018 to 2020. The
        // departments are those of assets whose i % 100 is 0, 1 or 2.
        viewerFill(s, c,
                   QStringLiteral("SELECT * FROM  折旧查询 where 入账日期 >= '2018-01-01' and 入账日期 < '2021-01-01' "
                                  "and 部门编号 IN ('30001', '30002', '30003')"));
    });
    add("PlainTransferTableBaseline",
        [&c](benchmark::State& s) { gridFill(s, c, {QStringLiteral("SELECT * FROM 平转移日志"), {}}); });
    add("TransferLog", [&c](benchmark::State& s) {
        gridFill(s, c,
                 BuildAssetLogSql(2, QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31 23:59:59"),
                                  QStringLiteral("-1")));
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Comes before the databases are filled and read, since the view 折旧查询 depends on this
    // function.
    DepreciationFunctionInstalled();  // the depreciation function on every SQLite connection
    const int result =
        RunOnBothBackends(argc, argv, QStringLiteral("depreciation"), sqlite(), postgres(), fill, registerFor);
    std::printf("\n== Figures beside their baselines (fastest of three)\n");
    // These names must equal the ones registerFor is called with: they form the keys, and a key
    // that differs is simply not found.
    for (const auto& [backend, how] : {std::pair{"SQLite", "sqlite3_step"}, std::pair{"PostgreSQL", "libpq straight"}}) {
        const QString prefix = QString::fromLatin1(backend) + u'_';
        const auto list = gFastest.find(prefix + QStringLiteral("DepreciationList"));
        const auto raw = gFastest.find(prefix + QStringLiteral("DepreciationViewReadRaw"));
        // A backend that did not run, or a case that was filtered out or failed at its first run,
        // has no entry and gets no line.
        if (list == gFastest.end() || raw == gFastest.end())
            continue;
        // The ratio is the viewer's time over the raw time: 0.9 s against 0.3 s prints 3.00x. A
        // raw time of zero prints 0.00x instead of dividing by it.
        std::printf("%s depreciation list (%d rows) into the viewer: %.3f s; the same view read raw (%s, %d rows) "
                    "%.3f s -> %.2fx\n",
                    backend, list->second.rows, list->second.seconds, how, raw->second.rows,
                    raw->second.seconds, raw->second.seconds > 0 ? list->second.seconds / raw->second.seconds : 0.0);
    }
    return result;
}
