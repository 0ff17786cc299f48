/*
 * Makes plain C++ functions callable from SQL on the embedded database. Adding one stores an entry
 * in a process-wide list and registers an open hook that gives SQLite the entry's address. When a
 * statement uses the function, SQLite enters one shared callback, which finds the entry through
 * the user data, wraps the raw arguments unconverted and turns the returned QVariant into an
 * SQLite result.
 */
#include "platform/db/SqliteFunctions.h"

#include <QMutex>

#include <sqlite3.h>

#include <list>

#include "platform/db/Connection.h"

namespace {

struct Registered {
    QByteArray name;
    // Handed to SQLite as the function's arity, where -1 means any number of arguments.
    int argCount;
    SqliteScalarFunction function;
};

// Addresses stay put as functions are added: each connection keeps a
// pointer to its entry as the function's user data.
std::list<Registered>& registry()
{
    // Built on first use, because a static initializer elsewhere may add a function before the
    // globals of this file would exist.
    static std::list<Registered> functions;
    return functions;
}

QMutex& registryMutex()
{
    static QMutex mutex;
    return mutex;
}

void call(sqlite3_context* context, int count, sqlite3_value** values)
{
    const auto* entry = static_cast<const Registered*>(sqlite3_user_data(context));
    const QVariant result = entry->function(SqliteFunctionArgs(count, values));
    // Numbers first: a function called for every row of a list mostly
    // answers with one, and a number is never null.
    if (result.typeId() == QMetaType::Double) {
        // The type was just checked, so the stored double is read in place without a conversion.
        sqlite3_result_double(context, *static_cast<const double*>(result.constData()));
        return;
    }
    if (result.typeId() == QMetaType::LongLong) {
        sqlite3_result_int64(context, *static_cast<const qlonglong*>(result.constData()));
        return;
    }
    // A QVariant without a value counts as null too, so a function can return QVariant() for NULL.
    if (result.isNull()) {
        sqlite3_result_null(context);
        return;
    }
    switch (result.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        sqlite3_result_int64(context, result.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_result_double(context, result.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = result.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once; the local array is gone when this
        // block ends.
        sqlite3_result_blob(context, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    // A type not listed above goes out as text: an unsigned 64-bit 5 becomes '5', not an integer.
    default: {
        const QByteArray text = result.toString().toUtf8();
        sqlite3_result_text(context, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

} // namespace

SqliteFunctionArgs::Kind SqliteFunctionArgs::kind(int index) const
{
    return static_cast<Kind>(sqlite3_value_type(m_values[index]));
}

qint64 SqliteFunctionArgs::integer(int index) const
{
    return sqlite3_value_int64(m_values[index]);
}

double SqliteFunctionArgs::real(int index) const
{
    return sqlite3_value_double(m_values[index]);
}

// NULL gives an empty view: SQLite returns a null pointer and a length of 0.
QByteArrayView SqliteFunctionArgs::utf8(int index) const
{
    // The text first, then its length: asking for the length first would
    // measure the value in its stored form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(m_values[index]));
    return QByteArrayView(text, sqlite3_value_bytes(m_values[index]));
}

QString SqliteFunctionArgs::text(int index) const
{
    const QByteArrayView bytes = utf8(index);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

bool AddSqliteFunction(const char* name, int argCount, SqliteScalarFunction function)
{
    Registered* entry = nullptr;
    {
        // The lock covers only the insertion. The hook later uses the pointer without it, since
        // nothing here changes or removes an entry once added.
        QMutexLocker lock(&registryMutex());
        entry = &registry().emplace_back(Registered{QByteArray(name), argCount, function});
    }
    Connection::addOpenHook([entry](Connection& connection) {
        if (connection.backend() != Backend::SQLite)
            return true;
        sqlite3* db = connection.sqliteHandle();
        // SQLITE_DETERMINISTIC lets SQLite reuse a result for equal arguments, so the function
        // must depend on nothing else. No destructor is passed, because the registry owns the
        // entry and connections share it.
        return db
            && sqlite3_create_function_v2(db, entry->name.constData(), entry->argCount,
                                          SQLITE_UTF8 | SQLITE_DETERMINISTIC, entry, call, nullptr,
                                          nullptr, nullptr)
            == SQLITE_OK;
    });
    return true;
}
