/*
 * Runs a save inside a transaction and turns each way it can end into a WriteResult. The body
 * reports its outcome by value, and only a Failed outcome is passed to RunTransaction as a
 * failure.
 */
#include "core/WriteResult.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

namespace {

WriteResult inTransactionOnce(Connection& connection, const std::function<WriteResult()>& body,
                              const QString& failurePrefix)
{
    Transaction transaction(connection);
    if (transaction.failed())
        return WriteResult::failed(failurePrefix + connection.errorText());
    WriteResult result = body();
    if (!result.ok()) {
        // Taken before the rollback, so the text is the one the body left behind.
        const QString error = connection.errorText();
        transaction.rollback();
        // A message the body wrote itself is kept; only a Failed without one gets the database's
        // text.
        if (result.status == WriteResult::Failed && result.message.isEmpty())
            result.message = error;
        return result;
    }
    if (!transaction.commit())
        return WriteResult::failed(failurePrefix + connection.errorText());
    return result;
}

} // namespace

WriteResult InTransaction(Connection& connection, const std::function<WriteResult()>& body,
                          const QString& failurePrefix)
{
    // Each run overwrites it, so the caller gets the outcome of the last one.
    WriteResult result;
    // A refusal is an answer, not a failure to run again.
    RunTransaction(connection, [&] {
        result = inTransactionOnce(connection, body, failurePrefix);
        return result.status != WriteResult::Failed;
    });
    return result;
}

QString WithReason(const QString& message, const QString& reason)
{
    return reason.isEmpty() ? message : message + u'\n' + reason;
}
