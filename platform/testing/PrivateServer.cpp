#include "platform/testing/PrivateServer.h"

#include <QDir>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>

#include <unistd.h>

namespace {

QString serverBinaries()
{
    const QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // The last directory in name order is taken, 16 over 15. The closing slash lets run() append a
    // program name directly.
    return versions.isEmpty() ? QString() : QStringLiteral("/usr/lib/postgresql/%1/bin/").arg(versions.last());
}

bool asRoot()
{
    return ::geteuid() == 0;
}

} // namespace

bool PrivateServer::installed()
{
    return !serverBinaries().isEmpty();
}

PrivateServer::PrivateServer()
    : m_bin(serverBinaries())
    , m_user(asRoot() ? QStringLiteral("postgres") : qEnvironmentVariable("USER"))
{
}

PrivateServer::~PrivateServer()
{
    // Immediate mode ends the server without waiting for clients or for a clean shutdown.
    if (m_created)
        stop(QStringLiteral("immediate"));
}

// The server refuses to run as root: it runs as postgres then.
bool PrivateServer::run(const QString& program, const QStringList& args)
{
    QProcess p;
    if (asRoot())
        p.start(QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), m_bin + program}
                    + args);
    else
        p.start(m_bin + program, args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        m_error = program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

QStringList PrivateServer::options() const
{
    const QString data = m_dir.path() + QStringLiteral("/data");
    // With -w pg_ctl waits until the action is done. -k puts the Unix socket in this server's own
    // directory, apart from other servers. fsync=off gives up surviving a machine crash for speed.
    return {QStringLiteral("-D"), data, QStringLiteral("-l"), m_dir.path() + QStringLiteral("/log"), QStringLiteral("-w"),
            QStringLiteral("-o"),
            QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off").arg(m_port).arg(m_dir.path())};
}

bool PrivateServer::start()
{
    if (m_bin.isEmpty() || !m_dir.isValid()) {
        m_error = QStringLiteral("no PostgreSQL server installed");
        return false;
    }
    if (!m_created) {
        // initdb will run as postgres and must be able to create the data directory inside this
        // one.
        if (asRoot() && QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres"), m_dir.path()}) != 0) {
            m_error = QStringLiteral("chown failed");
            return false;
        }
        // Trust authentication is why target() sets no password; the superuser created here is the
        // user it names.
        if (!run(QStringLiteral("initdb"), {QStringLiteral("-D"), m_dir.path() + QStringLiteral("/data"),
                                            QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                                            QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-U"), m_user}))
            return false;
        // A port nobody listens on now: one derived from the process id
        // could belong to another server of the same machine.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) {
            m_error = QStringLiteral("no free port");
            return false;
        }
        // The probe holds the port until this block ends, so it is released before pg_ctl starts
        // the server.
        m_port = probe.serverPort();
        // Set before pg_ctl runs, so the destructor also stops a server whose start timed out, and
        // the next start() skips the setup.
        m_created = true;
    }
    return run(QStringLiteral("pg_ctl"), options() + QStringList{QStringLiteral("start")});
}

bool PrivateServer::stop(const QString& mode)
{
    return run(QStringLiteral("pg_ctl"), options() + QStringList{QStringLiteral("-m"), mode, QStringLiteral("stop")});
}

// Passes the start options again, so the server comes back on the same port.
bool PrivateServer::restart(const QString& mode)
{
    return run(QStringLiteral("pg_ctl"), options() + QStringList{QStringLiteral("-m"), mode, QStringLiteral("restart")});
}

DatabaseTarget PrivateServer::target() const
{
    DatabaseTarget target;
    target.backend = Backend::PostgreSQL;
    target.host = QStringLiteral("127.0.0.1");
    target.port = m_port;
    target.user = m_user;
    // initdb creates this database, so it exists without further setup.
    target.database = QStringLiteral("postgres");
    return target;
}
