#pragma once

class Connection;

// Waits until another session of the server waits for a lock, seen from a
// new client of the same database as `connection` (PostgreSQL); false after
// 30 s. SQLite's writers queue on the database lock, which cannot be seen:
// there it is true at once, and a test lets the second writer start only
// after the first has committed.
bool WaitForLockWaiter(const Connection& connection);
