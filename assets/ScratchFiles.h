#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Viewing copies of stored pictures and documents, in <program folder>/TempFile.
// The names come from the database, where any client may have written them,
// so only their file-name part is ever used.

// The folder, created when missing and kept private to the user (0700);
// empty when it cannot be made.
QString ScratchFolder();

// The file-name part of a stored name: the text after the last "/" or "\";
// nullopt when nothing usable is left (empty, "." or "..").
std::optional<QString> ScratchFileName(const QString& storedName);

// Writes the bytes as TempFile/<file-name part>, replacing an older copy as
// a whole (a link planted under that name is replaced, never followed),
// readable and writable by the user only. The path, or empty with the reason
// in `error`.
QString WriteScratchFile(const QString& storedName, const QByteArray& bytes, QString* error = nullptr);

// Opens a written copy with the desktop's program for it. Tests replace the
// opener; the previous one is returned.
using ScratchOpenHandler = std::function<void(const QString& path)>;
ScratchOpenHandler SetScratchOpenHandler(ScratchOpenHandler handler);
void OpenScratchFile(const QString& path);
