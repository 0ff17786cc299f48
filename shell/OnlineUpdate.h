#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/net/HttpDownload.h"

// The online update: the list UpdateList.xml names the program's files with
// their MD5 digests, sizes and SHA-256 digests, and UpdateList.xml.sig beside
// it is the Ed25519 signature of the list's bytes by the update key. Only a
// list with a valid signature is read, so each file is bound to its path:
// files that differ from the local ones are downloaded beside their targets,
// accepted only with the size and SHA-256 digest the list gives for that
// path, and put in place by a script once the program ends.

struct UpdateSettings {
    QString productName;   // replaces "{$软件名称}" in the wizard's texts
    QString localFolder;   // the folder the list's paths start from, without a trailing separator
    QString primaryBase;   // ends with "/"
    QString fallbackBase;  // ends with "/", or empty; used for the list only
};

// One element of the list, in document order.
struct UpdateListEntry {
    QString name;     // attribute "Name"
    QString url;      // attribute "url": the folder relative to the local folder and to the base, with its separators
    QString md5;      // attribute "MD5"
    qint64 size = -1; // attribute "Size", bytes; -1 when missing or not a number
    QString sha256;   // attribute "SHA256", 64 hexadecimal digits
};

// A verified download waiting to replace its target when the program ends.
struct PendingReplacement {
    QString targetPath;
    QString temporaryPath;  // targetPath + ".Uptemp"
};

// The downloads of this run; the download worker appends while the window
// thread may read, so every access is locked.
class PendingReplacementList {
public:
    void append(const PendingReplacement& replacement);
    void clear();
    std::vector<PendingReplacement> items() const;

private:
    mutable std::mutex m_mutex;
    std::vector<PendingReplacement> m_items;
};

extern UpdateSettings gUpdateSettings;
extern PendingReplacementList gPendingReplacements;

// Installation settings (storekeeper.ini) of the update: the two server
// addresses and the server's public key (Base64 of the 32 raw bytes).
QString UpdatePrimaryBaseSetting();
QString UpdateFallbackBaseSetting();
QByteArray UpdatePublicKeySetting();

// Fills gUpdateSettings (the program folder when no local folder is given, a
// "/" added to each given base) and empties gPendingReplacements.
void PrepareUpdateSettings(const QString& productName, const QString& localFolder, const QString& primaryBase,
                           const QString& fallbackBase);

// Creates every missing folder along the path.
bool MakeFolderPath(const QString& path);

// The entries of a list; nothing for a document that is not XML.
std::vector<UpdateListEntry> ParseUpdateList(const QByteArray& xml);

// Where an entry's file goes: local folder + url + name, with "\" taken as a
// separator. Empty when the name would leave the local folder (absolute
// paths, ".." steps), names no file, or lies in or at what the installation
// keeps for itself (the DataBase folder, Client.dat, storekeeper.ini,
// config.dat), which no update replaces or turns into a folder.
QString UpdateTargetPath(const QString& localFolder, const UpdateListEntry& entry);

// Why the file system as it stands refuses the target (inside the local
// folder by its text): a link on its way that leads out of the folder,
// nowhere or onto what the installation keeps for itself; a folder at the
// target; a file where a folder of its path should be. Empty when the
// target may be written.
QString UpdateTargetRefusal(const QString& localFolder, const QString& targetPath);

// An entry whose local file differs from the list; a `refusal` says why it
// is never fetched (its path, or an entry without a size and SHA-256 digest).
struct UpdateFile {
    UpdateListEntry entry;
    QString targetPath;
    QString refusal;
    bool allowed() const { return refusal.isEmpty(); }
};

// NoKey: no update key is configured; Unsigned: the list came without a
// signature; BadSignature: its signature is not the key's.
enum class UpdateCheckOutcome { NoList, NoKey, Unsigned, BadSignature, UpToDate, FilesToUpdate };
struct UpdateCheckResult {
    UpdateCheckOutcome outcome = UpdateCheckOutcome::NoList;
    std::vector<UpdateFile> files;
};
struct UpdateCheckProgress {
    std::function<void(int percent)> listReceived;             // the list download, when its length is known
    std::function<void(int checked, int total)> filesChecked;  // first (0, total) once the list is in
};

// Fetches the list and its signature (from the fallback server when the
// primary gives neither) and, when the signature is the update key's,
// compares every listed file with the local one, letter case of the digests
// ignored; a missing local file always differs. Without a key nothing is
// fetched. Makes the folders of the files that differ and may be written;
// an entry whose path another entry installs as a file is refused. Setting
// `cancel` gives NoList.
UpdateCheckResult CheckForUpdates(const UpdateSettings& settings, const QByteArray& publicKey,
                                  const UpdateCheckProgress& progress = {}, const std::atomic_bool* cancel = nullptr);

// Downloads one file from the primary server into target + ".Uptemp", made
// new (an old file or link of that name is removed first, never written
// through), never more than the list's size, and checks its size and
// SHA-256 digest against the list. A verified file is recorded in
// gPendingReplacements; anything else leaves no temporary file and gives
// false with the reason in `failure`.
bool DownloadUpdateFile(const UpdateSettings& settings, const UpdateFile& file, const DownloadProgress& progress = {},
                        const std::atomic_bool* cancel = nullptr, QString* failure = nullptr);

// The worker's loop over the rows of the file list: `rowDone` gets each
// row's index, outcome and, when it failed, why. A row whose target an
// earlier row already named fails without a download, so the earlier one's
// file stays. Stops early when `cancel` is set.
using UpdateRowDone = std::function<void(int row, bool ok, const QString& failure)>;
void DownloadUpdates(const UpdateSettings& settings, const std::vector<UpdateFile>& files, const UpdateRowDone& rowDone,
                     const DownloadProgress& progress = {}, const std::atomic_bool* cancel = nullptr);

// When replacements are pending: writes a script into a private temporary
// folder that waits for the process `waitForPid` to end (none for 0), moves
// each download over its target in one step, removes itself and, when
// `startAfter` names a program, starts it; then starts the script detached.
// With nothing pending `startAfter` is started at once. True when nothing
// was pending or the script started.
bool ReplaceUpdatedFiles(qint64 waitForPid, const QString& startAfter = {});

// Forgets the pending downloads and removes their files (an update given up).
void DiscardPendingReplacements();
