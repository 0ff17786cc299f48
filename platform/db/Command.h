#pragma once

#include <QString>
#include <QVariant>

#include <vector>

#include "platform/db/StoredProcedures.h"

class Connection;

// Calls a stored procedure by its database name (or runs a text statement
// with its parameters bound in order). A procedure runs inside a transaction
// of its own, or a savepoint when the caller has one open; its integer result
// is the parameter "RETURN".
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

private:
    bool executeProcedure();
    bool executeText();

    Connection* m_connection = nullptr;
    QString m_text;
    int m_type = CommandText;
    bool m_prepared = false;
    std::vector<CommandParameter> m_parameters;
};
