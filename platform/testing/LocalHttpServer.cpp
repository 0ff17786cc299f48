/*
 * Answers HTTP requests from a table of prepared responses and records the paths and Range headers
 * that came in. The sockets are driven by Qt signals, so nothing is answered unless the owning
 * thread processes events; runWhileServing() does that while the work runs on a second thread. A
 * Range header is only recorded: a partial answer has to be registered as such.
 */
#include "platform/testing/LocalHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <memory>

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

LocalHttpServer::LocalHttpServer()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString LocalHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

void LocalHttpServer::answer(QTcpSocket* socket)
{
    // Wait for the whole header block; GET requests carry no body.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    // A request may arrive in pieces over several readyRead signals; the socket itself carries the
    // bytes so far.
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n"))
        return;
    const QList<QByteArray> lines = request.left(request.indexOf("\r\n\r\n")).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    // Paths are matched decoded: GET /a%20b looks up "/a b". A query string stays part of the key.
    const QString path = QUrl::fromPercentEncoding(first.value(1));
    m_requested << path;
    for (const QByteArray& line : lines)
        if (line.toLower().startsWith("range:"))
            m_ranges << QString::fromLatin1(line.mid(6).trimmed());

    const auto found = m_responses.constFind(path);
    const Response response = found != m_responses.constEnd() ? *found : Response{404, "not found", true, false};
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    if (response.sendLength)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head + response.body);
    // Pending bytes are still written before the connection closes. Without a Content-Length, this
    // close is what tells the client that the body is complete.
    if (!response.keepOpen)
        socket->disconnectFromHost();
}

bool LocalHttpServer::runWhileServing(const std::function<void()>& work, int timeoutMs)
{
    std::unique_ptr<QThread> worker(QThread::create(work));
    worker->start();
    const QDeadlineTimer deadline(timeoutMs);
    // Waits at most 10 ms at a time so that requests are served in between. After a timeout the
    // work goes on, so whatever it refers to must stay alive.
    while (!worker->wait(10)) {
        QCoreApplication::processEvents();
        if (deadline.hasExpired()) {
            // Leave it running rather than destroying a running thread.
            worker.release();
            return false;
        }
    }
    return true;
}
