// Modifying an asset that has 1,000 accessories: the editor's save (filing
// number, backup of the asset and of its accessories, the asset update and
// 1,000 accessory updates in one transaction) beside the same statements
// written with raw prepared sqlite3 statements. SQLite, one file each;
// BENCH_ROUNDS sets the number of rounds (101).
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "assets/AssetSave.h"
#include "bench/BenchDatabase.h"
#include "core/CoreProcedures.h"
#include "platform/db/Connection.h"
#include "schema/Schema.h"

namespace {

// Times one save of an asset through SaveAssetRecord against two hand-written SQLite versions, one
// binding its values and one with constants in the text. Each side prepares its own file with the
// same starting rows in open(), which must succeed before save() is called. timeRound then runs
// the sides in rotating order and collects their times, from which medians and ratios are
// reported. An empty string from a save means success; other text aborts the benchmark.
constexpr int kAccessories = 1000;
const QString kAsset = QStringLiteral("GDZC2026000001");

QString accessoryNo(int i)
{
    // Pads to ten digits, so accessory 0 is FSZC0000000000 and accessory 999 is FSZC0000000999.
    return QStringLiteral("FSZC%1").arg(i, 10, 10, QLatin1Char('0'));
}

// Creates the schema, then the starting rows in one transaction, referenced rows before those that
// refer to them. OurSave and RawSave both call it, so they start from equal data.
bool prepare(Connection& c)
{
    QString error;
    if (!EnsureSchema(c, &error))
        return false;
    bool ok = c.beginTrans();
    ok = ok && c.execute(QStringLiteral("INSERT INTO 公司信息 (编号, 名称) VALUES ('20001', '总公司')"));
    ok = ok && c.execute(QStringLiteral("INSERT INTO 部门信息 (编号, 名称, 上级) VALUES ('30001', '财务部', '20001')"));
    ok = ok && c.execute(QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 级别, 上级) VALUES ('13000010', '打印机', 1, '0')"));
    ok = ok && c.execute(QStringLiteral("INSERT INTO 固定资产 (资产编号, 物品编号, 使用部门编号, 资产数量, 状态) "
                                        "VALUES (?, '13000010', '30001', 1, 0)"),
                         {kAsset});
    // Accessories start with quantity 1 and price 5, which differ from the edited values, so the
    // first round changes every row.
    for (int i = 0; ok && i < kAccessories; ++i)
        ok = c.execute(QStringLiteral("INSERT INTO 附属设备 (编号, 主资产编号, 物品编号, 数量, 单价) VALUES (?, ?, '13000010', 1, 5)"),
                       {accessoryNo(i), kAsset});
    // Commits when everything succeeded. Otherwise, or when the commit itself fails, the right
    // side rolls back, and the && false makes the result false whatever the rollback returns.
    return (ok && c.commitTrans()) || (c.rollbackTrans() && false);
}

// Every accessory edited: 1,000 updates.
std::vector<AccessoryRow> editedAccessories()
{
    // The values must match those in RawSave, both the constants in its update and the texts
    // save() binds: quantity 2, price 6, date 2026-01-01. A change on one side only would compare
    // different writes.
    std::vector<AccessoryRow> rows;
    for (int i = 0; i < kAccessories; ++i)
        rows.push_back({ASSET_ROW_MODIFIED, accessoryNo(i), QStringLiteral("13000010"), QStringLiteral("打印机"),
                        QStringLiteral("6"), QStringLiteral("2"), QStringLiteral("2026-01-01"), {}, QStringLiteral("改")});
    return rows;
}

// The editor's save of the asset, its backups and its 1,000 accessories.
class OurSave {
public:
    bool open()
    {
        if (!m_connection.open(BenchDatabaseTarget(QStringLiteral("asset-save.db"))) || !prepare(m_connection))
            return false;
        // The request is built once and reused for all rounds; only its loaded version is
        // replaced, by load().
        m_request.fields.资产编号 = kAsset;
        m_request.fields.物品编号 = QStringLiteral("13000010");
        m_request.fields.物品名称 = QStringLiteral("打印机");
        m_request.fields.资产数量 = QStringLiteral("1");
        m_request.fields.使用部门编号 = QStringLiteral("30001");
        m_request.editedAssetNo = kAsset;
        m_request.accessories = editedAccessories();
        return true;
    }
    // The version is read as the editor reads it when it loads, untimed.
    void load() { m_request.loaded = AssetVersionOf(m_connection, kAsset).value_or(AssetVersion{}); }
    QString save()
    {
        // Uses the version from the latest load(), which the round loop calls before each round
        // and so after this side's previous save.
        const AssetSaveResult r =
            SaveAssetRecord(m_connection, m_request, {QStringLiteral("1000001"), QStringLiteral("管理员")});
        return r.ok ? QString() : r.message;
    }

private:
    Connection m_connection;
    AssetSaveRequest m_request;
};

// The same rows written with prepared sqlite3 statements on a file opened
// with the program's own settings (WAL, full sync, foreign keys), so both
// sides pay the same for a commit. With `boundValues` each accessory's
// values are bound as texts, as a program writing the rows of a grid does
// (and as the save does); without, they are constants in the statement
// text, the baseline of earlier runs, which SQLite need not convert.
class RawSave {
public:
    RawSave(const char* fileName, bool boundValues) : m_fileName(QString::fromUtf8(fileName)), m_bound(boundValues) {}
    ~RawSave()
    {
        // Statements must be finalized before the close, since sqlite3_close refuses a connection
        // that still has some. Both calls accept null, so this also works after an open() that
        // failed halfway.
        for (sqlite3_stmt* s : {m_backupAsset, m_backupAccessories, m_updateAsset, m_updateAccessory})
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    bool open()
    {
        // Asked for once and kept: with BENCH_SQLITE_DIR set, a second call would delete the file
        // that was just filled.
        const DatabaseTarget target = BenchDatabaseTarget(m_fileName);
        {
            // The inner block ends the life of the program's connection before the raw handle
            // opens the same file.
            Connection c;
            if (!c.open(target) || !prepare(c))
                return false;
        }
        // SQLite usually hands back a handle even when opening fails, and the destructor closes
        // it.
        if (sqlite3_open(target.sqliteFile.toUtf8().constData(), &m_db) != SQLITE_OK)
            return false;
        // WAL mode is stored in the file, but synchronous and foreign_keys belong to a connection,
        // so they have to be set on this handle again.
        sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;", nullptr,
                     nullptr, nullptr);
        // Copies the row inside the database, with the filing number as ?1 and the asset number as
        // ?2. The accessory backup uses the same two positions, so save() can bind both in one
        // loop.
        bool ok = prepareStatement(
            "INSERT INTO 资产修改备份 (登记日期, 登记人员编号, 资产编号, 物品编号, 资产数量, 使用部门编号, 操作时间, 备案号) "
            "SELECT 登记日期, 登记人员编号, 资产编号, 物品编号, 资产数量, 使用部门编号, 操作时间, ?1 "
            "FROM 固定资产 WHERE 资产编号 = ?2",
            &m_backupAsset);
        ok = ok && prepareStatement(
            "INSERT INTO 附属修改备份 (编号, 主资产编号, 物品编号, 入帐日期, 数量, 单价, 备注, 过保日期, 备案号) "
            "SELECT 编号, 主资产编号, 物品编号, 入帐日期, 数量, 单价, 备注, 过保日期, ?1 FROM 附属设备 "
            "WHERE 主资产编号 = ?2",
            &m_backupAccessories);
        ok = ok && prepareStatement(
            "UPDATE 固定资产 SET 公司编号 = '20001', 登记日期 = datetime('now'), 资产数量 = 1, "
            "操作时间 = datetime('now'), 最后修改时间 = datetime('now') WHERE 资产编号 = ?1",
            &m_updateAsset);
        // Both texts keep ?1 for the asset and ?2 for the accessory; only the bound form goes on
        // to ?3 to ?8.
        ok = ok && prepareStatement(m_bound ? "UPDATE 附属设备 SET 物品编号 = ?3, 入帐日期 = ?4, 数量 = ?5, 单价 = ?6, "
                                              "备注 = ?7, 过保日期 = ?8 WHERE 主资产编号 = ?1 AND 编号 = ?2"
                                            : "UPDATE 附属设备 SET 物品编号 = '13000010', 入帐日期 = '2026-01-01', "
                                              "数量 = 2, 单价 = 6, 备注 = '改', 过保日期 = NULL "
                                              "WHERE 主资产编号 = ?1 AND 编号 = ?2",
                                    &m_updateAccessory);
        // Converted to UTF-8 once, so the timed saves do not pay for it.
        m_asset = kAsset.toUtf8();
        for (int i = 0; i < kAccessories; ++i)
            m_numbers.push_back(accessoryNo(i).toUtf8());
        return ok;
    }
    QString save()
    {
        // The first save gives BAH00000001, the next BAH00000002. The bytes are bound without a
        // copy, so this variable has to live until both backups have been stepped.
        const QByteArray bah = QStringLiteral("BAH%1").arg(++m_filing, 8, 10, QLatin1Char('0')).toUtf8();
        // Takes the write lock at the start rather than at the first insert.
        bool ok = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        // The backups run before the updates, so they store the values from before this save.
        for (sqlite3_stmt* s : {m_backupAsset, m_backupAccessories}) {
            sqlite3_bind_text(s, 1, bah.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 2, m_asset.constData(), -1, SQLITE_STATIC);
            // step() stands on the left of && so that it runs, and resets the statement, even when
            // an earlier one failed.
            ok = step(s) && ok;
        }
        sqlite3_bind_text(m_updateAsset, 1, m_asset.constData(), -1, SQLITE_STATIC);
        ok = step(m_updateAsset) && ok;
        for (const QByteArray& no : m_numbers) {
            sqlite3_bind_text(m_updateAccessory, 1, m_asset.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(m_updateAccessory, 2, no.constData(), -1, SQLITE_STATIC);
            if (m_bound) {
                // The five texts fill ?3 to ?7 in the order of the SET list, which leaves index at
                // 8 for the NULL date.
                int index = 3;
                for (const char* value : {"13000010", "2026-01-01", "2", "6", "改"})
                    sqlite3_bind_text(m_updateAccessory, index++, value, -1, SQLITE_STATIC);
                sqlite3_bind_null(m_updateAccessory, index);
            }
            ok = step(m_updateAccessory) && ok;
        }
        ok = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
        return ok ? QString() : QString::fromUtf8(sqlite3_errmsg(m_db));
    }

private:
    bool prepareStatement(const char* sql, sqlite3_stmt** statement)
    {
        return sqlite3_prepare_v2(m_db, sql, -1, statement, nullptr) == SQLITE_OK;
    }
    // These statements return no rows, so SQLITE_DONE is the one successful result. The reset is
    // needed before new values can be bound; it keeps the old bindings, which save() replaces
    // before the next step.
    static bool step(sqlite3_stmt* s)
    {
        const bool done = sqlite3_step(s) == SQLITE_DONE;
        sqlite3_reset(s);
        return done;
    }

    QString m_fileName;
    bool m_bound;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_backupAsset = nullptr;
    sqlite3_stmt* m_backupAccessories = nullptr;
    sqlite3_stmt* m_updateAsset = nullptr;
    sqlite3_stmt* m_updateAccessory = nullptr;
    QByteArray m_asset;
    // Bound with SQLITE_STATIC, so SQLite reads these buffers directly; they must not change while
    // a save is running.
    std::vector<QByteArray> m_numbers;
    int m_filing = 0;
};

// One entry per timed round in each list, in milliseconds.
struct Samples {
    std::vector<double> wall;
    std::vector<double> cpu;
};

// Takes a copy because it sorts. An even count averages the middle two: 4, 1, 3, 2 gives 2.5. The
// list must not be empty, which main ensures by asking for at least one round.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double best(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

// One round of a side: wall and CPU milliseconds; the error when it failed.
QString timeRound(const std::function<QString()>& save, Samples& into)
{
    // CPU time is read outside the wall timer, so reading it does not count as wall time. It
    // covers the whole process, and is scaled from seconds to milliseconds.
    const double cpu = BenchCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    const QString error = save();
    into.wall.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    into.cpu.push_back((BenchCpuSeconds() - cpu) * 1e3);
    return error;
}

// The sides take turns round by round, each first in its share of the
// rounds, so that a burst of load on the shared machine falls on all of
// them; the figure is the ratio of the medians.
void B_SaveVsRaw_1000Accessories(benchmark::State& state)
{
    const int rounds = static_cast<int>(state.range(0));
    OurSave ours;
    RawSave raw("asset-raw.db", true);
    RawSave literal("asset-literal.db", false);
    if (!ours.open() || !raw.open() || !literal.open()) {
        state.SkipWithError("set-up failed");
        return;
    }
    struct Side {
        std::function<QString()> save;
        Samples times;
    };
    // The order matters: the report below picks the sides by index 0, 1 and 2. The lambdas refer
    // to the local objects, which outlive this vector's use.
    std::vector<Side> sides;
    sides.push_back({[&ours] { return ours.save(); }, {}});
    sides.push_back({[&raw] { return raw.save(); }, {}});
    sides.push_back({[&literal] { return literal.save(); }, {}});
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            // Untimed, and done for each round because the previous round's save has modified the
            // asset.
            ours.load();
            for (size_t i = 0; i < sides.size(); ++i) {
                // Round 0 runs sides 0, 1, 2, round 1 runs 1, 2, 0 and round 2 runs 2, 0, 1. With
                // 101 rounds the sides come first 34, 34 and 33 times.
                Side& side = sides[(static_cast<size_t>(round) + i) % sides.size()];
                const QString error = timeRound(side.save, side.times);
                if (!error.isEmpty()) {
                    state.SkipWithError(error.toUtf8().constData());
                    return;
                }
            }
        }
    }
    const Samples& o = sides[0].times;
    const Samples& r = sides[1].times;
    const Samples& l = sides[2].times;
    // The benchmark's own time covers all rounds of all three sides together, so the useful
    // figures are these counters. Their ratio is against the side with bound values.
    state.counters["save_ms"] = median(o.wall);
    state.counters["raw_ms"] = median(r.wall);
    state.counters["ratio"] = median(o.wall) / median(r.wall);
    std::printf("%d rounds, milliseconds               median wall   best wall   median CPU\n", rounds);
    const auto line = [](const char* what, const Samples& t) {
        std::printf("  %-34s %8.2f    %8.2f     %8.2f\n", what, median(t.wall), best(t.wall), median(t.cpu));
    };
    line("SaveAssetRecord", o);
    line("raw prepared, values bound", r);
    line("raw prepared, constant values", l);
    // Divides the save's median or best by the other side's, so 1.5 means the save took half as
    // long again. The goal is only printed; it does not affect the exit code.
    const auto ratio = [&o](const char* what, const Samples& t) {
        std::printf("save / %s: median wall %.2f, best wall %.2f, median CPU %.2f (goal <= 2)\n", what,
                    median(o.wall) / median(t.wall), best(o.wall) / best(t.wall), median(o.cpu) / median(t.cpu));
    };
    ratio("raw, values bound", r);
    ratio("raw, constant values", l);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    RegisterCoreProcedures();
    // An unset, non-numeric, zero or negative BENCH_ROUNDS falls back to 101. The iteration count
    // is fixed at 1 because the rounds are repeated inside the function, and more iterations would
    // repeat the whole set.
    benchmark::RegisterBenchmark("SQLite_SaveVsRaw_1000Accessories", B_SaveVsRaw_1000Accessories)
        ->Arg(qEnvironmentVariableIntValue("BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 101)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
