// The asset main window's list on a large register: 100,000 assets over 10
// companies with 200 departments and 50 categories (10 with 4 sub-categories
// each). Opening the base list, and filtering by a category with
// descendants, by a company with its departments and by a usage state, each
// to a filled grid, beside binding the same 22 columns from a plain table
// into the grid. On SQLite always; on PostgreSQL too when
// SK_PG_HOST/SK_PG_PORT/SK_PG_USER name a server.
#include <QApplication>

#include <benchmark/benchmark.h>

#include "assets/Assets.h"
#include "bench/BenchDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "schema/Schema.h"
#include "core/Globals.h"

namespace {

// Fills a database with a generated asset register, then times list statements from opening to a
// bound grid. RunOnBothBackends opens a connection, runs fill on it and then calls registerFor,
// which registers one bindList run per statement; the runs start once set-up is over. Codes and
// parents are computed from row indexes, so the filter builders can name a branch's members
// without querying for them. The parent rules therefore stand twice, in fill and in
// categoryStatement and companyStatement, and must change together.
constexpr int kAssets = 100000;
constexpr int kCompanies = 10;
constexpr int kDepartments = 200;
constexpr int kTopCategories = 10;
constexpr int kCategories = 50;
constexpr int kGoodsPerCategory = 10;
constexpr int kUsageStates = 5;
constexpr int kPlaces = 20;
constexpr int kEmployees = 500;
const QString kUser = QStringLiteral("1000001");

// Joins the prefix to n padded with zeros: code(2, 1) gives 20001 and code(13, 1, 6) gives
// 13000001. The width is a minimum, so a larger n lengthens the code instead of being cut.
QString code(int prefix, int n, int width = 4)
{
    return QString::number(prefix) + QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}
// Indexes count from 0 but codes from 1: company(0) is 20001 and department(199) is 30200.
QString company(int i) { return code(2, i + 1); }
QString department(int i) { return code(3, i + 1); }
QString category(int i) { return code(13, i + 1, 6); }
QString goods(int i) { return code(14, i + 1, 6); }
// employee(0) comes out as 1000001, the same text as kUser.
QString employee(int i) { return code(10, i + 1, 5); }

// The baseline: the rows of the base list as texts of one table without joins.
bool fillPlainTable(Connection& c)
{
    // Needs the asset rows in place, so fill calls this last; on the same connection it reads them
    // before they are committed.
    const AssetStatement base = BaseAssetListStatement(kUser);
    Recordset rs(&c);
    if (!rs.open(base.sql, base.params))
        return false;
    QStringList columns;
    // The names go into CREATE TABLE unquoted, so the base list's column names must be distinct
    // and valid as bare identifiers.
    for (int f = 0; f < rs.fieldCount(); ++f)
        columns << rs.fieldName(f) + QStringLiteral(" VARCHAR(200)");
    if (!c.execute(QStringLiteral("CREATE TABLE 平表 (") + columns.join(QStringLiteral(", ")) + u')'))
        return false;
    // Rows are fetched by number from the recordset, which stays open during the inserts. With a
    // record count of 0 no insert is sent and the table stays empty.
    return BenchInsertRows(c, QStringLiteral("INSERT INTO 平表"), rs.fieldCount(), rs.recordCount(), [&rs](int row) {
        QVariantList values;
        for (int f = 0; f < rs.fieldCount(); ++f)
            values << rs.valueText(row, f);
        return values;
    });
}

bool fill(Connection& c)
{
    QString error;
    if (!EnsureSchema(c, &error)) {
        qCritical("%s", qPrintable(error));
        return false;
    }
    // 200 / 10 gives 20 departments per company, and (50 - 10) / 10 gives 4 sub-categories. Keep
    // the divisions exact: with 205 departments, index 204 would belong to company(10), which is
    // not inserted.
    const int perCompany = kDepartments / kCompanies;
    const int subCategories = (kCategories - kTopCategories) / kTopCategories;
    Transaction tx(c);
    // Each later step is guarded by ok, so the first failure stops further statements and the
    // connection's error text still belongs to it.
    bool ok = !tx.failed();
    ok = ok && BenchInsertRows(c, QStringLiteral("INSERT INTO 公司信息 (编号, 名称)"), 2, kCompanies, [](int i) {
        return QVariantList{company(i), QStringLiteral("公司%1").arg(i)};
    });
    // Half of each company's departments sit under another department.
    ok = ok && BenchInsertRows(c, QStringLiteral("INSERT INTO 部门信息 (编号, 名称, 上级)"), 3, kDepartments,
                          [perCompany](int i) {
                              // Department 25 has own = 5 and hangs under company(1); department
                              // 35 has own = 15 and hangs under department(25), in the same
                              // company. A parent has a lower index than its child, so it is
                              // inserted first or earlier in the same statement.
                              const int own = i % perCompany;
                              const QString parent = own < perCompany / 2 ? company(i / perCompany)
                                                                          : department(i - perCompany / 2);
                              return QVariantList{department(i), QStringLiteral("部门%1").arg(i), parent};
                          });
    ok = ok && BenchInsertRows(c, QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 级别, 上级)"), 4, kCategories,
                          [subCategories](int i) {
                              // Indexes 0 to 9 are top categories with parent 0. Indexes 10 to 13
                              // go under category(0), 14 to 17 under category(1), and 46 to 49
                              // under category(9).
                              const QString parent = i < kTopCategories
                                                         ? QStringLiteral("0")
                                                         : category((i - kTopCategories) / subCategories);
                              return QVariantList{category(i), QStringLiteral("类别%1").arg(i), 0, parent};
                          });
    // Goods share the table with the categories and differ by level 1 instead of 0. Ten
    // consecutive goods share a category: goods 0 to 9 belong to category(0), 490 to 499 to
    // category(49).
    ok = ok && BenchInsertRows(c, QStringLiteral("INSERT INTO 商品信息 (编号, 名称, 级别, 上级, 单位)"), 5,
                          kCategories * kGoodsPerCategory, [](int i) {
                              return QVariantList{goods(i), QStringLiteral("资产%1").arg(i), 1,
                                                  category(i / kGoodsPerCategory), QStringLiteral("台")};
                          });
    ok = ok && BenchInsertRows(c, QStringLiteral("INSERT INTO 使用情况 (编号, 名称)"), 2, kUsageStates, [](int i) {
        return QVariantList{QString::number(i + 1), QStringLiteral("情况%1").arg(i)};
    });
    ok = ok && BenchInsertRows(c, QStringLiteral("INSERT INTO 资产来源 (编号, 名称)"), 2, 3, [](int i) {
        return QVariantList{QString::number(i + 1), QStringLiteral("来源%1").arg(i)};
    });
    ok = ok && BenchInsertRows(c, QStringLiteral("INSERT INTO 仓库信息 (编号, 名称)"), 2, kPlaces, [](int i) {
        return QVariantList{QString::number(i + 1), QStringLiteral("地点%1").arg(i)};
    });
    ok = ok && BenchInsertRows(c, QStringLiteral("INSERT INTO 员工信息 (编号, 名称, 上级, 店面编号)"), 4, kEmployees,
                          [](int i) {
                              // Employee i works in department i % 200, and the company is derived
                              // from that same index so the two agree: employee 250 gets
                              // department(50) and company(2).
                              return QVariantList{i == 0 ? kUser : employee(i), QStringLiteral("员工%1").arg(i),
                                                  department(i % kDepartments),
                                                  company(i % kDepartments / (kDepartments / kCompanies))};
                          });
    // The user may see every company and department, as an asset manager
    // usually may: every row passes the view-right test.
    ok = ok && BenchInsertRows(c, QStringLiteral("INSERT INTO 资产查看权限 (部门编号, 员工编号)"), 2,
                          kCompanies + kDepartments, [](int i) {
                              // Indexes 0 to 9 grant the companies and 10 to 209 the departments,
                              // shifted back by 10.
                              return QVariantList{i < kCompanies ? company(i) : department(i - kCompanies), kUser};
                          });
    ok = ok && BenchInsertRows(
                   c,
                   QStringLiteral("INSERT INTO 固定资产 (资产编号, 公司编号, 物品编号, 使用部门编号, 使用人编号, "
                                  "使用情况编号, 存放地点编号, 资产来源, 资产数量, 资产单价, 资产总价, 登记人员编号, "
                                  "登记日期, 入帐日期, 状态)"),
                   15, kAssets, [](int i) {
                       // 7 has no common factor with 200, nor 13 with 500, so the assets spread
                       // evenly: 500 per department and 200 per goods item. The department and the
                       // employee are picked independently, so asset 1 is in department(7) but
                       // used by employee(1), who works in department(1). State 2 falls on every
                       // fiftieth asset; the others alternate between 0 and 1 by parity.
                       const int dept = (i * 7) % kDepartments;
                       return QVariantList{QStringLiteral("GDZC2026%1").arg(i, 6, 10, QLatin1Char('0')),
                                           company(dept / (kDepartments / kCompanies)),
                                           goods((i * 13) % (kCategories * kGoodsPerCategory)),
                                           department(dept),
                                           employee(i % kEmployees),
                                           QString::number(i % kUsageStates + 1),
                                           QString::number(i % kPlaces + 1),
                                           QString::number(i % 3 + 1),
                                           QStringLiteral("1"),
                                           QStringLiteral("%1.5").arg(i % 1000),
                                           QStringLiteral("%1.5").arg(i % 1000),
                                           kUser,
                                           QStringLiteral("2026-01-02 10:00:00"),
                                           QStringLiteral("2026-01-02"),
                                           i % 50 == 0 ? 2 : i % 2};
                   });
    ok = ok && fillPlainTable(c);
    if (!ok) {
        qCritical("fill: %s", qPrintable(c.errorText()));
        return false;
    }
    if (!tx.commit()) {
        qCritical("fill: %s", qPrintable(c.errorText()));
        return false;
    }
    // Gathers planner statistics after the bulk load, so that plans are chosen from the real table
    // sizes.
    c.execute(QStringLiteral("ANALYZE"));
    return true;
}

Connection& sqlite()
{
    // Created on first call and kept until the program exits, because the registered cases hold a
    // reference to it.
    static Connection c;
    return c;
}
Connection& postgres()
{
    static Connection c;
    return c;
}

// Opens the statement and binds it into a grid as the window does; the rows
// shown keep the work from being optimised away.
void bindList(benchmark::State& state, Connection& c, const AssetStatement& statement)
{
    // Grid and recordset are made before the timed loop and reused, so an iteration measures
    // reopening the statement and rebinding, not construction.
    FlexGrid grid;
    grid.setFixedCols(1);
    Recordset rs(&c);
    int rows = 0;
    for (auto _ : state) {
        if (!rs.open(statement.sql, statement.params)) {
            state.SkipWithError(qPrintable(c.errorText()));
            return;
        }
        grid.setDataSource(&rs);
        // One row is the header. The count ends up in the report, where it shows whether a filter
        // selected what was expected.
        rows = grid.Rows() - 1;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

// Walks the tree level by level: each pass scans all items and collects those whose parent is in
// the previous level. The result leaves out top itself. It ends when a level is empty, so the
// parent rule must not contain a cycle.
QStringList descendantsOf(const QString& top, const std::function<QString(int)>& codeOf, int count,
                          const std::function<QString(int)>& parentOf)
{
    QStringList found;
    QStringList frontier{top};
    while (!frontier.isEmpty()) {
        QStringList next;
        for (int i = 0; i < count; ++i)
            if (frontier.contains(parentOf(i)))
                next << codeOf(i);
        found += next;
        frontier = next;
    }
    return found;
}

AssetStatement categoryStatement()
{
    // Finds 13000011 to 13000014 in the first pass and nothing in the second. With the top
    // category that is 5 of 50 categories, hence 10,000 of the generated assets.
    const int subCategories = (kCategories - kTopCategories) / kTopCategories;
    const QStringList below = descendantsOf(category(0), category, kCategories, [subCategories](int i) {
        return i < kTopCategories ? QStringLiteral("0") : category((i - kTopCategories) / subCategories);
    });
    return FilteredAssetListStatement(kUser, AssetBranch::Category, category(0), below);
}

AssetStatement companyStatement()
{
    // The first pass finds departments 30001 to 30010, the second 30011 to 30020 beneath them, the
    // third nothing. These 20 departments hold 10,000 of the generated assets.
    const int perCompany = kDepartments / kCompanies;
    const QStringList below = descendantsOf(company(0), department, kDepartments, [perCompany](int i) {
        const int own = i % perCompany;
        return own < perCompany / 2 ? company(i / perCompany) : department(i - perCompany / 2);
    });
    return FilteredAssetListStatement(kUser, AssetBranch::OrgUnit, company(0), below);
}

void registerFor(const char* backend, Connection& c)
{
    // The statement is captured by copy because the parameter is gone when the case runs; the
    // connection is captured by reference and must stay open until then. Real time is used because
    // a server's work is not in this process's CPU time.
    const auto add = [backend, &c](const char* name, AssetStatement statement) {
        benchmark::RegisterBenchmark((QString::fromUtf8(backend) + u'_' + QString::fromUtf8(name)).toUtf8().constData(),
                                     [&c, statement](benchmark::State& state) { bindList(state, c, statement); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    };
    add("PlainTableBaseline", {QStringLiteral("SELECT * FROM 平表"), {}});
    add("BaseList", BaseAssetListStatement(kUser));
    add("CategoryWithDescendants", categoryStatement());
    add("CompanyWithDepartments", companyStatement());
    // State 2 is given to assets with i % 5 == 1, which is 20,000 of them.
    add("UsageState", FilteredAssetListStatement(kUser, AssetBranch::UsageState, QStringLiteral("2")));
}

} // namespace

int main(int argc, char** argv)
{
    // Built before the set-up and alive until the runs end, since bindList creates its grids
    // during them. The name below yields assets.db and a server database that also carries the
    // process id.
    QApplication app(argc, argv);
    return RunOnBothBackends(argc, argv, QStringLiteral("assets"), sqlite(), postgres(), fill, registerFor);
}
