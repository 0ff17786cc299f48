// The stock queries over a large stock and the stocktaking writes: the stock
// status list over 1,000,000 stock records (20,000 goods in 50 warehouses)
// run by the report into a filled viewer, beside the plain select of the
// table through the same viewer and, read whole, beside its own statement
// read raw; the movements of one goods item over 1,000,000 document lines;
// a temporary count of 5,000 lines; a stocktaking save of 5,000
// differences beside the raw inserts and updates it makes.
// On SQLite always; on PostgreSQL too when SK_PG_HOST / SK_PG_PORT /
// SK_PG_USER name a server (as scripts/test sets them).
#include <QApplication>
#include <QDir>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "bench/BenchDatabase.h"
#include "bench/BenchRawRead.h"
#include "core/ReportFiles.h"
#include "movements/GoodsMovements.h"
#include "movements/StockStatus.h"
#include "movements/Stocktaking.h"
#include "movements/StocktakingSave.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/report/Report.h"
#include "platform/report/ReportViewer.h"
#include "procedures/AllProcedures.h"
#include "schema/Schema.h"

namespace {

constexpr int kGoods = 20000;
constexpr int kWarehouses = 50;
constexpr int kCategories = 200;
constexpr int kDocuments = 100000;
constexpr int kLines = 1000000;
constexpr int kCountLines = 5000;
const QString kUser = QStringLiteral("1000002");
const QString kCountedWarehouse = QStringLiteral("501");

// 20,000 goods in 200 categories, each held in one batch in every one of 50
// warehouses the user may see; 100,000 effective receipts over 2026 with ten
// lines each spread over all goods and warehouses.
bool fill(Connection& c)
{
    if (!BenchEnsureSchema(c))
        return false;
    const QString date = BenchDayOf2026(c, QStringLiteral("i"));
    const QStringList steps = {
        QStringLiteral("INSERT INTO 公司信息 (编号, 名称) VALUES ('1', '本公司')"),
        QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 店面编号) VALUES ('1000002', '张三', '1')"),
        QStringLiteral("INSERT INTO 仓库信息 (编号, 名称) SELECT CAST(500 + i AS VARCHAR(20)), '仓库' || CAST(i AS VARCHAR(20)) "
                       "FROM %1")
            .arg(BenchNumbers(c, kWarehouses)),
        QStringLiteral("INSERT INTO 仓库查看权限 (仓库编号, 员工编号) SELECT CAST(500 + i AS VARCHAR(20)), '1000002' FROM %1")
            .arg(BenchNumbers(c, kWarehouses)),
        QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 简称, 级别, 上级) SELECT CAST(10000 + i AS VARCHAR(20)), "
                       "'分类' || CAST(i AS VARCHAR(20)), 'fl', 0, '0' FROM %1")
            .arg(BenchNumbers(c, kCategories)),
        QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 简称, 级别, 上级, 规格, 单位) SELECT CAST(1000000 + i AS VARCHAR(20)), "
                       "'物品' || CAST(1000000 + i AS VARCHAR(20)), 'wp' || CAST(1000000 + i AS VARCHAR(20)), 1, "
                       "CAST(10000 + i % %2 AS VARCHAR(20)), '规格', '个' FROM %1")
            .arg(BenchNumbers(c, kGoods))
            .arg(kCategories),
        QStringLiteral("INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) SELECT '1', "
                       "CAST(500 + i % %2 AS VARCHAR(20)), CAST(1000000 + i / %2 AS VARCHAR(20)), '', 10, 2.5 FROM %1")
            .arg(BenchNumbers(c, kGoods * kWarehouses))
            .arg(kWarehouses),
        QStringLiteral("INSERT INTO 库单信息 (编号, 经手人, 单据类型, 状态, 用户时间, 操作时间, 方式) "
                       "SELECT 'D' || CAST(i AS VARCHAR(20)), '1000002', 1, 1, %2, %2, '采购入库' FROM %1")
            .arg(BenchNumbers(c, kDocuments), date),
        QStringLiteral("INSERT INTO 库房明细 (单据编号, 店面编号, 仓库编号, 商品编号, 数量, 单价, 单据类型, 发票号) "
                       "SELECT 'D' || CAST(i / 10 AS VARCHAR(20)), '1', CAST(500 + i % %2 AS VARCHAR(20)), "
                       "CAST(1000000 + i % %3 AS VARCHAR(20)), 1, 2.5, 1, '' FROM %1")
            .arg(BenchNumbers(c, kLines))
            .arg(kWarehouses)
            .arg(kGoods),
    };
    Transaction tx(c);
    for (const QString& step : steps)
        if (!BenchExecute(c, step))
            return false;
    return tx.commit() && BenchExecute(c, QStringLiteral("ANALYZE"));
}

void printPlan(Connection& c, const char* what, const StockStatement& s)
{
    BenchPrintPlan(c, what, s.sql, s.params);
}

// What the stock status window does before its user sees the list: the
// template's report runs the statement, the viewer (set up as the window
// sets it) shows the records read so far and fits its columns, and the
// window is painted once. With `everyRecord` it also waits until the viewer
// has read every record, as it does while the user looks at the first ones.
int viewerFill(Connection& c, const StockStatement& s, bool everyRecord)
{
    Report report;
    if (!report.loadFromFile(ReportTemplatePath(QStringLiteral("\\Reports\\Stock_I.grf")))) {
        std::fprintf(stderr, "template: %s\n", report.errorText().toUtf8().constData());
        return -1;
    }
    report.setConnection(&c);
    // Bound to the statement's own values, also when it has none.
    report.setQuery(s.sql, s.params);
    report.setQueryValues(s.params);
    ReportViewer viewer;
    viewer.resize(709, 465);
    viewer.setReport(&report);
    viewer.setGridTitle3D(true);
    viewer.setShowHeader(false);
    viewer.setBorderStyle(3);
    viewer.setGridCenterView(false);
    viewer.setBackgroundColor(0x808080);
    viewer.setResortable(true);
    viewer.setColumnMove(false);
    viewer.start();
    viewer.resizeColumnToFitText();
    viewer.show();
    QCoreApplication::processEvents();
    if (!viewer.errorText().isEmpty()) {
        std::fprintf(stderr, "viewer: %s\n", viewer.errorText().toUtf8().constData());
        return -1;
    }
    while (everyRecord && !viewer.isComplete())
        QCoreApplication::processEvents();
    return viewer.view()->model()->rowCount();
}

std::vector<CountRow> countRows()
{
    std::vector<CountRow> rows;
    for (int i = 0; i < kCountLines; ++i)
        rows.push_back({QString::number(1000000 + i), QStringLiteral("物品%1").arg(1000000 + i), QStringLiteral("规格"),
                        QStringLiteral("个"), QStringLiteral("10"), QStringLiteral("2.5"), QStringLiteral("25"), QString(),
                        QString::number(i % 20), i % 7 ? QString() : QStringLiteral("备注")});
    return rows;
}

// 5,000 gains and losses of one in the counted warehouse, against the book
// quantity of the moment.
StocktakingSaveInput stocktaking(Connection& c, const QString& number)
{
    StocktakingSaveInput input{number, kUser, QStringLiteral("1"), kCountedWarehouse, QStringLiteral("1"), {}};
    Recordset rs(&c);
    rs.open(QStringLiteral("SELECT 商品编号, 数量 FROM 库存信息 WHERE 仓库编号 = ? ORDER BY 商品编号")
                + c.dialect().limit(kCountLines),
            {kCountedWarehouse});
    for (int row = 0; !rs.eof(); rs.moveNext(), ++row) {
        StocktakingDifference d;
        d.goods = rs.text(0);
        d.name = d.goods;
        d.book = rs.decimal(1).value_or(Decimal4());
        d.difference = row % 2 ? Decimal4::fromUnits(10000) : Decimal4::fromUnits(-10000);
        d.price = QStringLiteral("2.5");
        input.rows.push_back(d);
    }
    return input;
}

// The rows the save writes, as plain statements: the header, each line and
// each batch's new quantity.
bool rawStocktakingWrites(Connection& c, const StocktakingSaveInput& input)
{
    Transaction tx(c);
    c.execute(QStringLiteral("INSERT INTO 库单信息 (编号, 单据类型, 状态) VALUES (?, 6, 1)"), {input.number});
    for (const StocktakingDifference& d : input.rows) {
        c.execute(QStringLiteral("INSERT INTO 库房明细 (店面编号, 仓库编号, 单据编号, 商品编号, 数量, 单价, 单据类型, 发票号) "
                                 "VALUES ('1', ?, ?, ?, ?, 2.5, 6, '')"),
                  {input.warehouse, input.number, d.goods, d.difference.toDb()});
        c.execute(QStringLiteral("UPDATE 库存信息 SET 数量 = 数量 + ? WHERE 公司编号 = '1' AND 仓库编号 = ? "
                                 "AND 商品编号 = ? AND 发票号 = ''"),
                  {d.difference.toDb(), input.warehouse, d.goods});
    }
    return tx.commit();
}

struct Figure {
    QString what;
    BenchTime time;
    BenchTime baseline;
    QString baselineName;
    QString goal;
};
std::vector<Figure> gFigures;

// The filled database of a backend, made on first use and shared by the parts.
Connection* database(const QString& backend)
{
    static std::map<QString, std::unique_ptr<Connection>> open;
    auto found = open.find(backend);
    if (found != open.end())
        return found->second.get();
    auto c = std::make_unique<Connection>();
    bool ok = false;
    if (backend == QStringLiteral("SQLite"))
        ok = c->open(BenchDatabaseTarget(QStringLiteral("stocktake.db")));
    else
        ok = BenchPostgresConfigured() && RecreateBenchPostgres(QStringLiteral("bench_stocktake"))
            && c->open(BenchPostgresTarget(QStringLiteral("bench_stocktake")));
    if (!ok || !fill(*c))
        c.reset();
    return open.emplace(backend, std::move(c)).first->second.get();
}

void add(const QString& backend, const QString& what, BenchTime t, BenchTime b, const QString& baseline,
         const QString& goal)
{
    gFigures.push_back({backend + u' ' + what, t, b, baseline, goal});
}

// The stock status list: all, one category, two searches, each until it is
// shown and until every record is read; the plain table through the same
// viewer as the baseline of both.
void stockStatus(Connection& c, const QString& backend)
{
    const StockStatement all = StockStatusStatement(kUser);
    // Bound like the list (the template binds one value); every row has company 1.
    const StockStatement plain{QStringLiteral("SELECT * FROM 库存信息 WHERE 公司编号 = ?"), {QStringLiteral("1")}};
    const BenchTime plainShown = BenchBest([&] { viewerFill(c, plain, false); });
    const BenchTime plainRead = BenchBest([&] { viewerFill(c, plain, true); });
    const QString plainName = QStringLiteral("plain SELECT of 库存信息 into the viewer");
    const std::vector<std::pair<QString, StockStatement>> lists = {
        {QStringLiteral("all"), all},
        {QStringLiteral("one category"), StockStatusInCategory(kUser, QStringLiteral("10007"))},
        {QStringLiteral("initials search"), StockStatusSearch(c, kUser, QStringLiteral("wp100123"))},
        {QStringLiteral("name search"), StockStatusSearch(c, kUser, QStringLiteral("物品100123"))},
    };
    // The whole list is also read beside its own statement read raw, what
    // the engine needs for it; the two in turns.
    BenchRawReader raw(c);
    int rawRows = 0;
    BenchTime allRead, rawRead;
    for (const auto& [name, statement] : lists) {
        const int rows = viewerFill(c, statement, true);
        add(backend, QStringLiteral("stock status, %1 (%2 rows), shown").arg(name).arg(rows),
            BenchBest([&] { viewerFill(c, statement, false); }), plainShown, plainName + QStringLiteral(", shown"),
            QStringLiteral("< 1 s"));
        BenchTime read;
        if (name == QStringLiteral("all")) {
            std::tie(read, rawRead) = BenchBestInTurns([&] { viewerFill(c, statement, true); },
                                                       [&] { rawRows = raw.read(all.sql, all.params); });
            allRead = read;
        } else {
            read = BenchBest([&] { viewerFill(c, statement, true); });
        }
        add(backend, QStringLiteral("stock status, %1, every record read").arg(name), read, plainRead,
            plainName + QStringLiteral(", every record read"), QStringLiteral("(none)"));
    }
    add(backend, QStringLiteral("stock status, all, every record read"), allRead, rawRead,
        QStringLiteral("the same statement read raw (%1, %2 rows)").arg(QString::fromLatin1(raw.how())).arg(rawRows),
        QStringLiteral("(none)"));
    printPlan(c, "the stock status list", all);
    printPlan(c, "one category", lists[1].second);
}

// The movements of one goods item in 2026: the probe, then the list.
void goodsMovements(Connection& c, const QString& backend)
{
    const StockStatement movements = GoodsStockStatement(QStringLiteral("1000123"), QStringLiteral("2026-01-01"),
                                                         QStringLiteral("2026-12-31 23:59:59"), kUser);
    int rows = 0;
    const BenchTime time = BenchBest([&] {
        std::optional<QString> name;
        FirstMovementGoodsName(c, movements, name);
        Recordset rs(&c);
        rs.open(movements.sql, movements.params);
        ReadEveryField(rs);
        rows = rs.recordCount();
    });
    const BenchTime baseline = BenchBest([&] {
        Recordset rs(&c);
        rs.open(QStringLiteral("SELECT * FROM 库房明细 WHERE 商品编号 = ?"), {QStringLiteral("1000123")});
        ReadEveryField(rs);
    });
    add(backend, QStringLiteral("movements of one goods item (%1 lines)").arg(rows), time, baseline,
        QStringLiteral("plain SELECT of its lines"), QStringLiteral("< 1 s"));
    printPlan(c, "the goods movements", movements);
}

// A temporary count of 5,000 lines, beside 5,000 plain inserts of its lines.
void temporaryCount(Connection& c, const QString& backend)
{
    const std::vector<CountRow> counted = countRows();
    bool failed = false;
    const BenchTime time = BenchBest([&] {
        failed = failed || !SaveTemporaryCount(c, QStringLiteral("1"), QStringLiteral("500"), counted).ok();
    });
    const BenchTime raw = BenchBest([&] {
        Transaction tx(c);
        for (const CountRow& r : counted)
            c.execute(QStringLiteral("INSERT INTO 临时盘点明细 (编号, 物品编号, 物品名称, 规格, 单位, 数量, 平均单价, 成本, "
                                     "发票号, 盘点数量, 摘要) VALUES ('RAW', ?, ?, ?, ?, 10, 2.5, 25, '', ?, ?)"),
                      {r[0], r[1], r[2], r[3], r[8], r[9]});
        tx.commit();
    });
    add(backend, QStringLiteral("temporary count of 5,000 lines") + (failed ? QStringLiteral(" FAILED") : QString()),
        time, raw, QStringLiteral("5,000 plain inserts"), QStringLiteral("< 2 s"));
}

// A stocktaking of 5,000 differences, beside its raw inserts and updates.
void stocktakingSave(Connection& c, const QString& backend)
{
    int round = 0;
    bool failed = false;
    StocktakingSaveInput input;
    const BenchTime save = BenchBest([&] { failed = failed || !SaveStocktaking(c, input).ok(); }, 3,
                                     [&] { input = stocktaking(c, QStringLiteral("PDDBENCH%1").arg(++round)); });
    const BenchTime raw = BenchBest([&] { rawStocktakingWrites(c, input); }, 3,
                                    [&] { input = stocktaking(c, QStringLiteral("RAWBENCH%1").arg(++round)); });
    add(backend, QStringLiteral("stocktaking save of 5,000 differences") + (failed ? QStringLiteral(" FAILED") : QString()),
        save, raw, QStringLiteral("raw inserts plus updates"), QStringLiteral("<= 2x baseline"));
}

void registerParts(const char* backend)
{
    const QString name = QString::fromLatin1(backend);
    const std::vector<std::pair<const char*, void (*)(Connection&, const QString&)>> parts = {
        {"StockStatus", stockStatus},
        {"GoodsMovements", goodsMovements},
        {"TemporaryCount", temporaryCount},
        {"StocktakingSave", stocktakingSave},
    };
    for (const auto& [part, run] : parts)
        benchmark::RegisterBenchmark((name + u'/' + QString::fromLatin1(part)).toUtf8().constData(),
                                     [name, run](benchmark::State& state) {
                                         Connection* c = database(name);
                                         if (!c) {
                                             state.SkipWithError("database");
                                             return;
                                         }
                                         for (auto _ : state)
                                             run(*c, name);
                                     })
            ->Unit(benchmark::kSecond)
            ->Iterations(1);
}

void printFigures()
{
    std::printf("\n== Figures beside their baselines (best of three; wall / CPU of this process)\n");
    for (const Figure& f : gFigures)
        std::printf("%s: %.3f s / %.3f s CPU (goal %s); baseline %s %.3f s / %.3f s CPU -> %.2fx\n",
                    f.what.toUtf8().constData(), f.time.wall, f.time.cpu, f.goal.toUtf8().constData(),
                    f.baselineName.toUtf8().constData(), f.baseline.wall, f.baseline.cpu,
                    f.baseline.wall > 0 ? f.time.wall / f.baseline.wall : 0.0);
}

} // namespace


int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The report templates sit in the program folder beside the binaries.
    if (!qEnvironmentVariableIsSet("STOREKEEPER_HOME"))
        qputenv("STOREKEEPER_HOME", QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath().toUtf8());
    RegisterAllProcedures();
    registerParts("SQLite");
    if (BenchPostgresConfigured())
        registerParts("PostgreSQL");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printFigures();
    return 0;
}
