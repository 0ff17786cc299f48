#include "platform/net/HttpDownload.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int kTransferTimeoutMs = 30000;
constexpr int kCancelPollMs = 50;
// What the reply may hold before it stops reading from the network: a disk
// slower than the line must not fill memory.
constexpr qint64 kReadBufferSize = 64 * kDownloadBlockSize;

// Whatever the system names as proxy, except for this machine itself.
QNetworkProxy proxyFor(const QUrl& url)
{
    const QString host = url.host();
    const QHostAddress address(host);
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || address.isLoopback())
        return QNetworkProxy::NoProxy;
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
    return proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies.first();
}

QNetworkRequest requestFor(const QUrl& url, qint64 resumeOffset, bool resume)
{
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "*/*");
    request.setRawHeader("Accept-Language", "zh-cn");
    request.setRawHeader("User-Agent",
                         "Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)");
    // Always from the server: a cached old copy would pass for the new one.
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(kTransferTimeoutMs);
    if (resume)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(resumeOffset) + '-');
    return request;
}

bool statusAccepted(const QNetworkReply* reply, bool resuming)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return false;
    const int code = status.toInt();
    // A 200 to a range request is the whole file, which must not be appended.
    return resuming ? code == 206 : code >= 200 && code < 300;
}

bool downloadableAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The transfer into a file opened by the caller.
int downloadInto(const QUrl& url, QFile& file, const DownloadProgress& progress, qint64 resumeOffset, bool resume,
                 const std::atomic_bool* cancel, qint64 maxBytes)
{
    const bool resuming = resume && resumeOffset > 0;
    QNetworkAccessManager manager;
    manager.setProxy(proxyFor(url));
    QNetworkReply* reply = manager.get(requestFor(url, resumeOffset, resume));
    reply->setReadBufferSize(kReadBufferSize);
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    qint64 received = resume ? resumeOffset : 0;
    bool failed = false;

    auto fail = [&] {
        if (failed)
            return;
        failed = true;
        // A reply that already failed is ending by itself; aborting it again confuses Qt.
        if (!reply->isFinished() && reply->error() == QNetworkReply::NoError)
            reply->abort();
    };
    auto readBlocks = [&] {
        if (failed) {
            if (reply->isOpen())
                reply->readAll();
            return;
        }
        if (cancel && cancel->load()) {
            fail();
            return;
        }
        if (!statusAccepted(reply, resuming)) {
            // An error page is short; let it end by itself and write none of it.
            failed = true;
            reply->readAll();
            return;
        }
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        const qint64 total = length > 0 ? length + (resuming ? resumeOffset : 0) : 0;
        if (maxBytes >= 0 && length > maxBytes) {
            fail();
            return;
        }
        while (reply->bytesAvailable() > 0) {
            const QByteArray block = reply->read(kDownloadBlockSize);
            if (block.isEmpty())
                break;
            if ((maxBytes >= 0 && received - (resume ? resumeOffset : 0) + block.size() > maxBytes)
                || file.write(block) != block.size()) {
                fail();
                return;
            }
            received += block.size();
            if (progress) {
                const qint64 elapsed = clock.elapsed();
                progress(total, received, elapsed == 0 ? 10 : elapsed, received - (resume ? resumeOffset : 0));
            }
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, readBlocks);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer cancelPoll;
    if (cancel) {
        QObject::connect(&cancelPoll, &QTimer::timeout, &loop, [&] {
            if (cancel->load())
                fail();
        });
        cancelPoll.start(kCancelPollMs);
    }
    if (!reply->isFinished())
        loop.exec();
    readBlocks();

    const bool ok = !failed && reply->error() == QNetworkReply::NoError && statusAccepted(reply, resuming)
        && (!cancel || !cancel->load());
    reply->deleteLater();
    if (!file.flush())
        return -1;
    file.close();
    return ok ? 0 : -1;
}

} // namespace

int HttpDownload(const QString& address, const QString& filePath, const DownloadProgress& progress,
                 qint64 resumeOffset, bool resume, const std::atomic_bool* cancel, qint64 maxBytes)
{
    const QUrl url(address);
    if (!downloadableAddress(url))
        return -1;
    QFile file(filePath);
    if (resume) {
        if (!file.open(QIODevice::ReadWrite) || !file.seek(file.size()))
            return -1;
    } else if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return -1;
    }
    return downloadInto(url, file, progress, resumeOffset, resume, cancel, maxBytes);
}

int HttpDownloadToNewFile(const QString& address, const QString& filePath, const DownloadProgress& progress,
                          const std::atomic_bool* cancel, qint64 maxBytes)
{
    const QUrl url(address);
    if (!downloadableAddress(url))
        return -1;
    // Made by this call or not at all (O_EXCL): never opened through a link
    // or over a file someone left there.
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return -1;
    if (downloadInto(url, file, progress, 0, false, cancel, maxBytes) == 0)
        return 0;
    file.close();
    file.remove();
    return -1;
}
