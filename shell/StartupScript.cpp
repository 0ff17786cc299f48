#include "shell/StartupScript.h"

#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

#include "core/Globals.h"
#include "core/InstallationSettings.h"
#include "core/ProgramFolder.h"
#include "platform/crypto/MD5Helper.h"
#include "platform/crypto/Sha256.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/text/GbkXml.h"

namespace {

constexpr int kDefaultMaskKey = 0x5A;

const char* const kSelectEntryRun = "SELECT 1 FROM 启动语句记录 WHERE 脚本摘要 = ? AND 序号 = ?";
const char* const kInsertEntryRun = "INSERT INTO 启动语句记录 (脚本摘要, 序号, 升级摘要, 时间) VALUES (?, ?, ?, %1)";
const char* const kSelectScriptRun = "SELECT 1 FROM 启动语句记录 WHERE 升级摘要 = ? OR 脚本摘要 = ?";

// The root's attributes a run writes into the queue before its first entry
// runs (or the update, marking a fetched queue as its bytes' first queuing):
// the name its entries are recorded under, and the MD5 of the file as it
// was queued. Nothing that adds entries to the queue sets them.
const QString kRunAttribute = QStringLiteral("run");
const QString kQueuedMd5Attribute = QStringLiteral("md5");


std::function<void(StartupScriptStage, int)>& stageHook()
{
    static std::function<void(StartupScriptStage, int)> hook;
    return hook;
}

void reached(StartupScriptStage stage, int entry)
{
    if (stageHook())
        stageHook()(stage, entry);
}

// One queuing of the file: the name its entries are recorded under, and the
// MD5 of the file as it was queued, by which an update knows a published
// queue has run.
struct QueueFile {
    QString sha256;
    QString md5;
};

int childElementCount(const QDomElement& parent)
{
    int count = 0;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        ++count;
    return count;
}

void saveQueue(const QString& path, const QDomDocument& document)
{
    if (!SaveGbkXml(path, document))
        qWarning().noquote() << QStringLiteral("Load.dat 无法写回: %1").arg(path);
}

std::optional<bool> entryRecorded(Connection& connection, const QueueFile& queue, int entry)
{
    Recordset rs(&connection);
    if (!rs.open(QString::fromUtf8(kSelectEntryRun), {queue.sha256, entry}))
        return std::nullopt;
    return !rs.eof();
}

// Its time is the server's.
bool recordEntry(Connection& connection, const QueueFile& queue, int entry)
{
    return connection.execute(QString::fromUtf8(kInsertEntryRun).arg(connection.dialect().now()),
                              {queue.sha256, entry, queue.md5});
}

enum class EntryOutcome { Ran, Failed, RanBefore, NotRecorded };

// Transaction control run on its own would leave the connection inside a
// transaction of which its own transactions know nothing: such an entry
// keeps the failure it met inside the entry's transaction.
bool controlsTransactions(const QString& sql)
{
    static const QRegularExpression control(
        QStringLiteral("^\\s*(BEGIN|COMMIT|END|ROLLBACK|SAVEPOINT|RELEASE|START)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return control.match(sql).hasMatch();
}

// Runs a statement the engine refused inside a transaction on its own, then
// records it. Such statements are maintenance (VACUUM, an index built
// concurrently) that does no harm when a kill between the two runs it again
// at the next start; one that failed for any other reason fails alike here
// and changes nothing.
EntryOutcome runEntryAlone(Connection& connection, const QueueFile& queue, int entry, const QString& sql,
                           QString* statementError)
{
    // Another workstation running the same queue may have done it meanwhile.
    const std::optional<bool> done = entryRecorded(connection, queue, entry);
    if (!done)
        return EntryOutcome::NotRecorded;
    if (*done)
        return EntryOutcome::RanBefore;
    const bool ran = connection.execute(sql);
    if (!ran)
        *statementError = connection.errorText();
    reached(StartupScriptStage::StatementRun, entry);
    bool recorded = false;
    RunTransaction(connection, [&] {
        Transaction transaction(connection);
        if (transaction.failed())
            return false;
        const std::optional<bool> before = entryRecorded(connection, queue, entry);
        if (!before || (!*before && !recordEntry(connection, queue, entry)))
            return false;
        recorded = transaction.commit();
        return recorded;
    });
    if (!recorded)
        return EntryOutcome::NotRecorded;
    return ran ? EntryOutcome::Ran : EntryOutcome::Failed;
}

// The record goes in before the statement runs: another client running the
// same file at the same moment waits on it until this transaction ends, and
// then finds the entry done (or, rolled back, runs it itself). A program
// killed mid-statement commits nothing, so the entry is still to run.
EntryOutcome runEntry(Connection& connection, const QueueFile& queue, int entry, const QString& sql,
                      QString* statementError)
{
    EntryOutcome outcome = EntryOutcome::NotRecorded;
    bool alone = false;
    RunTransaction(connection, [&] {
        outcome = EntryOutcome::NotRecorded;
        alone = false;
        Transaction transaction(connection);
        if (transaction.failed())
            return false;
        const std::optional<bool> recorded = entryRecorded(connection, queue, entry);
        if (!recorded)
            return false;
        if (*recorded) {
            outcome = EntryOutcome::RanBefore;
            return transaction.commit();
        }
        if (!recordEntry(connection, queue, entry))
            return false;
        // Any other failing statement undoes only itself: its entry is still
        // recorded, as run, and never retried.
        const bool ran = sql.isEmpty() || ExecuteTolerated(connection, sql);
        // A statement that lost to another client (deadlock, serialization)
        // did nothing wrong: the whole entry is run again, as every other
        // transaction is, and is left for the next start only when it keeps losing.
        if (!ran && connection.failedTransiently())
            return false;
        if (!ran && connection.mayNeedNoTransaction() && !controlsTransactions(sql)) {
            transaction.rollback();
            alone = true;
            return true;
        }
        if (!ran)
            *statementError = connection.errorText();
        reached(StartupScriptStage::StatementRun, entry);
        if (!transaction.commit())
            return false;
        outcome = ran ? EntryOutcome::Ran : EntryOutcome::Failed;
        return true;
    });
    if (alone)
        return runEntryAlone(connection, queue, entry, sql, statementError);
    // Another client may have committed the same entry in between.
    if (outcome == EntryOutcome::NotRecorded && entryRecorded(connection, queue, entry).value_or(false))
        outcome = EntryOutcome::RanBefore;
    return outcome;
}

// Entry 0 stands for the whole queuing, worked through: the same bytes
// queued after it are queued anew.
bool recordQueueDone(Connection& connection, const QueueFile& queue)
{
    const std::optional<bool> recorded = entryRecorded(connection, queue, 0);
    if (recorded.value_or(false))
        return true;
    if (recorded && recordEntry(connection, queue, 0))
        return true;
    if (entryRecorded(connection, queue, 0).value_or(false))
        return true;
    qWarning().noquote() << QStringLiteral("Load.dat 的执行无法记录,留待下次启动: %1").arg(connection.errorText());
    return false;
}

// The name of the n-th queuing of a file: the first is named by its SHA-256
// alone, as runs were recorded before a file could be queued again.
QString queuingName(const QString& sha256, int n)
{
    return n == 1 ? sha256 : QString::fromLatin1(Sha256HexOfBytes((sha256 + QStringLiteral("#%1").arg(n)).toLatin1()));
}

// The first queuing of these bytes not yet worked through: a file queued
// again after its run is a new queuing, and one whose run was stopped, or
// that another workstation is running at this moment, is the same one.
std::optional<QString> openQueuing(Connection& connection, const QString& sha256)
{
    for (int n = 1;; ++n) {
        const QueueFile queuing{queuingName(sha256, n), QString()};
        const std::optional<bool> done = entryRecorded(connection, queuing, 0);
        if (!done)
            return std::nullopt;
        if (!*done)
            return queuing.sha256;
    }
}

// Which queuing this run works through. A file that is marked is that
// queuing's: a run's stopped part-way, or the update's, not run yet. Otherwise the queuing is chosen and written
// into the file before any entry runs, so that a program stopped at any
// moment after (even once every entry is recorded, before the file is
// emptied) goes on with it at the next start instead of taking the file for
// queued anew. A file that cannot be written keeps the name of its bytes
// alone: it runs once, and not at every start.
std::optional<QueueFile> queuingOf(Connection& connection, const QString& path, QDomDocument& document,
                                   const QByteArray& bytes)
{
    QDomElement root = document.documentElement();
    if (root.hasAttribute(kRunAttribute))
        return QueueFile{root.attribute(kRunAttribute), root.attribute(kQueuedMd5Attribute)};
    const QString sha256 = QString::fromLatin1(Sha256HexOfBytes(bytes));
    const std::optional<QString> name = openQueuing(connection, sha256);
    if (!name)
        return std::nullopt;
    const QueueFile queue{*name, MD5Helper::DigestOfBytes(bytes)};
    root.setAttribute(kRunAttribute, queue.sha256);
    root.setAttribute(kQueuedMd5Attribute, queue.md5);
    if (SaveGbkXml(path, document)) {
        reached(StartupScriptStage::QueueMarked, 0);
        return queue;
    }
    qWarning().noquote() << QStringLiteral("Load.dat 无法写入,按其内容记录执行: %1").arg(path);
    return QueueFile{sha256, queue.md5};
}

} // namespace

int StartupScriptMaskKey()
{
    bool ok = false;
    const int key = InstallationSetting(QStringLiteral("Security/LoadKey"), QString::number(kDefaultMaskKey)).toInt(&ok, 0);
    return ok ? key & 0xFF : kDefaultMaskKey;
}

void RunStartupScript(Connection& connection, const QString& path, int key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    QDomDocument document;
    if (!ParseGbkXml(bytes, document))
        return;
    QDomElement root = document.documentElement();
    const int count = childElementCount(root);
    // Nearly every start finds the queue empty: nothing to run, record or
    // write back, and the file stays as published, so the update finds it unchanged.
    if (count == 0)
        return;
    const std::optional<QueueFile> queuing = queuingOf(connection, path, document, bytes);
    if (!queuing) {
        qWarning().noquote() << QStringLiteral("Load.dat 的执行记录无法读取,留待下次启动: %1").arg(connection.errorText());
        return;
    }
    const QueueFile& queue = *queuing;
    for (int i = 1; i <= count; ++i) {
        const QDomElement entry = root.firstChildElement();
        const QString sql = DecodeMaskedText(entry.text(), key).trimmed();
        QString statementError;
        switch (runEntry(connection, queue, i, sql, &statementError)) {
        case EntryOutcome::NotRecorded:
            qWarning().noquote() << QStringLiteral("Load.dat 第 %1 条语句未能执行,留待下次启动: %2")
                                        .arg(i)
                                        .arg(connection.errorText());
            return;
        case EntryOutcome::Failed:
            qWarning().noquote() << QStringLiteral("Load.dat 第 %1 条语句执行失败: %2").arg(i).arg(statementError);
            break;
        case EntryOutcome::Ran:
        case EntryOutcome::RanBefore:
            break;
        }
        reached(StartupScriptStage::EntryDone, i);
        root.removeChild(entry);
    }
    // Emptied only once the queuing is recorded as done: until then the
    // file keeps its mark, and the next start finds every entry run.
    if (!recordQueueDone(connection, queue))
        return;
    reached(StartupScriptStage::QueueDone, 0);
    root.removeAttribute(kRunAttribute);
    root.removeAttribute(kQueuedMd5Attribute);
    saveQueue(path, document);
}

void RunStartupScript()
{
    RunStartupScript(gConnection, ProgramFile(QStringLiteral("Load.dat")), StartupScriptMaskKey());
}

bool StartupScriptHasRun(Connection& connection, const QString& digest)
{
    const QString hex = digest.trimmed().toLower();
    if (hex.isEmpty())
        return false;
    Recordset rs(&connection);
    return rs.open(QString::fromUtf8(kSelectScriptRun), {hex, hex}) && !rs.eof();
}

bool MarkPublishedStartupScript(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    QDomDocument document;
    if (!ParseGbkXml(bytes, document) || childElementCount(document.documentElement()) == 0)
        return true;
    QDomElement root = document.documentElement();
    root.setAttribute(kRunAttribute, QString::fromLatin1(Sha256HexOfBytes(bytes)));
    root.setAttribute(kQueuedMd5Attribute, MD5Helper::DigestOfBytes(bytes));
    return SaveGbkXml(path, document);
}

bool IsStartupQueueFile(const QString& path)
{
    return QFileInfo(path).absoluteFilePath() == QFileInfo(ProgramFile(QStringLiteral("Load.dat"))).absoluteFilePath();
}

bool PublishedStartupScriptHasRun(const QString& targetPath, const QString& digest)
{
    if (!IsStartupQueueFile(targetPath) || !gConnection.isOpen())
        return false;
    return StartupScriptHasRun(gConnection, digest);
}

void SetStartupScriptHook(std::function<void(StartupScriptStage stage, int entry)> hook)
{
    stageHook() = std::move(hook);
}
