#pragma once

#include <QString>

class Connection;

// Locks that keep two writers of the same thing apart where several clients
// write at once. On the embedded database a writing transaction already lets
// one writer in at a time, so there they hold nothing and always succeed.

// Held until the connection's transaction ends. `space` keeps unrelated
// kinds of keys apart; everybody locking one thing uses the same space.
bool LockKeyUntilCommit(Connection& connection, int space, const QString& key);
bool LockKeyUntilCommit(Connection& connection, int space, int key);
// The same key held shared: many holders at once, none while one holds it
// through LockKeyUntilCommit. SharedKeyLockStatement is its statement, for
// a batch sent to a server (one value: the key as an integer).
bool LockKeySharedUntilCommit(Connection& connection, int space, int key);
QString SharedKeyLockStatement(int space);

// The table against every other writer (readers go on) until the
// connection's transaction ends. `table` is a plain name from the code.
bool LockTableUntilCommit(Connection& connection, const QString& table);

// Held while the object lives, across transactions, so that one client at a
// time works through a series of transactions (a schema upgrade). A failed
// lock reports through ok() and the connection's error.
class SessionLock {
public:
    SessionLock(Connection& connection, qint64 key);
    ~SessionLock();
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;

    bool ok() const { return m_ok; }

private:
    Connection& m_connection;
    qint64 m_key;
    bool m_ok = false;
    bool m_held = false;
};
