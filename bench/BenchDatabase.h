#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>

#include <benchmark/benchmark.h>

#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Recordset.h"
#include "schema/Schema.h"

// An embedded database file of a benchmark, in a folder that lives as long
// as the benchmark program; BENCH_SQLITE_DIR names a folder that keeps it
// afterwards, to look at its plans by hand (an old file there is replaced).
inline DatabaseTarget BenchDatabaseTarget(const QString& fileName)
{
    static QTemporaryDir folder;
    DatabaseTarget target;
    const QString kept = qEnvironmentVariable("BENCH_SQLITE_DIR");
    target.sqliteFile = kept.isEmpty() ? folder.filePath(fileName) : kept + u'/' + fileName;
    if (!kept.isEmpty())
        QFile::remove(target.sqliteFile);
    target.createIfMissing = true;
    return target;
}

// Reads every field of every row as text, the way a list shows it; the sum of
// the lengths keeps the work from being optimised away.
inline qint64 ReadEveryField(Recordset& rs)
{
    qint64 total = 0;
    for (; !rs.eof(); rs.moveNext())
        for (int f = 0; f < rs.fieldCount(); ++f)
            total += rs.text(f).size();
    return total;
}

// The PostgreSQL server the tests use (SK_PG_HOST / SK_PG_PORT / SK_PG_USER,
// as scripts/test sets them); unset SK_PG_PORT means none.
inline bool BenchPostgresConfigured()
{
    return qEnvironmentVariableIsSet("SK_PG_PORT");
}

inline DatabaseTarget BenchPostgresTarget(const QString& database)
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

// A fresh, empty PostgreSQL database of that name.
inline bool RecreateBenchPostgres(const QString& name)
{
    Connection admin;
    if (!admin.open(BenchPostgresTarget(QStringLiteral("postgres"))))
        return false;
    admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    return admin.execute(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name));
}

// A sequence 0 … count-1 as a table n(i), in each backend's own way, for
// filling large tables with one statement.
inline QString BenchNumbers(const Connection& c, int count)
{
    if (c.backend() == Backend::PostgreSQL)
        return QStringLiteral("(SELECT generate_series(0, %1) AS i) AS n").arg(count - 1);
    return QStringLiteral("(WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < %1) "
                          "SELECT i FROM s) AS n")
        .arg(count - 1);
}

// Runs a fill statement; a failure is printed with the statement.
inline bool BenchExecute(Connection& c, const QString& sql)
{
    if (c.execute(sql))
        return true;
    std::fprintf(stderr, "%s\n  in %s\n", c.errorText().toUtf8().constData(), sql.left(300).toUtf8().constData());
    return false;
}

// Wall and CPU seconds of this process (a server's own work is not in it).
struct BenchTime {
    double wall = 1e9;
    double cpu = 1e9;
};

inline double BenchCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// One run of `work`.
inline BenchTime BenchTimeOf(const std::function<void()>& work)
{
    const double cpu = BenchCpuSeconds();
    QElapsedTimer t;
    t.start();
    work();
    const double wall = static_cast<double>(t.nsecsElapsed()) / 1e9;
    return {wall, BenchCpuSeconds() - cpu};
}

// The fastest of `runs` runs; `prepare` runs untimed before each.
inline BenchTime BenchBest(const std::function<void()>& work, int runs = 3, const std::function<void()>& prepare = {})
{
    BenchTime best;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        if (const BenchTime t = BenchTimeOf(work); t.wall < best.wall)
            best = t;
    }
    return best;
}

// The fastest of `runs` runs of each of two works taken in turns, so that
// a machine slower for a while slows both alike.
inline std::pair<BenchTime, BenchTime> BenchBestInTurns(const std::function<void()>& work,
                                                        const std::function<void()>& baseline, int runs = 5)
{
    std::pair<BenchTime, BenchTime> best;
    for (int i = 0; i < runs; ++i) {
        if (const BenchTime t = BenchTimeOf(work); t.wall < best.first.wall)
            best.first = t;
        if (const BenchTime t = BenchTimeOf(baseline); t.wall < best.second.wall)
            best.second = t;
    }
    return best;
}

// The program's tables on a fresh database; a failure is printed.
inline bool BenchEnsureSchema(Connection& c)
{
    QString error;
    if (EnsureSchema(c, &error))
        return true;
    std::fprintf(stderr, "schema: %s\n", error.toUtf8().constData());
    return false;
}

// The day of 2026 an integer expression counts from 1 January, wrapping
// after 365 days, in each backend's own way.
inline QString BenchDayOf2026(const Connection& c, const QString& days)
{
    return c.backend() == Backend::PostgreSQL
        ? QStringLiteral("(DATE '2026-01-01' + ((%1) % 365))").arg(days)
        : QStringLiteral("date('2026-01-01', '+' || ((%1) % 365) || ' days')").arg(days);
}

// Prints the plan the backend picks for a statement.
inline void BenchPrintPlan(Connection& c, const char* what, const QString& sql, const QVariantList& params)
{
    Recordset rs(&c);
    const QString explain =
        c.backend() == Backend::PostgreSQL ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ");
    if (!rs.open(explain + sql, params))
        return;
    std::printf("-- plan of %s\n", what);
    for (; !rs.eof(); rs.moveNext())
        std::printf("   %s\n", rs.text(rs.fieldCount() - 1).toUtf8().constData());
}

// Rows of `columns` values each, written `batch` rows per statement.
inline bool BenchInsertRows(Connection& c, const QString& head, int columns, int count,
                            const std::function<QVariantList(int)>& row, int batch = 250)
{
    const QString marks = QStringLiteral("(") + QStringLiteral("?, ").repeated(columns - 1) + QStringLiteral("?)");
    for (int first = 0; first < count; first += batch) {
        const int n = std::min(batch, count - first);
        QStringList tuples;
        QVariantList params;
        for (int i = 0; i < n; ++i) {
            tuples << marks;
            params += row(first + i);
        }
        if (!c.execute(head + QStringLiteral(" VALUES ") + tuples.join(QStringLiteral(", ")), params))
            return false;
    }
    return true;
}

// The run of a benchmark that measures the same cases on both backends:
// fills the embedded file `name`.db and, when a server is configured, a
// database of its own there, registers each backend's cases, runs them and
// drops the server database again.
inline int RunOnBothBackends(int& argc, char** argv, const QString& name, Connection& sqlite, Connection& postgres,
                             const std::function<bool(Connection&)>& fill,
                             const std::function<void(const char*, Connection&)>& registerFor)
{
    if (!sqlite.open(BenchDatabaseTarget(name + QStringLiteral(".db"))) || !fill(sqlite)) {
        std::fprintf(stderr, "SQLite set-up failed: %s\n", qPrintable(sqlite.errorText()));
        return 1;
    }
    registerFor("SQLite", sqlite);

    const QString database = QStringLiteral("sk_bench_%1_%2").arg(name).arg(QCoreApplication::applicationPid());
    if (BenchPostgresConfigured()) {
        Connection admin;
        const bool ready = admin.open(BenchPostgresTarget(QStringLiteral("postgres")))
            && admin.execute(QStringLiteral("CREATE DATABASE ") + Dialect::quoteIdentifier(database))
            && postgres.open(BenchPostgresTarget(database)) && fill(postgres);
        if (ready)
            registerFor("PostgreSQL", postgres);
        else
            std::fprintf(stderr, "PostgreSQL set-up failed: %s\n", qPrintable(postgres.errorText()));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    if (BenchPostgresConfigured()) {
        postgres.close();
        Connection admin;
        if (admin.open(BenchPostgresTarget(QStringLiteral("postgres"))))
            admin.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + Dialect::quoteIdentifier(database));
    }
    return 0;
}
