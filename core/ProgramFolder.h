#pragma once

#include <QString>

// The folder of the program's binaries, where its settings and run-time
// folders live. STOREKEEPER_HOME names another one (tests, portable set-ups).
QString ProgramFolder();
// A file or folder inside the program folder.
QString ProgramFile(const QString& relativePath);

// Why the program folder cannot be known, empty when it can: a folder whose
// name is no valid UTF-8 cannot be named in the program's text, and Qt
// would then take the current folder for it, with another database and
// other settings.
QString ProgramFolderProblem();
