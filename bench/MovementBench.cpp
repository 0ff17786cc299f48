// Large transfers and pickups: a 5,000-line transfer saved with no flow and
// approved at its final step (10,000 stored rows and postings each), and a
// 1,000-line pickup saved against prepared statements doing the same
// inserts and stock updates. PostgreSQL parts need SK_PG_HOST / SK_PG_PORT /
// SK_PG_USER (as scripts/test sets them); without them they are skipped.
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/BenchDatabase.h"
#include "core/DbHelpers.h"
#include "movements/MovementApproval.h"
#include "movements/TransferSave.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "procedures/AllProcedures.h"
#include "schema/Schema.h"
#include "stock/DocumentTypes.h"
#include "stock/StockPosting.h"

namespace {

// 200 goods in 25 batches make 5,000 pairs, exactly the length of the largest transfer. With
// fewer, linesOf(5000) would name batches that have no stock.
constexpr int kGoods = 200;
constexpr int kBatches = 25;  // kGoods × kBatches distinct batches in warehouse 1

// The port alone decides, as it is the one setting without a default; host and user fall back to
// the values in postgresTarget().
bool postgresConfigured()
{
    return qEnvironmentVariableIsSet("SK_PG_PORT");
}

DatabaseTarget postgresTarget(const QString& database)
{
    DatabaseTarget t;
    t.backend = Backend::PostgreSQL;
    t.host = qEnvironmentVariable("SK_PG_HOST", QStringLiteral("127.0.0.1"));
    t.port = qEnvironmentVariableIntValue("SK_PG_PORT");
    t.user = qEnvironmentVariable("SK_PG_USER", QStringLiteral("postgres"));
    t.database = database;
    return t;
}

// Gives a benchmark its own database under the given name. False means it could not be opened, or
// that PostgreSQL is not configured, and the caller then skips the benchmark.
bool openDatabase(Connection& c, const char* backend, const QString& name)
{
    if (QString::fromLatin1(backend) == QStringLiteral("SQLite"))
        return c.open(BenchDatabaseTarget(name + QStringLiteral(".db")));
    if (!postgresConfigured())
        return false;
    // A database cannot be dropped or created from within itself, so this is done over a second
    // connection to the "postgres" database.
    Connection admin;
    if (!admin.open(postgresTarget(QStringLiteral("postgres"))))
        return false;
    // An identifier cannot be bound as a parameter, so the name is put into the text. Dropping
    // first clears what an earlier run left.
    admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    // template0 is the template from which PostgreSQL lets a database be created with an encoding
    // different from the server's default.
    if (!admin.execute(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name)))
        return false;
    return c.open(postgresTarget(name));
}

QString goodsCode(int i)
{
    return QStringLiteral("13%1").arg(i, 6, 10, QLatin1Char('0'));
}

QString batchOf(int line)
{
    return QStringLiteral("B%1").arg(line / kGoods);
}

// Schema, users, goods, and stock of 100,000 in every batch of warehouse 1.
bool prepare(Connection& c)
{
    QString error;
    if (!EnsureSchema(c, &error)) {
        std::fprintf(stderr, "schema: %s\n", error.toUtf8().constData());
        return false;
    }
    // Departments and positions here are repeated in headerOf() and in the approver of
    // transferLarge(), and the flow is bound to department 30001. Keep them the same.
    c.execute(QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 上级, 部门, 店面编号, 职位) VALUES "
                             "('1000002', '张三', '30001', '30001', '20001', '会计'), "
                             "('1000003', '李四', '30002', '30002', '20001', '部门经理')"));
    c.execute(QStringLiteral("INSERT INTO 仓库信息 (编号, 名称) VALUES ('1', '一号库'), ('2', '二号库')"));
    Transaction tx(c);
    for (int i = 0; i < kGoods; ++i)
        c.execute(QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 级别) VALUES (?, ?, 1)"),
                  {goodsCode(i), QStringLiteral("商品%1").arg(i)});
    // The stock came in through a receipt, so the ledger holds from the start.
    c.execute(QStringLiteral("INSERT INTO 库单信息 (编号, 单据类型, 状态) VALUES ('RKD0', 1, 1)"));
    // Each stock row gets a ledger line of the same quantity under receipt RKD0. Change the two
    // together, or StockLedgerMismatches() will report differences before any movement is made.
    for (int line = 0; line < kGoods * kBatches; ++line) {
        c.execute(QStringLiteral("INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) "
                                 "VALUES ('20001', '1', ?, ?, 100000, 1)"),
                  {goodsCode(line % kGoods), batchOf(line)});
        c.execute(QStringLiteral("INSERT INTO 库房明细 (店面编号, 仓库编号, 单据编号, 商品编号, 数量, 单价, 单据类型, 发票号) "
                                 "VALUES ('20001', '1', 'RKD0', ?, 100000, 1, 1, ?)"),
                  {goodsCode(line % kGoods), batchOf(line)});
    }
    return tx.commit();
}

// One header serves transfers and pickups: from warehouse 1 to warehouse 2, started by employee
// 1000002. Only the document number differs.
MovementHeader headerOf(const QString& number)
{
    MovementHeader h;
    h.编号 = number;
    h.经手人 = QStringLiteral("1000002");
    h.店面编号 = QStringLiteral("20001");
    h.仓库编号 = QStringLiteral("1");
    h.收货仓编号 = QStringLiteral("2");
    h.日期 = QDate(2026, 12, 17);
    h.initiator = MakeApprover(QStringLiteral("1000002"), QStringLiteral("30001"), QStringLiteral("会计"));
    return h;
}

// Every line moves one unit. With 100,000 in each batch, the few passes of a benchmark cannot run
// the stock down.
std::vector<MovementLine> linesOf(int count)
{
    std::vector<MovementLine> lines;
    lines.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        lines.push_back({goodsCode(i % kGoods), QStringLiteral("商品%1").arg(i % kGoods), QStringLiteral("1"),
                         QStringLiteral("2.5"), batchOf(i), QString()});
    return lines;
}

// One line of the closing printout. The texts are string literals, so plain pointers are enough.
struct Figure {
    const char* what;
    const char* backend;
    double seconds;
};
// Filled by transferLarge() as the benchmarks run and read by printFigures() after they have
// finished.
std::vector<Figure> gFigures;

double seconds(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// --- B1 / B2: a 5,000-line transfer -------------------------------------------------

void transferLarge(benchmark::State& state, const char* backend, bool withFlow)
{
    Connection c;
    if (!openDatabase(c, backend, QStringLiteral("sk_bench_mv%1").arg(withFlow ? 2 : 1)) || !prepare(c)) {
        state.SkipWithError("database not available");
        return;
    }
    if (withFlow) {
        // The approver in the flow is employee 1000003, the same one transferLarge() approves as.
        c.execute(QStringLiteral("INSERT INTO 流程控制 (名称, 审批员编号, 新流程类型) VALUES ('流程', '{1000003$}', 'F')"));
        // Binds the flow to department 30001, the initiator's department in headerOf(), so that
        // the saved transfer waits for approval.
        c.execute(QStringLiteral("INSERT INTO 流程绑定 (流程类型, 部门编号, 单据类型) VALUES ('F', '30001', 5)"));
    }
    const std::vector<MovementLine> lines = linesOf(5000);
    const Approver approver = MakeApprover(QStringLiteral("1000003"), QStringLiteral("30002"), QStringLiteral("部门经理"));
    double worst = 0;
    int n = 0;
    for (auto _ : state) {
        // Counts up so that each pass saves a new document: DBD1, DBD2, DBD3.
        const QString number = QStringLiteral("DBD%1").arg(++n);
        QElapsedTimer timer;
        if (withFlow) {
            // With a flow, saving is only the preparation for the approval, so it is kept out of
            // the library's timing, and the separate timer starts after it.
            state.PauseTiming();
            // Here the save just has to be done; the document takes effect with the approval,
            // which is checked for that below.
            if (!SaveTransferDocument(c, DOC_TYPE_TRANSFER, headerOf(number), lines).done) {
                state.SkipWithError("transfer not saved");
                break;
            }
            state.ResumeTiming();
            timer.start();
            const MovementOutcome r = ApproveMovementDocument(c, DOC_TYPE_TRANSFER, number, approver);
            if (!r.effective)
                state.SkipWithError(r.message.toUtf8().constData());
        } else {
            timer.start();
            const MovementOutcome r = SaveTransferDocument(c, DOC_TYPE_TRANSFER, headerOf(number), lines);
            if (!r.effective)
                state.SkipWithError(r.message.toUtf8().constData());
        }
        // The slowest pass is kept, not the average, because printFigures() sets it beside a limit
        // of 2 s.
        worst = std::max(worst, seconds(timer));
    }
    // Checked once after the loop, so it costs no measured time. A fast run whose ledger and stock
    // disagree is reported as an error.
    if (!StockLedgerMismatches(c).isEmpty())
        state.SkipWithError("ledger does not match the stock");
    gFigures.push_back({withFlow ? "final approval of a 5,000-line transfer" : "save of a 5,000-line transfer, no flow",
                        backend, worst});
}

// BENCHMARK takes a function whose one argument is the state, so backend and flow are fixed in
// small functions like this one.
void B1_TransferSave5000_SQLite(benchmark::State& state)
{
    transferLarge(state, "SQLite", false);
}
void B1_TransferSave5000_PostgreSQL(benchmark::State& state)
{
    transferLarge(state, "PostgreSQL", false);
}
void B2_TransferApprove5000_SQLite(benchmark::State& state)
{
    transferLarge(state, "SQLite", true);
}
void B2_TransferApprove5000_PostgreSQL(benchmark::State& state)
{
    transferLarge(state, "PostgreSQL", true);
}

// --- B3: a 1,000-line pickup against prepared inserts and updates -------------------

// The same rows as the pickup writes: header, OUT and IN line per grid line,
// and the two stock rows of each line moved by one update each.
bool rawPickup(Connection& c, const QString& number, const std::vector<MovementLine>& lines)
{
    Transaction tx(c);
    // Read once and used for the header and all lines.
    const QString now = GetServerTime(c);
    c.execute(QStringLiteral("INSERT INTO 库单信息 (编号, 经手人, 仓库编号, 收货仓编号, 操作时间, 用户时间, 单据类型, 状态, 方式) "
                             "VALUES (?, '1000002', '1', '2', ?, '2026-12-17', 13, 1, '领货单')"),
              {number, now});
    // Both statements are prepared once and executed for every row. They use the connection's own
    // database handle, so they belong to the transaction above.
    QSqlQuery insert(c.database());
    insert.prepare(QStringLiteral("INSERT INTO 库房明细 (店面编号, 仓库编号, 单据编号, 商品编号, 数量, 单价, 状态, 单据类型, "
                                  "操作日期, 发票号) VALUES ('20001', ?, ?, ?, ?, ?, 0, 13, ?, ?)"));
    QSqlQuery update(c.database());
    // The quantity is bound as text, so it is cast before being added. An update that finds no row
    // still counts as executed, which is why pickup1000() creates the rows of warehouse 2
    // beforehand.
    update.prepare(QStringLiteral("UPDATE 库存信息 SET 数量 = 数量 + CAST(? AS NUMERIC) WHERE 公司编号 = '20001' "
                                  "AND 仓库编号 = ? AND 商品编号 = ? AND 发票号 = ?"));
    for (const MovementLine& l : lines) {
        // Side 0 takes one unit out of warehouse 1, side 1 puts it into warehouse 2. A pickup of
        // 1,000 lines thus makes 2,000 inserts and 2,000 updates.
        for (int side = 0; side < 2; ++side) {
            const QString warehouse = side == 0 ? QStringLiteral("1") : QStringLiteral("2");
            const QString quantity = side == 0 ? QStringLiteral("-1") : QStringLiteral("1");
            // Positions count the question marks from 0; the values written into the SQL itself
            // are not counted.
            insert.bindValue(0, warehouse);
            insert.bindValue(1, number);
            insert.bindValue(2, l.编号);
            insert.bindValue(3, quantity);
            insert.bindValue(4, l.单价);
            insert.bindValue(5, now);
            insert.bindValue(6, l.发票号);
            update.bindValue(0, quantity);
            update.bindValue(1, warehouse);
            update.bindValue(2, l.编号);
            update.bindValue(3, l.发票号);
            // Leaves without committing, and pickup1000() reports the pickup as not saved.
            if (!insert.exec() || !update.exec())
                return false;
        }
    }
    return tx.commit();
}

// Average seconds per pickup, index 0 for SQLite and 1 for PostgreSQL, in this array and the next.
// Zero means not measured.
double gRaw[2] = {0, 0};
double gOurs[2] = {0, 0};

void pickup1000(benchmark::State& state, const char* backend, bool raw)
{
    Connection c;
    const int slot = QString::fromLatin1(backend) == QStringLiteral("SQLite") ? 0 : 1;
    // The raw and the regular pickup get separate databases, filled alike, so neither works on
    // rows the other has written.
    if (!openDatabase(c, backend, QStringLiteral("sk_bench_mv3%1").arg(raw ? 1 : 2)) || !prepare(c)) {
        state.SkipWithError("database not available");
        return;
    }
    // The receiving batches exist, so the raw updates find their rows.
    if (raw)
        c.execute(QStringLiteral("INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) "
                                 "SELECT 公司编号, '2', 商品编号, 发票号, 0, 单价 FROM 库存信息"));
    const std::vector<MovementLine> lines = linesOf(1000);
    int n = 0;
    QElapsedTimer total;
    // Started after the preparation and read once after the loop; divided by n it gives the
    // average, unlike the slowest pass kept for transfers.
    total.start();
    for (auto _ : state) {
        const QString number = QStringLiteral("LHD%1").arg(++n);
        // Both ways write under the same document numbers and lines; they differ in the code that
        // does the saving.
        const bool ok = raw ? rawPickup(c, number, lines)
                            : SaveTransferDocument(c, DOC_TYPE_PICKUP, headerOf(number), lines).effective;
        if (!ok)
            state.SkipWithError("pickup not saved");
    }
    (raw ? gRaw : gOurs)[slot] = n > 0 ? seconds(total) / n : 0;
}

void B3_RawPickup1000_SQLite(benchmark::State& state)
{
    pickup1000(state, "SQLite", true);
}
void B3_SavePickup1000_SQLite(benchmark::State& state)
{
    pickup1000(state, "SQLite", false);
}
void B3_RawPickup1000_PostgreSQL(benchmark::State& state)
{
    pickup1000(state, "PostgreSQL", true);
}
void B3_SavePickup1000_PostgreSQL(benchmark::State& state)
{
    pickup1000(state, "PostgreSQL", false);
}

void printFigures()
{
    std::printf("\n== Figures beside their baselines\n");
    for (const Figure& f : gFigures)
        std::printf("%s, %s: slowest %.3f s (target < 2 s)\n", f.what, f.backend, f.seconds);
    const char* backends[] = {"SQLite", "PostgreSQL"};
    for (int i = 0; i < 2; ++i)
        if (gRaw[i] > 0 && gOurs[i] > 0)
            std::printf("1,000-line pickup, %s: SavePickup %.3f s, prepared inserts and updates %.3f s -> %.2f x "
                        "(target <= 2 x)\n",
                        backends[i], gOurs[i], gRaw[i], gOurs[i] / gRaw[i]);
}

} // namespace

// A fixed count lets the library run the function once. Otherwise it would call it again with
// growing counts to find a suitable one, and prepare the database anew each time.
BENCHMARK(B1_TransferSave5000_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(B1_TransferSave5000_PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(B2_TransferApprove5000_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(B2_TransferApprove5000_PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3);
// The raw pickup and the regular save are given the same number of passes, so their averages rest
// on equally many documents.
BENCHMARK(B3_RawPickup1000_SQLite)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(B3_SavePickup1000_SQLite)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(B3_RawPickup1000_PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(B3_SavePickup1000_PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Done before any benchmark opens a database or saves a document.
    RegisterAllProcedures();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Has to come last, as the figures are gathered while the benchmarks run.
    printFigures();
    return 0;
}
