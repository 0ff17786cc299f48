#include "platform/db/StoredProcedures.h"

#include <QHash>
#include <QMutex>

#include "platform/db/Connection.h"

namespace {

QMutex& registryMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, ProcedureBody>& registry()
{
    static QHash<QString, ProcedureBody> procedures;
    return procedures;
}

} // namespace

void RegisterStoredProcedure(const QString& name, ProcedureBody body)
{
    QMutexLocker lock(&registryMutex());
    registry().insert(name, std::move(body));
}

bool IsStoredProcedureRegistered(const QString& name)
{
    QMutexLocker lock(&registryMutex());
    return registry().contains(name);
}

ProcedureBody FindStoredProcedure(const QString& name)
{
    QMutexLocker lock(&registryMutex());
    return registry().value(name);
}

int ProcedureCall::inputCount() const
{
    int count = 0;
    for (const auto& p : m_parameters)
        if (p.direction == ParamDirection::Input || p.direction == ParamDirection::InputOutput)
            ++count;
    return count;
}

QVariant ProcedureCall::input(int index) const
{
    int i = 0;
    for (const auto& p : m_parameters) {
        if (p.direction != ParamDirection::Input && p.direction != ParamDirection::InputOutput)
            continue;
        if (i++ == index)
            return BindableValue(p.value);
    }
    return {};
}

QVariant ProcedureCall::input(const QString& name) const
{
    for (const auto& p : m_parameters)
        if (p.name == name)
            return BindableValue(p.value);
    return {};
}

QString ProcedureCall::inputText(int index) const
{
    return input(index).toString();
}

bool ProcedureCall::setOutput(const QString& name, const QVariant& value)
{
    for (auto& p : m_parameters) {
        if (p.name == name && p.direction != ParamDirection::Input) {
            p.value = value;
            return true;
        }
    }
    return false;
}

std::optional<int> ProcedureCall::fail(const QString& error)
{
    if (m_error.isEmpty())
        m_error = error;
    return std::nullopt;
}
