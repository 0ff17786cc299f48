#pragma once

#include <QByteArray>
#include <QString>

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

// Base64Decode, then MaskBytes with the key, then the bytes as GBK text.
QString DecodeMaskedText(const QString& text, int key);

// Standard Base64 in groups of four; blanks, line breaks and any other
// character outside the alphabet are passed over. The data ends at "=" or
// at the end of the text; a short last group gives the bytes its characters
// hold (two give one byte, three give two).
QByteArray Base64Decode(const QString& text);

// Every byte combined with the key's low eight bits by exclusive or; applying
// it twice with the same key gives the bytes back.
QByteArray MaskBytes(int key, const QByteArray& bytes);
