#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstddef>
#include <functional>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/text/Decimal4.h"

class Connection;

// Stored procedures are ordinary typed C++ functions of the subsystem that
// owns them:
//
//     std::optional<int> NextTailProcedure(Connection&, const QString& kind, const QString& prefix);
//     RegisterProcedure("生成尾号", {"@编号类型", "@编号序列"}, &NextTailProcedure);
//
// A body returns its "RETURN" value, or nullopt when it failed (the reason
// in the connection's error text); a failure rolls back everything the body
// wrote. Callers pass their inputs by name, as an ADO caller names its
// parameters, and get nullopt for any call that did not run to the end, so a
// failed call can never be mistaken for a result code such as 0.

struct ProcedureArg {
    QString name;
    QVariant value;
};
using ProcedureArgs = std::vector<ProcedureArg>;

// Runs the procedure on `connection` in a transaction of its own, or in a
// savepoint when the caller has a transaction open (a failure then undoes
// only the procedure's own work). nullopt when the procedure is not
// registered, the connection is closed, an input is missing, unknown or not
// of its declared type, the body fails or the commit fails; the connection's
// error text says which.
std::optional<int> CallProcedure(Connection& connection, const QString& name, const ProcedureArgs& args);

bool IsProcedureRegistered(const QString& name);
QStringList RegisteredProcedureNames();
// Declared input names of a registered procedure, in declared order.
QStringList ProcedureParameterNames(const QString& name);

// A body's way of failing with its own reason: sets the connection's error
// text (unless a failed statement already set one) and gives nullopt.
std::optional<int> ProcedureFailed(Connection& connection, const QString& reason);

// How a bound input becomes the body's typed argument. Converters refuse
// values that are not what the procedure declared (a quantity "abc", an
// empty code number) rather than guessing a 0.
template <typename T>
struct ProcedureInput;

template <>
struct ProcedureInput<QString> {
    static std::optional<QString> convert(const QVariant& value);
    static constexpr const char* kind = "文本";
};
template <>
struct ProcedureInput<int> {
    static std::optional<int> convert(const QVariant& value);
    static constexpr const char* kind = "整数";
};
template <>
struct ProcedureInput<qint64> {
    static std::optional<qint64> convert(const QVariant& value);
    static constexpr const char* kind = "整数";
};
template <>
struct ProcedureInput<double> {
    static std::optional<double> convert(const QVariant& value);
    static constexpr const char* kind = "数值";
};
// Currency inputs (quantities, prices), taken exactly.
template <>
struct ProcedureInput<Decimal4> {
    static std::optional<Decimal4> convert(const QVariant& value);
    static constexpr const char* kind = "数值";
};

namespace procedures_detail {

// Inputs ordered as declared; failing conversions report through `error`.
using Invoker = std::function<std::optional<int>(Connection&, const QVariantList& inputs, QString* error)>;

void registerInvoker(const QString& name, const QStringList& parameters, Invoker invoker);
QString conversionError(const QString& parameter, const char* kind, const QVariant& value);

template <typename T>
bool convertInto(std::optional<T>& out, const QVariant& value, const QString& parameter, QString* error)
{
    out = ProcedureInput<T>::convert(value);
    if (!out && error->isEmpty())
        *error = conversionError(parameter, ProcedureInput<T>::kind, value);
    return out.has_value();
}

template <typename... Args, std::size_t... I>
std::optional<int> invoke(std::optional<int> (*body)(Connection&, Args...), Connection& connection,
                          const QVariantList& inputs, const QStringList& names, QString* error,
                          std::index_sequence<I...>)
{
    std::tuple<std::optional<std::decay_t<Args>>...> converted;
    const bool ok = (convertInto(std::get<I>(converted), inputs[I], names[I], error) && ...);
    if (!ok)
        return std::nullopt;
    return body(connection, *std::get<I>(converted)...);
}

} // namespace procedures_detail

// Registers a body under its database name with its input names in the
// order of the body's parameters after the connection. The count must match
// the body's parameters (a mismatch does not compile). Registering a name
// again replaces its body.
template <std::size_t N, typename... Args>
    requires(N == sizeof...(Args))
void RegisterProcedure(const QString& name, const char* const (&parameters)[N],
                       std::optional<int> (*body)(Connection&, Args...))
{
    QStringList names;
    for (const char* parameter : parameters)
        names << QString::fromUtf8(parameter);
    procedures_detail::registerInvoker(
        name, names, [body, names](Connection& connection, const QVariantList& inputs, QString* error) {
            return procedures_detail::invoke(body, connection, inputs, names, error,
                                             std::index_sequence_for<Args...>{});
        });
}
