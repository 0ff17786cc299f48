/*
 * Small database helpers; those without a connection argument work on gConnection.
 */
#include "core/DbHelpers.h"

#include "core/Globals.h"
#include "platform/db/Recordset.h"

// Returns an empty string when the query fails or gives no row.
QString GetServerTime(Connection& connection)
{
    Recordset rs(&connection);
    if (!rs.open(QStringLiteral("SELECT ") + connection.dialect().now() + QStringLiteral(" AS 时间")) || rs.eof())
        return {};
    return rs.text(QStringLiteral("时间"));
}

QString GetServerTime()
{
    return GetServerTime(gConnection);
}

QString SqlValueOrNull(const QString& statement)
{
    QString out = statement;
    out.replace(QStringLiteral("''"), QStringLiteral("NULL"));
    out.replace(QStringLiteral(",,"), QStringLiteral(",NULL,"));
    // Replacements do not overlap, so one pass turns ",,," into ",NULL,," and the second completes
    // it to ",NULL,NULL,".
    out.replace(QStringLiteral(",,"), QStringLiteral(",NULL,"));
    return out;
}

Command CreateCommand(const QString& procedure)
{
    Command command(&gConnection);
    command.setCommandText(procedure);
    command.setCommandType(Command::StoredProcedure);
    command.setPrepared(true);
    return command;
}
