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
    if (!m_db || !source.m_db) {
        setError(error, QStringLiteral("database file not open"));
        return false;
    }
    sqlite3_backup* copy = sqlite3_backup_init(m_db, "main", source.m_db, "main");
    if (!copy) {
        setError(error, lastError());
        return false;
    }
    const int stepped = sqlite3_backup_step(copy, -1);
    const int finished = sqlite3_backup_finish(copy);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
        setError(error, lastError());
        return false;
    }
    return true;
}

QString EmbeddedDatabaseFile::lastError() const
{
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
    if (rc != SQLITE_DONE) {
        setError(error, lastError());
        return false;
    }
    return true;
}
