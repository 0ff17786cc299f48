/*
 * Keeps a process-wide table of procedures and calls them by name with named arguments.
 * CallProcedure looks the name up, puts the arguments into the declared order, opens a Transaction
 * and runs the invoker, which gets the values by position. A result leads to a commit; no result
 * or a standard exception rolls back and leaves one reason on the connection. The ProcedureInput
 * conversions turn a QVariant into a parameter's type. One mutex guards the table and is not held
 * while a body runs.
 */
#include "platform/db/StoredProcedures.h"

#include <QHash>
#include <QMutex>
#include <QSet>

#include <exception>
#include <limits>

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

namespace {

struct Procedure {
    QStringList parameters;
    procedures_detail::Invoker invoker;
};

QMutex& registryMutex()
{
    // Static inside the function, as is the table below, so both exist on first use even if a
    // registration runs during static initialisation.
    static QMutex mutex;
    return mutex;
}

QHash<QString, Procedure>& registry()
{
    static QHash<QString, Procedure> procedures;
    return procedures;
}

std::optional<Procedure> findProcedure(const QString& name)
{
    QMutexLocker lock(&registryMutex());
    const auto it = registry().constFind(name);
    if (it == registry().constEnd())
        return std::nullopt;
    // A copy, so the lock is gone before the body runs: a body may then call another procedure,
    // where taking this non-recursive mutex again would deadlock.
    return *it;
}

// The caller's values in the body's declared order. Every declared input
// must be given once and nothing else: a misspelt name is a fault of the
// caller, not a NULL input.
std::optional<QVariantList> orderInputs(const QString& procedure, const QStringList& declared,
                                        const ProcedureArgs& args, QString* error)
{
    QVariantList inputs(declared.size());
    // Tracked apart from the values, because an explicit NULL counts as given. With a and b
    // declared, the arguments b = 2, a = 1 come out as 1, 2.
    QList<bool> given(declared.size(), false);
    for (const ProcedureArg& arg : args) {
        const qsizetype at = declared.indexOf(arg.name);
        if (at < 0) {
            *error = QStringLiteral("存储过程 %1 没有参数 %2").arg(procedure, arg.name);
            return std::nullopt;
        }
        if (given[at]) {
            *error = QStringLiteral("存储过程 %1 的参数 %2 给了两次").arg(procedure, arg.name);
            return std::nullopt;
        }
        given[at] = true;
        inputs[at] = BindableValue(arg.value);
    }
    for (qsizetype i = 0; i < declared.size(); ++i) {
        if (!given[i]) {
            *error = QStringLiteral("存储过程 %1 缺少参数 %2").arg(procedure, declared[i]);
            return std::nullopt;
        }
    }
    return inputs;
}

std::optional<qint64> integerOf(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // A real with a fraction is refused, not cut: 3.0 gives 3, while 3.5 comes back as 3.0,
        // differs and gives none.
        if (d != static_cast<double>(static_cast<qint64>(d)))
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    case QMetaType::QString: {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    default: {
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    }
}

} // namespace

std::optional<QString> ProcedureInput<QString>::convert(const QVariant& value)
{
    // Text refuses nothing: NULL becomes a null QString, so a body cannot get none for a text
    // input.
    return value.isNull() ? QString() : value.toString();
}

std::optional<int> ProcedureInput<int>::convert(const QVariant& value)
{
    const std::optional<qint64> n = integerOf(value);
    // Refuses what would otherwise wrap: 3000000000 fits qint64 but would turn into -1294967296 as
    // an int.
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*n);
}

std::optional<qint64> ProcedureInput<qint64>::convert(const QVariant& value)
{
    return integerOf(value);
}

std::optional<double> ProcedureInput<double>::convert(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                          : value.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

std::optional<Decimal4> ProcedureInput<Decimal4>::convert(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return Decimal4::parseStrict(value.toString());
    return Decimal4::fromDb(value);
}

namespace procedures_detail {

void registerInvoker(const QString& name, const QStringList& parameters, Invoker invoker)
{
    // Inputs are matched by name, so two inputs with one name could never
    // both be given: a registration like that is a programming error.
    const QSet<QString> distinct(parameters.cbegin(), parameters.cend());
    if (name.isEmpty() || distinct.size() != parameters.size() || distinct.contains(QString()))
        qFatal("stored procedure %s registered with an empty or repeated parameter name", qUtf8Printable(name));
    QMutexLocker lock(&registryMutex());
    // insert() replaces an entry of the same name, so the last registration counts.
    registry().insert(name, Procedure{parameters, std::move(invoker)});
}

QString conversionError(const QString& parameter, const char* kind, const QVariant& value)
{
    return QStringLiteral("参数 %1 不是%2: '%3'").arg(parameter, QString::fromUtf8(kind), value.toString());
}

} // namespace procedures_detail

bool IsProcedureRegistered(const QString& name)
{
    QMutexLocker lock(&registryMutex());
    return registry().contains(name);
}

QStringList RegisteredProcedureNames()
{
    QMutexLocker lock(&registryMutex());
    QStringList names = registry().keys();
    names.sort();
    return names;
}

QStringList ProcedureParameterNames(const QString& name)
{
    QMutexLocker lock(&registryMutex());
    // An unknown name gives an empty list, just as a procedure without inputs does;
    // IsProcedureRegistered tells them apart.
    return registry().value(name).parameters;
}

std::optional<int> ProcedureFailed(Connection& connection, const QString& reason)
{
    connection.setError(reason);
    return std::nullopt;
}

std::optional<int> CallProcedure(Connection& connection, const QString& name, const ProcedureArgs& args)
{
    connection.clearError();
    const std::optional<Procedure> procedure = findProcedure(name);
    if (!procedure) {
        connection.setError(QStringLiteral("找不到存储过程: %1").arg(name));
        return std::nullopt;
    }
    if (!connection.reconnectIfBroken())
        return std::nullopt;
    if (!connection.isOpen()) {
        connection.setError(QStringLiteral("数据库连接未打开"));
        return std::nullopt;
    }
    QString error;
    // Checked before the transaction opens, so a wrong argument list runs nothing of the body.
    const std::optional<QVariantList> inputs = orderInputs(name, procedure->parameters, args, &error);
    if (!inputs) {
        connection.setError(error);
        return std::nullopt;
    }

    Transaction own(connection);
    if (own.failed())
        return std::nullopt;
    std::optional<int> result;
    try {
        result = procedure->invoker(connection, *inputs, &error);
    } catch (const std::exception& e) {
        // Brings an exception into the same shape as a plain failure, a text in error and no
        // result, so that both take the one path below.
        error = QString::fromUtf8(e.what());
        result.reset();
    }
    // Tests only whether there is a number: a body that returns 0 or a negative one goes on to the
    // commit.
    if (!result) {
        // The first reason wins: the first failed statement's text, else the
        // body's own, else the conversion that stopped it.
        QString reason = own.failed() ? connection.transactionError() : connection.errorText();
        // Chosen by the same test as the text, so that the code belongs to that error.
        const QString code = own.failed() ? connection.transactionErrorCode() : connection.errorCode();
        if (reason.isEmpty())
            reason = error.isEmpty() ? QStringLiteral("存储过程 %1 执行失败").arg(name)
                                     : QStringLiteral("存储过程 %1: %2").arg(name, error);
        // Text and code have been copied out by now. The own level must be closed before
        // setError() below, or the mark would fall on it and not on the caller's.
        own.rollback();
        // Marks the caller's transaction, if there is one: its work is
        // incomplete without this call.
        connection.clearError();
        connection.setError(reason, code);
        return std::nullopt;
    }
    // Also fails when a statement inside failed but the body went on.
    if (!own.commit())
        return std::nullopt;
    return result;
}
