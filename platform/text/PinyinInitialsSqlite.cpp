// f_GetPy on the embedded database: a scalar SQL function on every SQLite
// connection, giving the same initials as TextInitials. PostgreSQL gets its
// own function from the schema.
#include <QSqlDriver>

#include <sqlite3.h>

#include "platform/db/Connection.h"
#include "platform/text/PinyinInitials.h"

namespace {

void getPy(sqlite3_context* context, int, sqlite3_value** args)
{
    if (sqlite3_value_type(args[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    const int length = sqlite3_value_bytes(args[0]);
    const QByteArray initials = TextInitials(QString::fromUtf8(text, length)).toUtf8();
    sqlite3_result_text(context, initials.constData(), static_cast<int>(initials.size()), SQLITE_TRANSIENT);
}

bool registerGetPy(Connection& connection)
{
    if (connection.backend() != Backend::SQLite)
        return true;
    const QVariant handle = connection.database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
    return db
        && sqlite3_create_function_v2(db, "f_GetPy", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, getPy, nullptr,
                                      nullptr, nullptr)
        == SQLITE_OK;
}

[[maybe_unused]] const bool g_registered = [] {
    Connection::addOpenHook(registerGetPy);
    return true;
}();

} // namespace
