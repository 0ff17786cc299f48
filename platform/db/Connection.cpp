#include "platform/db/Connection.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <sqlite3.h>

#include <set>
#include <vector>

#include "platform/db/PgPipeline.h"
#include "platform/db/SqliteStatement.h"
#include "platform/db/StatementText.h"
#include "platform/text/Numbers.h"

namespace {

QAtomicInt g_connectionCounter;

QMutex& hookMutex()
{
    static QMutex mutex;
    return mutex;
}

std::vector<Connection::OpenHook>& openHooks()
{
    static std::vector<Connection::OpenHook> hooks;
    return hooks;
}

// Connections with a Qt database registered, so that they can all be let go
// while Qt's database registry and drivers still exist. A connection kept in
// a static outlives the application object; closing it only then would touch
// a registry that is already gone.
QMutex& liveMutex()
{
    static QMutex mutex;
    return mutex;
}

std::set<Connection*>& liveConnections()
{
    static std::set<Connection*> live;
    return live;
}

bool g_postRoutineAdded = false;  // guarded by liveMutex()

// What TextKeepingEmpty wraps an empty text in, so that binding can tell it
// from the empty texts that mean NULL.
struct KeptEmptyText {
};

// Values that the SQLite handle stores exactly as the Qt driver would: texts,
// whole numbers, doubles and NULL. Dates, times and bytes the driver writes
// in formats of its own, which stored rows keep, so they stay with it.
bool bindsLikeDriver(const QVariantList& params)
{
    for (const QVariant& value : params) {
        if (value.isNull() || value.metaType() == QMetaType::fromType<KeptEmptyText>())
            continue;
        switch (value.typeId()) {
        case QMetaType::QString:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Double:
        case QMetaType::Bool:
            break;
        default:
            return false;
        }
    }
    return true;
}

QString describe(const QSqlError& error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return text;
}

} // namespace

QVariant TextKeepingEmpty(const QString& text)
{
    return text.isEmpty() ? QVariant::fromValue(KeptEmptyText{}) : QVariant(text);
}

QVariant BindableValue(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<KeptEmptyText>())
        return QVariant(QString(QLatin1String("")));
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    if (!value.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return value;
}

QString DbValueText(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return value.toString();
    }
}

void Connection::closeAllAtApplicationEnd()
{
    std::set<Connection*> live;
    {
        QMutexLocker lock(&liveMutex());
        live.swap(liveConnections());
        g_postRoutineAdded = false;
    }
    for (Connection* connection : live) {
        // Another thread's connection is its own business; it is only
        // forgotten, so that its destructor leaves Qt alone.
        if (connection->m_thread == QThread::currentThread())
            connection->close();
        connection->forget();
    }
}

Connection::Connection()
    : m_name(QStringLiteral("sk_connection_%1").arg(g_connectionCounter.fetchAndAddRelaxed(1)))
{
    // Touches Qt's database registry so that it is made before this object
    // and, as a static, outlives it.
    QSqlDatabase::contains(m_name);
}

Connection::~Connection()
{
    close();
}

void Connection::forget()
{
    m_added = false;
    m_levels.clear();
    m_deferred.clear();
}

void Connection::addOpenHook(OpenHook hook)
{
    QMutexLocker lock(&hookMutex());
    openHooks().push_back(std::move(hook));
}

void Connection::setError(const QString& text)
{
    if (m_error.isEmpty())
        m_error = text;
    markFailed(text);
}

void Connection::markFailed(const QString& error)
{
    if (m_levels.empty() || m_levels.back().failed)
        return;
    m_levels.back().failed = true;
    m_levels.back().error = error.isEmpty() ? QStringLiteral("数据库操作失败") : error;
}

bool Connection::transactionFailed(int level) const
{
    if (m_levels.empty() || level > transactionDepth())
        return false;
    return m_levels[level <= 0 ? m_levels.size() - 1 : size_t(level - 1)].failed;
}

QString Connection::transactionError(int level) const
{
    if (m_levels.empty() || level > transactionDepth())
        return {};
    return m_levels[level <= 0 ? m_levels.size() - 1 : size_t(level - 1)].error;
}

void Connection::afterTransaction(std::function<void()> callback)
{
    if (!callback)
        return;
    if (m_levels.empty())
        callback();
    else
        m_deferred.push_back(std::move(callback));
}

void Connection::runDeferred()
{
    // What the callbacks do must not change what the ended transaction
    // reports; they may open transactions of their own and queue more.
    const QString error = m_error;
    while (!m_deferred.empty() && m_levels.empty()) {
        std::vector<std::function<void()>> callbacks;
        callbacks.swap(m_deferred);
        for (auto& callback : callbacks)
            callback();
    }
    m_error = error;
}

QSqlDatabase Connection::database() const
{
    finishUnfinishedRead();
    return QSqlDatabase::database(m_name, false);
}

void Connection::setUnfinishedRead(const void* reader, std::function<void()> readToEnd)
{
    if (m_unfinishedReader != reader)
        finishUnfinishedRead();
    m_unfinishedReader = reader;
    m_readToEnd = std::move(readToEnd);
}

void Connection::clearUnfinishedRead(const void* reader)
{
    if (m_unfinishedReader != reader)
        return;
    m_unfinishedReader = nullptr;
    m_readToEnd = nullptr;
}

void Connection::finishUnfinishedRead() const
{
    if (!m_unfinishedReader)
        return;
    // Taken first: reading to the end lets go of it, and must not come back here.
    const std::function<void()> readToEnd = std::move(m_readToEnd);
    m_unfinishedReader = nullptr;
    m_readToEnd = nullptr;
    readToEnd();
}

sqlite3* Connection::sqliteHandle() const
{
    if (!m_added || m_dialect.backend() != Backend::SQLite)
        return nullptr;
    const QSqlDatabase db = database();
    return db.isOpen() ? SqliteStatement::handleOf(db.driver()->handle()) : nullptr;
}

bool Connection::isOpen() const
{
    return m_added && database().isOpen();
}

bool Connection::open(const DatabaseTarget& target)
{
    close();
    clearError();
    m_target = target;
    m_dialect = Dialect(target.backend);
    const bool ok = target.backend == Backend::SQLite ? openSqlite() : openPostgres();
    if (!ok) {
        close();
        return false;
    }
    std::vector<OpenHook> hooks;
    {
        QMutexLocker lock(&hookMutex());
        hooks = openHooks();
    }
    for (const auto& hook : hooks) {
        if (!hook(*this)) {
            setError(QStringLiteral("数据库连接初始化失败"));
            close();
            return false;
        }
    }
    return true;
}

bool Connection::openSqlite()
{
    if (!m_target.createIfMissing && !QFileInfo::exists(m_target.sqliteFile)) {
        setError(QStringLiteral("数据库文件不存在: %1").arg(m_target.sqliteFile));
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    registerLive();
    if (!db.isValid()) {
        setError(QStringLiteral("缺少 SQLite 数据库驱动"));
        return false;
    }
    db.setDatabaseName(m_target.sqliteFile);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    if (!db.open()) {
        setError(describe(db.lastError()));
        return false;
    }
    // WAL lets readers go on while one client writes; FULL sync so that a
    // committed document survives a power loss. Pages are read through a
    // memory map: a summary over a million lines otherwise spends as long
    // copying pages out of the file as computing.
    return runSql(QStringLiteral("PRAGMA journal_mode=WAL"))
        && runSql(QStringLiteral("PRAGMA synchronous=FULL"))
        && runSql(QStringLiteral("PRAGMA foreign_keys=ON"))
        && runSql(QStringLiteral("PRAGMA mmap_size=268435456"));
}

bool Connection::openPostgres()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    registerLive();
    if (!db.isValid()) {
        setError(QStringLiteral("缺少 PostgreSQL 数据库驱动"));
        return false;
    }
    db.setHostName(m_target.host);
    db.setPort(m_target.port);
    db.setUserName(m_target.user);
    db.setPassword(m_target.password);
    db.setDatabaseName(m_target.database);
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!db.open()) {
        setError(describe(db.lastError()));
        return false;
    }
    if (!runSql(QStringLiteral("SET client_min_messages TO WARNING")))
        return false;
    // The server compiles a statement it thinks costly before running it;
    // for a list of 100,000 assets that took longer than reading the rows.
    // A server too old to know the setting refuses it, and is fine without.
    if (!runSql(QStringLiteral("SET jit TO off")))
        clearError();
    return true;
}

void Connection::registerLive()
{
    m_added = true;
    m_thread = QThread::currentThread();
    QMutexLocker lock(&liveMutex());
    liveConnections().insert(this);
    if (!g_postRoutineAdded) {
        qAddPostRoutine(closeAllAtApplicationEnd);
        g_postRoutineAdded = true;
    }
}

void Connection::close()
{
    finishUnfinishedRead();
    if (!m_added)
        return;
    {
        QMutexLocker lock(&liveMutex());
        liveConnections().erase(this);
    }
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (sqlite3* handle = SqliteStatement::handleOf(db.driver() ? db.driver()->handle() : QVariant()))
            SqliteStatement::releaseKept(handle);
        if (pg_conn* handle = PgPipeline::handleOf(*this))
            PgPipeline::releaseKept(handle);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    forget();
}

bool Connection::runSql(const QString& sql)
{
    QSqlQuery query(database());
    if (!query.exec(sql)) {
        setError(describe(query.lastError()));
        return false;
    }
    return true;
}

bool Connection::execute(const QString& sql, const QVariantList& params, qint64* rowsAffected)
{
    clearError();
    if (!isOpen()) {
        setError(QStringLiteral("数据库连接未打开"));
        return false;
    }
    if (m_dialect.backend() == Backend::SQLite && bindsLikeDriver(params)) {
        if (sqlite3* handle = sqliteHandle())
            return executeSqlite(handle, sql, params, rowsAffected);
    }
    QSqlQuery query(database());
    query.setForwardOnly(true);
    const std::optional<QString> direct = directStatement(sql, params);
    if (params.isEmpty() || direct) {
        if (!query.exec(direct ? *direct : sql)) {
            setError(describe(query.lastError()));
            return false;
        }
    } else {
        if (!query.prepare(sql)) {
            setError(describe(query.lastError()));
            return false;
        }
        for (const QVariant& value : params)
            query.addBindValue(BindableValue(value));
        if (!query.exec()) {
            setError(describe(query.lastError()));
            return false;
        }
    }
    if (rowsAffected)
        *rowsAffected = query.numRowsAffected();
    return true;
}

// Straight on the handle: the driver renames every "?" to a named marker,
// and SQLite looks names up one by one, so a statement of many rows spent
// most of its time finding its own markers.
bool Connection::executeSqlite(sqlite3* handle, const QString& sql, const QVariantList& params, qint64* rowsAffected)
{
    SqliteStatement statement(handle, sql);
    if (statement.hasMoreStatements()) {
        setError(QStringLiteral("一次只能执行一条语句"));
        return false;
    }
    if (!statement.bind(params)) {
        setError(statement.error());
        return false;
    }
    // A statement that writes runs to its end; one that only reads stops at
    // its first row, as nobody reads its rows here.
    const bool readOnly = statement.readOnly();
    int rc;
    while ((rc = statement.step()) == 1 && !readOnly) {
    }
    if (rc < 0) {
        setError(statement.error());
        return false;
    }
    if (rowsAffected)
        *rowsAffected = sqlite3_changes(handle);
    return true;
}

std::optional<QString> Connection::directStatement(const QString& sql, const QVariantList& params) const
{
    // Only PostgreSQL pays for a prepared statement with round trips of its own.
    if (params.isEmpty() || m_dialect.backend() != Backend::PostgreSQL)
        return std::nullopt;
    return StatementWithValues(sql, params);
}

bool Connection::beginTrans()
{
    clearError();
    if (!isOpen()) {
        setError(QStringLiteral("数据库连接未打开"));
        return false;
    }
    const QString sql = m_levels.empty() ? m_dialect.beginTransaction()
                                         : QStringLiteral("SAVEPOINT sk_level_%1").arg(m_levels.size());
    // A failed begin marks the level it was meant to nest in.
    if (!runSql(sql))
        return false;
    m_levels.push_back({});
    return true;
}

bool Connection::beginTrans(PgPipeline& with)
{
    if (m_dialect.backend() != Backend::PostgreSQL || !m_levels.empty() || !isOpen())
        return beginTrans();
    clearError();
    with.add(m_dialect.beginTransaction());
    m_levels.push_back({});
    return true;
}

bool Connection::commitTrans(PgPipeline& with)
{
    if (m_dialect.backend() != Backend::PostgreSQL || m_levels.size() != 1 || m_levels.back().failed) {
        if (!m_levels.empty() && !m_levels.back().failed && with.hasPending())
            with.run();  // a failure marks the level, which the commit then rolls back
        return commitTrans();
    }
    clearError();
    const int at = with.add(QStringLiteral("COMMIT"));
    bool ok = with.run();
    // After a failure we did not see, PostgreSQL answers COMMIT with ROLLBACK.
    if (ok && with.commandStatus(at) != "COMMIT") {
        ok = false;
        setError(QStringLiteral("提交事务失败,所做的修改未保存"));
    }
    // A statement before COMMIT failed, so the transaction is still open.
    return endOutermost(ok);
}

bool Connection::commitTrans()
{
    clearError();
    if (m_levels.empty()) {
        setError(QStringLiteral("没有打开的事务"));
        return false;
    }
    if (m_levels.back().failed) {
        // A nested level that could not be stored fails its caller too:
        // the caller's work is incomplete without it.
        const QString cause = m_levels.back().error;
        const bool nested = m_levels.size() > 1;
        m_error = cause;
        rollbackTrans();
        if (nested)
            markFailed(cause);
        m_error = cause;
        return false;
    }
    if (m_levels.size() == 1)
        return commitOutermost();
    const QString name = QStringLiteral("sk_level_%1").arg(m_levels.size() - 1);
    if (runSql(QStringLiteral("RELEASE SAVEPOINT ") + name)) {
        endLevel(false, {});
        return true;
    }
    const QString cause = m_error;
    runSql(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
    endLevel(true, cause);
    return false;
}

bool Connection::commitOutermost()
{
    bool ok;
    if (m_dialect.backend() == Backend::PostgreSQL) {
        // Through the driver, which reads the server's answer: after a
        // failure we did not see, PostgreSQL answers COMMIT with ROLLBACK.
        QSqlDatabase db = database();
        ok = db.commit();
        if (!ok) {
            const QString detail = db.lastError().databaseText().trimmed();
            setError(detail.isEmpty() ? QStringLiteral("提交事务失败,所做的修改未保存") : detail);
        }
    } else {
        ok = runSql(QStringLiteral("COMMIT"));
    }
    return endOutermost(ok);
}

bool Connection::endOutermost(bool committed)
{
    if (!committed) {
        // A COMMIT that failed can leave the transaction open (SQLite when
        // busy); it is ended either way, keeping the commit's error.
        const QString cause = m_error;
        runSql(QStringLiteral("ROLLBACK"));
        m_error = cause;
    }
    endLevel(false, {});
    return committed;
}

void Connection::endLevel(bool failedForParent, const QString& error)
{
    m_levels.pop_back();
    if (failedForParent) {
        markFailed(error);
        m_error = error;
    }
    if (m_levels.empty())
        runDeferred();
}

bool Connection::rollbackTrans()
{
    // Keep the error that caused the rollback; callers show it afterwards.
    const QString cause = m_error;
    m_error.clear();
    if (m_levels.empty()) {
        m_error = cause;
        setError(QStringLiteral("没有打开的事务"));
        return false;
    }
    bool ok;
    if (m_levels.size() == 1) {
        ok = runSql(QStringLiteral("ROLLBACK"));
    } else {
        const QString name = QStringLiteral("sk_level_%1").arg(m_levels.size() - 1);
        ok = runSql(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name)
            && runSql(QStringLiteral("RELEASE SAVEPOINT ") + name);
    }
    const QString rollbackError = m_error;
    m_error = cause.isEmpty() ? rollbackError : cause;
    // A savepoint that could not be rolled back leaves its caller's work in
    // doubt: the caller's level fails with it.
    endLevel(!ok && m_levels.size() > 1, rollbackError);
    if (!ok)
        m_error = cause.isEmpty() ? rollbackError : cause;
    return ok;
}
