#pragma once

#include <QDomDocument>
#include <QString>

// XML files of fixed format (config.dat, Load.dat) are written in GBK, as
// older installations and outside tools expect them.

// False when the file is missing, unreadable or not well-formed XML; the
// document is then left empty. Files declared as UTF-8 (or undeclared and
// valid UTF-8) are read as such, everything else as GBK.
bool LoadGbkXml(const QString& path, QDomDocument& document);
// The same for bytes already read, for a reader that also needs the bytes.
bool ParseGbkXml(const QByteArray& bytes, QDomDocument& document);

// Writes the document with a GBK declaration through a temporary file that
// replaces the old one only when complete. Characters GBK cannot hold are
// written as character references; control characters, which XML cannot
// hold, are left out so that the file stays readable.
bool SaveGbkXml(const QString& path, const QDomDocument& document);
