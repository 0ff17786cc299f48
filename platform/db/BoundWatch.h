#pragma once

#include <QtGlobal>

// Whether every answer of a PostgreSQL session came through the bounded
// wait (Connection::setBusyNotice): with watching on, the sessions that
// connections open from then on count each answer the driver or the
// program reads without it, on the connection's own thread. A test kit's
// check that no statement runs on the driver directly.
void WatchPostgresAnswers(bool on);
quint64 PostgresAnswersOutsideBound();

// Held by a test that reads a session through the driver on purpose (to
// see what the driver itself stores): its answers are not counted.
class DriverReadOnPurpose {
public:
    DriverReadOnPurpose();
    ~DriverReadOnPurpose();
    DriverReadOnPurpose(const DriverReadOnPurpose&) = delete;
    DriverReadOnPurpose& operator=(const DriverReadOnPurpose&) = delete;
};
