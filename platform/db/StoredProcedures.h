#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class Connection;

enum class ParamDirection { Input = 1, Output = 2, InputOutput = 3, ReturnValue = 4 };
enum class ParamDataType { Integer, TinyInt, VarChar, Currency, Double, DateTime };

struct CommandParameter {
    QString name;
    ParamDataType type = ParamDataType::VarChar;
    ParamDirection direction = ParamDirection::Input;
    int size = 0;
    QVariant value;
};

// What a procedure body sees: its connection, its inputs (in declared
// order, the return parameter not counted) and its output parameters.
class ProcedureCall {
public:
    ProcedureCall(Connection& connection, std::vector<CommandParameter>& parameters)
        : m_connection(connection), m_parameters(parameters) {}

    Connection& connection() { return m_connection; }
    int inputCount() const;
    QVariant input(int index) const;
    QVariant input(const QString& name) const;
    QString inputText(int index) const;
    bool setOutput(const QString& name, const QVariant& value);
    // Records the reason of a failure and returns nullopt, for `return call.fail(...)`.
    std::optional<int> fail(const QString& error);
    QString error() const { return m_error; }

private:
    Connection& m_connection;
    std::vector<CommandParameter>& m_parameters;
    QString m_error;
};

// A procedure returns its "RETURN" value, or nullopt when it failed; a failure
// rolls back everything the body wrote.
using ProcedureBody = std::function<std::optional<int>(ProcedureCall&)>;

// Procedures are registered once by the subsystem that owns them and called by
// their database names through Command.
void RegisterStoredProcedure(const QString& name, ProcedureBody body);
bool IsStoredProcedureRegistered(const QString& name);
ProcedureBody FindStoredProcedure(const QString& name);
