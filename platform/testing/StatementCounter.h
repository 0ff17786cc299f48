#pragma once

class Connection;
struct sqlite3;

// Counts the statements the embedded database starts on a connection while
// this object lives; nothing is counted on a server.
class StatementCounter {
public:
    explicit StatementCounter(Connection& connection);
    ~StatementCounter();
    StatementCounter(const StatementCounter&) = delete;
    StatementCounter& operator=(const StatementCounter&) = delete;

    int statements = 0;

private:
    static int count(unsigned, void* self, void*, void*);
    sqlite3* m_db;
};
