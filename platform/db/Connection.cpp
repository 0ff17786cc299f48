#include "platform/db/Connection.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <set>
#include <vector>

#include "platform/db/PgSession.h"
#include "platform/db/SqliteStatement.h"
#include "platform/db/StatementText.h"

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

Connection::ReconnectedNotice& reconnectedNotice()  // guarded by hookMutex()
{
    static Connection::ReconnectedNotice notice;
    return notice;
}

// How often a server is asked again after a lost COMMIT answer: whether
// the transaction has ended, or, while it cannot be reached, for a session.
constexpr int kSettlePollMilliseconds = 50;
constexpr int kReopenPauseMilliseconds = 100;
// libpq takes a shorter connect timeout for 2 seconds.
constexpr int kShortestConnectSeconds = 2;
constexpr int kConnectSeconds = 10;

// The session options that let a silent server or network be noticed:
// TCP keepalives while the session waits, and a bound on how long what was
// sent may stay unacknowledged. As QPSQL takes them: separated by ";".
QString serverWaitOptions(const ServerWaits& waits)
{
    QStringList options;
    if (waits.keepalivesIdleSeconds > 0 || waits.keepalivesIntervalSeconds > 0 || waits.keepalivesCount > 0)
        options << QStringLiteral("keepalives=1");
    if (waits.keepalivesIdleSeconds > 0)
        options << QStringLiteral("keepalives_idle=%1").arg(waits.keepalivesIdleSeconds);
    if (waits.keepalivesIntervalSeconds > 0)
        options << QStringLiteral("keepalives_interval=%1").arg(waits.keepalivesIntervalSeconds);
    if (waits.keepalivesCount > 0)
        options << QStringLiteral("keepalives_count=%1").arg(waits.keepalivesCount);
    if (waits.userTimeoutMilliseconds > 0)
        options << QStringLiteral("tcp_user_timeout=%1").arg(waits.userTimeoutMilliseconds);
    return options.join(u';');
}

QString pgErrorText(PGconn* conn, const PGresult* result)
{
    QString text = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)).trimmed();
    if (text.isEmpty())
        text = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    return text.isEmpty() ? QStringLiteral("数据库操作失败") : text;
}

QString pgErrorCode(const PGresult* result)
{
    const char* code = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return code ? QString::fromLatin1(code) : QString();
}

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

void Connection::clearError()
{
    m_error.clear();
    m_errorCode.clear();
}

// What the embedded database's file is wrong with, said before the
// library's own words: the user is to know that it is the file (damaged,
// read-only, on a full disk), not the program or a server.
QString Connection::storageText(const QString& text, const QString& code) const
{
    if (m_dialect.backend() != Backend::SQLite || code.isEmpty())
        return text;
    QString problem;
    switch (code.toInt() & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        problem = QStringLiteral("数据库文件已损坏");
        break;
    case SQLITE_READONLY:
        problem = QStringLiteral("数据库文件只读,无法写入");
        break;
    case SQLITE_FULL:
        problem = QStringLiteral("磁盘已满,无法写入数据库文件");
        break;
    default:
        return text;
    }
    return QStringLiteral("%1: %2 (%3)").arg(problem, QDir::toNativeSeparators(m_target.sqliteFile), text);
}

bool Connection::failedOnStorage() const
{
    if (m_dialect.backend() != Backend::SQLite || m_errorCode.isEmpty())
        return false;
    const int primary = m_errorCode.toInt() & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_READONLY
        || primary == SQLITE_FULL;
}

void Connection::setError(const QString& text, const QString& code)
{
    const QString named = storageText(text, code);
    if (m_error.isEmpty()) {
        m_error = named;
        m_errorCode = code;
    }
    markFailed(named, code);
}

void Connection::setError(const QSqlError& error)
{
    setError(describe(error), error.nativeErrorCode());
}

bool Connection::failedTransiently() const
{
    if (outcomeUnknown() || m_errorCode.isEmpty())
        return false;
    if (m_dialect.backend() == Backend::PostgreSQL)
        return m_errorCode == QLatin1String("40P01") || m_errorCode == QLatin1String("40001");
    // SQLITE_BUSY and SQLITE_LOCKED, with or without their extended codes.
    const int primary = m_errorCode.toInt() & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

void Connection::markFailed(const QString& error, const QString& code)
{
    if (m_levels.empty() || m_levels.back().failed)
        return;
    m_levels.back().failed = true;
    m_levels.back().error = error.isEmpty() ? QStringLiteral("数据库操作失败") : error;
    m_levels.back().code = code;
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

QString Connection::transactionErrorCode(int level) const
{
    if (m_levels.empty() || level > transactionDepth())
        return {};
    return m_levels[level <= 0 ? m_levels.size() - 1 : size_t(level - 1)].code;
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
    const QString code = m_errorCode;
    while (!m_deferred.empty() && m_levels.empty()) {
        std::vector<std::function<void()>> callbacks;
        callbacks.swap(m_deferred);
        for (auto& callback : callbacks)
            callback();
    }
    m_error = error;
    m_errorCode = code;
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

PGconn* Connection::postgresHandle() const
{
    if (m_dialect.backend() != Backend::PostgreSQL || !isOpen())
        return nullptr;
    return PgHandleOf(database().driver()->handle());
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
    closeHandle();
    clearError();
    m_target = target;
    m_dialect = Dialect(target.backend);
    const bool ok = target.backend == Backend::SQLite ? openSqlite() : openPostgres();
    if (!ok) {
        closeHandle();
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
            closeHandle();
            return false;
        }
    }
    m_opened = true;
    return true;
}

bool Connection::isBroken() const
{
    if (!m_opened || m_dialect.backend() != Backend::PostgreSQL)
        return false;
    if (!m_added)
        return true;  // a reopen that failed
    PGconn* handle = postgresHandle();
    if (!handle)
        return true;
    // A server that went away (restarted, ended the session) has left an end
    // of file, often after a last message, on an idle session's socket:
    // reading what is there finds it without waiting, before an operation
    // fails on it.
    // The first read may only take that message; the next meets the end.
    for (int read = 0; read < 2 && PQstatus(handle) == CONNECTION_OK; ++read)
        PQconsumeInput(handle);
    return PQstatus(handle) == CONNECTION_BAD;
}

void Connection::setReconnectedNotice(ReconnectedNotice notice)
{
    QMutexLocker lock(&hookMutex());
    reconnectedNotice() = std::move(notice);
}

bool Connection::reconnectIfBroken()
{
    if (!m_levels.empty() || !isBroken())
        return true;
    const DatabaseTarget target = m_target;
    if (!open(target)) {
        const QString cause = m_error;
        const QString code = m_errorCode;
        clearError();
        setError(QStringLiteral("与数据库服务器的连接已断开,重新连接失败: %1").arg(cause), code);
        return false;
    }
    ReconnectedNotice notice;
    {
        QMutexLocker lock(&hookMutex());
        notice = reconnectedNotice();
    }
    if (notice)
        notice(*this);
    return true;
}

bool Connection::openSqlite()
{
    if (!m_target.createIfMissing && !QFileInfo::exists(m_target.sqliteFile)) {
        setError(QStringLiteral("数据库文件不存在: %1").arg(m_target.sqliteFile));
        return false;
    }
    // SQLite takes an empty file for a new database, and the program would
    // build an empty one over what was lost. Only making a database may
    // start from nothing; otherwise the file stays as found, for repair.
    if (!m_target.createIfMissing && QFileInfo(m_target.sqliteFile).size() == 0) {
        setError(QStringLiteral("文件为空"), QString::number(SQLITE_NOTADB));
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
        setError(db.lastError());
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
    QString options = QStringLiteral("connect_timeout=%1").arg(m_connectSeconds);
    const QString waits = serverWaitOptions(m_target.waits);
    if (!waits.isEmpty())
        options += u';' + waits;
    db.setConnectOptions(options);
    if (!db.open()) {
        setError(db.lastError());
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
    m_opened = false;
    closeHandle();
}

void Connection::closeHandle()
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
        // Also when the driver thinks it closed already: a later session
        // may get the same handle address and must not find these.
        if (PGconn* handle = PgHandleOf(db.driver() ? db.driver()->handle() : QVariant()))
            PgForgetKept(handle);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_answers.clear();
    forget();
}

bool Connection::runSql(const QString& sql)
{
    QSqlQuery query(database());
    if (!query.exec(sql)) {
        setError(query.lastError());
        return false;
    }
    return true;
}

bool Connection::execute(const QString& sql, const QVariantList& params, qint64* rowsAffected)
{
    clearError();
    if (const std::optional<QString> refused = RefusedValue(params)) {
        setError(*refused);
        return false;
    }
    if (!reconnectIfBroken())
        return false;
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
            setError(query.lastError());
            return false;
        }
    } else {
        if (!query.prepare(sql)) {
            setError(query.lastError());
            return false;
        }
        for (const QVariant& value : params)
            query.addBindValue(BindableValue(value));
        if (!query.exec()) {
            setError(query.lastError());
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
        setError(statement.error(), statement.errorCode());
        return false;
    }
    // A statement that writes runs to its end; one that only reads stops at
    // its first row, as nobody reads its rows here.
    const bool readOnly = statement.readOnly();
    int rc;
    while ((rc = statement.step()) == 1 && !readOnly) {
    }
    if (rc < 0) {
        setError(statement.error(), statement.errorCode());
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
    if (m_levels.empty())
        m_commitAnswer = CommitAnswer::Given;
    if (m_levels.empty() && !reconnectIfBroken())
        return false;
    if (!isOpen()) {
        setError(QStringLiteral("数据库连接未打开"));
        return false;
    }
    if (m_levels.empty() && m_dialect.backend() == Backend::PostgreSQL)
        return beginPostgres();
    const QString sql = m_levels.empty() ? m_dialect.beginTransaction()
                                         : QStringLiteral("SAVEPOINT sk_level_%1").arg(m_levels.size());
    // A failed begin marks the level it was meant to nest in.
    if (!runSql(sql))
        return false;
    m_levels.push_back({});
    return true;
}

// The transaction's id comes with the BEGIN, in the same round trip: it is
// what the server is asked about should the COMMIT's answer be lost.
bool Connection::beginPostgres()
{
    PGconn* handle = postgresHandle();
    if (!handle) {
        setError(QStringLiteral("数据库连接未打开"));
        return false;
    }
    PGresult* result = PQexec(handle, "BEGIN; SELECT txid_current()");
    const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1;
    if (!ok) {
        setError(pgErrorText(handle, result), pgErrorCode(result));
        PQclear(result);
        if (PQtransactionStatus(handle) == PQTRANS_INERROR || PQtransactionStatus(handle) == PQTRANS_INTRANS)
            PQclear(PQexec(handle, "ROLLBACK"));
        return false;
    }
    m_txid = QByteArray(PQgetvalue(result, 0, 0)).toLongLong();
    m_txidPipeline = nullptr;
    PQclear(result);
    m_levels.push_back({});
    return true;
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
        const QString code = m_levels.back().code;
        const bool nested = m_levels.size() > 1;
        m_error = cause;
        m_errorCode = code;
        rollbackTrans();
        if (nested)
            markFailed(cause, code);
        m_error = cause;
        m_errorCode = code;
        return false;
    }
    if (m_levels.size() == 1)
        return commitOutermost();
    const QString name = QStringLiteral("sk_level_%1").arg(m_levels.size() - 1);
    if (runSql(QStringLiteral("RELEASE SAVEPOINT ") + name)) {
        endLevel(false, {}, {});
        return true;
    }
    const QString cause = m_error;
    const QString code = m_errorCode;
    runSql(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
    endLevel(true, cause, code);
    return false;
}

bool Connection::commitOutermost()
{
    bool ok;
    if (m_dialect.backend() == Backend::PostgreSQL) {
        // Through the driver, which reads the server's answer: after a
        // failure we did not see, PostgreSQL answers COMMIT with ROLLBACK.
        QSqlError error;
        {
            QSqlDatabase db = database();
            ok = db.commit();
            if (!ok)
                error = db.lastError();
        }
        // Let go of the driver's connection first: it is opened anew.
        if (!ok && isBroken())
            return settleLostCommit(describe(error));
        if (!ok) {
            const QString detail = error.databaseText().trimmed();
            setError(detail.isEmpty() ? QStringLiteral("提交事务失败,所做的修改未保存") : detail,
                     error.nativeErrorCode());
        }
    } else {
        ok = runSql(QStringLiteral("COMMIT"));
    }
    return endOutermost(ok);
}

// The connection broke while the COMMIT was under way: the server may have
// committed or not. A new session asks it; until the old transaction has
// ended it is "in progress", and a look at the rows alone could miss what
// it is still committing. Never sent again: a second COMMIT could store the
// work twice. A server restarting, or one whose session has not yet ended,
// is asked again until the target's bound; only then is the outcome unknown.
bool Connection::settleLostCommit(const QString& lost)
{
    const qint64 txid = m_txid;
    m_txid = 0;
    m_txidPipeline = nullptr;
    m_levels.pop_back();
    std::vector<std::function<void()>> deferred;
    deferred.swap(m_deferred);
    const QString reason = lost.isEmpty() ? QStringLiteral("连接已断开") : lost;
    const QDeadlineTimer deadline(qMax(0, m_target.waits.settleMilliseconds));

    CommitAnswer answer = CommitAnswer::LostUnknown;
    QString unsettled;  // why the server could not tell
    if (txid <= 0) {
        unsettled = QStringLiteral("事务编号未知");
    } else {
        const QByteArray id = QByteArray::number(txid);
        const char* values[] = {id.constData()};
        while (answer == CommitAnswer::LostUnknown && reopenWithin(deadline, &unsettled)) {
            PGresult* result = PQexecParams(postgresHandle(), "SELECT txid_status(CAST($1 AS BIGINT))", 1, nullptr,
                                            values, nullptr, nullptr, 0);
            const bool read = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1;
            const QByteArray status =
                read && !PQgetisnull(result, 0, 0) ? QByteArray(PQgetvalue(result, 0, 0)) : QByteArray();
            if (!read)
                unsettled = pgErrorText(postgresHandle(), result);
            PQclear(result);
            // A question refused on a live session (no such function, no
            // right) gets the same answer however often it is asked.
            if (!read && PQstatus(postgresHandle()) == CONNECTION_OK)
                break;
            if (status == "committed")
                answer = CommitAnswer::LostStored;
            else if (status == "aborted")
                answer = CommitAnswer::LostNotStored;
            else if (status == "in progress")
                unsettled = QStringLiteral("事务仍在提交中");
            else if (read) {
                unsettled = QStringLiteral("服务器已不再记得该事务");
                break;
            }
            if (answer == CommitAnswer::LostUnknown && !deadline.hasExpired())
                QThread::msleep(static_cast<unsigned long>(qMin<qint64>(kSettlePollMilliseconds, deadline.remainingTime())));
            if (deadline.hasExpired())
                break;
        }
    }
    m_commitAnswer = answer;
    clearError();
    switch (answer) {
    case CommitAnswer::LostStored:
        break;
    case CommitAnswer::LostNotStored:
        setError(QStringLiteral("提交时与数据库服务器的连接中断,所做的修改未保存: %1").arg(reason));
        break;
    default:
        setError(QStringLiteral("提交时与数据库服务器的连接中断,无法确认所做的修改是否已保存,请查询后再决定是否重新录入: %1")
                     .arg(unsettled.isEmpty() ? reason : reason + QStringLiteral("; ") + unsettled));
        break;
    }
    m_deferred = std::move(deferred);
    if (m_levels.empty())
        runDeferred();
    return answer == CommitAnswer::LostStored;
}

// A session on which the server can be asked: the one open, else a new one,
// tried again until the deadline (a server being restarted takes a moment).
// Each try may take no longer than what is left.
bool Connection::reopenWithin(const QDeadlineTimer& deadline, QString* error)
{
    if (m_added && postgresHandle() && PQstatus(postgresHandle()) == CONNECTION_OK)
        return true;
    for (;;) {
        const qint64 left = deadline.remainingTime();
        m_connectSeconds = static_cast<int>(std::clamp<qint64>((left + 999) / 1000, kShortestConnectSeconds, kConnectSeconds));
        const bool opened = open(m_target);
        m_connectSeconds = kConnectSeconds;
        if (opened && postgresHandle())
            return true;
        *error = m_error;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(kReopenPauseMilliseconds, deadline.remainingTime())));
    }
}

bool Connection::endOutermost(bool committed)
{
    if (!committed) {
        // A COMMIT that failed can leave the transaction open (SQLite when
        // busy); it is ended either way, keeping the commit's error.
        const QString cause = m_error;
        const QString code = m_errorCode;
        runSql(QStringLiteral("ROLLBACK"));
        m_error = cause;
        m_errorCode = code;
    }
    endLevel(false, {}, {});
    return committed;
}

void Connection::endLevel(bool failedForParent, const QString& error, const QString& code)
{
    m_levels.pop_back();
    if (failedForParent) {
        markFailed(error, code);
        m_error = error;
        m_errorCode = code;
    }
    if (m_levels.empty()) {
        m_txid = 0;
        m_txidPipeline = nullptr;
        runDeferred();
    }
}

bool Connection::rollbackTrans()
{
    // Keep the error that caused the rollback; callers show it afterwards.
    const QString cause = m_error;
    const QString causeCode = m_errorCode;
    clearError();
    if (m_levels.empty()) {
        m_error = cause;
        m_errorCode = causeCode;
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
    const QString rollbackCode = m_errorCode;
    auto keepCause = [&] {
        m_error = cause.isEmpty() ? rollbackError : cause;
        m_errorCode = cause.isEmpty() ? rollbackCode : causeCode;
    };
    keepCause();
    // A savepoint that could not be rolled back leaves its caller's work in
    // doubt: the caller's level fails with it.
    endLevel(!ok && m_levels.size() > 1, rollbackError, rollbackCode);
    if (!ok)
        keepCause();
    return ok;
}
