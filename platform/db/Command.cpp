#include "platform/db/Command.h"

#include "platform/db/Connection.h"

void Command::appendParameter(const QString& name, ParamDataType type, ParamDirection direction, int size,
                              const QVariant& value)
{
    m_parameters.push_back(CommandParameter{name, type, direction, size, value});
}

bool Command::setParameterValue(const QString& name, const QVariant& value)
{
    for (auto& p : m_parameters) {
        if (p.name == name) {
            p.value = value;
            return true;
        }
    }
    return false;
}

QVariant Command::parameterValue(const QString& name) const
{
    for (const auto& p : m_parameters)
        if (p.name == name)
            return p.value;
    return {};
}

bool Command::execute()
{
    if (!m_connection)
        return false;
    m_connection->clearError();
    return m_type == StoredProcedure ? executeProcedure() : executeText();
}

bool Command::executeText()
{
    QVariantList values;
    for (const auto& p : m_parameters)
        if (p.direction == ParamDirection::Input || p.direction == ParamDirection::InputOutput)
            values << p.value;
    return m_connection->execute(m_text, values);
}

bool Command::executeProcedure()
{
    Connection& conn = *m_connection;
    const ProcedureBody body = FindStoredProcedure(m_text);
    if (!body) {
        conn.setError(QStringLiteral("找不到存储过程: %1").arg(m_text));
        return false;
    }
    // Outputs start empty, as after a call that produced nothing.
    for (auto& p : m_parameters)
        if (p.direction == ParamDirection::Output || p.direction == ParamDirection::ReturnValue)
            p.value = QVariant();

    if (!conn.beginTrans())
        return false;
    ProcedureCall call(conn, m_parameters);
    const std::optional<int> result = body(call);
    if (!result) {
        const QString error = call.error().isEmpty() ? conn.errorText() : call.error();
        conn.clearError();
        conn.setError(error.isEmpty() ? QStringLiteral("存储过程 %1 执行失败").arg(m_text) : error);
        conn.rollbackTrans();
        for (auto& p : m_parameters)
            if (p.direction != ParamDirection::Input)
                p.value = QVariant();
        return false;
    }
    if (!conn.commitTrans())
        return false;
    // The result goes to the return parameter, whatever direction the caller
    // declared it with.
    for (auto& p : m_parameters)
        if (p.name == QLatin1String("RETURN"))
            p.value = *result;
    return true;
}
