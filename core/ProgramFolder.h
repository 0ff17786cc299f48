#pragma once

#include <QString>

// The folder of the program's binaries, where its settings and run-time
// folders live. STOREKEEPER_HOME names another one (tests, portable set-ups).
QString ProgramFolder();
// A file or folder inside the program folder.
QString ProgramFile(const QString& relativePath);
