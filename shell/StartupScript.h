#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include "core/MaskedText.h"

class Connection;

// Load.dat in the program folder: SQL statements that an installer or an
// update queues for the next start. Each child element of the XML root holds
// one statement: its GBK bytes masked with MaskBytes under the queue's key,
// then Base64. Every entry runs once, in document order, after the login.

// Runs the program folder's queue on gConnection.
void RunStartupScript();
// Runs the queue of the file on the connection. Each entry runs in a
// transaction of its own that also records it in 启动语句记录 under the
// queuing's name, so an entry takes effect once however often the program is
// stopped and started meanwhile, and once when several workstations run the
// same file at the same moment. The same bytes queued again after a run are
// a new queuing and run again. Before the first entry runs, the queuing's
// name is written into the file (attributes of the root), which is what
// tells a run stopped part-way from a file queued anew. A statement the
// engine refuses inside a transaction (VACUUM, CREATE INDEX CONCURRENTLY)
// runs on its own and is recorded right after; one that opens or ends a
// transaction never does, it fails as run inside. An entry whose statement
// fails is logged to the error output, recorded as run and never retried;
// the rest still run. When every entry is done the file holds the root
// without children or attributes. An entry that cannot be recorded stops the
// run with the queue as it was, for the next start. Nothing happens when the
// file is missing, not XML or empty.
void RunStartupScript(Connection& connection, const QString& path, int key);

// The queue's one-byte mask key, setting "Security/LoadKey" of the
// installation (decimal or 0x hex).
int StartupScriptMaskKey();

// Whether the program's Load.dat, as published with `digest` (MD5 or SHA-256
// hex of the whole file, letter case ignored), has already run on the
// program's database. Once it has, the start has emptied the file, and an
// update must not bring it back to run again. False for any other path and
// without an open connection.
bool PublishedStartupScriptHasRun(const QString& targetPath, const QString& digest);
// Whether `path` is the program's own start-up queue (Load.dat).
bool IsStartupQueueFile(const QString& path);
// Marks a published queue as fetched (as the first queuing of its bytes),
// so that every workstation that fetched it before any ran it takes it for
// the same queuing and it runs once, while the same bytes queued later by
// hand are a new queuing. True when marked or nothing to mark.
bool MarkPublishedStartupScript(const QString& path);
bool StartupScriptHasRun(Connection& connection, const QString& digest);

// Where a run may be stopped, for tests that end the process there.
enum class StartupScriptStage {
    QueueMarked,   // the queuing's name is in the file; no entry has run (entry 0)
    StatementRun,  // the entry's statement has run, its transaction not yet committed
    EntryDone,     // the entry is committed; the queue file is not yet written back
    QueueDone,     // every entry and the queuing are recorded; the file is not yet emptied (entry 0)
};
void SetStartupScriptHook(std::function<void(StartupScriptStage stage, int entry)> hook);
