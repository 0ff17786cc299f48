// Saving and posting stock documents against raw SQL doing the same writes,
// approving a large document, and many clients posting at once on
// PostgreSQL against a hand-written replay of the statements a save sends
// and against pgbench on the same server. Each figure is printed
// beside its baseline. PostgreSQL parts need SK_PG_HOST / SK_PG_PORT /
// SK_PG_USER (as scripts/test sets them); without them they are skipped.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "access/ApprovalFlows.h"
#include "bench/BenchDatabase.h"
#include "bench/SaveReplay.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "procedures/AllProcedures.h"
#include "schema/Schema.h"
#include "stock/DocumentSave.h"
#include "stock/DocumentTypes.h"
#include "stock/StockPosting.h"

namespace {

// Goods drawn at random come from this range, and `prepare` and the opening stock cover the same
// range, so every drawn code has its 商品信息 row. Ten draws out of 200 can hit the same goods twice,
// so a document may move one batch more than once.
constexpr int kGoods = 200;
const QString kCompany = QStringLiteral("20001");
const QString kWarehouse = QStringLiteral("1");

// The port alone decides: host and user have defaults in `postgresTarget`, while an unset port
// would read as 0.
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
    t.password = qEnvironmentVariable("SK_PG_PASSWORD");
    t.database = database;
    return t;
}

// A fresh PostgreSQL database of the given name.
bool recreatePostgres(const QString& name)
{
    // PostgreSQL can neither drop nor create the database a session is connected to, so this goes
    // through the server's own `postgres` database.
    Connection admin;
    if (!admin.open(postgresTarget(QStringLiteral("postgres"))))
        return false;
    // The result can be ignored: if the old database could not be dropped, CREATE fails on the
    // taken name and the caller gets false.
    admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    // template0 accepts an encoding other than the server's default, which template1 may refuse.
    // The name goes into the text unquoted, since an identifier cannot be a bound value, so it has
    // to be a plain lower-case word.
    return admin.execute(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name));
}

// The number is padded to six digits, so every code has eight characters: 7 gives 13000007 and 199
// gives 13000199.
QString goodsCode(int i)
{
    return QStringLiteral("13%1").arg(i, 6, 10, QLatin1Char('0'));
}

// Schema, procedures, the saving user and the goods.
bool prepare(Connection& c)
{
    QString error;
    if (!EnsureSchema(c, &error)) {
        std::fprintf(stderr, "schema: %s\n", error.toUtf8().constData());
        return false;
    }
    // The first user saves the documents and the second approves them in B2. Their numbers,
    // departments and posts are repeated in `initiator`, `headerOf`, `replayDocument` and
    // `approveLarge`, and have to change together.
    c.execute(QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 上级, 部门, 店面编号, 职位) VALUES "
                             "('1000002', '张三', '30001', '30001', '20001', '会计'), "
                             "('1000003', '李四', '30002', '30002', '20001', '部门经理')"));
    // One transaction around all the goods spares a commit for each row.
    Transaction tx(c);
    for (int i = 0; i < kGoods; ++i)
        c.execute(QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 级别) VALUES (?, ?, 1)"),
                  {goodsCode(i), QStringLiteral("商品%1").arg(i)});
    return tx.commit();
}

// The department 30001 is the one `approveLarge` binds a flow to. B1 and B3 bind none.
Approver initiator()
{
    return MakeApprover(QStringLiteral("1000002"), QStringLiteral("30001"), QStringLiteral("会计"));
}

// The type given here has to be the one passed in the save's options as well; the callers hand the
// same value to both.
StockDocumentHeader headerOf(const QString& number, int type)
{
    StockDocumentHeader h;
    h.编号 = number;
    h.经手人 = QStringLiteral("1000002");
    h.仓库编号 = kWarehouse;
    h.用户时间 = QStringLiteral("2026-12-17");
    h.单据类型 = type;
    return h;
}

// Each line takes three numbers from the generator in a fixed order: goods, quantity, price. The
// same seed and count therefore give the same lines, which B1 relies on for its two sides and B3
// for its replay.
std::vector<StockDocumentLine> linesOf(std::mt19937& random, int count, bool issue)
{
    std::vector<StockDocumentLine> lines;
    lines.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        StockDocumentLine l;
        l.店面编号 = kCompany;
        l.仓库编号 = kWarehouse;
        l.商品编号 = goodsCode(static_cast<int>(random() % kGoods));
        // Units are ten-thousandths: a draw of 4 gives (1 + 4) * 10000 = 50000, a quantity of 5,
        // or -5 for an issue. Quantities run from 1 to 5 and are never zero.
        l.数量 = Decimal4::fromUnits((issue ? -1 : 1) * (1 + static_cast<qint64>(random() % 5)) * 10000);
        // The price runs from 10000 to 99999 units, that is 1.0000 to 9.9999, and is set for
        // issues too.
        l.单价 = Decimal4::fromUnits(10000 + static_cast<qint64>(random() % 90000));
        // With one company, warehouse and batch number throughout, stock rows differ only by
        // goods, so concurrent clients keep meeting on the same 200 rows.
        l.发票号 = QStringLiteral("P1");
        lines.push_back(l);
    }
    return lines;
}

// --- B1: a 10-line document through the save against raw sqlite3 ---------------

double gSaveSeconds = 0;
// Mean seconds per document, like the one above. Zero means that side has not run, and
// `printFigures` then leaves the B1 line out.
double gRawSeconds = 0;

void B1_SaveStockDocument_SQLite(benchmark::State& state)
{
    Connection c;
    c.open(BenchDatabaseTarget(QStringLiteral("b1-save.db")));
    prepare(c);
    // The same seed as in `B1_RawSqliteTransaction`, so both sides store the same goods,
    // quantities and prices.
    std::mt19937 random(1);
    int n = 0;
    // A timer of its own beside the benchmark's, because `printFigures` needs the mean after the
    // run. It covers the save alone; drawing the number and the lines stays outside both.
    QElapsedTimer timer;
    qint64 nanos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString number = DrawDocumentNumber(c, DOC_TYPE_PURCHASE_RECEIPT);
        const std::vector<StockDocumentLine> lines = linesOf(random, 10, false);
        ++n;
        state.ResumeTiming();
        timer.start();
        const SaveResult r = SaveStockDocument(c, headerOf(number, DOC_TYPE_PURCHASE_RECEIPT), lines,
                                               {DOC_TYPE_PURCHASE_RECEIPT, true, initiator()});
        nanos += timer.nsecsElapsed();
        if (!r.ok())
            state.SkipWithError(r.error.toUtf8().constData());
    }
    gSaveSeconds = static_cast<double>(nanos) / 1e9 / n;
    state.SetItemsProcessed(state.iterations());
}

void B1_RawSqliteTransaction(benchmark::State& state)
{
    const QString file = BenchDatabaseTarget(QStringLiteral("b1-raw.db")).sqliteFile;
    {
        // The program's own connection builds the schema and goods, and the block ends its life
        // before the raw handle opens the same file.
        Connection c;
        c.open(BenchDatabaseTarget(QStringLiteral("b1-raw.db")));
        prepare(c);
    }
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    // In WAL mode with synchronous=FULL each commit syncs the log to disk, so the baseline pays
    // for durability too. The synchronous setting belongs to the connection and has to be made on
    // this handle.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    sqlite3_stmt* header = nullptr;
    sqlite3_stmt* line = nullptr;
    sqlite3_stmt* stock = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO 库单信息 (编号, 经手人, 仓库编号, 操作时间, 用户时间, 单据类型, 状态, 方式) "
                       "VALUES (?, '1000002', '1', '2026-12-17 10:00:00', '2026-12-17', 7, 1, '采购入库')",
                       -1, &header, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO 库房明细 (店面编号, 仓库编号, 单据编号, 商品编号, 数量, 单价, 状态, 单据类型, 操作日期, 发票号) "
                       "VALUES ('20001', '1', ?, ?, ?, ?, 0, 7, '2026-12-17 10:00:00', 'P1')",
                       -1, &line, nullptr);
    // A batch met again only has its quantity raised; its price stays that of the first insert. 3
    // at 2.0 followed by 2 at 5.0 leaves 5 at 2.0.
    sqlite3_prepare_v2(db,
                       "INSERT INTO 库存信息 (公司编号, 仓库编号, 商品编号, 发票号, 数量, 单价) VALUES ('20001', '1', ?, 'P1', ?, ?) "
                       "ON CONFLICT (公司编号, 仓库编号, 商品编号, 发票号) DO UPDATE SET 数量 = 数量 + excluded.数量",
                       -1, &stock, nullptr);
    std::mt19937 random(1);
    int n = 0;
    QElapsedTimer timer;
    qint64 nanos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray number = QStringLiteral("RAW%1").arg(++n).toUtf8();
        const std::vector<StockDocumentLine> lines = linesOf(random, 10, false);
        // The UTF-8 texts are made before the clock starts. They must also outlive the steps
        // below, because SQLITE_STATIC tells SQLite to keep the pointer and not copy the text.
        std::vector<QByteArray> goods;
        for (const StockDocumentLine& l : lines)
            goods.push_back(l.商品编号.toUtf8());
        state.ResumeTiming();
        timer.start();
        // IMMEDIATE takes the write lock at the start instead of at the first insert.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_text(header, 1, number.constData(), -1, SQLITE_STATIC);
        sqlite3_step(header);
        // A statement that has been stepped must be reset before values can be bound to it again.
        sqlite3_reset(header);
        for (size_t i = 0; i < lines.size(); ++i) {
            const double quantity = lines[i].数量.toDouble();
            const double price = lines[i].单价->toDouble();
            sqlite3_bind_text(line, 1, number.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(line, 2, goods[i].constData(), -1, SQLITE_STATIC);
            sqlite3_bind_double(line, 3, quantity);
            sqlite3_bind_double(line, 4, price);
            sqlite3_step(line);
            sqlite3_reset(line);
            sqlite3_bind_text(stock, 1, goods[i].constData(), -1, SQLITE_STATIC);
            sqlite3_bind_double(stock, 2, quantity);
            sqlite3_bind_double(stock, 3, price);
            sqlite3_step(stock);
            sqlite3_reset(stock);
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(db));
        nanos += timer.nsecsElapsed();
    }
    gRawSeconds = static_cast<double>(nanos) / 1e9 / n;
    // Statements go before the handle: `sqlite3_close` refuses to close a connection that still
    // has unfinalized ones.
    sqlite3_finalize(header);
    sqlite3_finalize(line);
    sqlite3_finalize(stock);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations());
}

// --- B2: approving a 5,000-line document --------------------------------------

struct ApprovalFigure {
    // Points at a string literal passed by the caller, so nothing has to own or free it.
    const char* backend;
    double seconds = -1;
};
// One entry for each backend whose approvals were started; a skipped PostgreSQL run adds none and
// prints no line.
std::vector<ApprovalFigure> gApprovals;

// Each round saves a fresh 5,000-line document with the clock paused, then times its approval
// alone. Over 200 goods that is about 25 moves to each batch.
void approveLarge(benchmark::State& state, Connection& c, const char* backend)
{
    if (!prepare(c)) {
        state.SkipWithError("database not prepared");
        return;
    }
    // One step with one approver. The flow type 20261217001 ties this row to the binding below,
    // and without the two the save would not leave the document waiting.
    c.execute(QStringLiteral("INSERT INTO 流程控制 (名称, 审批员编号, 新流程类型) VALUES ('审批', '{1000003$}', '20261217001')"));
    c.execute(QStringLiteral("INSERT INTO 流程绑定 (流程类型, 部门编号, 单据类型) VALUES ('20261217001', '30001', 7)"));
    std::mt19937 random(2);
    int n = 0;
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString number = QStringLiteral("CGD%1").arg(++n);
        const SaveResult saved = SaveStockDocument(c, headerOf(number, DOC_TYPE_PURCHASE_RECEIPT),
                                                   linesOf(random, 5000, false), {DOC_TYPE_PURCHASE_RECEIPT, true, initiator()});
        // A document that took effect on saving would leave nothing to approve, so the timing
        // would mean nothing; the run stops instead.
        if (!saved.ok() || saved.effective) {
            state.SkipWithError("document not saved waiting");
            break;
        }
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const ApproveResult r = ApproveAndPost(c, DOC_TYPE_PURCHASE_RECEIPT, number,
                                               MakeApprover(QStringLiteral("1000003"), QStringLiteral("30002"),
                                                            QStringLiteral("部门经理")));
        // The slowest approval is kept, not the mean, since the target is an upper limit.
        worst = std::max(worst, static_cast<double>(timer.nsecsElapsed()) / 1e9);
        // The flow has a single step, so this one approval has to be the final one.
        if (r.outcome != ApproveOutcome::Final)
            state.SkipWithError(r.error.toUtf8().constData());
    }
    gApprovals.push_back({backend, worst});
}

void B2_ApproveAndPost5000_SQLite(benchmark::State& state)
{
    Connection c;
    c.open(BenchDatabaseTarget(QStringLiteral("b2.db")));
    approveLarge(state, c, "SQLite");
}

void B2_ApproveAndPost5000_PostgreSQL(benchmark::State& state)
{
    if (!postgresConfigured() || !recreatePostgres(QStringLiteral("sk_bench_b2"))) {
        state.SkipWithError("PostgreSQL not configured (SK_PG_PORT)");
        return;
    }
    Connection c;
    c.open(postgresTarget(QStringLiteral("sk_bench_b2")));
    approveLarge(state, c, "PostgreSQL");
}

// --- B3: eight clients posting for a while, against the replay and pgbench -------

struct ThroughputFigure {
    // Negative values mean not measured: `printFigures` prints the B3 lines only once this is zero
    // or more.
    double ours = -1;
    double pgbench = -1;
    int failures = 0;
    int deadlocks = 0;
    int shortIssues = 0;
    int mismatches = -1;
    replay::Figure replayed;
    int replayMismatches = -1;
};
ThroughputFigure gThroughput;

// An unset, non-numeric, zero or negative value gives 30. B3 spends this time three times over: on
// the saves, the replay and pgbench.
int benchSeconds()
{
    const int s = qEnvironmentVariableIntValue("SK_BENCH_SECONDS");
    return s > 0 ? s : 30;
}

// A client's n-th document for the replay, drawn as linesOf draws the saved
// ones: receipts and sales issues in turn.
replay::Document replayDocument(std::mt19937& random, int client, int n)
{
    replay::Document d;
    // The prefix R keeps these numbers apart from the D numbers of the saves, which are already in
    // the same database.
    d.number = QStringLiteral("R%1-%2").arg(client).arg(n);
    // Even numbers are receipts and odd ones issues, as in the clients' loop in B3.
    d.issue = n % 2 == 1;
    d.type = d.issue ? DOC_TYPE_SALES_ISSUE : DOC_TYPE_PURCHASE_RECEIPT;
    d.company = kCompany;
    d.warehouse = kWarehouse;
    d.batch = QStringLiteral("P1");
    d.handler = QStringLiteral("1000002");
    d.department = QStringLiteral("30001");
    d.userDate = QStringLiteral("2026-12-17");
    for (int i = 0; i < 10; ++i) {
        replay::Line l;
        // The draws must keep the order and ranges of `linesOf`. `replay::Run` seeds client t with
        // t + 10, as B3 does, so R3-5 carries the lines of D3-5; one extra draw on either side
        // would shift everything after it.
        l.goods = goodsCode(static_cast<int>(random() % kGoods));
        l.quantity = (d.issue ? -1 : 1) * (1 + static_cast<qint64>(random() % 5)) * 10000;
        l.price = 10000 + static_cast<qint64>(random() % 90000);
        d.lines.push_back(l);
    }
    return d;
}

// Returns transactions per second, or -1 when pgbench cannot be run, fails, runs over its time or
// prints no figure.
double runPgbench(const QString& database, int seconds)
{
    const QString bin = QStringLiteral("/usr/lib/postgresql/15/bin/pgbench");
    const DatabaseTarget t = postgresTarget(database);
    const QStringList common{QStringLiteral("-h"), t.host, QStringLiteral("-p"), QString::number(t.port),
                             QStringLiteral("-U"), t.user};
    QProcess init;
    // Scale 10 makes ten branch rows. Each pgbench transaction updates one of them, so with fewer
    // rows than the eight clients they would mostly wait for each other.
    init.start(bin, common + QStringList{QStringLiteral("-i"), QStringLiteral("-s"), QStringLiteral("10"), database});
    if (!init.waitForFinished(600000) || init.exitCode() != 0)
        return -1;
    QProcess run;
    // Eight connections on eight threads, to match the eight clients of the saves and the replay.
    run.start(bin, common + QStringList{QStringLiteral("-c"), QStringLiteral("8"), QStringLiteral("-j"),
                                        QStringLiteral("8"), QStringLiteral("-T"), QString::number(seconds), database});
    // The wait allows two minutes beyond the run itself: 30 seconds give (30 + 120) * 1000 =
    // 150000 ms.
    if (!run.waitForFinished((seconds + 120) * 1000) || run.exitCode() != 0)
        return -1;
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("tps = ([0-9.]+)")).match(out);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

void B3_EightClientsPosting_PostgreSQL(benchmark::State& state)
{
    const QString database = QStringLiteral("sk_bench_b3");
    if (!postgresConfigured() || !recreatePostgres(database)) {
        state.SkipWithError("PostgreSQL not configured (SK_PG_PORT)");
        return;
    }
    const int seconds = benchSeconds();
    for (auto _ : state) {
        {
            Connection c;
            c.open(postgresTarget(database));
            prepare(c);
            // Every batch starts with stock, so that issues mostly pass.
            std::vector<StockPosting> opening;
            // Each batch opens with 1,000,000 at a price of 1.0000. A ten-line issue takes at most
            // 10 * 5 = 50 from one batch, so it would take 20,000 such issues to empty it. The LL
            // suffix matters: 10,000,000,000 units do not fit in an int.
            for (int i = 0; i < kGoods; ++i)
                opening.push_back({QStringLiteral("IN"), kCompany, kWarehouse, goodsCode(i), QStringLiteral("P1"),
                                   Decimal4::fromUnits(1000000 * 10000LL), Decimal4::fromUnits(10000)});
            // The opening document, its lines and its posting commit together, so the stock has
            // matching 库房明细 lines before the first client starts.
            Transaction tx(c);
            c.execute(QStringLiteral("INSERT INTO 库单信息 (编号, 经手人, 仓库编号, 单据类型, 状态) VALUES ('CGD0', '1000002', '1', 7, 1)"));
            for (const StockPosting& p : opening)
                c.execute(QStringLiteral("INSERT INTO 库房明细 (店面编号, 仓库编号, 单据编号, 商品编号, 数量, 单价, 单据类型, 发票号) "
                                         "VALUES (?, ?, 'CGD0', ?, ?, ?, 7, 'P1')"),
                          {p.company, p.warehouse, p.goods, p.quantity.toDb(), p.price.toDb()});
            PostStockLines(c, opening);
            if (!tx.commit()) {
                state.SkipWithError("opening stock not stored");
                return;
            }
        }
        std::atomic<bool> stop{false};
        std::atomic<int> saved{0};
        std::atomic<int> failures{0};
        std::atomic<int> deadlocks{0};
        std::atomic<int> shortIssues{0};
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < 8; ++t) {
            // `t` is captured by value because the loop goes on changing it while the thread
            // starts. The rest is shared by reference, which holds because all threads are waited
            // for before these variables go out of scope.
            threads.emplace_back(QThread::create([&, t] {
                // Each thread opens a connection of its own, so the eight clients are eight server
                // sessions.
                Connection own;
                if (!own.open(postgresTarget(database))) {
                    ++failures;
                    return;
                }
                std::mt19937 random(static_cast<unsigned>(t + 10));
                for (int n = 0; !stop; ++n) {
                    const bool issue = n % 2 == 1;
                    const int type = issue ? DOC_TYPE_SALES_ISSUE : DOC_TYPE_PURCHASE_RECEIPT;
                    const SaveResult r = SaveStockDocument(own, headerOf(QStringLiteral("D%1-%2").arg(t).arg(n), type),
                                                           linesOf(random, 10, issue), {type, true, initiator()});
                    if (r.ok())
                        ++saved;
                    else if (r.stage == SaveStage::Posting && r.code == STOCK_SHORT)
                        ++shortIssues;
                    else {
                        ++failures;
                        // A deadlock is counted under failures as well, so the two figures overlap
                        // and must not be added.
                        if (r.error.contains(QLatin1String("deadlock")))
                            ++deadlocks;
                    }
                }
            }));
            threads.back()->start();
        }
        QThread::sleep(static_cast<unsigned long>(seconds));
        // The flag is read only between documents, so a save already under way finishes and is
        // still counted.
        stop = true;
        for (auto& t : threads)
            t->wait();
        // The divisor is the nominal time: 6,000 documents saved in 30 seconds give 200 per
        // second.
        gThroughput.ours = static_cast<double>(saved) / seconds;
        gThroughput.failures = failures;
        gThroughput.deadlocks = deadlocks;
        gThroughput.shortIssues = shortIssues;
        Connection check;
        check.open(postgresTarget(database));
        // Counted before the replay writes to the same tables, so this figure belongs to the saves
        // alone. The count after the replay covers both.
        gThroughput.mismatches = static_cast<int>(StockLedgerMismatches(check).size());
        // The three loads run one after another, so none competes with another for the server. The
        // replay starts from the tables and stock the saves have left.
        gThroughput.replayed = replay::Run(postgresTarget(database), 8, seconds, replayDocument);
        gThroughput.replayMismatches = static_cast<int>(StockLedgerMismatches(check).size());
        gThroughput.pgbench = runPgbench(database, seconds);
    }
}

void printFigures()
{
    std::printf("\n== Figures beside their baselines\n");
    // Times are turned into relative speed by dividing raw by save: 2.0 ms raw against 2.5 ms
    // saved is 80 %.
    if (gSaveSeconds > 0 && gRawSeconds > 0)
        std::printf("B1 SQLite 10-line document: SaveStockDocument %.3f ms, raw sqlite3 %.3f ms -> %.0f %% of raw "
                    "(target >= 60 %%)\n",
                    gSaveSeconds * 1000, gRawSeconds * 1000, 100.0 * gRawSeconds / gSaveSeconds);
    for (const ApprovalFigure& f : gApprovals)
        std::printf("B2 %s ApproveAndPost of 5,000 lines: slowest %.3f s (target < 2 s)\n", f.backend, f.seconds);
    // A pgbench figure of -1 prints as it is, with 0 % beside it instead of a negative ratio.
    if (gThroughput.ours >= 0)
        std::printf("B3 PostgreSQL 8 clients, 10-line documents: %.1f documents/s, pgbench %.1f tps -> %.0f %% "
                    "(target >= 50 %%); failures %d, deadlock errors %d, short issues %d, ledger mismatches %d\n",
                    gThroughput.ours, gThroughput.pgbench,
                    gThroughput.pgbench > 0 ? 100.0 * gThroughput.ours / gThroughput.pgbench : 0.0, gThroughput.failures,
                    gThroughput.deadlocks, gThroughput.shortIssues, gThroughput.mismatches);
    if (gThroughput.ours >= 0) {
        const replay::Figure& r = gThroughput.replayed;
        std::printf("B3 PostgreSQL 8 clients, 10-line documents: %.1f documents/s, the save's statements replayed "
                    "through libpq %.1f documents/s -> %.0f %%; replay failures %d, deadlock errors %d, short issues "
                    "%d, ledger mismatches after it %d\n",
                    gThroughput.ours, r.documentsPerSecond,
                    r.documentsPerSecond > 0 ? 100.0 * gThroughput.ours / r.documentsPerSecond : 0.0, r.failures,
                    r.deadlocks, r.shortIssues, gThroughput.replayMismatches);
    }
}

} // namespace

// With a fixed count the library does not call the function again and again to find one, so each
// database is prepared once per run.
BENCHMARK(B1_RawSqliteTransaction)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(B1_SaveStockDocument_SQLite)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(B2_ApproveAndPost5000_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(B2_ApproveAndPost5000_PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3);
// One iteration, since the function keeps its own time. The database is recreated outside the
// loop, so a second round would meet the CGD0 and D numbers of the first.
BENCHMARK(B3_EightClientsPosting_PostgreSQL)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv)
{
    // Qt takes its own options out of the arguments first, and `benchmark::Initialize` then reads
    // what is left.
    QApplication app(argc, argv);
    RegisterAllProcedures();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Runs last because it reads the globals the benchmarks fill in; a benchmark left out by a
    // filter leaves its starting values and prints nothing here.
    printFigures();
    return 0;
}
