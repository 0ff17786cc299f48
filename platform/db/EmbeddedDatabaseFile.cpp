/*
 * Works on one SQLite file through a handle of its own. open() has to succeed before the checks
 * and the copy, which otherwise fail with a fixed text. checkIntegrity() and hasTable() read
 * through column(), while copyFrom() and otherWriterActive() call SQLite directly. A failure
 * returns false and fills the error string if one was given.
 */
#include "platform/db/EmbeddedDatabaseFile.h"

#include <sqlite3.h>

namespace {

// As long as a connection waits for another writer.
constexpr int kBusyTimeoutMs = 30000;

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

EmbeddedDatabaseFile::~EmbeddedDatabaseFile()
{
    sqlite3_close_v2(m_db);
}

bool EmbeddedDatabaseFile::open(const QString& path, Mode mode, QString* error)
{
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    // Neither choice includes SQLITE_OPEN_CREATE, so a missing file is an error and not a new,
    // empty database.
    const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        // The handle of a failed open is good for its message only.
        setError(error, lastError());
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    return true;
}

bool EmbeddedDatabaseFile::checkIntegrity(QStringList* findings, QString* error) const
{
    // column() appends, so findings of an earlier check would otherwise stay in the list.
    findings->clear();
    return column("PRAGMA integrity_check", QString(), findings, error);
}

bool EmbeddedDatabaseFile::hasTable(const QString& name, bool* found, QString* error) const
{
    QStringList names;
    if (!column("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", name, &names, error))
        return false;
    *found = !names.isEmpty();
    return true;
}

bool EmbeddedDatabaseFile::copyFrom(const EmbeddedDatabaseFile& source, QString* error)
{
    // Each copy tells its own failure, never the one of a copy before it.
    m_failure = Failure::Other;
    if (!m_db || !source.m_db) {
        setError(error, QStringLiteral("database file not open"));
        return false;
    }
    const auto failed = [&](int code) {
        // Extended codes carry the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517,
        // and 517 & 0xff gives 5, SQLITE_BUSY.
        code &= 0xff;
        m_failure = code == SQLITE_BUSY || code == SQLITE_LOCKED ? Failure::Busy
            : code == SQLITE_FULL                                ? Failure::Full
                                                                 : Failure::Other;
        setError(error, lastError());
        return false;
    };
    sqlite3_backup* copy = sqlite3_backup_init(m_db, "main", source.m_db, "main");
    // A failed init leaves its error on the destination handle, which is why m_db is asked for the
    // code.
    if (!copy)
        return failed(sqlite3_errcode(m_db));
    // -1 copies all remaining pages in one step. Success is SQLITE_DONE here, while SQLITE_OK
    // would mean pages are left.
    const int stepped = sqlite3_backup_step(copy, -1);
    // Needed after a failed step too: it frees the backup object and rolls back what was written.
    // The step's own code is preferred below, being the first cause.
    const int finished = sqlite3_backup_finish(copy);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK)
        return failed(stepped != SQLITE_DONE ? stepped : finished);
    return true;
}

bool EmbeddedDatabaseFile::otherWriterActive(int waitMs, bool* active, QString* error)
{
    if (!m_db) {
        setError(error, QStringLiteral("database file not open"));
        return false;
    }
    sqlite3_busy_timeout(m_db, waitMs);
    // BEGIN IMMEDIATE takes the write lock without changing anything, so getting it shows that no
    // other client holds it. The ROLLBACK below gives it back at once.
    const int begun = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    if (begun == SQLITE_OK) {
        *active = false;
        if (sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        setError(error, lastError());
        return false;
    }
    if ((begun & 0xff) == SQLITE_BUSY || (begun & 0xff) == SQLITE_LOCKED) {
        *active = true;
        return true;
    }
    setError(error, lastError());
    return false;
}

QString EmbeddedDatabaseFile::lastError() const
{
    // A failed open leaves no handle only when SQLite could not allocate one, hence the fixed
    // text.
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
}

// The first column of every row of a statement with at most one text parameter.
bool EmbeddedDatabaseFile::column(const char* sql, const QString& parameter, QStringList* rows, QString* error) const
{
    if (!m_db) {
        setError(error, QStringLiteral("database file not open"));
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        setError(error, lastError());
        return false;
    }
    if (sqlite3_bind_parameter_count(statement) > 0) {
        const QByteArray text = parameter.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since `text` is gone before the first step
        // runs.
        if (sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
            setError(error, lastError());
            sqlite3_finalize(statement);
            return false;
        }
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        rows->append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
    sqlite3_finalize(statement);
    // Rows read before a failure stay in the list, so it is complete only when this returns true.
    if (rc != SQLITE_DONE) {
        setError(error, lastError());
        return false;
    }
    return true;
}
