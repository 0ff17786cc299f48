#include "platform/testing/CommitCuttingProxy.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QStringList>
#include <QtGlobal>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

// How often the threads look whether they are to stop.
constexpr int kPollMilliseconds = 50;
// How long a client may take to notice a silent session before the proxy
// ends its socket for it, so that a test fails instead of hanging.
constexpr int kSilenceFailSafeMilliseconds = 60000;

// The tag, NUL-ended, of the server's answer that it committed.
const std::string kCommitted("COMMIT", 7);

quint32 bigEndian(const char* at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

// The NUL-ended text at `from` in `body`.
std::string textAt(const std::string& body, size_t from)
{
    if (from >= body.size())
        return {};
    const size_t end = body.find('\0', from);
    return body.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// COMMIT alone, or as the last of several statements in one text.
bool isCommit(const std::string& statement)
{
    const QStringList parts = QString::fromStdString(statement).split(u';', Qt::SkipEmptyParts);
    return !parts.isEmpty() && parts.last().trimmed().compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0;
}

bool asksStatus(const std::string& statement)
{
    return statement.find("pg_stat_activity WHERE pid = $1") != std::string::npos;
}

bool isBegin(const std::string& statement)
{
    return QString::fromStdString(statement).trimmed().startsWith(QLatin1String("BEGIN"), Qt::CaseInsensitive);
}

// What a client's messages did.
struct Sent {
    bool commit = false;  // ran COMMIT
    bool status = false;  // asked what a session is doing
    bool begin = false;   // began a transaction
    bool watched = false; // ran a statement with the watched text
};

// Reads what a client sends, message by message, to see a COMMIT run: as a
// simple query, or as a prepared statement bound to run (a pipeline keeps
// its statements prepared and sends only their names after the first time).
class ClientMessages {
public:
    // Adds what came and tells what a message among it does.
    Sent feed(const char* data, size_t size, const std::string& watched)
    {
        m_pending.append(data, size);
        Sent sent;
        auto committed = [&](bool now) { sent.commit = sent.commit || now; };
        for (;;) {
            if (!m_typed) {
                // The start of a session: messages without a type byte, the
                // encryption requests and then the startup message.
                if (m_pending.size() < 8 || m_pending.size() < bigEndian(m_pending.data()))
                    break;
                const quint32 length = bigEndian(m_pending.data());
                const quint32 code = bigEndian(m_pending.data() + 4);
                m_pending.erase(0, length);
                m_typed = code != kSslRequest && code != kGssRequest;
                if (!m_typed)
                    ++m_encryptionRequests;
                continue;
            }
            if (m_pending.size() < 5 || m_pending.size() < 1 + bigEndian(m_pending.data() + 1))
                break;
            const char type = m_pending[0];
            const quint32 length = bigEndian(m_pending.data() + 1);
            const std::string body = m_pending.substr(5, length - 4);
            m_pending.erase(0, 1 + length);
            auto watch = [&](const std::string& text) {
                sent.watched = sent.watched || (!watched.empty() && text.find(watched) != std::string::npos);
            };
            if (type == 'Q') {
                const std::string text = textAt(body, 0);
                watch(text);
                sent.begin = sent.begin || isBegin(text);
                committed(isCommit(text));
                sent.status = sent.status || asksStatus(text);
            } else if (type == 'P') {
                const std::string name = textAt(body, 0);
                const std::string text = textAt(body, name.size() + 1);
                const Kind kind = isCommit(text) ? Kind::Commit : isBegin(text) ? Kind::Begin : Kind::Other;
                sent.status = sent.status || asksStatus(text);
                if (name.empty()) {
                    m_unnamed = kind;
                    m_unnamedText = text;
                } else {
                    if (kind != Kind::Other)
                        m_kinds[name] = kind;
                    m_texts[name] = text;
                }
            } else if (type == 'B') {
                const std::string portal = textAt(body, 0);
                const std::string statement = textAt(body, portal.size() + 1);
                const auto named = m_kinds.find(statement);
                const Kind kind = statement.empty() ? m_unnamed : named == m_kinds.end() ? Kind::Other : named->second;
                sent.begin = sent.begin || kind == Kind::Begin;
                committed(kind == Kind::Commit);
                const auto text = m_texts.find(statement);
                watch(statement.empty() ? m_unnamedText : text == m_texts.end() ? std::string() : text->second);
            }
        }
        return sent;
    }

    // Answers to encryption requests not yet read off the server's side.
    int& encryptionRequests() { return m_encryptionRequests; }

private:
    static constexpr quint32 kSslRequest = 80877103;
    static constexpr quint32 kGssRequest = 80877104;
    enum class Kind { Other, Commit, Begin };
    std::string m_pending;
    bool m_typed = false;
    int m_encryptionRequests = 0;
    std::map<std::string, Kind> m_kinds;  // prepared statements that are COMMIT or BEGIN
    Kind m_unnamed = Kind::Other;
    std::map<std::string, std::string> m_texts;  // prepared statements' texts
    std::string m_unnamedText;
};

// Reads what the server sends, message by message, for the types of its
// messages: whether it answered rows, a failure, or that all sent so far
// has run (ReadyForQuery).
class ServerMessages {
public:
    explicit ServerMessages(int& encryptionRequests) : m_encryptionRequests(encryptionRequests) {}

    // Adds what came; calls `seen` with each whole message's type.
    template <typename Seen>
    void feed(const char* data, size_t size, Seen seen)
    {
        m_pending.append(data, size);
        for (;;) {
            // An encryption request is answered by one byte.
            if (m_encryptionRequests > 0 && !m_pending.empty()) {
                m_pending.erase(0, 1);
                --m_encryptionRequests;
                continue;
            }
            if (m_pending.size() < 5 || m_pending.size() < 1 + bigEndian(m_pending.data() + 1))
                return;
            const char type = m_pending[0];
            m_pending.erase(0, 1 + bigEndian(m_pending.data() + 1));
            seen(type);
        }
    }

private:
    int& m_encryptionRequests;
    std::string m_pending;
};

bool sendAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The socket of this process whose own end is at `port` and that is
// connected to `peerPort` on the loopback, else -1.
int socketAt(int port, int peerPort)
{
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_in own{};
        sockaddr_in peer{};
        socklen_t length = sizeof own;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length) != 0 || own.sin_family != AF_INET
            || ntohs(own.sin_port) != port)
            continue;
        length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && ntohs(peer.sin_port) == peerPort)
            return fd;
    }
    return -1;
}

bool established(int fd)
{
    tcp_info info{};
    socklen_t length = sizeof info;
    return ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 && info.tcpi_state == TCP_ESTABLISHED;
}

// Ends a relayed socket at once, both ways; -1 afterwards.
void endSocket(int& fd)
{
    if (fd < 0)
        return;
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    fd = -1;
}

int connectTo(const QString& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), std::to_string(port).c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = found; a; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd < 0)
            continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0)
            break;
        ::close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    return fd;
}

} // namespace

CommitCuttingProxy::CommitCuttingProxy(const QString& serverHost, int serverPort)
    : m_host(serverHost)
    , m_serverPort(serverPort)
{
}

CommitCuttingProxy::~CommitCuttingProxy()
{
    m_stop = true;
    if (m_acceptor.joinable())
        m_acceptor.join();
    std::vector<std::thread> relays;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        relays.swap(m_relays);
    }
    for (std::thread& t : relays)
        t.join();
    if (m_listen >= 0)
        ::close(m_listen);
}

bool CommitCuttingProxy::start()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listen < 0)
        return false;
    const int yes = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listen, 16) != 0)
        return false;
    socklen_t length = sizeof address;
    if (::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
    return true;
}

DatabaseTarget CommitCuttingProxy::route(DatabaseTarget server) const
{
    server.host = QStringLiteral("127.0.0.1");
    server.port = m_port;
    server.waits.keepalivesIdleSeconds = 1;
    server.waits.keepalivesIntervalSeconds = 1;
    server.waits.keepalivesCount = 1;
    server.waits.userTimeoutMilliseconds = 1000;
    return server;
}

void CommitCuttingProxy::arm(Cut cut, bool refuseAfterwards, int refusals)
{
    m_cutDone = false;
    m_refuseAfterCut = refuseAfterwards;
    m_refusalsAfterCut = refusals;
    m_release = false;
    m_releaseWhenAsked = false;
    m_statusAnswered = false;
    m_armed = static_cast<int>(cut);
}

void CommitCuttingProxy::armHangAfter(const QString& statementText, bool refuseAfterwards)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_hangAfter = statementText.toStdString();
    }
    arm(Cut::HangAfterStatement, refuseAfterwards);
}

void CommitCuttingProxy::cutDone()
{
    m_refusals = m_refusalsAfterCut.load();
    m_refusing = m_refuseAfterCut.load();
    m_cutDone = true;
}

bool CommitCuttingProxy::canGoSilent()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const int on = 1;
    const bool can = ::setsockopt(fd, IPPROTO_TCP, TCP_REPAIR, &on, sizeof on) == 0;
    ::close(fd);
    return can;
}

void CommitCuttingProxy::silence(int client)
{
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int clientPort = ::getpeername(client, reinterpret_cast<sockaddr*>(&peer), &length) == 0
        ? ntohs(peer.sin_port)
        : -1;
    // A socket in repair mode closes without sending anything: the client
    // hears of it only when it sends, and is then refused.
    const int on = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_REPAIR, &on, sizeof on);
    ::close(client);
    for (int waited = 0; !m_stop && clientPort > 0; waited += kPollMilliseconds) {
        const int fd = socketAt(clientPort, m_port);
        if (fd < 0 || !established(fd))
            return;
        if (waited >= kSilenceFailSafeMilliseconds) {
            m_silenceOutlived = true;
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
        ::poll(nullptr, 0, kPollMilliseconds);
    }
}

void CommitCuttingProxy::acceptLoop()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, kPollMilliseconds) <= 0)
            continue;
        const int client = ::accept(m_listen, nullptr, nullptr);
        if (client < 0)
            continue;
        if (m_refusing) {
            ::close(client);
            if (m_refusals > 0 && --m_refusals == 0)
                m_refusing = false;
            continue;
        }
        const int server = connectTo(m_host, m_serverPort);
        if (server < 0) {
            ::close(client);
            continue;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_relays.emplace_back([this, client, server] { relay(client, server); });
    }
}

void CommitCuttingProxy::relay(int client, int server)
{
    ClientMessages sent;
    ServerMessages answered(sent.encryptionRequests());
    // Between the client's BEGIN and its COMMIT, with none of them answered
    // yet: the BEGIN's own sync is not one spent inside.
    bool inTransaction = false;
    bool begunUnanswered = false;
    auto watch = [&](char type) {
        if (type != 'Z' || !inTransaction)
            return;
        if (begunUnanswered)
            begunUnanswered = false;
        else
            ++m_syncsInTransaction;
    };
    bool hung = false;  // HangBeforeCommit or HangAfterCommit has happened
    std::string toClient;
    int cutAfterCommit = -1;  // AfterCommit or SilentAfterCommit once its COMMIT went through
    std::string held;         // a held COMMIT, the client's side already ended
    bool holding = false;
    bool asked = false;  // this session asked a status and waits for the answer
    char buffer[65536];
    while (!m_stop) {
        if (holding && !held.empty() && (m_release || (m_releaseWhenAsked && m_statusAnswered))) {
            if (!sendAll(server, held.data(), held.size()))
                break;
            held.clear();
        }
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(p, 2, kPollMilliseconds) <= 0)
            continue;
        // A hung session takes what comes and passes nothing on; the
        // server's side stays open after the client has gone.
        if (hung) {
            if (client >= 0 && p[0].revents && ::recv(client, buffer, sizeof buffer, 0) <= 0)
                endSocket(client);
            if (p[1].revents && ::recv(server, buffer, sizeof buffer, 0) <= 0)
                break;
            continue;
        }
        if (client >= 0 && p[0].revents) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            std::string watched;
            if (m_armed == static_cast<int>(Cut::HangAfterStatement)) {
                const std::lock_guard<std::mutex> lock(m_mutex);
                watched = m_hangAfter;
            }
            const Sent what = sent.feed(buffer, static_cast<size_t>(n), watched);
            // The statement goes to the server; its answer, and all after it, not.
            int hangs = static_cast<int>(Cut::HangAfterStatement);
            if (what.watched && m_armed.compare_exchange_strong(hangs, -1)) {
                if (!sendAll(server, buffer, static_cast<size_t>(n)))
                    break;
                hung = true;
                cutDone();
                continue;
            }
            if (what.commit) {
                inTransaction = begunUnanswered = false;
            } else if (what.begin) {
                inTransaction = begunUnanswered = true;
            }
            if (what.status) {
                asked = true;
                ++m_statusQuestions;
            }
            if (what.commit && m_armed >= 0 && cutAfterCommit < 0) {
                const int cut = m_armed.exchange(-1);
                if (cut == static_cast<int>(Cut::BeforeCommit)) {
                    cutDone();
                    break;
                }
                if (cut == static_cast<int>(Cut::SilentBeforeCommit)) {
                    // The server's session ends first: its transaction is rolled back.
                    endSocket(server);
                    // Cut once silent, though the client may settle and go
                    // on before the wait below sees it notice.
                    cutDone();
                    silence(client);
                    client = -1;
                    break;
                }
                if (cut == static_cast<int>(Cut::HangBeforeCommit) || cut == static_cast<int>(Cut::HangAfterCommit)) {
                    if (cut == static_cast<int>(Cut::HangAfterCommit) && !sendAll(server, buffer, static_cast<size_t>(n)))
                        break;
                    hung = true;
                    cutDone();
                    continue;
                }
                if (cut == static_cast<int>(Cut::HoldCommit)) {
                    endSocket(client);
                    held.assign(buffer, static_cast<size_t>(n));
                    holding = true;
                    cutDone();
                    continue;
                }
                cutAfterCommit = cut;
                toClient.clear();
            }
            if (!sendAll(server, buffer, static_cast<size_t>(n)))
                break;
        }
        if (p[1].revents) {
            const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            answered.feed(buffer, static_cast<size_t>(n), watch);
            if (client < 0 || cutAfterCommit >= 0) {
                // Held back until the server says it committed; then the
                // session ends without the client hearing it.
                toClient.append(buffer, static_cast<size_t>(n));
                if (toClient.find(kCommitted) == std::string::npos)
                    continue;
                if (!holding)
                    cutDone();
                if (cutAfterCommit == static_cast<int>(Cut::SilentAfterCommit)) {
                    silence(client);
                    client = -1;
                }
                break;
            }
            if (!sendAll(client, buffer, static_cast<size_t>(n)))
                break;
            if (asked) {
                m_statusAnswered = true;
                asked = false;
            }
        }
    }
    endSocket(client);
    endSocket(server);
}
