// The report modules' statements on 1,000,000 document lines over one year
// (100,000 documents of ten lines in ten warehouses): the inbound and
// outbound summaries and the supply summary viewer's statement, for the
// default week and for the whole year, each beside a plain GROUP BY over the
// same lines in the same run. On SQLite always; on PostgreSQL too when
// SK_PG_HOST/SK_PG_PORT/SK_PG_USER name a server.
#include <QApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <functional>

#include "bench/BenchDatabase.h"
#include "modules/common/ModuleWindow.h"
#include "modules/common/ReportWindow.h"
#include "modules/common/SummaryViewerWindow.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/db/Recordset.h"
#include "schema/Schema.h"

// The benchmark carries the modules' common code, not a module window.
void RunModuleWindow() {}

namespace {

// Times ten lines each, this gives the 1,000,000 rows of 库房明细.
constexpr int kDocuments = 100000;
constexpr int kLinesPerDocument = 10;
constexpr int kWarehouses = 10;
constexpr int kGoods = 1000;
constexpr int kSuppliers = 50;
const QString kUser = QStringLiteral("1000001");

// Document types in turn: purchase, purchase return, sale, sales return,
// other receipt, other issue; one in ten still waits for approval.
const int kTypes[] = {7, 10, 9, 8, 1, 2};

// Handed to RunOnBothBackends as a callback, so it uses nothing but the connection it is given.
// Steps are chained through ok: the first failure skips the rest and is reported once, after the
// last insert.
bool fill(Connection& c)
{
    QString error;
    if (!EnsureSchema(c, &error)) {
        qCritical("%s", qPrintable(error));
        return false;
    }
    // Documents are dated back from today, so the default week and the year in registerFor() find
    // data whenever the benchmark is run.
    const QDate today = QDate::currentDate();
    Transaction tx(c);
    bool ok = !tx.failed();
    ok = ok && BenchInsertRows(c, QStringLiteral("INSERT INTO 仓库信息 (编号, 名称)"), 2, kWarehouses, [](int i) {
        return QVariantList{QString::number(i + 1), QStringLiteral("仓库%1").arg(i + 1)};
    });
    ok = ok && BenchInsertRows(c, QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 级别)"), 3, kGoods, [](int i) {
        return QVariantList{QStringLiteral("G%1").arg(i), QStringLiteral("物品%1").arg(i), 1};
    });
    ok = ok && BenchInsertRows(c, QStringLiteral("INSERT INTO 供应商信息 (编号, 名称, 级别)"), 3, kSuppliers, [](int i) {
        return QVariantList{QStringLiteral("S%1").arg(i), QStringLiteral("单位%1").arg(i), 1};
    });
    ok = ok && c.execute(QStringLiteral("INSERT INTO 员工信息 (编号, 名称) VALUES (?, '管理员')"), {kUser});
    // The reports are built for kUser, who is given viewing rights to all ten warehouses here.
    ok = ok && BenchInsertRows(c, QStringLiteral("INSERT INTO 仓库查看权限 (仓库编号, 员工编号)"), 2, kWarehouses,
                          [](int i) { return QVariantList{QString::number(i + 1), kUser}; });
    // Document 9 has type 8, 状态 0 because 9 % 10 is 9, a date nine days back, warehouse 10 and
    // supplier S9. Sales (type 9) with i divisible by 4 get no supplier: document 8 has none,
    // document 2 has S2, so half of the sales lack one.
    ok = ok && BenchInsertRows(c, QStringLiteral("INSERT INTO 库单信息 (编号, 单据类型, 状态, 用户时间, 仓库编号, 供应商编号, 方式)"),
                          7, kDocuments, [today](int i) {
                              const int type = kTypes[i % 6];
                              return QVariantList{QStringLiteral("D%1").arg(i), type, i % 10 == 9 ? 0 : 1,
                                                  today.addDays(-(i % 365)).toString(QStringLiteral("yyyy-MM-dd")),
                                                  QString::number(i % kWarehouses + 1),
                                                  type == 9 && i % 4 == 0 ? QString() : QStringLiteral("S%1").arg(i % kSuppliers),
                                                  QStringLiteral("方式%1").arg(type)};
                          });
    // Type and warehouse are worked out from the document number with the same formulas as in the
    // header rows above. Change them in both places, or lines will disagree with their documents.
    ok = ok && BenchInsertRows(c, QStringLiteral("INSERT INTO 库房明细 (单据编号, 仓库编号, 商品编号, 数量, 单价, 状态, 单据类型)"),
                          7, kDocuments * kLinesPerDocument, [](int i) {
                              const int document = i / kLinesPerDocument;
                              const int type = kTypes[document % 6];
                              // Incoming types are stored with a positive 数量, the other three with
                              // a negative one. The baseline query therefore sums ABS(数量).
                              const bool in = type == 7 || type == 8 || type == 1;
                              return QVariantList{QStringLiteral("D%1").arg(document),
                                                  QString::number(document % kWarehouses + 1),
                                                  QStringLiteral("G%1").arg((i * 7) % kGoods),
                                                  in ? i % 20 + 1 : -(i % 20 + 1), QStringLiteral("%1.25").arg(i % 90),
                                                  0, type};
                          });
    if (!ok) {
        qCritical("fill: %s", qPrintable(c.errorText()));
        return false;
    }
    if (!tx.commit()) {
        qCritical("fill: %s", qPrintable(c.errorText()));
        return false;
    }
    // Run after the commit, so the query planner has statistics on the filled tables before
    // anything is measured.
    c.execute(QStringLiteral("ANALYZE"));
    return true;
}

// Static, like the PostgreSQL connection below, because the registered benchmarks keep a reference
// to it and run later.
Connection& sqlite()
{
    static Connection c;
    return c;
}
Connection& postgres()
{
    static Connection c;
    return c;
}

// A pass opens the statement and reads back every field, so the cost of fetching the result counts
// as well as that of the query. The statement text is ready before the clock starts.
void query(benchmark::State& state, Connection& c, const QString& sql, const QVariantList& params)
{
    Recordset rs(&c);
    int rows = 0;
    for (auto _ : state) {
        if (!rs.open(sql, params)) {
            state.SkipWithError(qPrintable(c.errorText()));
            return;
        }
        rows = rs.recordCount();
        benchmark::DoNotOptimize(ReadEveryField(rs));
    }
    state.counters["rows"] = rows;
}

// Takes the backend's name as a prefix, so the same set of benchmarks can be registered for either
// connection without their names clashing.
void registerFor(const char* backend, Connection& c)
{
    const QDate today = QDate::currentDate();
    const QString end = today.toString(QStringLiteral("yyyy-MM-dd"));
    const QString week = ReportWeekStart(today).toString(QStringLiteral("yyyy-MM-dd"));
    // Today and the 364 days before it make 365 days, the same span as i % 365 in fill(), so the
    // year takes in all documents.
    const QString year = today.addDays(-364).toString(QStringLiteral("yyyy-MM-dd"));
    // The inner lambda copies the statement and its parameters, which are gone by the time it
    // runs, but holds the connection by reference. The name may be a temporary, since the library
    // keeps its own copy.
    const auto add = [backend, &c](const QString& name, const QString& sql, const QVariantList& params) {
        benchmark::RegisterBenchmark((QString::fromUtf8(backend) + u'_' + name).toUtf8().constData(),
                                     [&c, sql, params](benchmark::State& state) { query(state, c, sql, params); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2.0);
    };
    // Has no date range and no joins: it goes over all the lines and is one yardstick for both the
    // week and the year.
    add(QStringLiteral("PlainGroupByBaseline"),
        QStringLiteral("SELECT 商品编号, 仓库编号, SUM(ABS(数量)) FROM 库房明细 GROUP BY 商品编号, 仓库编号"), {});
    // The label ends the benchmark's name, as in InboundSummaryWeek and InboundSummaryYear; both
    // ranges end today.
    for (const auto& [label, start] : {std::pair{QStringLiteral("Week"), week}, std::pair{QStringLiteral("Year"), year}}) {
        const ReportStatement in = BuildReportQuery(InboundSummaryReport(), start, end, kUser);
        add(QStringLiteral("InboundSummary") + label, in.sql, in.params);
        const ReportStatement out = BuildReportQuery(OutboundSummaryReport(), start, end, kUser);
        add(QStringLiteral("OutboundSummary") + label, out.sql, out.params);
        add(QStringLiteral("SupplySummary") + label, SupplySummary().statement, SummaryRange(start, end));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // fill and registerFor go in as callbacks, together with a connection for each backend.
    return RunOnBothBackends(argc, argv, QStringLiteral("reports"), sqlite(), postgres(), fill, registerFor);
}
