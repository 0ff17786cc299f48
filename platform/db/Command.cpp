/*
 * Collects parameters in the order they are appended, then runs the command text as a statement or
 * through CallProcedure. A procedure's result is kept in m_return and copied into the parameter
 * named RETURN.
 */
#include "platform/db/Command.h"

#include "platform/db/Connection.h"

void Command::appendParameter(const QString& name, ParamDataType type, ParamDirection direction, int size,
                              const QVariant& value)
{
    m_parameters.push_back(CommandParameter{name, type, direction, size, value});
}

bool Command::setParameterValue(const QString& name, const QVariant& value)
{
    // The first match wins, here and in parameterValue, so a later duplicate of a name is reached
    // by neither.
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
    // Reset before anything can fail, so a failed run does not show an earlier result.
    m_return.reset();
    if (!m_connection)
        return false;
    m_connection->clearError();
    return m_type == StoredProcedure ? executeProcedure() : executeText();
}

bool Command::executeText()
{
    // Values go by position and names are ignored: for Input a, Output b, Input c the list is a,
    // c.
    QVariantList values;
    for (const auto& p : m_parameters)
        if (p.direction == ParamDirection::Input || p.direction == ParamDirection::InputOutput)
            values << p.value;
    return m_connection->execute(m_text, values);
}

bool Command::executeProcedure()
{
    ProcedureArgs args;
    for (auto& p : m_parameters) {
        if (p.direction == ParamDirection::Input || p.direction == ParamDirection::InputOutput)
            args.push_back({p.name, p.value});
        else
            p.value = QVariant();  // a result left over from an earlier run must not survive a failure
    }
    m_return = CallProcedure(*m_connection, m_text, args);
    // Tests for the presence of a result, not its value: a procedure that returns 0 has succeeded.
    if (!m_return)
        return false;
    // The result goes to "RETURN", whatever direction the caller declared
    // it with (return value for some procedures, output for others).
    for (auto& p : m_parameters)
        if (p.name == QLatin1String("RETURN"))
            p.value = *m_return;
    return true;
}
