#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A TCP relay between PostgreSQL clients and a server that can lose the
// answer to a COMMIT, the way a broken network or a server killed at the
// wrong moment does. It watches for the statement text COMMIT going to the
// server (a simple query, or a statement prepared in a pipeline) and then
// cuts that session once: either before the COMMIT reaches the server
// (nothing is stored) or after the server has answered it (stored, but the
// client never hears so). Every other session, and later ones, pass freely.
class CommitCuttingProxy {
public:
    enum class Cut { BeforeCommit, AfterCommit };

    CommitCuttingProxy(const QString& serverHost, int serverPort);
    ~CommitCuttingProxy();
    CommitCuttingProxy(const CommitCuttingProxy&) = delete;
    CommitCuttingProxy& operator=(const CommitCuttingProxy&) = delete;

    // Listens on 127.0.0.1 at a port of the system's choice.
    bool start();
    int port() const { return m_port; }

    // The next COMMIT seen is cut so. With `refuseAfterwards` every session
    // begun after the cut is ended at once (the server is unreachable), until
    // acceptAgain().
    void arm(Cut cut, bool refuseAfterwards = false);
    void acceptAgain() { m_refusing = false; }
    // Whether the armed cut has happened.
    bool hasCut() const { return m_cutDone.load(); }

private:
    void acceptLoop();
    void relay(int client, int server);

    QString m_host;
    int m_serverPort;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_armed{-1};  // a Cut, or -1
    std::atomic<bool> m_cutDone{false};
    std::atomic<bool> m_refuseAfterCut{false};
    std::atomic<bool> m_refusing{false};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_relays;
};
