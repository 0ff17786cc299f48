// The review window of a 5,000-line purchase receipt, opened and approved
// with its posting, and the desk count over 100,000 waiting documents for
// 50 approvers (the token condition cannot use an index), each beside a
// baseline from the same run. PostgreSQL parts need SK_PG_HOST / SK_PG_PORT /
// SK_PG_USER (as scripts/test sets them); without them they are skipped.
// Run with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "access/ApproverTokens.h"
#include "bench/BenchDatabase.h"
#include "core/Globals.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/WindowLoader.h"
#include "procedures/AllProcedures.h"
#include "schema/Schema.h"
#include "stock/Desk.h"
#include "stock/DocumentSave.h"
#include "stock/DocumentTypes.h"
#include "stock/ReviewWindow.h"
#include "stock/ReviewWindowRegistration.h"

namespace {

// Runs two timed scenarios, each on SQLite and on PostgreSQL, and prints the slowest pass of each
// next to its baseline. A case has openFresh point the shared gConnection at a new database, seeds
// it, and times its loop with its own QElapsedTimer besides the library's clock. The results
// collect in gFigures, which main prints after the last case. main must register the procedures
// and review windows and install the message box handler before any case runs.
constexpr int kGoods = 200;

// A fresh database on the backend, opened as the program's connection.
bool openFresh(const char* backend, const QString& name)
{
    // The connection may still be on the previous case's database, so it is released before that
    // file or database is replaced.
    gConnection.close();
    DatabaseTarget target;
    if (QString::fromLatin1(backend) == QStringLiteral("SQLite")) {
        target = BenchDatabaseTarget(name + QStringLiteral(".db"));
    } else {
        // Returns false without a message when no server is configured; the caller then reports
        // the case as skipped.
        if (!BenchPostgresConfigured() || !RecreateBenchPostgres(name))
            return false;
        target = BenchPostgresTarget(name);
    }
    QString error;
    if (!gConnection.open(target) || !EnsureSchema(gConnection, &error)) {
        std::fprintf(stderr, "%s: %s%s\n", backend, gConnection.errorText().toUtf8().constData(),
                     error.toUtf8().constData());
        return false;
    }
    return true;
}

// Pads to six digits after the prefix, so 7 gives 13000007. Seeding and the receipt lines both use
// it, which keeps each line pointing at an existing item as long as i stays below kGoods.
QString goodsCode(int i)
{
    return QStringLiteral("13%1").arg(i, 6, 10, QLatin1Char('0'));
}

bool seedPeopleAndGoods()
{
    Connection& c = gConnection;
    // 1000002 submits the receipts and 1000003 approves them in reviewLarge, so these codes and
    // departments must agree with the ones used there.
    c.execute(QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 上级, 部门, 店面编号, 职位) VALUES "
                             "('1000002', '张三', '30001', '30001', '20001', '会计'), "
                             "('1000003', '李四', '30002', '30002', '20001', '部门经理')"));
    c.execute(QStringLiteral("INSERT INTO 仓库信息 (编号, 名称) VALUES ('1', '一号库')"));
    c.execute(QStringLiteral("INSERT INTO 仓库查看权限 (仓库编号, 员工编号) VALUES ('1', '1000003')"));
    c.beginTrans();
    for (int i = 0; i < kGoods; ++i)
        c.execute(QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 级别) VALUES (?, ?, 1)"),
                  {goodsCode(i), QStringLiteral("商品%1").arg(i)});
    return c.commitTrans();
}

// The text pointers are kept, not copied, until main prints them, so they must be string literals
// or live as long. Times are in seconds.
struct Figure {
    const char* what;
    const char* backend;
    double seconds = -1;
    double baseline = -1;
};
std::vector<Figure> gFigures;

// --- R1: review window of a 5,000-line purchase receipt, opened and approved ---

void reviewLarge(benchmark::State& state, const char* backend)
{
    if (!openFresh(backend, QStringLiteral("sk_bench_review")) || !seedPeopleAndGoods()) {
        state.SkipWithError("database not prepared");
        return;
    }
    Connection& c = gConnection;
    // The flow names 1000003 as approver and is bound to 30001, the department given for the
    // submitter. The check after saving relies on this set-up to leave the receipt waiting instead
    // of effective.
    c.execute(QStringLiteral("INSERT INTO 流程控制 (名称, 审批员编号, 新流程类型) VALUES ('审批', '{1000003$}', '20261217001')"));
    c.execute(QStringLiteral("INSERT INTO 流程绑定 (流程类型, 部门编号, 单据类型) VALUES ('20261217001', '30001', 7)"));
    // Clears what an earlier case left before signing in as the approver.
    gCurrentUser = {};
    gCurrentUser.用户 = {QStringLiteral("1000003"), QStringLiteral("李四")};
    gCurrentUser.职位 = QStringLiteral("部门经理");
    gCurrentUser.部门 = {QStringLiteral("30002"), {}};
    gCurrentUser.公司 = {QStringLiteral("20001"), {}};
    std::mt19937 random(3);
    double worst = 0;
    double worstBaseline = 0;
    int n = 0;
    for (auto _ : state) {
        // Building and saving the receipt and reading the baseline stay outside the library's
        // time.
        state.PauseTiming();
        // Each pass approves its receipt, so the next needs a new one: CGD1, CGD2, CGD3.
        const QString number = QStringLiteral("CGD%1").arg(++n);
        StockDocumentHeader h;
        h.编号 = number;
        h.经手人 = QStringLiteral("1000002");
        h.仓库编号 = QStringLiteral("1");
        h.用户时间 = QStringLiteral("2026-12-17");
        h.单据类型 = DOC_TYPE_PURCHASE_RECEIPT;
        std::vector<StockDocumentLine> lines;
        for (int i = 0; i < 5000; ++i) {
            StockDocumentLine l;
            l.店面编号 = QStringLiteral("20001");
            l.仓库编号 = QStringLiteral("1");
            l.商品编号 = goodsCode(static_cast<int>(random() % kGoods));
            // Quantities run from 10,000 to 50,000 units in steps of 10,000, and prices from
            // 10,000 to 99,999 units.
            l.数量 = Decimal4::fromUnits((1 + static_cast<qint64>(random() % 5)) * 10000);
            l.单价 = Decimal4::fromUnits(10000 + static_cast<qint64>(random() % 90000));
            l.发票号 = QStringLiteral("P1");
            lines.push_back(l);
        }
        const SaveResult saved = SaveStockDocument(c, h, lines, {DOC_TYPE_PURCHASE_RECEIPT, true,
                                                                 MakeApprover(QStringLiteral("1000002"),
                                                                              QStringLiteral("30001"), QStringLiteral("会计"))});
        if (!saved.ok() || saved.effective) {
            state.SkipWithError("document not saved waiting");
            break;
        }
        // Baseline: reading the same lines with the same statement.
        QElapsedTimer timer;
        timer.start();
        // Runs while the receipt still waits and before the window opens, so the database may
        // already have these rows cached when the window reads them.
        Recordset rs(&c);
        rs.open(ReviewLinesSql(c.dialect(), false), {number});
        benchmark::DoNotOptimize(ReadEveryField(rs));
        worstBaseline = std::max(worstBaseline, static_cast<double>(timer.nsecsElapsed()) / 1e9);
        state.ResumeTiming();

        // Restarted here, so the figure covers opening, approval and the deletions below, but not
        // the status query after them.
        timer.start();
        OpenReviewWindowForType(DOC_TYPE_PURCHASE_RECEIPT, number);
        // The window is looked up by name; the cast gives null both when none is open and when it
        // is of another class.
        auto* w = qobject_cast<ReviewWindow*>(WindowLoader::findOpen(QStringLiteral("PurchaseReceiptReviewWindow")));
        if (!w) {
            state.SkipWithError("window did not open");
            break;
        }
        w->Button_审核->click();
        // No event loop runs here, so objects handed to deleteLater would linger into the next
        // pass. Delivering the events destroys them within the measured time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        worst = std::max(worst, static_cast<double>(timer.nsecsElapsed()) / 1e9);
        // Message boxes are answered automatically, so a refused approval might go unnoticed; the
        // stored status is what proves it.
        Recordset check(&c);
        check.open(QStringLiteral("SELECT 状态 FROM 库单信息 WHERE 编号 = ?"), {number});
        if (check.field(0).toInt() != DOC_STATUS_EFFECTIVE)
            state.SkipWithError("not approved");
    }
    gFigures.push_back({"R1 review window of 5,000 lines: open + 审核 with posting", backend, worst, worstBaseline});
}

// BENCHMARK takes a function with the state alone, so these wrappers supply the backend, and their
// names serve for filtering.
void R1_ReviewAndApprove5000_SQLite(benchmark::State& state)
{
    reviewLarge(state, "SQLite");
}

void R1_ReviewAndApprove5000_PostgreSQL(benchmark::State& state)
{
    reviewLarge(state, "PostgreSQL");
}

// --- R2: desk count, 100,000 waiting documents for 50 approvers --------------

void deskCount(benchmark::State& state, const char* backend)
{
    if (!openFresh(backend, QStringLiteral("sk_bench_desk")) || !seedPeopleAndGoods()) {
        state.SkipWithError("database not prepared");
        return;
    }
    Connection& c = gConnection;
    // Approvers 1001000 … 1001049; the document i waits for approver i mod 50.
    const bool seeded =
        c.execute(QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 上级, 部门, 店面编号, 职位) "
                                 "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49) "
                                 "SELECT CAST(1001000 + i AS TEXT), '审批' || CAST(i AS TEXT), '30001', '30001', "
                                 "'20001', '职员' FROM n"))
        && c.execute(QStringLiteral("INSERT INTO 库单信息 (编号, 经手人, 仓库编号, 用户时间, 单据类型, 状态, 流程, 方式) "
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                                    "SELECT 'CGD' || CAST(i AS TEXT), '1000002', '1', '2026-12-17', 7, 0, "
                                    "'{' || CAST(1001000 + i % 50 AS TEXT) || '$}', '采购入库' FROM n"));
    if (!seeded) {
        state.SkipWithError(c.errorText().toUtf8().constData());
        return;
    }
    UserRecord user;
    // Approver 7 is named by the token {1001007$} in documents 7, 57, 107 and so on up to 99957.
    user.用户 = {QStringLiteral("1001007"), QStringLiteral("审批7")};
    user.职位 = QStringLiteral("职员");
    user.部门 = {QStringLiteral("30001"), {}};
    double worst = 0;
    double worstBaseline = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const DeskCounts counts = CountDeskItems(c.target(), user);
        worst = std::max(worst, static_cast<double>(timer.nsecsElapsed()) / 1e9);
        // Guards against timing a count that found nothing for this user.
        if (!counts.alert)
            state.SkipWithError("nothing counted");
        state.PauseTiming();
        // Baseline: every waiting document counted, no token condition.
        timer.start();
        Recordset rs(&c);
        rs.open(QStringLiteral("SELECT COUNT(*) FROM 待办工作"));
        benchmark::DoNotOptimize(rs.field(0).toLongLong());
        worstBaseline = std::max(worstBaseline, static_cast<double>(timer.nsecsElapsed()) / 1e9);
        state.ResumeTiming();
    }
    gFigures.push_back({"R2 desk count, 100,000 waiting documents, 50 approvers", backend, worst, worstBaseline});
}

void R2_DeskCount_SQLite(benchmark::State& state)
{
    deskCount(state, "SQLite");
}

void R2_DeskCount_PostgreSQL(benchmark::State& state)
{
    deskCount(state, "PostgreSQL");
}

} // namespace

// Fixed counts stop the library from repeating such costly passes until its timing settles.
BENCHMARK(R1_ReviewAndApprove5000_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(R1_ReviewAndApprove5000_PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(R2_DeskCount_SQLite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(R2_DeskCount_PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    RegisterAllProcedures();
    RegisterReviewWindows();
    // Answers Ok at once, since a modal box would wait for a click that never comes.
    MessageBoxService::setHandler([](const QString&, int, const QString&) { return MessageBoxService::Ok; });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The label's first two characters choose the printed target: R1 gets 2 s, others 1 s. It is
    // for reading only; a slower run still exits with 0.
    for (const Figure& f : gFigures)
        std::printf("%s, %s: slowest %.3f s (target < %s); baseline %.3f s\n", f.what, f.backend, f.seconds,
                    QString::fromLatin1(f.what).startsWith(QStringLiteral("R1")) ? "2 s" : "1 s", f.baseline);
    gConnection.close();
    return 0;
}
