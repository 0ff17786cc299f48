// f_GetPy on the embedded database: a scalar SQL function on every SQLite
// connection, giving the same initials as TextInitials. PostgreSQL gets its
// own function from the schema.
#include "platform/db/SqliteFunctions.h"
#include "platform/text/PinyinInitials.h"

namespace {

QVariant getPy(const SqliteFunctionArgs& args)
{
    if (args.kind(0) == SqliteFunctionArgs::Null)
        return {};
    return TextInitials(args.text(0));
}

[[maybe_unused]] const bool g_registered = AddSqliteFunction("f_GetPy", 1, getPy);

} // namespace
