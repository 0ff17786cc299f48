#pragma once

#include <QString>

#include <optional>

class Connection;

// Results of 删除单据 and 单据反冲: only DOCUMENT_UNDONE means done.
constexpr int DOCUMENT_REFUSED = 0;  // missing, or in a state that allows it not
constexpr int DOCUMENT_UNDONE = 1;
constexpr int DOCUMENT_SHORT = 2;  // the stock the document brought in has left since

// The bodies of the two procedures. Both lock the header first; a document
// whose stock was posted and not yet put back (状态 1) has its lines undone
// in reverse order, from the stored lines. Deleting removes header, lines
// and approval history in any state; reversing only turns an effective
// document into a reversed one (状态 3). nullopt when the database failed.
std::optional<int> DeleteDocumentProcedure(Connection& connection, const QString& docNo);
std::optional<int> ReverseDocumentProcedure(Connection& connection, const QString& docNo);

// The calls as the lists make them; a call that cannot run gives 0.
int CallDeleteProcedure(Connection& connection, const QString& docNo);
int CallReverseProcedure(Connection& connection, const QString& docNo);

// The list's delete and reversal of one document: the right, the question,
// the call in a transaction of its own, and the outcome told once the
// transaction has ended. An empty number does nothing.
void DeleteDocument(const QString& docNo);
void ReverseDocument(const QString& docNo);
