/*
 * Gives each program test a fresh database, reset globals and an open gConnection, and clears up
 * afterwards. On PostgreSQL the schema is built once into a template named by a hash of its DDL,
 * and test databases start from that; on SQLite it is created in the new file. SetUp must finish
 * before the helpers are used, since they work through gConnection or `db`. These log users in,
 * return query results as text, make writes to a table fail and run calls from several clients
 * together.
 */
#include "testsupport/ProgramTest.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMutex>
#include <QSemaphore>
#include <QThread>

#include <memory>
#include <vector>

#include "platform/db/Dialect.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Window.h"
#include "schema/Schema.h"
#include "core/ConnectionSettingsFile.h"
#include "core/CurrentUser.h"
#include "core/GlobalsReset.h"
#include "core/CoreProcedures.h"
#include "testsupport/TestedParts.h"

namespace {

// One lock for every template build on the server: test processes run in
// parallel and the first one builds while the others wait for it.
constexpr qint64 kTemplateBuildLock = 0x736b7465737401;

const char* const kSelectDatabase = "SELECT COUNT(*) FROM pg_database WHERE datname = ?";
const char* const kUpdateUserRights =
    "UPDATE 员工信息 SET 名称 = ?, 权限 = ?, 允许登录 = 1 WHERE 编号 = ?";
const char* const kInsertUser = "INSERT INTO 员工信息 (编号, 名称, 权限, 允许登录) VALUES (?, ?, ?, 1)";
const char* const kSelectLogEvents = "SELECT 操作事件 FROM 系统日志 ORDER BY ID";
const char* const kSqliteDatabaseName = "测试";

// The schema as PostgreSQL receives it: a change of any step, or of how the
// dialect spells a type, names a new template.
QString schemaFingerprint()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const Dialect postgres(Backend::PostgreSQL);
    for (const SchemaPart& part : SchemaParts()) {
        hash.addData(part.owner.toUtf8());
        for (const SchemaStep& step : part.steps) {
            hash.addData(QByteArray::number(step.version));
            for (const QString& sql : step.statements + step.postgresOnly) {
                hash.addData(postgres.ddl(sql).toUtf8());
                // The separator keeps statement boundaries in the hash: without it "AB", "C" and
                // "A", "BC" would give the same bytes.
                hash.addData(QByteArrayView("\n"));
            }
        }
    }
    // Twenty hex digits keep the name short: with the prefix it has 30 characters, and with "_"
    // and a ten-digit process id 41, below PostgreSQL's limit of 63 bytes.
    return QString::fromLatin1(hash.result().toHex().left(20));
}

// Returns false so that callers can fail in one statement. Call it before running anything else on
// the connection, which could replace the error text.
bool fail(QString* error, const QString& what, const Connection& connection)
{
    *error = what + QStringLiteral(": ") + connection.errorText();
    return false;
}

// The return value tells whether the query worked; the answer itself is in *exists, which is left
// alone on failure.
bool databaseExists(Connection& admin, const QString& name, bool* exists, QString* error)
{
    Recordset rs(&admin);
    if (!rs.open(QString::fromUtf8(kSelectDatabase), {name}))
        return fail(error, QStringLiteral("pg_database"), admin);
    *exists = rs.field(0).toInt() > 0;
    return true;
}

// Builds the schema in a database of its own name and renames it when
// complete, so a build that dies half-way never leaves a template behind.
bool buildTemplate(const QString& name, QString* error)
{
    Connection admin;
    if (!admin.open(TestDatabase::postgresServer()))
        return fail(error, QStringLiteral("PostgreSQL"), admin);
    Recordset lock(&admin);
    // A session-level lock, so there is no unlock: it ends with the session of `admin`, even if
    // this process dies during the build.
    if (!lock.open(QStringLiteral("SELECT pg_advisory_lock(?)"), {kTemplateBuildLock}))
        return fail(error, QStringLiteral("pg_advisory_lock"), admin);
    bool exists = false;
    // Checked only once the lock is held, because another process may have finished the template
    // while this one waited.
    if (!databaseExists(admin, name, &exists, error))
        return false;
    if (exists)
        return true;

    const QString building = name + QStringLiteral("_") + QString::number(QCoreApplication::applicationPid());
    const QString quoted = Dialect::quoteIdentifier(building);
    const auto drop = [&] { admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoted)); };
    // A process that died earlier with the same id may have left a database of this name behind.
    drop();
    // PostgreSQL allows an encoding other than the template's only with template0, which also
    // carries no locally added objects.
    if (!admin.execute(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(quoted)))
        return fail(error, building, admin);
    {
        // Scoped so that this connection is gone before the rename, which PostgreSQL refuses while
        // the database has sessions.
        Connection schema;
        if (!schema.open(TestDatabase::postgresServer(building))) {
            fail(error, building, schema);
            drop();
            return false;
        }
        if (!EnsureSchema(schema, error)) {
            schema.close();
            drop();
            return false;
        }
    }
    if (!admin.execute(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quoted, Dialect::quoteIdentifier(name)))) {
        fail(error, building, admin);
        drop();
        return false;
    }
    return true;
}

void settleEvents()
{
    // A window's deletion may post further events and deletions (a chained
    // window's), so a few rounds.
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::processEvents();
        // processEvents() alone may leave deleteLater() requests pending, so they are delivered
        // explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

QStringList Texts(std::initializer_list<const char*> texts)
{
    QStringList out;
    for (const char* text : texts)
        out << QString::fromUtf8(text);
    return out;
}

QString SchemaTemplateDatabase(QString* error)
{
    static QMutex mutex;
    static QString built;
    const QMutexLocker locker(&mutex);
    // Only success is remembered: after a failed build the next call tries again, while later
    // calls in this process skip the fingerprint and the server.
    if (built.isEmpty()) {
        const QString name = QStringLiteral("sk_schema_") + schemaFingerprint();
        if (!buildTemplate(name, error))
            return {};
        built = name;
    }
    return built;
}

// Expresses a database as the settings the program would hold for it. SQLite becomes server "."
// with the file's name, less its last suffix, as the database; PostgreSQL joins host and port, as
// in "localhost:5432".
ConnectionSettings SettingsFor(const DatabaseTarget& target)
{
    if (target.backend == Backend::SQLite)
        return {QStringLiteral("."), QString(), QString(), QFileInfo(target.sqliteFile).completeBaseName()};
    return {target.host + u':' + QString::number(target.port), target.user, target.password, target.database};
}

void ExpectEveryQuestionScripted(const ScriptedMessageBoxes& boxes)
{
    for (const QString& question : boxes.unscripted())
        ADD_FAILURE() << "question asked without a queued answer: " << question.toStdString();
}

void ResetProgramGlobals()
{
    ResetRegisteredGlobals();
}

void CloseProgramWindows()
{
    // Windows already closing are not closed twice; settleEvents() then lets the pending deletions
    // of both kinds run.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window*>(widget); window && !window->isClosing())
            window->forceClose();
    settleEvents();
}

void ProgramTest::SetUp()
{
    if (GetParam() == Backend::PostgreSQL && !TestDatabase::postgresAvailable())
        GTEST_SKIP() << "PostgreSQL test server not running (SK_PG_PORT unset); run scripts/test";
    RegisterCoreProcedures();
    // Parts register before the reset, since ResetProgramGlobals() reaches their globals only
    // through what has been registered.
    RegisterTestedPartsAgain();
    ResetProgramGlobals();
    if (GetParam() == Backend::PostgreSQL) {
        QString error;
        const QString schemaTemplate = SchemaTemplateDatabase(&error);
        ASSERT_FALSE(schemaTemplate.isEmpty()) << "schema template: " << error.toStdString();
        db = std::make_unique<TestDatabase>(Backend::PostgreSQL, schemaTemplate);
    } else {
        // Where the program keeps its embedded database, so that what reopens
        // it from the settings (restore, a module) finds the same file.
        const ConnectionSettings local{QStringLiteral("."), {}, {}, QString::fromUtf8(kSqliteDatabaseName)};
        db = std::make_unique<TestDatabase>(Backend::SQLite, QString(), ConnectionTargetFor(local).sqliteFile);
    }
    ASSERT_TRUE(db->ok()) << db->error().toStdString();
    gConnectionSettings = SettingsFor(db->target());
    ASSERT_TRUE(gConnection.open(db->target())) << gConnection.errorText().toStdString();
    if (GetParam() == Backend::SQLite) {
        // Creating the schema in a file costs SQLite less than copying one.
        QString error;
        ASSERT_TRUE(EnsureSchema(gConnection, &error)) << error.toStdString();
    }
}

void ProgramTest::TearDown()
{
    // Windows close first, while the connection and globals they may use still exist. The question
    // check follows, so that questions asked during closing count too, and the database object
    // goes last.
    CloseProgramWindows();
    ExpectEveryQuestionScripted(boxes);
    ResetProgramGlobals();
    db.reset();
}

// A failed ASSERT in here ends only this method, not the test that called it.
void ProgramTest::logIn(const QString& code, const QString& name, const QString& rights)
{
    qint64 updated = 0;
    ASSERT_TRUE(gConnection.execute(QString::fromUtf8(kUpdateUserRights), {name, rights, code}, &updated))
        << gConnection.errorText().toStdString();
    // Updating first leaves the other columns of a seeded user as they are; a row is inserted only
    // when no user has this code.
    if (updated == 0) {
        ASSERT_TRUE(exec(QString::fromUtf8(kInsertUser), {code, name, rights}));
    }
    logIn(code);
}

void ProgramTest::logIn(const QString& code)
{
    // Only who may log in is logged in; seed rows that leave it open get it.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE 员工信息 SET 允许登录 = 1 WHERE 编号 = ? AND 允许登录 IS NULL"), {code}));
    // Emptied first, so that a load which finds nobody fails the check below instead of passing
    // with the user from before.
    gCurrentUser = {};
    LoadCurrentUser(gConnection, code);
    ASSERT_EQ(gCurrentUser.用户.编号, code) << "no user " << code.toStdString() << " in 员工信息";
}

// A failure is recorded without stopping the test; a caller that cannot go on asserts on the
// result.
bool ProgramTest::exec(const QString& sql, const QVariantList& params)
{
    const bool ok = gConnection.execute(sql, params);
    EXPECT_TRUE(ok) << gConnection.errorText().toStdString() << " in " << sql.toStdString();
    return ok;
}

QStringList ProgramTest::column(const QString& sql, const QVariantList& params)
{
    return QueryColumn(gConnection, sql, params);
}

// Gives one string for each row with its fields joined by "|", such as "1000|-994". NULL is
// spelled out to keep it apart from an empty text.
QStringList ProgramTest::rows(const QString& sql, const QVariantList& params)
{
    Recordset rs(&gConnection);
    EXPECT_TRUE(rs.open(sql, params)) << gConnection.errorText().toStdString() << " in " << sql.toStdString();
    QStringList out;
    for (; !rs.eof(); rs.moveNext()) {
        QStringList fields;
        for (int f = 0; f < rs.fieldCount(); ++f)
            fields << (rs.field(f).isNull() ? QStringLiteral("NULL") : rs.text(f));
        out << fields.join(u'|');
    }
    return out;
}

QStringList ProgramTest::exactRows(const QString& sql, const QVariantList& params)
{
    Recordset rs(&gConnection);
    EXPECT_TRUE(rs.open(sql, params)) << gConnection.errorText().toStdString() << " in " << sql.toStdString();
    QStringList out;
    for (; !rs.eof(); rs.moveNext()) {
        QStringList fields;
        for (int f = 0; f < rs.fieldCount(); ++f) {
            const QVariant v = rs.field(f);
            // Only fields that arrive as doubles differ from rows(): they are printed through
            // Decimal4's exact text, or as ordinary text when decimal() has no value for them.
            const std::optional<Decimal4> exact = v.typeId() == QMetaType::Double ? rs.decimal(f) : std::nullopt;
            fields << (v.isNull() ? QStringLiteral("NULL") : exact ? exact->exactText() : rs.text(f));
        }
        out << fields.join(u'|');
    }
    return out;
}

QStringList ProgramTest::logEvents()
{
    return column(QString::fromUtf8(kSelectLogEvents));
}

// Makes `operation` on `table` fail for each row it touches, until allowAgain(). The arguments go
// into the SQL as they stand, so the message must not contain a single quote. The trigger is named
// after the table, which therefore takes one such fault at a time.
void ProgramTest::failOn(const QString& table, const QString& operation, const QString& message)
{
    if (backend() == Backend::SQLite) {
        // ABORT undoes the failing statement but leaves the transaction open, whereas the
        // PostgreSQL exception makes the whole transaction unusable until it is rolled back, at
        // least to a savepoint.
        exec(QStringLiteral("CREATE TRIGGER 测试故障_%1 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, '%3'); END")
                 .arg(table, operation, message));
        return;
    }
    exec(QStringLiteral("CREATE FUNCTION 测试故障_%1() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$BEGIN RAISE EXCEPTION '%2'; END$$")
             .arg(table, message));
    exec(QStringLiteral("CREATE TRIGGER 测试故障_%1 BEFORE %2 ON %1 FOR EACH ROW EXECUTE FUNCTION 测试故障_%1()")
             .arg(table, operation));
}

void ProgramTest::allowAgain(const QString& table)
{
    if (backend() == Backend::SQLite) {
        exec(QStringLiteral("DROP TRIGGER 测试故障_%1").arg(table));
        return;
    }
    // The trigger goes first, because PostgreSQL refuses to drop a function that a trigger still
    // depends on.
    exec(QStringLiteral("DROP TRIGGER 测试故障_%1 ON %1").arg(table));
    exec(QStringLiteral("DROP FUNCTION 测试故障_%1()").arg(table));
}

bool ProgramTest::openAnother(Connection& other) const
{
    return other.open(db->target());
}

void ProgramTest::atOnce(int clients, const std::function<void(Connection&, int)>& call) const
{
    // The two semaphores form a starting gate. Each thread reports on `ready` and waits on `go`,
    // which opens only when all have reported, so the calls run close together instead of one
    // finishing while others still connect.
    QSemaphore ready;
    QSemaphore go;
    // Sized before any thread starts, and each thread writes only its own element, so no lock is
    // needed.
    std::vector<QString> errors(static_cast<size_t>(clients));
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back(QThread::create([&, i] {
            Connection own;  // a connection belongs to the thread that opened it
            const bool opened = openAnother(own);
            if (!opened)
                errors[static_cast<size_t>(i)] = own.errorText();
            // Released even when opening failed; otherwise the acquire of `clients` permits below
            // would wait forever.
            ready.release();
            go.acquire();
            if (opened)
                call(own, i);
        }));
        threads.back()->start();
    }
    ready.acquire(clients);
    go.release(clients);
    // Results are checked here, on the calling thread, after giving each client up to 60 s to
    // finish.
    for (auto& t : threads)
        EXPECT_TRUE(t->wait(QDeadlineTimer(60000)));
    for (const QString& error : errors)
        EXPECT_TRUE(error.isEmpty()) << "another client: " << error.toStdString();
}

void ProgramTest::settle()
{
    settleEvents();
}
