#pragma once

#include <QByteArray>
#include <QString>

#include "core/MaskedText.h"

class Connection;

// Load.dat in the program folder: SQL statements that an installer or an
// update queues for the next start. Each child element of the XML root holds
// one statement: its GBK bytes masked with MaskBytes under the queue's key,
// then Base64. Every entry runs once, in document order, after the login.

// Runs the program folder's queue on gConnection.
void RunStartupScript();
// Runs the queue of the file on the connection: each entry is taken out and
// executed; one that fails is logged to the error output and the rest still
// run. The file then holds the root without children. Nothing happens when
// the file is missing or not XML.
void RunStartupScript(Connection& connection, const QString& path, int key);

// The queue's one-byte mask key, setting "Security/LoadKey" of the
// installation (decimal or 0x hex).
int StartupScriptMaskKey();
