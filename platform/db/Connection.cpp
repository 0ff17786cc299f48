#include "platform/db/Connection.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <vector>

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

QVariant BindableValue(const QVariant& value)
{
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

Connection::Connection()
    : m_name(QStringLiteral("sk_connection_%1").arg(g_connectionCounter.fetchAndAddRelaxed(1)))
{
}

Connection::~Connection()
{
    close();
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
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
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
    m_added = true;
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
    // committed document survives a power loss.
    return runSql(QStringLiteral("PRAGMA journal_mode=WAL"))
        && runSql(QStringLiteral("PRAGMA synchronous=FULL"))
        && runSql(QStringLiteral("PRAGMA foreign_keys=ON"));
}

bool Connection::openPostgres()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    m_added = true;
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
    return runSql(QStringLiteral("SET client_min_messages TO WARNING"));
}

void Connection::close()
{
    if (!m_added)
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_added = false;
    m_depth = 0;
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
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (params.isEmpty()) {
        if (!query.exec(sql)) {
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

bool Connection::beginTrans()
{
    clearError();
    if (!isOpen()) {
        setError(QStringLiteral("数据库连接未打开"));
        return false;
    }
    const QString sql = m_depth == 0 ? m_dialect.beginTransaction()
                                     : QStringLiteral("SAVEPOINT sk_level_%1").arg(m_depth);
    if (!runSql(sql))
        return false;
    ++m_depth;
    return true;
}

bool Connection::commitTrans()
{
    clearError();
    if (m_depth == 0) {
        setError(QStringLiteral("没有打开的事务"));
        return false;
    }
    const QString sql = m_depth == 1 ? QStringLiteral("COMMIT")
                                     : QStringLiteral("RELEASE SAVEPOINT sk_level_%1").arg(m_depth - 1);
    if (!runSql(sql))
        return false;
    --m_depth;
    return true;
}

bool Connection::rollbackTrans()
{
    // Keep the error that caused the rollback; callers show it afterwards.
    const QString cause = m_error;
    m_error.clear();
    if (m_depth == 0) {
        m_error = cause;
        setError(QStringLiteral("没有打开的事务"));
        return false;
    }
    bool ok;
    if (m_depth == 1) {
        ok = runSql(QStringLiteral("ROLLBACK"));
    } else {
        const QString name = QStringLiteral("sk_level_%1").arg(m_depth - 1);
        ok = runSql(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name)
            && runSql(QStringLiteral("RELEASE SAVEPOINT ") + name);
    }
    --m_depth;
    const QString rollbackError = m_error;
    m_error = cause.isEmpty() ? rollbackError : cause;
    return ok;
}
