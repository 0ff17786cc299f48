#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for download tests. It serves fixed
// bodies by path and answers 404 otherwise; it runs on the thread that
// created it, so the code under test must wait in an event loop or run on
// another thread.
class LocalHttpServer : public QObject {
public:
    struct Response {
        int status = 200;
        QByteArray body;
        bool sendLength = true;  // false: no Content-Length, the end of the connection ends the body
        bool keepOpen = false;   // with sendLength false: a body that never ends
    };

    // Runs `work` on a thread of its own while this thread keeps serving;
    // false when it has not ended within the time.
    static bool runWhileServing(const std::function<void()>& work, int timeoutMs = 30000);

    LocalHttpServer();
    bool listening() const { return m_server.isListening(); }
    // "http://127.0.0.1:<port>" followed by the path.
    QString url(const QString& path) const;

    void serve(const QString& path, const QByteArray& body) { m_responses.insert(path, {200, body, true}); }
    void serve(const QString& path, const Response& response) { m_responses.insert(path, response); }

    // Request paths in the order they arrived; Range headers as sent.
    QStringList requested() const { return m_requested; }
    QStringList ranges() const { return m_ranges; }

private:
    void answer(QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QString, Response> m_responses;
    QStringList m_requested;
    QStringList m_ranges;
};
