#pragma once

#include <QString>

#include <functional>

class Connection;

// How a save ended, for the window to tell the user.
struct WriteResult {
    enum Status {
        Done,
        Empty,    // the name was blank: nothing to store
        Refused,  // a rule said no; `message` says why
        Failed,   // the database said no; `message` holds its error text
    };
    Status status = Done;
    QString code;     // the new row's code (adds)
    QString oldName;  // the name before a rename
    QString message;  // why it was not done, or what a done save tells the user

    bool ok() const { return status == Done; }
    static WriteResult done(const QString& message = {}) { return {Done, {}, {}, message}; }
    static WriteResult empty() { return {Empty, {}, {}, {}}; }
    static WriteResult refused(const QString& why) { return {Refused, {}, {}, why}; }
    static WriteResult failed(const QString& error) { return {Failed, {}, {}, error}; }
};

// Runs `body` in one transaction on the connection: committed when it
// returns Done, rolled back otherwise; run again as a whole when the
// database gave way to another client (RunTransaction). A begin or commit that fails (a
// statement inside failed, even one the body did not check) turns the
// result into Failed with the first error after `failurePrefix`.
WriteResult InTransaction(Connection& connection, const std::function<WriteResult()>& body,
                          const QString& failurePrefix = {});

// A failure's text followed by the reason the user is to know, on a line of
// its own; the text alone when there is no reason.
QString WithReason(const QString& message, const QString& reason);
