#pragma once

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

#include "platform/db/StoredProcedures.h"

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

// Calls a stored procedure by its database name (or runs a text statement
// with its parameters bound in order), for callers written the ADO way.
// The procedure runs through CallProcedure: inputs go by their names, and
// its result lands in the parameter "RETURN". A call that fails returns
// false and leaves "RETURN" without a value (never 0): read it with
// returnValue(), which is empty then.
class Command {
public:
    static constexpr int CommandText = 1;
    static constexpr int StoredProcedure = 4;

    explicit Command(Connection* connection = nullptr) : m_connection(connection) {}

    void setActiveConnection(Connection* connection) { m_connection = connection; }
    void setCommandText(const QString& text) { m_text = text; }
    void setCommandType(int type) { m_type = type; }
    void setPrepared(bool prepared) { m_prepared = prepared; }

    void appendParameter(const QString& name, ParamDataType type, ParamDirection direction, int size = 0,
                         const QVariant& value = {});
    bool setParameterValue(const QString& name, const QVariant& value);
    QVariant parameterValue(const QString& name) const;
    int parameterCount() const { return static_cast<int>(m_parameters.size()); }

    bool execute();
    // The procedure's result after a successful execute; empty otherwise.
    std::optional<int> returnValue() const { return m_return; }

private:
    bool executeProcedure();
    bool executeText();

    Connection* m_connection = nullptr;
    QString m_text;
    int m_type = CommandText;
    bool m_prepared = false;
    std::vector<CommandParameter> m_parameters;
    std::optional<int> m_return;
};
