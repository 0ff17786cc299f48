// Searching 100,000 names by typed pinyin initials: f_GetPy computed in the
// LIKE test for every row, against the same LIKE on a stored initials column
// (the short-name column the master-data windows keep). On SQLite always;
// on PostgreSQL too when SK_PG_HOST/SK_PG_PORT/SK_PG_USER name a server.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <random>

#include "bench/BenchDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/db/Recordset.h"
#include "platform/text/Gbk.h"
#include "platform/text/PinyinInitials.h"
#include "schema/Schema.h"

namespace {

// Times two counting queries over one generated table on each database that could be prepared.
// main opens a connection, has fill create and load the table, and registers that database's cases
// afterwards, so the loop in search finds its rows in place. Set-up, cases and clean-up share the
// function-local connections. A failed SQLite set-up ends the program, while a failed PostgreSQL
// set-up leaves its cases unregistered.
constexpr int kNames = 100000;
// The leading % keeps an ordinary index from narrowing the search, so both statements test the
// names row by row: initials azsb match, azbs do not.
const QString kPattern = QStringLiteral("%zs%");
const QString kByFunction = QStringLiteral("SELECT COUNT(*) FROM 拼音名单 WHERE f_GetPy(名称) LIKE ?");
const QString kByColumn = QStringLiteral("SELECT COUNT(*) FROM 拼音名单 WHERE 简称 LIKE ?");

DatabaseTarget sqliteTarget()
{
    return BenchDatabaseTarget(QStringLiteral("pinyin.db"));
}

DatabaseTarget postgresTarget(const QString& database)
{
    DatabaseTarget t;
    t.backend = Backend::PostgreSQL;
    t.host = qEnvironmentVariable("SK_PG_HOST", QStringLiteral("127.0.0.1"));
    // An unset or non-numeric port reads as 0, so main checks that SK_PG_PORT is set before it
    // asks for this target.
    t.port = qEnvironmentVariableIntValue("SK_PG_PORT");
    t.user = qEnvironmentVariable("SK_PG_USER", QStringLiteral("postgres"));
    t.database = database;
    return t;
}

// Names of two to four first-level hanzi, the same on every run.
QStringList names()
{
    QString pool;
    for (int lead = 0xB0; lead <= 0xD7; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const QString ch = FromGbk(QByteArray(bytes, 2));
            if (ch.size() == 1 && ch.at(0).unicode() >= 0x4E00)
                pool += ch;
        }
    // The fixed seed and the order of draws, a length and then that many characters, determine the
    // names. The C++ standard leaves the distributions' algorithm open, so another standard
    // library may give other names and another found count.
    std::mt19937 random(20260315);
    std::uniform_int_distribution<int> length(2, 4);
    std::uniform_int_distribution<qsizetype> pick(0, pool.size() - 1);
    QStringList out;
    for (int i = 0; i < kNames; ++i) {
        QString name;
        for (int n = length(random); n > 0; --n)
            name += pool.at(pick(random));
        out << name;
    }
    return out;
}

bool fill(Connection& c)
{
    QString error;
    if (!EnsureSchema(c, &error))
        return false;
    if (!c.execute(QStringLiteral("CREATE TABLE 拼音名单 (编号 INTEGER PRIMARY KEY, 名称 VARCHAR(50), 简称 VARCHAR(50))")))
        return false;
    // One transaction spans the 100,000 inserts, sparing a commit for each row.
    Transaction tx(c);
    const QStringList all = names();
    for (int i = 0; i < all.size(); ++i)
        c.execute(QStringLiteral("INSERT INTO 拼音名单 VALUES (?, ?, ?)"), {i, all[i], TextInitials(all[i])});
    return tx.commit();
}

void search(benchmark::State& state, Connection& c, const QString& sql)
{
    qint64 found = 0;
    for (auto _ : state) {
        Recordset rs(&c);
        if (!rs.open(sql, {kPattern})) {
            state.SkipWithError(c.errorText().toStdString().c_str());
            return;
        }
        found = rs.field(0).toLongLong();
        benchmark::DoNotOptimize(found);
    }
    // Holds the last count, so the two cases on one database can be compared: equal figures mean
    // f_GetPy and TextInitials selected equally many names.
    state.counters["found"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * kNames);
}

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

void SQLite_GetPyLike(benchmark::State& state) { search(state, sqlite(), kByFunction); }
void SQLite_StoredInitialsLike(benchmark::State& state) { search(state, sqlite(), kByColumn); }
void PostgreSQL_GetPyLike(benchmark::State& state) { search(state, postgres(), kByFunction); }
void PostgreSQL_StoredInitialsLike(benchmark::State& state) { search(state, postgres(), kByColumn); }

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (!sqlite().open(sqliteTarget()) || !fill(sqlite())) {
        qCritical("SQLite set-up failed: %s", qPrintable(sqlite().errorText()));
        return 1;
    }
    benchmark::RegisterBenchmark("SQLite_GetPyLike", SQLite_GetPyLike)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("SQLite_StoredInitialsLike", SQLite_StoredInitialsLike)->Unit(benchmark::kMillisecond)->UseRealTime();

    const QString database = QStringLiteral("sk_bench_pinyin_%1").arg(QCoreApplication::applicationPid());
    bool withPostgres = qEnvironmentVariableIsSet("SK_PG_PORT");
    if (withPostgres) {
        Connection admin;
        // CREATE DATABASE has to be sent from an existing database, hence admin on postgres. The
        // chain stops at the first failure.
        withPostgres = admin.open(postgresTarget(QStringLiteral("postgres")))
            && admin.execute(QStringLiteral("CREATE DATABASE ") + Dialect::quoteIdentifier(database))
            && postgres().open(postgresTarget(database)) && fill(postgres());
        if (withPostgres) {
            // Wall time is used because the server works in its own process, which this process's
            // CPU time leaves out.
            benchmark::RegisterBenchmark("PostgreSQL_GetPyLike", PostgreSQL_GetPyLike)->Unit(benchmark::kMillisecond)->UseRealTime();
            benchmark::RegisterBenchmark("PostgreSQL_StoredInitialsLike", PostgreSQL_StoredInitialsLike)
                ->Unit(benchmark::kMillisecond)->UseRealTime();
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // Tests the variable rather than withPostgres, so a database created but not filled is dropped
    // too. The connection closes first because PostgreSQL refuses to drop a database in use.
    if (qEnvironmentVariableIsSet("SK_PG_PORT")) {
        postgres().close();
        Connection admin;
        if (admin.open(postgresTarget(QStringLiteral("postgres"))))
            admin.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + Dialect::quoteIdentifier(database));
    }
    return 0;
}
