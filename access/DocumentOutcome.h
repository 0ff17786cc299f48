#pragma once

#include <QString>

class Connection;

// What the database holds for a document (库单信息): number, state and the
// approval step it waits at; for a user whose write of the document lost
// the COMMIT's answer.
QString StoredDocumentText(Connection& connection, const QString& docNo);

// What the user is told after a write of the document that has just ended
// on `connection`: nothing when the COMMIT was answered; when its answer was
// lost, that the connection was re-established and what became of the
// document.
QString LostCommitNote(Connection& connection, const QString& docNo);

// `message` as the write's caller would show it, with the note above; when
// the outcome could not be settled, the connection's explanation takes its
// place, as `message` would call a write "failed" that may be stored.
QString MessageAfterCommit(Connection& connection, const QString& docNo, const QString& message);
