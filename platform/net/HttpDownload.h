#pragma once

#include <QString>

#include <atomic>
#include <functional>

// Called after every block written: the total length (0 when the server
// does not say), the bytes received so far (a resume offset included), the
// milliseconds since the transfer began and the bytes this call received.
using DownloadProgress = std::function<void(qint64 total, qint64 received, qint64 elapsedMs, qint64 receivedByCall)>;

// HTTP(S) GET of `address` into `filePath`: 0 on success, -1 on failure.
// Only a 2xx answer counts (206 when resuming): an error page is never
// taken for the file. Without resuming the file is created or truncated;
// with it, the body is appended and the server is asked for the bytes from
// `resumeOffset` on. Blocks the calling thread in an event loop of its own,
// so it runs on the window thread or on any QThread. Setting `cancel` stops
// the transfer and fails it. A body longer than `maxBytes` (when not
// negative) fails as soon as its length is known or reached. The body goes
// to the file block by block; memory holds at most a few blocks of it.
int HttpDownload(const QString& address, const QString& filePath, const DownloadProgress& progress = {},
                 qint64 resumeOffset = 0, bool resume = false, const std::atomic_bool* cancel = nullptr,
                 qint64 maxBytes = -1);

// HttpDownload (without resuming) into a file it creates: fails, touching
// nothing, when anything (a file, a folder, a link) is at `filePath`
// already; a failed download removes the file it made.
int HttpDownloadToNewFile(const QString& address, const QString& filePath, const DownloadProgress& progress = {},
                          const std::atomic_bool* cancel = nullptr, qint64 maxBytes = -1);

// The blocks in which a download is read and reported.
constexpr qint64 kDownloadBlockSize = 10240;
