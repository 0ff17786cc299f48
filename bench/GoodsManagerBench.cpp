// The goods manager on a large catalogue: 2,000 categories (two levels) and
// 50,000 goods items, on SQLite. Opening the window (tree, rights, first list
// bound to the grid) and a search by initials through the search box, each
// beside the bare list query it runs, read into a recordset.
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

#include "masterdata/GoodsCatalogue.h"
#include "masterdata/GoodsLists.h"
#include "masterdata/GoodsManagerWindow.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/PinyinInitials.h"
#include "platform/ui/TreeBox.h"
#include "platform/ui/WindowLoader.h"
#include "procedures/AllProcedures.h"
#include "schema/Schema.h"
#include "core/Globals.h"

namespace {

constexpr int kTopCategories = 200;
constexpr int kCategories = 2000;
constexpr int kGoods = 50000;
// Shared by the search box benchmark and its baseline, so both look for the same initials.
const QString kTyped = QStringLiteral("zs");

// The directory is made on the first call and removed with its contents when the static is
// destroyed at program exit.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Names of two to four hanzi of the common block, the same on every run.
QString randomName(std::mt19937& random)
{
    std::uniform_int_distribution<int> length(2, 4);
    // Both bounds are inclusive, and every value fits a single UTF-16 unit, so one QChar per
    // character is enough.
    std::uniform_int_distribution<int> hanzi(0x4E00, 0x9FA5);
    QString name;
    for (int n = length(random); n > 0; --n)
        name += QChar(hanzi(random));
    return name;
}

// Fills the shared connection once, before any benchmark. A false return, from the schema or from
// the commit, makes main stop with exit code 1.
bool fill(Connection& c)
{
    QString error;
    if (!EnsureSchema(c, &error)) {
        qCritical("%s", qPrintable(error));
        return false;
    }
    // The fixed seed makes the data repeatable, but names and categories are drawn from this one
    // generator in turn. An added or moved draw changes everything generated after it.
    std::mt19937 random(20261217);
    QStringList granted;
    Transaction tx(c);
    for (int i = 0; i < kCategories; ++i) {
        // Category codes run from 13000001 to 13002000. Goods codes below run from 10000001 to
        // 10050000, so the two never meet in the shared table.
        const QString code = QStringLiteral("13%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        // The first 200 categories hang under "0", the others under one of those 200. For i = 250
        // the code is 13000251 and the parent 250 % 200 + 1 = 51, that is 13000051, which is
        // already inserted by then.
        const QString parent = i < kTopCategories ? QStringLiteral("0")
                                                  : QStringLiteral("13%1").arg(i % kTopCategories + 1, 6, 10, QLatin1Char('0'));
        // Collects the top-level codes alone; they are stored comma-joined as the 商品权限 of the user
        // below.
        if (i < kTopCategories)
            granted << code;
        c.execute(QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 级别, 上级) VALUES (?, ?, 0, ?)"),
                  {code, randomName(random), parent});
    }
    // The range matches the numbers used in the category codes, so a drawn value can be formatted
    // straight into 上级. Goods land in top-level and second-level categories alike.
    std::uniform_int_distribution<int> category(1, kCategories);
    for (int i = 0; i < kGoods; ++i) {
        const QString name = randomName(random);
        const int in = category(random);
        // Item i = 1050 gets code 10001051, 级别 2 because 1050 % 50 is 0, and 单价 (1050 % 997) / 10
        // = 5.3. It stays visible since 1050 % 100 is 50. In all, 1,000 items have 级别 2 and 500
        // are hidden.
        c.execute(QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 简称, 级别, 上级, 单位, 单价, 隐藏) "
                                 "VALUES (?, ?, ?, ?, ?, '个', ?, ?)"),
                  {QStringLiteral("1%1").arg(i + 1, 7, 10, QLatin1Char('0')), name, TextInitials(name), i % 50 ? 1 : 2,
                   QStringLiteral("13%1").arg(in, 6, 10, QLatin1Char('0')), (i % 997) / 10.0, i % 100 == 0 ? 1 : 0});
    }
    // A user restricted to the categories granted to him (all of them), as
    // most users are: the lists carry the whole category condition.
    c.execute(QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 允许登录, 权限, 商品权限, 可搜隐藏商品) "
                             "VALUES ('1000001', '张三', 1, '27$28$34', ?, 0)"),
              {granted.join(u',')});
    return tx.commit();
}

// Times construction and notifyCreated(). Closing and destroying the window happen with the clock
// stopped.
void OpenGoodsManager(benchmark::State& state)
{
    int rows = 0;
    for (auto _ : state) {
        auto* window = new GoodsManagerWindow;
        window->notifyCreated();
        // Rows() includes the heading row, which is not a goods item.
        rows = window->grid()->Rows() - 1;
        state.PauseTiming();
        window->forceClose();
        // No event loop runs here, so pending deleteLater() calls are carried out by hand.
        // Otherwise closed windows could pile up from pass to pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

// One window serves all passes, so its creation is not part of the measured time.
void SearchByInitials(benchmark::State& state)
{
    auto* window = new GoodsManagerWindow;
    window->notifyCreated();
    int rows = 0;
    for (auto _ : state) {
        window->Edit_搜索->setText(kTyped);
        rows = window->grid()->Rows() - 1;
        state.PauseTiming();
        // QLineEdit emits textChanged only when the text really changes, so the box must be empty
        // before the next pass sets the same text. Blocking the signals keeps this clearing from
        // being announced as a change of its own.
        window->Edit_搜索->blockSignals(true);
        window->Edit_搜索->clear();
        window->Edit_搜索->blockSignals(false);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    window->forceClose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Baselines: the same statements read into a recordset, no window, no grid.
void BareQuery(benchmark::State& state, bool search)
{
    // The order matters: the categories are loaded first, then the rights are applied to them, and
    // the filter is read from the result. All this stays outside the loop, so building the
    // statement is not timed.
    TreeBox tree;
    LoadGoodsCategoryTree(tree);
    LoadGoodsCategoryRights(tree);
    GoodsListRequest request;
    request.filter = ReadGoodsCategoryFilter(tree);
    if (search)
        request.searchInitials = kTyped;
    const GoodsStatement s = GoodsListStatement(gConnection.dialect(), request);
    int rows = 0;
    for (auto _ : state) {
        Recordset rs(&gConnection);
        rs.open(s.sql, s.params);
        rows = rs.recordCount();
    }
    state.counters["rows"] = rows;
}

void FirstListQueryOnly(benchmark::State& state) { BareQuery(state, false); }
void SearchQueryOnly(benchmark::State& state) { BareQuery(state, true); }

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    DatabaseTarget target;
    target.sqliteFile = folder().filePath(QStringLiteral("goods.db"));
    target.createIfMissing = true;
    // Done before the database is opened and before any window exists.
    RegisterAllProcedures();
    // The short circuit keeps fill() from running on a connection that did not open.
    if (!gConnection.open(target) || !fill(gConnection)) {
        qCritical("SQLite set-up failed: %s", qPrintable(gConnection.errorText()));
        return 1;
    }
    // Must name the employee inserted by fill(), whose 商品权限 and 可搜隐藏商品 are the ones meant for this
    // run. Set before the benchmarks create a window.
    gCurrentUser.用户 = {QStringLiteral("1000001"), QStringLiteral("张三")};

    // Each window benchmark is followed by the bare query it is compared with. UseRealTime makes
    // the library go by wall-clock time instead of the CPU time of this thread.
    benchmark::RegisterBenchmark("SQLite_OpenGoodsManager", OpenGoodsManager)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("SQLite_FirstListQueryOnly", FirstListQueryOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("SQLite_SearchByInitials", SearchByInitials)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("SQLite_SearchQueryOnly", SearchQueryOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Closes the database file before the temporary folder is removed at exit.
    gConnection.close();
    return 0;
}
