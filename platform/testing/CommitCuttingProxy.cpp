#include "platform/testing/CommitCuttingProxy.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtGlobal>

#include <cstring>
#include <set>
#include <string>

namespace {

// How often the threads look whether they are to stop.
constexpr int kPollMilliseconds = 50;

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

bool isCommit(const std::string& statement)
{
    return QString::fromStdString(statement).trimmed().compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0;
}

// Reads what a client sends, message by message, to see a COMMIT run: as a
// simple query, or as a prepared statement bound to run (a pipeline keeps
// its statements prepared and sends only their names after the first time).
class ClientMessages {
public:
    // Adds what came; true when a message among it runs COMMIT.
    bool feed(const char* data, size_t size)
    {
        m_pending.append(data, size);
        bool commit = false;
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
                continue;
            }
            if (m_pending.size() < 5 || m_pending.size() < 1 + bigEndian(m_pending.data() + 1))
                break;
            const char type = m_pending[0];
            const quint32 length = bigEndian(m_pending.data() + 1);
            const std::string body = m_pending.substr(5, length - 4);
            m_pending.erase(0, 1 + length);
            if (type == 'Q') {
                commit = commit || isCommit(textAt(body, 0));
            } else if (type == 'P') {
                const std::string name = textAt(body, 0);
                const bool committing = isCommit(textAt(body, name.size() + 1));
                if (name.empty())
                    m_unnamedCommits = committing;
                else if (committing)
                    m_commits.insert(name);
            } else if (type == 'B') {
                const std::string portal = textAt(body, 0);
                const std::string statement = textAt(body, portal.size() + 1);
                commit = commit || (statement.empty() ? m_unnamedCommits : m_commits.count(statement) > 0);
            }
        }
        return commit;
    }

private:
    static constexpr quint32 kSslRequest = 80877103;
    static constexpr quint32 kGssRequest = 80877104;
    std::string m_pending;
    bool m_typed = false;
    std::set<std::string> m_commits;  // prepared statements that are COMMIT
    bool m_unnamedCommits = false;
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

void CommitCuttingProxy::arm(Cut cut, bool refuseAfterwards)
{
    m_cutDone = false;
    m_refuseAfterCut = refuseAfterwards;
    m_armed = static_cast<int>(cut);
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
    std::string toClient;
    bool commitSent = false;  // armed AfterCommit and its COMMIT went through
    char buffer[65536];
    while (!m_stop) {
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(p, 2, kPollMilliseconds) <= 0)
            continue;
        if (p[0].revents) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            if (sent.feed(buffer, static_cast<size_t>(n)) && m_armed >= 0 && !commitSent) {
                const int cut = m_armed.exchange(-1);
                if (cut == static_cast<int>(Cut::BeforeCommit)) {
                    m_refusing = m_refuseAfterCut.load();
                    m_cutDone = true;
                    break;
                }
                if (cut == static_cast<int>(Cut::AfterCommit)) {
                    commitSent = true;
                    toClient.clear();
                }
            }
            if (!sendAll(server, buffer, static_cast<size_t>(n)))
                break;
        }
        if (p[1].revents) {
            const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            if (commitSent) {
                // Held back until the server says it committed; then the
                // session ends without the client hearing it.
                toClient.append(buffer, static_cast<size_t>(n));
                if (toClient.find(kCommitted) != std::string::npos) {
                    m_refusing = m_refuseAfterCut.load();
                    m_cutDone = true;
                    break;
                }
                continue;
            }
            if (!sendAll(client, buffer, static_cast<size_t>(n)))
                break;
        }
    }
    ::shutdown(client, SHUT_RDWR);
    ::shutdown(server, SHUT_RDWR);
    ::close(client);
    ::close(server);
}
