#include "shell/StartupScript.h"

#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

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

// The queue file as this run found it: the name its entries are recorded
// under. The file is not rewritten until every entry is done, so a run
// stopped part-way finds the same name at the next start.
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

// The record goes in before the statement runs: another client running the
// same file at the same moment waits on it until this transaction ends, and
// then finds the entry done (or, rolled back, runs it itself). A program
// killed mid-statement commits nothing, so the entry is still to run.
EntryOutcome runEntry(Connection& connection, const QueueFile& queue, int entry, const QString& sql,
                      QString* statementError)
{
    EntryOutcome outcome = EntryOutcome::NotRecorded;
    RunTransaction(connection, [&] {
        outcome = EntryOutcome::NotRecorded;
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
        // A failing statement undoes only itself: its entry is still recorded,
        // as run, and never retried.
        const bool ran = sql.isEmpty() || ExecuteTolerated(connection, sql);
        if (!ran)
            *statementError = connection.errorText();
        reached(StartupScriptStage::StatementRun, entry);
        if (!transaction.commit())
            return false;
        outcome = ran ? EntryOutcome::Ran : EntryOutcome::Failed;
        return true;
    });
    // Another client may have committed the same entry in between.
    if (outcome == EntryOutcome::NotRecorded && entryRecorded(connection, queue, entry).value_or(false))
        outcome = EntryOutcome::RanBefore;
    return outcome;
}

// Entry 0 stands for the whole file, worked through.
void recordQueueDone(Connection& connection, const QueueFile& queue)
{
    const std::optional<bool> recorded = entryRecorded(connection, queue, 0);
    if (recorded.value_or(true))
        return;
    if (!recordEntry(connection, queue, 0) && !entryRecorded(connection, queue, 0).value_or(false))
        qWarning().noquote() << QStringLiteral("Load.dat 的执行无法记录: %1").arg(connection.errorText());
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
    const QueueFile queue{QString::fromLatin1(Sha256HexOfBytes(bytes)), MD5Helper::DigestOfBytes(bytes)};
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
    recordQueueDone(connection, queue);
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

bool PublishedStartupScriptHasRun(const QString& targetPath, const QString& digest)
{
    const QString queue = QFileInfo(ProgramFile(QStringLiteral("Load.dat"))).absoluteFilePath();
    if (QFileInfo(targetPath).absoluteFilePath() != queue || !gConnection.isOpen())
        return false;
    return StartupScriptHasRun(gConnection, digest);
}

void SetStartupScriptHook(std::function<void(StartupScriptStage stage, int entry)> hook)
{
    stageHook() = std::move(hook);
}
