#pragma once

#include <QString>

class Connection;

// Where a kind of document is stored: the stock documents in 库单信息, the
// requisitions in a table of their own.
enum class DocumentStore { StockDocuments, Requisitions };

// What the database holds for a document: number, and for a stock document
// its state and the approval step it waits at; for a user whose write of
// the document lost the COMMIT's answer.
QString StoredDocumentText(Connection& connection, const QString& docNo,
                           DocumentStore store = DocumentStore::StockDocuments);

// What the user is told after a write of the document that has just ended
// on `connection`: nothing when the COMMIT was answered; when the server
// stopped answering before it, that nothing was stored and why; when its
// answer was lost, that the connection was re-established, whether the
// write was stored and what the document now is (left as it was, when not
// stored).
// When that could not be settled, only so and how to find out: a look at
// the document while its write may still be committing would tell a state
// that is about to change.
QString LostCommitNote(Connection& connection, const QString& docNo,
                       DocumentStore store = DocumentStore::StockDocuments);

// `message` as the write's caller would show it, with the note above; when
// the outcome could not be settled, the connection's explanation takes its
// place, as `message` would call a write "failed" that may be stored.
QString MessageAfterCommit(Connection& connection, const QString& docNo, const QString& message,
                           DocumentStore store = DocumentStore::StockDocuments);
