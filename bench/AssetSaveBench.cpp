// Modifying an asset that has 1,000 accessories: the editor's save (filing
// number, backup of the asset and of its accessories, the asset update and
// 1,000 accessory updates in one transaction) beside the same statements
// written with raw prepared sqlite3 statements. SQLite, one file each.
#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "assets/AssetSave.h"
#include "bench/BenchDatabase.h"
#include "platform/db/Connection.h"
#include "platform/grid/FlexGrid.h"
#include "schema/Schema.h"
#include "shell/core/ShellProcedures.h"

namespace {

constexpr int kAccessories = 1000;
const QString kAsset = QStringLiteral("GDZC2026000001");

QString accessoryNo(int i)
{
    return QStringLiteral("FSZC%1").arg(i, 10, 10, QLatin1Char('0'));
}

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
    for (int i = 0; ok && i < kAccessories; ++i)
        ok = c.execute(QStringLiteral("INSERT INTO 附属设备 (编号, 主资产编号, 物品编号, 数量, 单价) VALUES (?, ?, '13000010', 1, 5)"),
                       {accessoryNo(i), kAsset});
    return (ok && c.commitTrans()) || (c.rollbackTrans() && false);
}

// Every accessory edited: 1,000 updates.
void fillGrid(FlexGrid& grid)
{
    grid.setFormatString(QStringLiteral("编号|物品编号|名称|规格|单位|单价|数量|入帐日期|过保日期|备注"));
    for (int i = 0; i < kAccessories; ++i) {
        grid.AddItem(accessoryNo(i) + QStringLiteral("\t13000010\t打印机\t\t台\t6\t2\t2026-01-01\t\t改"));
        grid.setRowData(grid.Rows() - 1, ASSET_ROW_MODIFIED);
    }
}

double gSaveMs = 0;
double gRawMs = 0;

void B_SaveAssetRecord_1000Accessories(benchmark::State& state)
{
    Connection c;
    if (!c.open(BenchDatabaseTarget(QStringLiteral("asset-save.db"))) || !prepare(c)) {
        state.SkipWithError("set-up failed");
        return;
    }
    FlexGrid grid;
    fillGrid(grid);
    AssetSaveRequest request;
    request.fields.资产编号 = kAsset;
    request.fields.物品编号 = QStringLiteral("13000010");
    request.fields.物品名称 = QStringLiteral("打印机");
    request.fields.资产数量 = QStringLiteral("1");
    request.fields.使用部门编号 = QStringLiteral("30001");
    request.editedAssetNo = kAsset;
    request.accessories = &grid;
    QElapsedTimer timer;
    qint64 nanos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        request.loadedStamp = AssetStampOf(c, kAsset).value_or(QString());
        state.ResumeTiming();
        timer.start();
        const AssetSaveResult r = SaveAssetRecord(c, request, {QStringLiteral("1000001"), QStringLiteral("管理员")});
        nanos += timer.nsecsElapsed();
        if (!r.ok) {
            state.SkipWithError(r.message.toUtf8().constData());
            return;
        }
    }
    gSaveMs = static_cast<double>(nanos) / 1e6 / static_cast<double>(state.iterations());
}

void B_RawSqlite_1000Accessories(benchmark::State& state)
{
    const DatabaseTarget target = BenchDatabaseTarget(QStringLiteral("asset-raw.db"));
    {
        Connection c;
        if (!c.open(target) || !prepare(c)) {
            state.SkipWithError("set-up failed");
            return;
        }
    }
    sqlite3* db = nullptr;
    sqlite3_open(target.sqliteFile.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    sqlite3_stmt* backupAsset = nullptr;
    sqlite3_stmt* backupAccessories = nullptr;
    sqlite3_stmt* updateAsset = nullptr;
    sqlite3_stmt* updateAccessory = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO 资产修改备份 (登记日期, 登记人员编号, 资产编号, 物品编号, 资产数量, 使用部门编号, 操作时间, 备案号) "
                       "SELECT 登记日期, 登记人员编号, 资产编号, 物品编号, 资产数量, 使用部门编号, 操作时间, ?1 "
                       "FROM 固定资产 WHERE 资产编号 = ?2",
                       -1, &backupAsset, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO 附属修改备份 (编号, 主资产编号, 物品编号, 入帐日期, 数量, 单价, 备注, 过保日期, 备案号) "
                       "SELECT 编号, 主资产编号, 物品编号, 入帐日期, 数量, 单价, 备注, 过保日期, ?1 FROM 附属设备 "
                       "WHERE 主资产编号 = ?2",
                       -1, &backupAccessories, nullptr);
    sqlite3_prepare_v2(db,
                       "UPDATE 固定资产 SET 公司编号 = '20001', 登记日期 = datetime('now'), 资产数量 = 1, "
                       "操作时间 = datetime('now'), 最后修改时间 = datetime('now') WHERE 资产编号 = ?1",
                       -1, &updateAsset, nullptr);
    sqlite3_prepare_v2(db,
                       "UPDATE 附属设备 SET 物品编号 = '13000010', 入帐日期 = '2026-01-01', 数量 = 2, 单价 = 6, "
                       "备注 = '改', 过保日期 = NULL WHERE 主资产编号 = ?1 AND 编号 = ?2",
                       -1, &updateAccessory, nullptr);
    const QByteArray asset = kAsset.toUtf8();
    std::vector<QByteArray> numbers;
    for (int i = 0; i < kAccessories; ++i)
        numbers.push_back(accessoryNo(i).toUtf8());
    int filing = 0;
    QElapsedTimer timer;
    qint64 nanos = 0;
    for (auto _ : state) {
        timer.start();
        const QByteArray bah = QStringLiteral("BAH%1").arg(++filing, 8, 10, QLatin1Char('0')).toUtf8();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (sqlite3_stmt* s : {backupAsset, backupAccessories}) {
            sqlite3_bind_text(s, 1, bah.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 2, asset.constData(), -1, SQLITE_STATIC);
            sqlite3_step(s);
            sqlite3_reset(s);
        }
        sqlite3_bind_text(updateAsset, 1, asset.constData(), -1, SQLITE_STATIC);
        sqlite3_step(updateAsset);
        sqlite3_reset(updateAsset);
        for (const QByteArray& no : numbers) {
            sqlite3_bind_text(updateAccessory, 1, asset.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(updateAccessory, 2, no.constData(), -1, SQLITE_STATIC);
            sqlite3_step(updateAccessory);
            sqlite3_reset(updateAccessory);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        nanos += timer.nsecsElapsed();
    }
    for (sqlite3_stmt* s : {backupAsset, backupAccessories, updateAsset, updateAccessory})
        sqlite3_finalize(s);
    sqlite3_close(db);
    gRawMs = static_cast<double>(nanos) / 1e6 / static_cast<double>(state.iterations());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    RegisterShellProcedures();
    benchmark::RegisterBenchmark("SQLite_RawPreparedStatements", B_RawSqlite_1000Accessories)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark("SQLite_SaveAssetRecord", B_SaveAssetRecord_1000Accessories)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (gRawMs > 0)
        std::printf("save / raw = %.2f (%.1f ms / %.1f ms)\n", gSaveMs / gRawMs, gSaveMs, gRawMs);
    return 0;
}
