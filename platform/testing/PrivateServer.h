#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/db/Connection.h"

// A PostgreSQL server of a test's own, in a temporary folder on a free
// port, that the test may restart or crash without touching anybody else's
// sessions. Stopped at once when the object goes.
class PrivateServer {
public:
    // Whether a server can be made on this machine at all.
    static bool installed();

    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // Creates the cluster and starts the server; false with error().
    bool start();
    // Stops it as pg_ctl's mode says ("fast" finishes cleanly, "immediate"
    // is a crash: nothing is written that was not yet on disk).
    bool stop(const QString& mode);
    bool restart(const QString& mode);
    QString error() const { return m_error; }
    // Its "postgres" database, as the server's owner.
    DatabaseTarget target() const;

private:
    bool run(const QString& program, const QStringList& args);
    QStringList options() const;

    QTemporaryDir m_dir;
    QString m_bin;
    QString m_user;
    int m_port = 0;
    bool m_created = false;
    QString m_error;
};
