#include "shell/OnlineUpdate.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

#include "core/InstallationSettings.h"
#include "core/ProgramFolder.h"
#include "platform/crypto/Ed25519.h"
#include "platform/crypto/MD5Helper.h"
#include "platform/crypto/Sha256.h"
#include "shell/StartupScript.h"

UpdateSettings gUpdateSettings;
PendingReplacementList gPendingReplacements;

namespace {

const QString kListName = QStringLiteral("UpdateList.xml");
const QString kTemporarySuffix = QStringLiteral(".Uptemp");
const QString kSignatureSuffix = QStringLiteral(".sig");
// Far above any real list or signature, far below what would hurt memory.
constexpr qint64 kListLimit = 16 * 1024 * 1024;
constexpr qint64 kSignatureLimit = 1024;
constexpr int kCancelForwardMs = 50;
// What the installation keeps for itself: its data, its connection and its
// settings. The first step of a path is compared, in any letter case, as a
// list written on Windows may spell it.
const QStringList kKeptByTheInstallation = {QStringLiteral("DataBase"), QStringLiteral("Client.dat"),
                                            QStringLiteral("storekeeper.ini"), QStringLiteral("config.dat")};

// Why a row fails, for its 状态.
const QString kPathRefused = QStringLiteral("路径不在程序文件夹内或受保护");
const QString kListIncomplete = QStringLiteral("升级列表缺少文件大小或校验值");
const QString kUnderAnotherFile = QStringLiteral("所在文件夹是另一项升级文件");
const QString kLinkLeadsOutside = QStringLiteral("路径经链接通向程序文件夹之外");
const QString kBrokenLink = QStringLiteral("路径中的链接无效");
const QString kProtectedTarget = QStringLiteral("路径指向受保护的文件");
const QString kTargetIsFolder = QStringLiteral("目标是已有的文件夹");
const QString kFolderIsFile = QStringLiteral("所在文件夹的位置是已有的文件");
const QString kListedTwice = QStringLiteral("升级列表重复列出同一文件");
const QString kNoTemporaryFile = QStringLiteral("无法新建临时文件");
const QString kDownloadFailed = QStringLiteral("下载失败");
const QString kNotAsListed = QStringLiteral("文件与升级列表不符");

QString withSlash(const QString& base)
{
    if (base.isEmpty() || base.endsWith(u'/'))
        return base;
    return base + u'/';
}

// The list's relative path of an entry, "\" read as "/" as the lists written
// on Windows have it.
QString relativePath(const UpdateListEntry& entry)
{
    QString path = entry.url + entry.name;
    path.replace(u'\\', u'/');
    return path;
}

// The address of a file on the server: every step of its path encoded, so a
// "#" or "?" in a name stays part of the name.
QString fileAddress(const QString& base, const QString& relative)
{
    QStringList steps;
    for (const QString& step : relative.split(u'/'))
        steps << QString::fromLatin1(QUrl::toPercentEncoding(step));
    return withSlash(base) + steps.join(u'/');
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isSha256(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    return hex.match(text).hasMatch();
}

// The list's bytes and their signature from one server. `answered` once the
// list came, `signatureCame` once its signature did; the signature is empty
// when it did not come or is not 64 bytes of Base64.
struct SignedList {
    bool answered = false;
    bool signatureCame = false;
    QByteArray list;
    QByteArray signature;
};
SignedList fetchSignedList(const QString& base, const DownloadProgress& progress, const std::atomic_bool* cancel)
{
    SignedList fetched;
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/XXXXXXXX.tmp"));
    if (!file.open())
        return fetched;
    file.close();
    if (HttpDownload(base + kListName, file.fileName(), progress, 0, false, cancel, kListLimit) != 0)
        return fetched;
    fetched.answered = true;
    fetched.list = readAll(file.fileName());
    if (fetched.list.isEmpty())
        return fetched;
    // A signature longer than any real one came all the same: it is a bad
    // signature, not a missing one. So the download is not capped by its
    // length, which would fail it as if nothing had come; its progress stops
    // it once past the bound, and the caller's cancel is passed on.
    std::atomic_bool stop = false;
    bool oversized = false;
    QTimer forwardCancel;
    QObject::connect(&forwardCancel, &QTimer::timeout, [&] {
        if (cancel && cancel->load())
            stop = true;
    });
    forwardCancel.start(kCancelForwardMs);
    const DownloadProgress bounded = [&](qint64 total, qint64 received, qint64, qint64) {
        if (total > kSignatureLimit || received > kSignatureLimit) {
            oversized = true;
            stop = true;
        }
    };
    const int downloaded = HttpDownload(base + kListName + kSignatureSuffix, file.fileName(), bounded, 0, false, &stop);
    if (oversized && !(cancel && cancel->load())) {
        fetched.signatureCame = true;
        return fetched;
    }
    if (downloaded != 0)
        return fetched;
    fetched.signatureCame = true;
    const auto decoded = QByteArray::fromBase64Encoding(readAll(file.fileName()).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && decoded.decoded.size() == 64)
        fetched.signature = decoded.decoded;
    return fetched;
}

bool keptByTheInstallation(const QString& firstStep)
{
    return kKeptByTheInstallation.contains(firstStep, Qt::CaseInsensitive);
}

// A folder of the target's path is the target of another entry: one of the
// two would turn into the other.
bool underAnotherFile(const QString& root, const QString& target, const QSet<QString>& installedAsFiles)
{
    for (QString folder = QFileInfo(target).path(); folder.size() > root.size(); folder = QFileInfo(folder).path())
        if (installedAsFiles.contains(folder))
            return true;
    return false;
}

QString shellQuoted(const QString& text)
{
    QString inner = text;
    inner.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + inner + u'\'';
}

} // namespace

void PendingReplacementList::append(const PendingReplacement& replacement)
{
    std::lock_guard lock(m_mutex);
    m_items.push_back(replacement);
}

void PendingReplacementList::clear()
{
    std::lock_guard lock(m_mutex);
    m_items.clear();
}

std::vector<PendingReplacement> PendingReplacementList::items() const
{
    std::lock_guard lock(m_mutex);
    return m_items;
}

QString UpdatePrimaryBaseSetting()
{
    return InstallationSetting(QStringLiteral("Update/PrimaryBase"),
                               QStringLiteral("https://update1.varodel.example/update/zorq"));
}

QString UpdateFallbackBaseSetting()
{
    return InstallationSetting(QStringLiteral("Update/FallbackBase"),
                               QStringLiteral("https://update2.varodel.example/update/zorq"));
}

QByteArray UpdatePublicKeySetting()
{
    const QByteArray text = InstallationSetting(QStringLiteral("Update/PublicKey"), QString()).trimmed().toLatin1();
    const auto key = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    return key && key.decoded.size() == 32 ? key.decoded : QByteArray();
}

void PrepareUpdateSettings(const QString& productName, const QString& localFolder, const QString& primaryBase,
                           const QString& fallbackBase)
{
    QString folder = localFolder.isEmpty() ? ProgramFolder() : localFolder;
    if (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
    gUpdateSettings = {productName, folder, withSlash(primaryBase), withSlash(fallbackBase)};
    gPendingReplacements.clear();
}

bool MakeFolderPath(const QString& path)
{
    return QDir().mkpath(path);
}

std::vector<UpdateListEntry> ParseUpdateList(const QByteArray& xml)
{
    std::vector<UpdateListEntry> entries;
    QDomDocument document;
    if (!document.setContent(xml))
        return entries;
    for (QDomElement element = document.documentElement().firstChildElement(); !element.isNull();
         element = element.nextSiblingElement())
    {
        bool numeric = false;
        const qint64 size = element.attribute(QStringLiteral("Size")).toLongLong(&numeric);
        entries.push_back({element.attribute(QStringLiteral("Name")), element.attribute(QStringLiteral("url")),
                           element.attribute(QStringLiteral("MD5")), numeric && size >= 0 ? size : -1,
                           element.attribute(QStringLiteral("SHA256"))});
    }
    return entries;
}

QString UpdateTargetPath(const QString& localFolder, const UpdateListEntry& entry)
{
    const QString relative = relativePath(entry);
    if (entry.name.isEmpty() || relative.endsWith(u'/') || relative.startsWith(u'/'))
        return {};
    for (const QString& step : relative.split(u'/'))
        if (step == QLatin1String(".."))
            return {};
    const QString root = QDir::cleanPath(localFolder);
    const QString target = QDir::cleanPath(root + u'/' + relative);
    if (!target.startsWith(root + u'/'))
        return {};
    if (keptByTheInstallation(target.mid(root.size() + 1).section(u'/', 0, 0)))
        return {};
    return target;
}

QString UpdateTargetRefusal(const QString& localFolder, const QString& targetPath)
{
    const QString root = QDir::cleanPath(localFolder);
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString realRoot = canonicalRoot.isEmpty() ? root : canonicalRoot;
    const QStringList steps = QDir::cleanPath(targetPath).mid(root.size() + 1).split(u'/');
    // Step by step as the file system goes, every link followed; the steps
    // after the first one missing are made new by the update.
    QString reached = realRoot;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const bool last = i == steps.size() - 1;
        QString next = reached + u'/' + steps[i];
        const QFileInfo step(next);
        if (step.isSymLink()) {
            next = step.canonicalFilePath();
            if (next.isEmpty())
                return kBrokenLink;
            if (!next.startsWith(realRoot + u'/'))
                return kLinkLeadsOutside;
        } else if (!step.exists()) {
            reached = next + (last ? QString() : u'/' + steps.mid(i + 1).join(u'/'));
            break;
        }
        const QFileInfo found(next);
        if (last && found.isDir())
            return kTargetIsFolder;
        if (!last && !found.isDir())
            return kFolderIsFile;
        reached = next;
    }
    if (keptByTheInstallation(reached.mid(realRoot.size() + 1).section(u'/', 0, 0)))
        return kProtectedTarget;
    return {};
}

UpdateCheckResult CheckForUpdates(const UpdateSettings& settings, const QByteArray& publicKey,
                                  const UpdateCheckProgress& progress, const std::atomic_bool* cancel)
{
    UpdateCheckResult result;
    if (publicKey.isEmpty()) {
        result.outcome = UpdateCheckOutcome::NoKey;
        return result;
    }
    const DownloadProgress listProgress = [&](qint64 total, qint64 received, qint64, qint64) {
        if (progress.listReceived && total > 0)
            progress.listReceived(static_cast<int>(received * 100 / total));
    };
    SignedList fetched = fetchSignedList(settings.primaryBase, listProgress, cancel);
    if (!fetched.answered && !settings.fallbackBase.isEmpty() && !(cancel && cancel->load()))
        fetched = fetchSignedList(settings.fallbackBase, listProgress, cancel);
    // A signature cut off by the cancel is not a missing one.
    if (fetched.list.isEmpty() || (cancel && cancel->load()))
        return {};
    // Every path, size and digest below is the publisher's only when the list is.
    if (!fetched.signatureCame || !VerifyEd25519(fetched.list, fetched.signature, publicKey)) {
        qWarning("升级列表签名无效，已忽略");
        result.outcome = fetched.signatureCame ? UpdateCheckOutcome::BadSignature : UpdateCheckOutcome::Unsigned;
        return result;
    }
    const QByteArray& list = fetched.list;

    const std::vector<UpdateListEntry> entries = ParseUpdateList(list);
    const int total = static_cast<int>(entries.size());
    std::vector<QString> targets;
    QSet<QString> installedAsFiles;
    for (const UpdateListEntry& entry : entries) {
        targets.push_back(UpdateTargetPath(settings.localFolder, entry));
        if (!targets.back().isEmpty())
            installedAsFiles.insert(targets.back());
    }
    const QString root = QDir::cleanPath(settings.localFolder);
    const auto refusalOf = [&](const UpdateListEntry& entry, const QString& target) -> QString {
        if (target.isEmpty())
            return kPathRefused;
        if (entry.size < 0 || !isSha256(entry.sha256))
            return kListIncomplete;
        if (underAnotherFile(root, target, installedAsFiles))
            return kUnderAnotherFile;
        return UpdateTargetRefusal(settings.localFolder, target);
    };
    if (progress.filesChecked)
        progress.filesChecked(0, total);
    for (int i = 0; i < total; ++i) {
        if (cancel && cancel->load())
            return {};
        const UpdateListEntry& entry = entries[static_cast<size_t>(i)];
        const QString& target = targets[static_cast<size_t>(i)];
        UpdateFile file{entry, target, refusalOf(entry, target)};
        // A refused name is listed as failing but never read or made.
        // A start-up script that has run is emptied by the start: it is not fetched again.
        const bool differs = !file.allowed()
            || (MD5Helper::DigestOfFile(file.targetPath).compare(entry.md5, Qt::CaseInsensitive) != 0
                && !PublishedStartupScriptHasRun(file.targetPath, entry.md5));
        if (differs) {
            QString blanksRemoved = entry.url;
            blanksRemoved.remove(u' ').remove(QChar(0x3000));
            if (file.allowed() && !blanksRemoved.isEmpty())
                MakeFolderPath(QFileInfo(file.targetPath).absolutePath());
            result.files.push_back(file);
        }
        if (progress.filesChecked)
            progress.filesChecked(i + 1, total);
    }
    result.outcome = result.files.empty() ? UpdateCheckOutcome::UpToDate : UpdateCheckOutcome::FilesToUpdate;
    return result;
}

bool DownloadUpdateFile(const UpdateSettings& settings, const UpdateFile& file, const DownloadProgress& progress,
                        const std::atomic_bool* cancel, QString* failure)
{
    const auto fail = [&](const QString& reason) {
        qWarning().noquote() << "升级文件未更新:" << relativePath(file.entry) << reason;
        if (failure)
            *failure = reason;
        return false;
    };
    if (!file.allowed())
        return fail(file.refusal);
    // The folders may have changed since the check: the path is looked at
    // again as it stands now.
    if (const QString refusal = UpdateTargetRefusal(settings.localFolder, file.targetPath); !refusal.isEmpty())
        return fail(refusal);
    const QString address = fileAddress(settings.primaryBase, relativePath(file.entry));
    const QString temporary = file.targetPath + kTemporarySuffix;
    // What an update given up left there, or a link someone put there: the
    // name is the update's own, and removing a link leaves what it names.
    const QFileInfo left(temporary);
    if (left.isSymLink() || left.exists()) {
        if ((left.isDir() && !left.isSymLink()) || !QFile::remove(temporary))
            return fail(kNoTemporaryFile);
    }
    if (HttpDownloadToNewFile(address, temporary, progress, cancel, file.entry.size) != 0)
        return fail(kDownloadFailed);
    if (QFileInfo(temporary).size() != file.entry.size
        || QString::fromLatin1(Sha256HexOfFile(temporary)).compare(file.entry.sha256, Qt::CaseInsensitive) != 0) {
        QFile::remove(temporary);
        return fail(kNotAsListed);
    }
    // The new file keeps the old one's mode, so the program stays executable.
    if (QFileInfo::exists(file.targetPath))
        QFile::setPermissions(temporary, QFile::permissions(file.targetPath));
    // A start-up queue as published runs once over every workstation that fetched it.
    if (IsStartupQueueFile(file.targetPath) && !MarkPublishedStartupScript(temporary)) {
        QFile::remove(temporary);
        return fail(kNoTemporaryFile);
    }
    gPendingReplacements.append({file.targetPath, temporary});
    return true;
}

void DownloadUpdates(const UpdateSettings& settings, const std::vector<UpdateFile>& files, const UpdateRowDone& rowDone,
                     const DownloadProgress& progress, const std::atomic_bool* cancel)
{
    // One target, one temporary file: a second download of it would remove the first.
    QSet<QString> targets;
    for (size_t row = 0; row < files.size(); ++row) {
        if (cancel && cancel->load())
            return;
        const UpdateFile& file = files[row];
        QString failure;
        bool ok = false;
        if (file.allowed() && targets.contains(file.targetPath)) {
            qWarning().noquote() << "升级列表重复列出同一文件，已跳过:" << relativePath(file.entry);
            failure = kListedTwice;
        } else {
            ok = DownloadUpdateFile(settings, file, progress, cancel, &failure);
        }
        targets.insert(file.targetPath);
        if (rowDone)
            rowDone(static_cast<int>(row), ok, ok ? QString() : failure);
    }
}

bool ReplaceUpdatedFiles(qint64 waitForPid, const QString& startAfter)
{
    const std::vector<PendingReplacement> pending = gPendingReplacements.items();
    if (pending.empty())
        return startAfter.isEmpty() || QProcess::startDetached(startAfter, {});
    // A temporary folder that is missing reads as empty, which must not become "/".
    const QString temporaryFolder = QDir::tempPath();
    if (temporaryFolder.isEmpty())
        return false;
    // Created for the owner only; nobody else can change the script before it runs.
    QTemporaryDir folder(temporaryFolder + QStringLiteral("/storekeeper-update-XXXXXX"));
    if (!folder.isValid())
        return false;
    const QString scriptPath = folder.filePath(QStringLiteral("tmp.sh"));
    // Nobody is left to read what it would say.
    QString script = QStringLiteral("#!/bin/sh\nexec >/dev/null 2>&1\n");
    if (waitForPid > 0)
        script += QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done\n").arg(waitForPid);
    for (const PendingReplacement& replacement : pending)
        // -T: a folder that took the target's place is not moved into.
        script += QStringLiteral("mv -fT -- %1 %2\n").arg(shellQuoted(replacement.temporaryPath),
                                                          shellQuoted(replacement.targetPath));
    script += QStringLiteral("rm -rf -- %1\n").arg(shellQuoted(folder.path()));
    if (!startAfter.isEmpty())
        script += QStringLiteral("exec %1 >/dev/null 2>&1\n").arg(shellQuoted(startAfter));
    QFile file(scriptPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) < 0 || !file.flush())
        return false;
    file.close();
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"), {scriptPath}))
        return false;
    folder.setAutoRemove(false);
    return true;
}

void DiscardPendingReplacements()
{
    for (const PendingReplacement& replacement : gPendingReplacements.items())
        QFile::remove(replacement.temporaryPath);
    gPendingReplacements.clear();
}
