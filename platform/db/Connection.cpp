#include "platform/db/Connection.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

#include <libpq-fe.h>
#include <poll.h>
#include <sqlite3.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <set>
#include <vector>

#include "platform/db/CommitMarks.h"
#include "platform/db/DriverCallThread.h"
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

Connection::BusyNotice& busyNotice()  // guarded by hookMutex()
{
    static Connection::BusyNotice notice;
    return notice;
}

void tellBusy(bool busy)
{
    Connection::BusyNotice notice;
    {
        QMutexLocker lock(&hookMutex());
        notice = busyNotice();
    }
    if (notice)
        notice(busy);
}

// How often a server is asked again after a lost COMMIT answer: whether
// the transaction has ended, or, while it cannot be reached, for a session.
constexpr int kSettlePollMilliseconds = 50;
constexpr int kReopenPauseMilliseconds = 100;
// How long an idle session that was sent something unasked waits for the
// end of file that follows a server's last words.
constexpr int kLastWordsMilliseconds = 200;
// libpq takes a shorter connect timeout for 2 seconds.
constexpr int kShortestConnectSeconds = 2;
constexpr int kConnectSeconds = 10;
// How long opening a session waits for the marks' table to remove old marks.
constexpr int kCleanUpLockMilliseconds = 1000;
// A wait this long shows the busy notice, whatever it waits for.
constexpr int kBusyNoticeMilliseconds = 500;
// How long the next session waits for one left unasked to go.
constexpr int kAbandonedEndMilliseconds = 1000;
// How long ending a session the client gave up on may take.
constexpr qint64 kEndSessionMilliseconds = 5000;
// How many settling bounds more a silent session is waited for while the
// server cannot be asked about it (no session to spare for the role, a
// server or relay that takes no new one), asked again after each. The
// session may be at work, in a lock wait or a long statement, and once
// given up a COMMIT under way can only be told unknown: a refusal of a
// moment (a session slot let go, a server back after a restart) must not
// cost that. Yet a window that can only be killed tells the user less
// than "not known": with the default bound the wait ends after 75 s of
// silence, the longest lock waits users were seen to sit through.
constexpr int kUnaskedBounds = 4;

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

void setUserTimeout(int socket, int milliseconds)
{
    const unsigned int value = static_cast<unsigned int>(qMax(0, milliseconds));
    ::setsockopt(socket, IPPROTO_TCP, TCP_USER_TIMEOUT, &value, sizeof value);
}

// When the session began, in microseconds, as the server's list of
// sessions tells it: with the process id it names one session for good.
#define SK_SESSION_START "CAST(extract(epoch FROM backend_start) * 1000000 AS BIGINT)"

const char* const kSessionFacts =
    "SELECT " SK_SESSION_START ", to_regclass('提交标记') IS NOT NULL FROM pg_stat_activity WHERE pid = pg_backend_pid()";
// What the session $1 begun at $2 (0: whenever) is doing; no row once it has ended.
#define SK_THAT_SESSION "pg_stat_activity WHERE pid = $1 AND (CAST($2 AS BIGINT) IN (0, " SK_SESSION_START "))"
const char* const kSessionState = "SELECT state, wait_event FROM " SK_THAT_SESSION;
// Ends it, waiting up to $3 milliseconds for it to go.
const char* const kEndSession = "SELECT pg_terminate_backend(pid, CAST($3 AS BIGINT)) FROM " SK_THAT_SESSION;

// Sends `sql` with its values and reads its answer (the last result) by the
// deadline; nullptr when the deadline came first or it could not be sent.
PGresult* execWithin(PGconn* conn, const char* sql, const std::vector<QByteArray>& values, const QDeadlineTimer& deadline)
{
    std::vector<const char*> raw;
    for (const QByteArray& v : values)
        raw.push_back(v.constData());
    if (PQsendQueryParams(conn, sql, static_cast<int>(raw.size()), nullptr, raw.data(), nullptr, nullptr, 0) != 1)
        return nullptr;
    PGresult* last = nullptr;
    for (;;) {
        while (PQisBusy(conn)) {
            const qint64 left = deadline.remainingTime();
            pollfd p{PQsocket(conn), POLLIN, 0};
            if (left == 0 || (::poll(&p, 1, left < 0 ? -1 : static_cast<int>(qMin<qint64>(left, INT_MAX))) == 0
                              && deadline.hasExpired())) {
                // The question is still under way: the session can serve no other.
                ::shutdown(PQsocket(conn), SHUT_RDWR);
                PQconsumeInput(conn);
                PQclear(last);
                return nullptr;
            }
            if (PQconsumeInput(conn) == 0)
                break;
        }
        const PgBoundedRead bounded;  // by its own deadline
        PGresult* r = PQgetResult(conn);
        if (!r)
            return last;
        PQclear(last);
        last = r;
    }
}

void clearAll(std::vector<PGresult*>& results)
{
    for (PGresult* r : results)
        PQclear(r);
    results.clear();
}

// A session of its own to the target, opened by the deadline, else nullptr
// with the driver's words in `why`.
PGconn* connectWithin(const DatabaseTarget& t, const QDeadlineTimer& deadline, QString* why = nullptr)
{
    const QByteArray host = t.host.toUtf8(), port = QByteArray::number(t.port), user = t.user.toUtf8(),
                     password = t.password.toUtf8(), database = t.database.toUtf8();
    const char* keys[] = {"host", "port", "user", "password", "dbname", nullptr};
    const char* values[] = {host.constData(), port.constData(), user.constData(), password.constData(),
                            database.constData(), nullptr};
    PGconn* conn = PQconnectStartParams(keys, values, 0);
    if (!conn) {
        if (why)
            *why = QStringLiteral("内存不足");
        return nullptr;
    }
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    while (PQstatus(conn) != CONNECTION_BAD && status != PGRES_POLLING_OK && status != PGRES_POLLING_FAILED) {
        pollfd p{PQsocket(conn), static_cast<short>(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const qint64 left = deadline.remainingTime();
        if (left == 0 || ::poll(&p, 1, left < 0 ? -1 : static_cast<int>(qMin<qint64>(left, INT_MAX))) == 0)
            break;
        status = PQconnectPoll(conn);
    }
    if (status != PGRES_POLLING_OK) {
        if (why) {
            *why = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
            if (why->isEmpty())
                *why = QStringLiteral("连接数据库服务器超时");
        }
        PQfinish(conn);
        return nullptr;
    }
    return conn;
}

enum class SessionState {
    Working,  // running, or waiting for a lock: its answer is still to come
    Stuck,    // waiting for this client, or gone: no answer will come
    Unknown,  // the server keeps no activity of it, or the answer came meanwhile
    Unasked,  // the server could not be asked
};

// What the server's list of sessions (kSessionState) says of one session.
// Waiting to read from its client shows even where the server keeps no
// activity ("disabled"); sending to a client that reads slowly is work
// under way.
SessionState stateOf(const PGresult* listed)
{
    if (PQntuples(listed) == 0)
        return SessionState::Stuck;  // gone
    const QByteArray activity(PQgetvalue(listed, 0, 0));
    const QByteArray waitsFor(PQgetvalue(listed, 0, 1));
    if (waitsFor == "ClientRead" || activity.startsWith("idle"))
        return SessionState::Stuck;
    if (activity == "active" || activity == "fastpath function call")
        return SessionState::Working;
    return SessionState::Unknown;
}

void ignoreNotice(void*, const char*) {}

// Ends the session named by `session` (pid, start) and waits a little for it
// to go; whether it has gone.
bool endSession(PGconn* conn, const std::vector<QByteArray>& session, const QDeadlineTimer& deadline)
{
    const qint64 wait = std::clamp<qint64>(deadline.remainingTime() < 0 ? kEndSessionMilliseconds : deadline.remainingTime(),
                                           1, kEndSessionMilliseconds);
    std::vector<QByteArray> values = session;
    values.push_back(QByteArray::number(wait));
    PGresult* r = execWithin(conn, kEndSession, values, deadline);
    const bool ended = PQresultStatus(r) == PGRES_TUPLES_OK && (PQntuples(r) == 0 || QByteArray(PQgetvalue(r, 0, 0)) == "t");
    PQclear(r);
    return ended;
}

// Asks the server on a session of its own what the session `pid` begun at
// `start` is doing, within `milliseconds`. A session that waits for its
// client while the client waits for it has lost something between them:
// it is ended, so that nothing it holds waits on for nobody — unless
// `stillSilent` finds that the answer came meanwhile (a session shows idle
// as soon as it has answered), which is then read as it stands. Why the
// server could not be asked goes to `why`.
SessionState askAboutSession(const DatabaseTarget& target, int pid, qint64 start, int milliseconds,
                             const std::function<bool()>& stillSilent, QString* why)
{
    const QDeadlineTimer deadline(milliseconds);
    PGconn* conn = connectWithin(target, deadline, why);
    if (!conn)
        return SessionState::Unasked;
    // Its own session: a warning that the ended one was slow to go is no news.
    PQsetNoticeProcessor(conn, ignoreNotice, nullptr);
    const std::vector<QByteArray> values{QByteArray::number(pid), QByteArray::number(start)};
    PGresult* r = execWithin(conn, kSessionState, values, deadline);
    SessionState state = SessionState::Unasked;
    if (!r || PQresultStatus(r) != PGRES_TUPLES_OK) {
        *why = r ? QString::fromUtf8(PQresultErrorMessage(r)).trimmed() : QStringLiteral("数据库服务器没有回答查询");
    } else {
        state = stateOf(r);
        if (state == SessionState::Stuck && PQntuples(r) == 1) {
            if (stillSilent())
                endSession(conn, values, deadline);
            else
                state = SessionState::Unknown;
        }
    }
    PQclear(r);
    PQfinish(conn);
    return state;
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
    m_marksVanished = false;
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

// Why a statement failed on a session given up as silent: the server
// stopped answering. Inside a transaction nothing of it is stored, as no
// COMMIT can follow; a statement on its own may have run. A lost COMMIT
// answer tells this itself.
QString Connection::givenUpText(const QString& text, const QString& code) const
{
    // A session that broke of itself (the server ended it, the network
    // went) says so too, not only in the driver's words.
    const QString givenUp = m_givenUp != GivenUp::No
        ? silenceReason(m_givenUp == GivenUp::Unasked) + QStringLiteral(",连接已断开,")
        : QStringLiteral("与数据库服务器的连接中断,");
    // The server's last words (the session ended by an administrator or a
    // shutdown, SQLSTATE 57P01 to 57P03; a connection failure, 08…) may
    // come a moment before the end of the session itself.
    const bool ended = code.startsWith(QLatin1String("57P0")) || code.startsWith(QLatin1String("08")) || sessionEnded();
    if ((m_givenUp == GivenUp::No && !ended) || m_commitAnswer != CommitAnswer::Given
        || text.startsWith(givenUp))
        return text;
    const QString what = m_levels.empty() ? QStringLiteral("无法确认该操作是否已执行")
                                          : QStringLiteral("事务未提交,所做的修改未保存");
    return QStringLiteral("%1%2。(%3)").arg(givenUp, what, text);
}

QString Connection::silenceNote() const
{
    if (!m_transactionGivenUp || m_commitAnswer != CommitAnswer::Given)
        return {};
    return silenceReason(m_givenUpUnasked) + QStringLiteral(",连接已断开,所做的修改未保存。");
}

QString Connection::silenceReason(bool unasked) const
{
    // Nothing told whether the session was still at work (a lock wait
    // looks the same): only that it could not be asked.
    return unasked ? silenceText() + QStringLiteral(",也无法另开连接询问它是否仍在工作") : silenceText();
}

QString Connection::silenceText() const
{
    const int seconds = (qMax(0, m_target.waits.settleMilliseconds) + 999) / 1000;
    return QStringLiteral("数据库服务器超过 %1 秒没有应答").arg(seconds);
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
    const QString named = storageText(givenUpText(text, code), code);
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

bool Connection::mayNeedNoTransaction() const
{
    if (outcomeUnknown() || m_errorCode.isEmpty())
        return false;
    if (m_dialect.backend() == Backend::PostgreSQL)
        return m_errorCode == QLatin1String("25001");
    return m_errorCode.toInt() == SQLITE_ERROR;
}

bool Connection::failedTransiently() const
{
    if (m_marksVanished && !outcomeUnknown())
        return true;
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
    return endedOnServer(handle);
}

bool Connection::endedOnServer(PGconn* handle)
{
    // A server that went away (restarted, ended the session) has left an end
    // of file, often after a last message, on an idle session's socket:
    // reading what is there finds it, before an operation fails on it.
    // The first read may only take that message, which the server sends a
    // moment before its end: the end is waited for a little then.
    for (int read = 0; read < 2 && PQstatus(handle) == CONNECTION_OK; ++read) {
        pollfd p{PQsocket(handle), POLLIN, 0};
        if (::poll(&p, 1, read == 0 ? 0 : kLastWordsMilliseconds) <= 0)
            break;
        PQconsumeInput(handle);
    }
    return PQstatus(handle) == CONNECTION_BAD;
}

bool Connection::sessionEnded() const
{
    // Not postgresHandle(): a failure may be told while a result is read.
    if (!m_added || m_dialect.backend() != Backend::PostgreSQL)
        return false;
    const QSqlDatabase db = QSqlDatabase::database(m_name, false);
    PGconn* handle = db.isOpen() ? PgHandleOf(db.driver()->handle()) : nullptr;
    return handle && endedOnServer(handle);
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
    m_givenUp = GivenUp::No;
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
    // Not the last session's: a server silent in the driver's own first
    // statements is asked about the session they were sent on.
    m_backendPid = 0;
    m_backendStart = 0;
    // A session given up while it opens is no session to work on; the
    // failed open says why itself, not as an operation in doubt.
    auto silentWhileOpening = [this] {
        if (m_givenUp == GivenUp::No)
            return false;
        const QString reason = silenceReason(m_givenUp == GivenUp::Unasked);
        m_givenUp = GivenUp::No;
        clearError();
        setError(reason + QStringLiteral(",无法打开数据库连接。"));
        return true;
    };
    const bool opened = openDriverUnderBound(db);
    if (silentWhileOpening())
        return false;
    if (!opened) {
        if (m_error.isEmpty())
            setError(db.lastError());
        return false;
    }
    m_backendPid = PQbackendPID(postgresHandle());
    PgWatchAnswers(postgresHandle());
    if (!runSql(QStringLiteral("SET client_min_messages TO WARNING"))) {
        silentWhileOpening();
        return false;
    }
    // The server compiles a statement it thinks costly before running it;
    // for a list of 100,000 assets that took longer than reading the rows.
    // A server too old to know the setting refuses it, and is fine without.
    if (!runSql(QStringLiteral("SET jit TO off"))) {
        if (silentWhileOpening())
            return false;
        clearError();
    }
    // Without them a lost answer stays unknown, which is safe: the session works on.
    const bool facts = readSessionFacts();
    if (silentWhileOpening())
        return false;
    if (!facts)
        clearError();
    endAbandonedSession();
    if (silentWhileOpening())
        return false;
    return true;
}

// What a lost answer is later settled by: which session this is on the
// server, and a key of its own for the marks its COMMITs write. Marks of
// sessions long gone are removed here, where no transaction waits.
bool Connection::readSessionFacts()
{
    PGconn* handle = postgresHandle();
    m_marks = false;
    m_markNumber = 0;
    m_markSent = 0;
    m_markKey = QByteArray::number(QRandomGenerator::system()->generate64(), 16)
        + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    if (!handle)
        return false;
    std::vector<PGresult*> results = readAll(handle, kSessionFacts);
    const PGresult* result = results.empty() ? nullptr : results.back();
    const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1;
    if (ok) {
        m_backendStart = QByteArray(PQgetvalue(result, 0, 0)).toLongLong();
        m_marks = QByteArray(PQgetvalue(result, 0, 1)) == "t";
    } else {
        setError(pgErrorText(handle, result), pgErrorCode(result));
    }
    clearAll(results);
    if (ok && m_marks)
        removeOldMarks(handle);
    return ok;
}

// Old marks can wait for another session to remove them: a table locked
// by another client (an upgrade under way) does not hold up the opening.
void Connection::removeOldMarks(PGconn* handle)
{
    // One text is one transaction: failing, it takes back its SET too.
    const QByteArray sql = QByteArray("SET lock_timeout = ") + QByteArray::number(kCleanUpLockMilliseconds) + "; "
        + kRemoveOldCommitMarks + "; SET lock_timeout = DEFAULT";
    std::vector<PGresult*> results = readAll(handle, sql);
    clearAll(results);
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
    if (PGconn* handle = postgresHandle())
        return runOnSession(handle, sql.toUtf8(), nullptr);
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
    const std::optional<QString> direct = directStatement(sql, params);
    if (PGconn* handle = postgresHandle(); handle && (params.isEmpty() || direct))
        return runOnSession(handle, (direct ? *direct : sql).toUtf8(), rowsAffected);
    // Values the session's own path cannot write in (dates, bytes) go to
    // the driver, which waits as everything else does.
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!execOnDriver(query, sql, params, direct)) {
        setError(query.lastError());
        releaseOnDriver(query);
        return false;
    }
    if (rowsAffected)
        *rowsAffected = query.numRowsAffected();
    releaseOnDriver(query);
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

void Connection::startOutermost()
{
    m_commitAnswer = CommitAnswer::Given;
    m_transactionGivenUp = false;
}

bool Connection::beginTrans()
{
    clearError();
    if (m_levels.empty())
        startOutermost();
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

// A database whose marks' table came after this session began (the
// program's own upgrade) is asked again with each BEGIN until it has one.
bool Connection::beginPostgres()
{
    PGconn* handle = postgresHandle();
    if (!handle) {
        setError(QStringLiteral("数据库连接未打开"));
        return false;
    }
    const QByteArray sql = m_marks ? QByteArray("BEGIN") : QByteArray("BEGIN; ") + kCommitMarksPresent;
    // Open while it begins: whatever fails, no work of it can be stored.
    m_levels.push_back({});
    std::vector<PGresult*> results = readAll(handle, sql);
    // The first failure is the one to tell.
    auto failed = std::find_if(results.begin(), results.end(), [](PGresult* r) {
        return PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK;
    });
    const PGresult* result = failed != results.end() ? *failed : results.empty() ? nullptr : results.back();
    const ExecStatusType status = PQresultStatus(result);
    const bool ok = status == PGRES_COMMAND_OK || (status == PGRES_TUPLES_OK && PQntuples(result) == 1);
    if (!ok) {
        setError(pgErrorText(handle, result), pgErrorCode(result));
        m_levels.pop_back();
        clearAll(results);
        if (PQtransactionStatus(handle) == PQTRANS_INERROR || PQtransactionStatus(handle) == PQTRANS_INTRANS) {
            std::vector<PGresult*> rolledBack = readAll(handle, "ROLLBACK");
            clearAll(rolledBack);
        }
        return false;
    }
    if (status == PGRES_TUPLES_OK)
        m_marks = QByteArray(PQgetvalue(result, 0, 0)) == "t";
    m_marksPipeline = nullptr;
    clearAll(results);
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
    if (m_dialect.backend() == Backend::PostgreSQL)
        return commitPostgres();
    return endOutermost(runSql(QStringLiteral("COMMIT")));
}

// The COMMIT goes with the transaction's mark, in one trip, the mark's
// values written in as any statement's are here. PgPipeline sends the same
// with a transaction's statements; both take the mark and judge the answer
// below.
bool Connection::commitPostgres()
{
    PGconn* handle = postgresHandle();
    if (!handle) {
        setError(QStringLiteral("数据库连接未打开"));
        return endOutermost(false);
    }
    QByteArray sql("COMMIT");
    bool marked = false;
    if (const std::optional<CommitMark> mark = nextCommitMark()) {
        const std::optional<QString> text = StatementWithValues(mark->sql, mark->values);
        marked = text.has_value();
        if (marked)
            sql = text->toUtf8() + "; COMMIT";
        else
            m_markSent = 0;
    }
    std::vector<PGresult*> results = readAll(handle, sql);
    auto failed = std::find_if(results.begin(), results.end(),
                               [](PGresult* r) { return PQresultStatus(r) != PGRES_COMMAND_OK; });
    const PGresult* failure = failed != results.end() ? *failed : nullptr;
    const bool ran = !results.empty() && !failure;
    if (!ran)
        setError(failure ? pgErrorText(handle, failure) : QString::fromUtf8(PQerrorMessage(handle)).trimmed(),
                 pgErrorCode(failure));
    const QByteArray committed = ran ? QByteArray(PQcmdStatus(results.back())) : QByteArray();
    const bool markFailed = marked && failure && failed == results.begin();
    clearAll(results);
    return commitAnswered(ran, markFailed, committed);
}

std::optional<Connection::CommitMark> Connection::nextCommitMark()
{
    if (!m_marks)
        return std::nullopt;
    m_markSent = ++m_markNumber;
    return CommitMark{QString::fromUtf8(kWriteCommitMark), CommitMarkValues(m_markKey, m_markSent)};
}

bool Connection::commitAnswered(bool ran, bool markFailed, const QByteArray& committed)
{
    if (!ran && isBroken())
        return settleLostCommit(m_error);
    // The marks' table was dropped under this session (SQLSTATE undefined
    // table): the transaction is lost with its mark, and the connection
    // commits without marks from now on, asking with each BEGIN whether
    // the table has come back. The work may simply be run again.
    if (!ran && markFailed && m_errorCode == QLatin1String("42P01")) {
        const QString engine = m_error;
        m_marks = false;
        m_markSent = 0;
        clearError();
        setError(QStringLiteral("数据库中的提交标记表已不存在,所做的修改未保存,请重新操作。(%1)").arg(engine),
                 QStringLiteral("42P01"));
        m_marksVanished = true;
    }
    bool ok = ran;
    // After a failure we did not see, PostgreSQL answers COMMIT with ROLLBACK.
    if (ok && committed != "COMMIT") {
        ok = false;
        setError(QStringLiteral("提交事务失败,所做的修改未保存"));
    }
    // After a statement before COMMIT failed the transaction is still open.
    return endOutermost(ok);
}

// The connection broke while the COMMIT was under way: the server may have
// committed or not. A new session asks it; until the old session has ended
// its transaction may still be committing, and so only then does the mark
// the COMMIT wrote tell: there, stored; missing, not stored. Never sent
// again: a second COMMIT could store the work twice. A server restarting,
// or an old session not yet ended, is asked again until the target's
// bound; only then is the outcome unknown. A session this client gave up
// on is ended on the server, which then rolls back what it did not commit.
bool Connection::settleLostCommit(const QString& lost)
{
    const qint64 mark = m_markSent;
    const QByteArray key = m_markKey;
    const std::vector<QByteArray> oldSession{QByteArray::number(m_backendPid), QByteArray::number(m_backendStart)};
    const bool givenUp = m_givenUp != GivenUp::No;
    m_markSent = 0;
    m_marksPipeline = nullptr;
    m_levels.pop_back();
    std::vector<std::function<void()>> deferred;
    deferred.swap(m_deferred);
    const QDeadlineTimer deadline(qMax(0, m_target.waits.settleMilliseconds));

    CommitAnswer answer = CommitAnswer::LostUnknown;
    QString unsettled;  // why the server could not tell
    QStringList driverWords;
    // A session given up only looks closed by the server to the driver.
    if (givenUp)
        driverWords << silenceText();
    else if (!lost.isEmpty())
        driverWords << lost;
    QString refused;  // the driver's words of the last failed question or reconnection
    if (mark <= 0 || m_backendPid == 0) {
        unsettled = QStringLiteral("本数据库不能查询提交结果");
    } else if (m_givenUp == GivenUp::Unasked) {
        // The server could not be asked for as long as it may take: asking
        // again would only hold the user longer. The old session is not
        // ended, as it may be committing; the connection stays broken and
        // the next operation reconnects.
        unsettled = QStringLiteral("数据库服务器停止应答,也无法另开连接查询");
        refused = m_unaskedWhy;
    } else {
        unsettled = QStringLiteral("无法重新连接数据库服务器");
        while (answer == CommitAnswer::LostUnknown && reopenWithin(deadline, &refused)) {
            PGconn* handle = postgresHandle();
            // Read one after the other: the mark's question must see what the
            // old session committed before it ended.
            PGresult* result = execWithin(handle, kSessionState, oldSession, deadline);
            const bool asked = PQresultStatus(result) == PGRES_TUPLES_OK;
            const bool ended = asked && PQntuples(result) == 0;
            // Our own old session, idle or waiting for us, has not got the
            // COMMIT, or has done it: once it is ended the mark tells which.
            const bool idle = asked && !ended && stateOf(result) == SessionState::Stuck;
            if (!asked)
                refused = pgErrorText(handle, result);
            PQclear(result);
            if (ended) {
                result = execWithin(handle, kReadCommitMark, {key}, deadline);
                if (PQresultStatus(result) == PGRES_TUPLES_OK) {
                    const bool found = PQntuples(result) == 1 && QByteArray(PQgetvalue(result, 0, 0)).toLongLong() == mark;
                    answer = found ? CommitAnswer::LostStored : CommitAnswer::LostNotStored;
                } else {
                    refused = pgErrorText(handle, result);
                }
                PQclear(result);
            } else if (asked) {
                unsettled = QStringLiteral("原会话仍在服务器上,事务可能仍在提交中");
                refused.clear();
                if ((givenUp || idle) && endSession(handle, oldSession, deadline))
                    continue;
            }
            if (answer != CommitAnswer::LostUnknown)
                break;
            // A question refused on a live session (no such table, no right)
            // gets the same answer however often it is asked.
            if (!refused.isEmpty() && PQstatus(handle) == CONNECTION_OK) {
                unsettled = QStringLiteral("服务器拒绝查询提交结果");
                break;
            }
            if (!deadline.hasExpired())
                QThread::msleep(static_cast<unsigned long>(qMin<qint64>(kSettlePollMilliseconds, deadline.remainingTime())));
            if (deadline.hasExpired())
                break;
        }
    }
    if (!refused.isEmpty() && answer == CommitAnswer::LostUnknown)
        driverWords << refused;
    m_commitAnswer = answer;
    m_lostDetail = driverWords.join(QStringLiteral("; "));
    clearError();
    switch (answer) {
    case CommitAnswer::LostStored:
        m_lostExplanation = QStringLiteral("提交时与数据库服务器的连接中断,所做的修改已保存。");
        break;
    case CommitAnswer::LostNotStored:
        m_lostExplanation = QStringLiteral("提交时与数据库服务器的连接中断,所做的修改未保存。");
        setError(lostAnswerText({}));
        break;
    default:
        m_lostExplanation =
            QStringLiteral("提交时与数据库服务器的连接中断,%1,无法确认所做的修改是否已保存。").arg(unsettled);
        setError(lostAnswerText(QStringLiteral("请查询后再决定是否重新录入。")));
        break;
    }
    m_deferred = std::move(deferred);
    if (m_levels.empty())
        runDeferred();
    return answer == CommitAnswer::LostStored;
}

QString Connection::lostAnswerText(const QString& advice) const
{
    QString text = m_lostExplanation + advice;
    if (!m_lostDetail.isEmpty())
        text += QStringLiteral(" (%1)").arg(m_lostDetail);
    return text;
}

bool Connection::runOnSession(PGconn* handle, const QByteArray& sql, qint64* rowsAffected)
{
    std::vector<PGresult*> results = readAll(handle, sql);
    auto failed = std::find_if(results.begin(), results.end(), [](PGresult* r) {
        const ExecStatusType status = PQresultStatus(r);
        return status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY;
    });
    const PGresult* failure = failed != results.end() ? *failed : nullptr;
    const bool ok = !results.empty() && !failure;
    if (!ok)
        setError(pgErrorText(handle, failure), pgErrorCode(failure));
    else if (rowsAffected)
        *rowsAffected = QByteArray(PQcmdTuples(results.back())).toLongLong();
    clearAll(results);
    return ok;
}

std::vector<PGresult*> Connection::readAll(PGconn* handle, const QByteArray& sql)
{
    std::vector<PGresult*> results;
    if (!sendBounded(handle, [&] { return PQsendQuery(handle, sql.constData()) == 1; }))
        return results;
    for (;;) {
        awaitAnswer(handle);
        const PgBoundedRead bounded;
        PGresult* r = PQgetResult(handle);
        if (!r)
            return results;
        results.push_back(r);
    }
}

void Connection::setBusyNotice(BusyNotice notice)
{
    QMutexLocker lock(&hookMutex());
    busyNotice() = std::move(notice);
}

void Connection::awaitAnswer(PGconn* handle)
{
    if (!PQisBusy(handle))
        return;
    waitBounded(handle, [handle](int milliseconds) {
        pollfd p{PQsocket(handle), POLLIN, 0};
        if (milliseconds != 0 && ::poll(&p, 1, milliseconds) == 0)
            return WaitStep::Nothing;
        if (PQconsumeInput(handle) == 0)
            return WaitStep::Done;  // broken: reading the answer tells so
        return PQisBusy(handle) ? WaitStep::Progress : WaitStep::Done;
    });
}

void Connection::waitBounded(PGconn* handle, const std::function<WaitStep(int milliseconds)>& step)
{
    waitBounded([handle] { return handle; }, step);
}

void Connection::waitBounded(const std::function<PGconn*()>& handleNow,
                             const std::function<WaitStep(int milliseconds)>& step)
{
    const int bound = m_target.waits.settleMilliseconds;
    // Silence this long, and the server is asked; 0 leaves it to the
    // system's own waits.
    auto quietFor = [bound] { return bound > 0 ? QDeadlineTimer(bound) : QDeadlineTimer(QDeadlineTimer::Forever); };
    QDeadlineTimer quiet = quietFor();
    // Once the server could not be asked: the session is given up at this
    // if it still cannot be.
    QDeadlineTimer unasked(QDeadlineTimer::Forever);
    const QDeadlineTimer notice(kBusyNoticeMilliseconds);
    bool busy = false;
    // The socket whose bound on unacknowledged data is lifted while the
    // server says its session works.
    int lifted = -1;
    for (;;) {
        const QDeadlineTimer& next = busy || quiet.deadline() < notice.deadline() ? quiet : notice;
        const qint64 left = next.remainingTime();
        const WaitStep now = step(left < 0 ? -1 : static_cast<int>(qMin<qint64>(left, INT_MAX)));
        if (now == WaitStep::Done)
            break;
        // A long wait shows itself even while answers come.
        if (!busy && notice.hasExpired()) {
            tellBusy(true);
            busy = true;
        }
        if (now == WaitStep::Progress) {
            quiet = quietFor();
            unasked = QDeadlineTimer(QDeadlineTimer::Forever);
            continue;
        }
        if (!quiet.hasExpired())
            continue;
        PGconn* handle = handleNow();
        if (!handle) {
            // Still connecting: there is no session to ask about yet.
            quiet = quietFor();
            continue;
        }
        if (m_backendPid == 0)
            m_backendPid = PQbackendPID(handle);
        QString why;
        const SessionState state = askAboutSession(m_target, m_backendPid, m_backendStart, bound,
                                                   [&] { return step(0) != WaitStep::Done; }, &why);
        if (state == SessionState::Stuck) {
            // Ended or gone: an answer that came meanwhile is still read,
            // and what is still under way finds the session closed.
            giveUpSession(handle, GivenUp::Stuck, {});
            while (step(-1) != WaitStep::Done) {
            }
            break;
        }
        // The answer may have come while the server was asked.
        if (step(0) == WaitStep::Done)
            break;
        if (state == SessionState::Working && lifted < 0 && m_target.waits.userTimeoutMilliseconds > 0) {
            // A session waiting for a lock reads nothing, so what was sent
            // after its statement stays unacknowledged: that is work under
            // way, not a dead network, which the next question would find.
            lifted = PQsocket(handle);
            setUserTimeout(lifted, 0);
        }
        if (state != SessionState::Unasked) {
            unasked = QDeadlineTimer(QDeadlineTimer::Forever);
        } else if (unasked.isForever()) {
            unasked = QDeadlineTimer(qint64(bound) * kUnaskedBounds);
        } else if (unasked.hasExpired()) {
            // Nothing tells what the session does: it is left to the
            // server as it is, and only this client's end is let go.
            giveUpSession(handle, GivenUp::Unasked, why);
            while (step(-1) != WaitStep::Done) {
            }
            break;
        }
        // A session that may still be at work is not given up: the
        // server is asked again after the next silence, the last time
        // when the wait for a server that cannot be asked is up.
        quiet = quietFor();
        if (unasked.deadline() < quiet.deadline())
            quiet = unasked;
    }
    if (lifted >= 0 && m_givenUp == GivenUp::No)
        setUserTimeout(lifted, m_target.waits.userTimeoutMilliseconds);
    if (busy)
        tellBusy(false);
}

bool Connection::sendBounded(PGconn* handle, const std::function<bool()>& send)
{
    if (PQsetnonblocking(handle, 1) != 0)
        return send();
    const bool queued = send();
    int pending = queued ? PQflush(handle) : -1;
    if (pending == 1) {
        waitBounded(handle, [handle, &pending](int milliseconds) {
            // Whatever the socket takes or gives is progress; the server
            // sends answers while it still reads, which must be taken in.
            pollfd p{PQsocket(handle), POLLIN | POLLOUT, 0};
            if (::poll(&p, 1, milliseconds) <= 0)
                return WaitStep::Nothing;
            if (PQconsumeInput(handle) == 0) {
                pending = -1;
                return WaitStep::Done;
            }
            pending = PQflush(handle);
            return pending == 1 ? WaitStep::Progress : WaitStep::Done;
        });
    }
    PQsetnonblocking(handle, 0);
    return queued && pending == 0;
}

bool Connection::execOnDriver(QSqlQuery& query, const QString& sql, const QVariantList& params,
                              const std::optional<QString>& direct)
{
    return underBound([&] {
        if (params.isEmpty() || direct)
            return query.exec(direct ? *direct : sql);
        if (!query.prepare(sql))
            return false;
        for (const QVariant& value : params)
            query.addBindValue(BindableValue(value));
        return query.exec();
    });
}

bool Connection::openDriverUnderBound(QSqlDatabase& db)
{
    if (!m_driverCalls)
        m_driverCalls = std::make_unique<DriverCallThread>();
    DriverCallThread* calls = m_driverCalls.get();
    const std::function<bool()> call = [&db] { return db.open(); };
    if (!calls->start(call)) {
        setError(QStringLiteral("数据库连接正忙于上一个操作,请稍后再试。"));
        return false;
    }
    // The driver keeps its session from the moment it is connected, before
    // it sends its own statements on it; only then can it go silent.
    const QSqlDriver* driver = db.driver();
    waitBounded([driver] { return PgHandleOf(driver->handle()); },
                [calls](int milliseconds) { return calls->waitFinished(milliseconds) ? WaitStep::Done : WaitStep::Nothing; });
    calls->waitFinished(-1);
    return calls->answer();
}

void Connection::releaseOnDriver(QSqlQuery& query)
{
    if (!query.driver() || !isOpen())
        return;
    // What the release says is no news: the statement's answer is already in.
    const QString error = m_error;
    const QString code = m_errorCode;
    underBound([&query] {
        query.clear();
        return true;
    });
    m_error = error;
    m_errorCode = code;
}

bool Connection::underBound(const std::function<bool()>& call)
{
    // Not postgresHandle(): the call may be the reading of an unfinished result.
    PGconn* handle = nullptr;
    if (m_added && m_dialect.backend() == Backend::PostgreSQL) {
        const QSqlDatabase db = QSqlDatabase::database(m_name, false);
        handle = db.isOpen() ? PgHandleOf(db.driver()->handle()) : nullptr;
    }
    if (!handle)
        return call();
    if (!m_driverCalls)
        m_driverCalls = std::make_unique<DriverCallThread>();
    // A call made while another is under way (from within a busy notice)
    // would use the session beside it: it is refused instead.
    DriverCallThread* calls = m_driverCalls.get();
    if (!calls->start(call)) {
        setError(QStringLiteral("数据库连接正忙于上一个操作,请稍后再试。"));
        return false;
    }
    quint64 seen = m_callProgress.load(std::memory_order_relaxed);
    waitBounded(handle, [this, calls, &seen](int milliseconds) {
        if (calls->waitFinished(milliseconds))
            return WaitStep::Done;
        const quint64 now = m_callProgress.load(std::memory_order_relaxed);
        if (now == seen)
            return WaitStep::Nothing;
        seen = now;
        return WaitStep::Progress;
    });
    calls->waitFinished(-1);
    return calls->answer();
}

// The client's end goes first: the driver then finds the session closed,
// as after any broken connection, and everything waiting on it fails.
void Connection::giveUpSession(PGconn* handle, GivenUp why, const QString& unasked)
{
    m_givenUp = why;
    m_unaskedWhy = unasked;
    m_transactionGivenUp = !m_levels.empty();
    m_givenUpUnasked = why == GivenUp::Unasked;
    // Left on the server as it was, with what it holds: ended from the
    // next session this connection opens. Only a session known by its
    // start too: a process id alone may be another's by then.
    if (why == GivenUp::Unasked && m_backendPid != 0 && m_backendStart != 0)
        m_abandoned = {m_backendPid, m_backendStart};
    ::shutdown(PQsocket(handle), SHUT_RDWR);
}

void Connection::endAbandonedSession()
{
    const auto [pid, start] = m_abandoned;
    m_abandoned = {};
    PGconn* handle = postgresHandle();
    if (pid == 0 || !handle)
        return;
    const QByteArray sql = QByteArray("SELECT pg_terminate_backend(pid, ") + QByteArray::number(kAbandonedEndMilliseconds)
        + ") FROM pg_stat_activity WHERE pid = " + QByteArray::number(pid) + " AND " SK_SESSION_START " = "
        + QByteArray::number(start);
    // Gone already, or not this role's to end: the new session works on.
    const QString error = m_error;
    const QString code = m_errorCode;
    if (!runOnSession(handle, sql, nullptr)) {
        m_error = error;
        m_errorCode = code;
    }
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
        m_markSent = 0;
        m_marksPipeline = nullptr;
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
