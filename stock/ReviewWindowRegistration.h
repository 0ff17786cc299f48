#pragma once

#include <QString>

#include <functional>

// Registers the eight review windows of receipts and issues with the window
// registry; the lists and the desk reach them through the openers below.
void RegisterReviewWindows();

// What the opener of one document type does with a document number; false
// when nothing was opened (a refused request).
using ReviewOpener = std::function<bool(const QString& number)>;

// Adds (or replaces) the opener of a document type. Stock registers the
// eight receipt and issue types; the subsystems above it register theirs
// (assembly, transfer, stocktaking, pickup, damage) from their window
// registration.
void RegisterReviewOpener(int type, ReviewOpener opener);
bool HasReviewOpener(int type);

// The rule every review window is opened by: while a window of that class
// is open it keeps its document, the user is told "正在查看其它单据,请处理完后
// 再操作!" and the open window comes forward, the number global untouched;
// otherwise the number goes into the global and the window registered under
// `className` opens modeless. False when the request was refused.
bool OpenReviewWindow(const QString& className, QString& numberGlobal, const QString& number);

// Opens what the document type shows its documents in; false for a type
// without an opener (or a refused request). The text form takes the type as
// the document lists and the desk hold it ("1" to "14"); any other text
// does nothing.
bool OpenReviewWindowForType(int type, const QString& number);
bool OpenReviewWindowForType(const QString& type, const QString& number);

// The globals of the review windows and the desk back to their starting
// state (tests); the openers stay registered.
void ResetReviewGlobals();
