#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/Connection.h"

// A TCP relay between PostgreSQL clients and a server that can lose the
// answer to a COMMIT, the way a broken network or a server killed at the
// wrong moment does. It watches for the statement text COMMIT going to the
// server (a simple query, or a statement prepared in a pipeline) and then
// cuts that session once: either before the COMMIT reaches the server
// (nothing is stored) or after the server has answered it (stored, but the
// client never hears so). Every other session, and later ones, pass freely.
class CommitCuttingProxy {
public:
    enum class Cut {
        BeforeCommit,
        AfterCommit,
        // The client's side ends as the COMMIT comes; the COMMIT waits, with
        // the server's session and its transaction open, until released.
        HoldCommit,
        // The client's side goes silent without a word, as a server switched
        // off or a network gone: nothing tells the client but its own
        // keepalives. The COMMIT is dropped (the server's session is ended,
        // nothing stored), or answered first (stored).
        SilentBeforeCommit,
        SilentAfterCommit,
        // The session stays open both ways and says nothing more, as a
        // relay that hangs: the COMMIT is held (the server's transaction
        // stays open), or passed on and its answer swallowed (stored). The
        // server's side stays open until the proxy goes.
        HangBeforeCommit,
        HangAfterCommit,
        // Hangs so right after a statement (armHangAfter()) has gone to the
        // server: the server's session waits for its client.
        HangAfterStatement,
    };

    CommitCuttingProxy(const QString& serverHost, int serverPort);
    ~CommitCuttingProxy();
    CommitCuttingProxy(const CommitCuttingProxy&) = delete;
    CommitCuttingProxy& operator=(const CommitCuttingProxy&) = delete;

    // Listens on 127.0.0.1 at a port of the system's choice.
    bool start();
    int port() const { return m_port; }
    // The server's target reached through this relay, its sessions set to
    // notice within a second or two that the relay went silent.
    DatabaseTarget route(DatabaseTarget server) const;

    // The next COMMIT seen is cut so. With `refuseAfterwards` every session
    // begun after the cut is ended at once (the server is unreachable), until
    // acceptAgain() or, when `refusals` is given, that many sessions later
    // (a server back after a restart).
    void arm(Cut cut, bool refuseAfterwards = false, int refusals = -1);
    // The next statement whose text contains `statementText` is passed on
    // and the session then hangs (Cut::HangAfterStatement); sessions are
    // refused afterwards as arm() refuses them.
    void armHangAfter(const QString& statementText, bool refuseAfterwards = false);
    void acceptAgain() { m_refusing = false; }
    // Every session begun from now on is ended at once, until acceptAgain().
    void refuseNewSessions() { m_refusals = -1; m_refusing = true; }
    // Whether the armed cut has happened.
    bool hasCut() const { return m_cutDone.load(); }
    // A held COMMIT goes to the server now, or once a session has been
    // answered a question about what another session is doing (the
    // server's list of sessions, asked by process id).
    void releaseCommit() { m_release = true; }
    void releaseCommitWhenAsked() { m_releaseWhenAsked = true; }
    // How many such questions sessions have sent.
    int statusQuestions() const { return m_statusQuestions.load(); }
    // How often a client, between its BEGIN and its COMMIT, had everything
    // it sent answered (a sync): a round trip spent while the transaction
    // holds its locks.
    int syncsInTransaction() const { return m_syncsInTransaction.load(); }

    // Whether this process may make a socket go silent (CAP_NET_ADMIN).
    static bool canGoSilent();
    // A client that was never going to notice a silent session: it still
    // waited when the proxy gave up on it and ended its socket itself.
    bool silenceOutlived() const { return m_silenceOutlived.load(); }

private:
    void acceptLoop();
    void relay(int client, int server);
    void cutDone();
    // Lets the client's end of a silenced session vanish, then waits (so
    // long as a test may) for the client to notice.
    void silence(int client);

    QString m_host;
    int m_serverPort;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_armed{-1};  // a Cut, or -1
    std::atomic<bool> m_cutDone{false};
    std::atomic<bool> m_refuseAfterCut{false};
    std::atomic<bool> m_refusing{false};
    std::atomic<int> m_refusals{-1};  // left to refuse; -1: until acceptAgain()
    std::atomic<bool> m_release{false};
    std::atomic<bool> m_releaseWhenAsked{false};
    std::atomic<bool> m_statusAnswered{false};
    std::atomic<int> m_statusQuestions{0};
    std::atomic<int> m_syncsInTransaction{0};
    std::atomic<bool> m_silenceOutlived{false};
    std::atomic<int> m_refusalsAfterCut{-1};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_relays;
    std::string m_hangAfter;  // guarded by m_mutex
};
