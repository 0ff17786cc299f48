/*
 * Runs SQL directly on an SQLite handle and keeps finished statements prepared for the next use of
 * the same text. The constructor takes a matching statement out of the thread's kept list or
 * prepares a new one; binding, stepping and the column readers work on it, and the destructor puts
 * it back. A statement in use is not in the list, so two live objects with the same text never
 * share one. Kept statements belong to their handle, so releaseKept() has to run before that
 * handle is closed.
 */
#include "platform/db/SqliteStatement.h"

#include <QDateTime>

#include <sqlite3.h>

#include <algorithm>
#include <list>

#include "platform/db/DbValues.h"
#include "platform/db/StatementText.h"

// type() returns SQLite's raw codes, so comparing them with these constants works only while the
// numbers agree.
static_assert(SqliteStatement::Integer == SQLITE_INTEGER && SqliteStatement::Real == SQLITE_FLOAT
              && SqliteStatement::Text == SQLITE_TEXT && SqliteStatement::Blob == SQLITE_BLOB
              && SqliteStatement::Null == SQLITE_NULL);

namespace {

// An idle statement owned by the list, already reset and without bindings. It is found by handle
// and exact text: "select 1" and "SELECT 1" are two entries.
struct Kept {
    sqlite3* db;
    QByteArray sql;
    sqlite3_stmt* stmt;
};

// Most recently let go first. Connections belong to one thread each, so
// every thread keeps its own; a connection closes on its own thread and
// lets go of its statements first, so what is left at the thread's end
// belongs to handles still open.
constexpr size_t kKeptStatements = 64;
struct KeptList : std::list<Kept> {
    ~KeptList()
    {
        // Destroying the list frees only its nodes; the statements need finalizing one by one.
        for (const Kept& k : *this)
            sqlite3_finalize(k.stmt);
    }
};
thread_local KeptList t_kept;

// Ownership passes to the caller, as the entry leaves the list. The handle is compared first, so
// texts are compared only within one connection.
sqlite3_stmt* takeKept(sqlite3* db, const QByteArray& sql)
{
    for (auto it = t_kept.begin(); it != t_kept.end(); ++it) {
        if (it->db == db && it->sql == sql) {
            sqlite3_stmt* stmt = it->stmt;
            t_kept.erase(it);
            return stmt;
        }
    }
    return nullptr;
}

void keep(sqlite3* db, QByteArray sql, sqlite3_stmt* stmt)
{
    // Resetting ends the run and lets go of its locks; clearing the bindings frees the copies of
    // bound values, which could otherwise stay in memory as long as the statement is kept.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    t_kept.push_front({db, std::move(sql), stmt});
    // The limit is shared by all connections of the thread: the 65th statement pushes out the one
    // let go longest ago.
    if (t_kept.size() > kKeptStatements) {
        sqlite3_finalize(t_kept.back().stmt);
        t_kept.pop_back();
    }
}

} // namespace

// Reaches only the calling thread's list, and not statements still held by a live object. SQLite
// refuses to close a handle with sqlite3_close while statements on it are unfinalized.
void SqliteStatement::releaseKept(sqlite3* db)
{
    for (auto it = t_kept.begin(); it != t_kept.end();) {
        if (it->db == db) {
            sqlite3_finalize(it->stmt);
            it = t_kept.erase(it);
        } else {
            ++it;
        }
    }
}

sqlite3* SqliteStatement::handleOf(const QVariant& driverHandle)
{
    // The type name is checked before the data is read as a pointer, so the handle of another
    // database driver gives nullptr.
    if (!driverHandle.isValid() || qstrcmp(driverHandle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(driverHandle.data());
}

SqliteStatement::SqliteStatement(sqlite3* db, const QString& sql) : m_db(db), m_sql(sql.toUtf8())
{
    m_stmt = takeKept(m_db, m_sql);
    if (m_stmt)
        return;  // only ever kept when it was one whole statement
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_db, m_sql.constData(), static_cast<int>(m_sql.size()), &m_stmt, &tail) != SQLITE_OK) {
        setError();
        return;
    }
    // The tail starts after the first statement: "SELECT 1; SELECT 2" leaves "SELECT 2" and sets
    // the flag, while "SELECT 1; " leaves only blanks and does not.
    if (tail)
        m_moreStatements = !QByteArrayView(tail, m_sql.constData() + m_sql.size() - tail).trimmed().isEmpty();
}

bool SqliteStatement::readOnly() const
{
    // Without a statement there is nothing that could write.
    return !m_stmt || sqlite3_stmt_readonly(m_stmt) != 0;
}

SqliteStatement::~SqliteStatement()
{
    // A statement followed by further text is not kept, because a constructor that takes one from
    // the list skips the check of the tail.
    if (m_stmt && !m_moreStatements)
        keep(m_db, std::move(m_sql), m_stmt);
    else
        sqlite3_finalize(m_stmt);
}

void SqliteStatement::setError()
{
    // The first error stays until run() clears it. SQLite remembers only the latest call's error,
    // so message and code are taken together; the code is the extended one, such as 2067 for a
    // violated UNIQUE constraint.
    if (m_error.isEmpty()) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        m_errorCode = QString::number(sqlite3_extended_errcode(m_db));
    }
}

// Values refused here and a wrong count set only the message, not an error code, since SQLite was
// never asked.
bool SqliteStatement::bind(const QVariantList& params)
{
    if (!m_stmt)
        return false;
    if (const std::optional<QString> refused = RefusedValue(params)) {
        m_error = *refused;
        return false;
    }
    // SQLite would silently read an unbound parameter as NULL, so too few values must be caught
    // here.
    if (params.size() != sqlite3_bind_parameter_count(m_stmt)) {
        m_error = QStringLiteral("参数个数不符: %1 / %2").arg(params.size()).arg(sqlite3_bind_parameter_count(m_stmt));
        return false;
    }
    for (int i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1.
        const int index = i + 1;
        int rc;
        if (params.at(i).typeId() == QMetaType::QString) {
            // Most values are texts: bound straight from the string, as
            // BindableValue would (an empty text is NULL), without copying
            // the value twice first.
            const QString& text = *static_cast<const QString*>(params.at(i).constData());
            if (text.isEmpty()) {
                rc = sqlite3_bind_null(m_stmt, index);
            } else {
                const QByteArray bytes = text.toUtf8();
                // SQLite takes its own copy, as the converted bytes are gone before the statement
                // is stepped.
                rc = sqlite3_bind_text(m_stmt, index, bytes.constData(), static_cast<int>(bytes.size()),
                                       SQLITE_TRANSIENT);
            }
        } else if (const QVariant v = BindableValue(params.at(i)); v.isNull()) {
            rc = sqlite3_bind_null(m_stmt, index);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::UChar:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::ULong:
                rc = sqlite3_bind_int64(m_stmt, index, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(m_stmt, index, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                rc = sqlite3_bind_blob(m_stmt, index, bytes.constData(), static_cast<int>(bytes.size()),
                                       SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray text = DbValueText(v).toUtf8();
                rc = sqlite3_bind_text(m_stmt, index, text.constData(), static_cast<int>(text.size()),
                                       SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) {
            // Parameters bound before the failing one stay bound; run() clears them through
            // reset().
            setError();
            return false;
        }
    }
    return true;
}

// Gives 1 for a row, 0 at the end and -1 for anything else, a busy database included.
int SqliteStatement::step()
{
    if (!m_stmt)
        return -1;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return 1;
    if (rc == SQLITE_DONE)
        return 0;
    setError();
    return -1;
}

void SqliteStatement::reset()
{
    if (!m_stmt)
        return;
    // The return value only repeats a failure of the last step, which step() has already recorded.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

bool SqliteStatement::run(const QVariantList& params, const std::function<void(const SqliteStatement&)>& onRow)
{
    // Without a statement the error is the one from preparing, which must survive for the caller
    // to read.
    if (m_stmt) {
        m_error.clear();
        m_errorCode.clear();
    }
    bool ok = bind(params);
    int rc = 0;
    // A row's data is valid only during its callback, since the next step replaces it.
    while (ok && (rc = step()) == 1) {
        if (onRow)
            onRow(*this);
    }
    // Done after a failure too, so that an unfinished read does not keep its lock. Two rows give
    // rc 1, 1, 0 and true; an error after the first gives 1, -1 and false. When binding fails rc
    // is still 0, hence the test of ok.
    reset();
    return ok && rc == 0;
}

int SqliteStatement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

// Needs a current row. Ask for the type before reading the value in another form, because SQLite
// leaves it undefined after a conversion.
int SqliteStatement::type(int column) const
{
    return sqlite3_column_type(m_stmt, column);
}

qint64 SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double SqliteStatement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

std::pair<const char*, int> SqliteStatement::utf8(int column) const
{
    // Text before length, as the conversion to text settles the length. The pointer lasts until
    // the next step or reset at the latest; NULL gives a null pointer and 0.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return {data, sqlite3_column_bytes(m_stmt, column)};
}

void SqliteStatement::fields(Field* out, int count) const
{
    // Entries of `out` beyond the statement's columns are left untouched. Text pointers lead into
    // SQLite's own memory and do not outlive the row.
    const int columns = std::min(count, sqlite3_column_count(m_stmt));
    for (int i = 0; i < columns; ++i) {
        // The connection is used by one thread at a time, so the column's
        // value may be read without the statement's per-call checks.
        sqlite3_value* v = sqlite3_column_value(m_stmt, i);
        Field& f = out[i];
        f.type = sqlite3_value_type(v);
        f.length = 0;
        switch (f.type) {
        case SQLITE_INTEGER:
            f.integer = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            f.real = sqlite3_value_double(v);
            break;
        case SQLITE_TEXT:
            f.text = reinterpret_cast<const char*>(sqlite3_value_text(v));
            f.length = sqlite3_value_bytes(v);
            break;
        // NULL and blobs carry only their type here; a blob's bytes come from value().
        default:
            f.integer = 0;
            break;
        }
    }
}

// Counts for the connection, not for this statement: it is the row count of the latest INSERT,
// UPDATE or DELETE completed on the handle, so read it before another one runs.
qint64 SqliteStatement::changes() const
{
    return sqlite3_changes64(m_db);
}

QString SqliteStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

// Copies texts and blobs, so the result outlives the row, unlike what utf8() and fields() give.
QVariant SqliteStatement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    case SQLITE_TEXT: {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QVariant(QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column)));
    }
    default:
        // NULL becomes a null value typed as a string, which is valid but isNull() and reads as an
        // empty text.
        return QVariant(QMetaType::fromType<QString>());
    }
}
