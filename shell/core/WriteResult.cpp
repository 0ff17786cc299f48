/*
 * Runs a write inside a transaction, committing only when the body reports success.
 */
#include "shell/core/WriteResult.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

WriteResult InTransaction(Connection& connection, const std::function<WriteResult()>& body,
                          const QString& failurePrefix)
{
    Transaction transaction(connection);
    if (transaction.failed())
        return WriteResult::failed(failurePrefix + connection.errorText());
    WriteResult result = body();
    if (!result.ok()) {
        // Read before the rollback, which could replace the connection's error text.
        const QString error = connection.errorText();
        transaction.rollback();
        // A message set by the body is kept; the prefix is used only when beginning or committing
        // fails.
        if (result.status == WriteResult::Failed && result.message.isEmpty())
            result.message = error;
        return result;
    }
    if (!transaction.commit())
        return WriteResult::failed(failurePrefix + connection.errorText());
    return result;
}
